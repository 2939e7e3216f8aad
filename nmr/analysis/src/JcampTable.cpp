// Decoding of the ordinate table. Each line gives the abscissa of its first
// ordinate (checked against the point it should be) and then ordinates:
// absolute values in AFFN (plain numbers) or SQZ form ('@', 'A'..'I',
// 'a'..'i' for the leading digit and its sign), differences in DIF form
// ('%', 'J'..'R', 'j'..'r') and repeat counts in DUP form ('S'..'Z', 's').
// When a line ends in DIF form, the next line repeats its last ordinate as
// the Y check value.
#include "JcampTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "JcampText.h"
#include "nmr/analysis/JcampReader.h"
#include "nmr/engine/NmrCodes.h"

namespace nmr::analysis {

namespace {

// A raw ordinate in stored units, a whole number.
double Scaled(const OrdinateTable& table, double raw)
{
    double units = raw / table.divisor;
    return table.roundDown ? std::floor(units) : std::trunc(units);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool IsSqz(char c) { return c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'); }
bool IsDif(char c) { return c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'); }
bool IsDup(char c) { return (c >= 'S' && c <= 'Z') || c == 's'; }
bool StartsAffn(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

void SkipSeparators(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
}

// The leading digit that a compressed character stands for, with the plain
// digits that follow it.
double CompressedNumber(int leading, std::string_view line, std::size_t& pos)
{
    double number = leading;
    while (pos < line.size() && IsDigit(line[pos])) number = number * 10.0 + (line[pos++] - '0');
    return number;
}

double SqzValue(std::string_view line, std::size_t& pos)
{
    char c = line[pos++];
    if (c == '@') return CompressedNumber(0, line, pos);
    if (c >= 'A' && c <= 'I') return CompressedNumber(c - 'A' + 1, line, pos);
    return -CompressedNumber(c - 'a' + 1, line, pos);
}

double DifValue(std::string_view line, std::size_t& pos)
{
    char c = line[pos++];
    if (c == '%') return CompressedNumber(0, line, pos);
    if (c >= 'J' && c <= 'R') return CompressedNumber(c - 'J' + 1, line, pos);
    return -CompressedNumber(c - 'j' + 1, line, pos);
}

int64_t DupCount(std::string_view line, std::size_t& pos)
{
    char c = line[pos++];
    double count = CompressedNumber(c == 's' ? 9 : c - 'S' + 1, line, pos);
    return static_cast<int64_t>(std::min(count, 1e18));
}

// An absolute ordinate at pos (SQZ or AFFN), or nothing.
std::optional<double> AbsoluteValue(std::string_view line, std::size_t& pos)
{
    if (pos >= line.size()) return std::nullopt;
    if (IsSqz(line[pos])) return SqzValue(line, pos);
    if (StartsAffn(line[pos])) return ScanNumber(line, pos, true);
    return std::nullopt;
}

std::string UnexpectedCharacter(char c)
{
    if (c == '?') return "missing ordinate ('?') in the table";
    unsigned char u = static_cast<unsigned char>(c);
    char text[64];
    if (u >= 0x20 && u < 0x7f) std::snprintf(text, sizeof text, "unexpected character '%c' in the table", c);
    else std::snprintf(text, sizeof text, "unexpected byte 0x%02x in the table", u);
    return text;
}

int64_t SaturatingAdd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

class LineDecoder {
public:
    LineDecoder(std::string_view line, OrdinateTable& table) : line_(line), table_(table) {}

    std::string Decode();

private:
    std::string Store();
    std::string Repeat(int64_t times);
    std::string CheckAbscissa(double x, int64_t index) const;

    std::string_view line_;
    OrdinateTable& table_;
};

std::string LineDecoder::CheckAbscissa(double x, int64_t index) const
{
    double expected = table_.firstAbscissa + static_cast<double>(index) * table_.abscissaStep;
    if (std::fabs(expected - x) < table_.tolerance) return {};
    return FormatReason("abscissa %.10g is not that of the point it starts (%.10g)", x, expected);
}

// Stores the running value as the next point. Points beyond NPOINTS are not
// stored (a table of pairs may not have them).
std::string LineDecoder::Store()
{
    if (!std::isfinite(table_.value)) return "ordinate out of range";
    if (table_.next < table_.nPoints) {
        double scaled = Scaled(table_, table_.value);
        if (scaled < -32767.0 || scaled > 32767.0)
            return FormatReason("ordinate %.10g does not fit the spectrum's 16-bit range (MAXY %.10g too small)",
                          table_.value, table_.divisor * 500.0);
        table_.y[table_.next] = static_cast<int16_t>(scaled);
    } else if (table_.pairs) {
        return "more points than NPOINTS";
    }
    table_.next = SaturatingAdd(table_.next, 1);
    return {};
}

// Repeats the last ordinate token: a difference is added again, an absolute
// value stands again. Beyond NPOINTS only the count and the value move on.
std::string LineDecoder::Repeat(int64_t times)
{
    bool difference = table_.last == OrdinateTable::Kind::Difference;
    while (times > 0 && table_.next < table_.nPoints) {
        if (difference) table_.value += table_.difference;
        if (std::string problem = Store(); !problem.empty()) return problem;
        --times;
    }
    if (times > 0) {
        if (difference) table_.value += table_.difference * static_cast<double>(times);
        table_.next = SaturatingAdd(table_.next, times);
        if (!std::isfinite(table_.value)) return "ordinate out of range";
    }
    return {};
}

std::string LineDecoder::Decode()
{
    std::size_t pos = 0;
    SkipSeparators(line_, pos);
    if (pos >= line_.size()) return {};  // a blank or comment line
    std::optional<double> x = ScanNumber(line_, pos, true);
    if (!x) return "data line without an abscissa";

    SkipSeparators(line_, pos);
    std::optional<double> first = AbsoluteValue(line_, pos);
    if (!first) {
        if (pos >= line_.size()) return "data line without an ordinate";
        if (IsDif(line_[pos]) || IsDup(line_[pos])) return "the first ordinate of a line is not an absolute value";
        return UnexpectedCharacter(line_[pos]);
    }
    // After a line that ended in DIF form the first ordinate repeats the last
    // point: the Y check value.
    bool check = !table_.pairs && table_.last == OrdinateTable::Kind::Difference;
    int64_t index = check ? table_.next - 1 : table_.next;
    if (std::string problem = CheckAbscissa(*x, index); !problem.empty()) return problem;
    if (check) {
        if (Scaled(table_, *first) != Scaled(table_, table_.value))
            return FormatReason("Y check value %.10g differs from the last ordinate %.10g", *first, table_.value);
    } else {
        table_.value = *first;
        table_.last = OrdinateTable::Kind::Absolute;
        if (std::string problem = Store(); !problem.empty()) return problem;
    }

    for (;;) {
        SkipSeparators(line_, pos);
        if (pos >= line_.size()) return {};
        char c = line_[pos];
        if (table_.pairs) return "a line of the X,Y table holds more than one ordinate";
        std::string problem;
        if (std::optional<double> value = AbsoluteValue(line_, pos)) {
            table_.value = *value;
            table_.last = OrdinateTable::Kind::Absolute;
            problem = Store();
        } else if (IsDif(c)) {
            table_.difference = DifValue(line_, pos);
            table_.value += table_.difference;
            table_.last = OrdinateTable::Kind::Difference;
            problem = Store();
        } else if (IsDup(c)) {
            int64_t count = DupCount(line_, pos);
            if (table_.last == OrdinateTable::Kind::None) return "DUP count without an ordinate to repeat";
            problem = Repeat(count - 1);
        } else {
            return UnexpectedCharacter(c);
        }
        if (!problem.empty()) return problem;
    }
}

}  // namespace

std::string StartOrdinateTable(const JcampHeader& header, bool pairs, int method, OrdinateTable& table)
{
    if (int missing = CheckJcampHeader(header)) return std::string(MissingItemLabel(missing)) + " missing";
    if (header.xUnits != 2) return "XUNITS must be HZ";
    double points = std::trunc(*header.nPoints);
    if (!(points >= 2.0 && points <= static_cast<double>(kMaxJcampPoints)))
        return FormatReason("NPOINTS %.10g out of range (2 to %.0f)", *header.nPoints, static_cast<double>(kMaxJcampPoints));
    if (!header.maxY || !(*header.maxY > 0.0)) return "MAXY missing or not above 0";
    if (header.yFactor < 0.0) return "YFACTOR below 0";
    // The ordinates are scaled so that MAXY becomes 500.
    float divisor = static_cast<float>(*header.maxY / header.yFactor) * 0.002f;
    if (!(divisor > 0.0f) || !std::isfinite(divisor)) return "MAXY and YFACTOR give no usable ordinate scale";

    table = OrdinateTable();
    table.pairs = pairs;
    table.nPoints = static_cast<int64_t>(points);
    table.y.assign(static_cast<std::size_t>(table.nPoints), 0);
    table.divisor = divisor;
    table.roundDown = method == NmrMethod::Proton;
    table.firstAbscissa = *header.firstX / header.xFactor;
    table.abscissaStep = (*header.lastX - *header.firstX) / (points - 1.0) / header.xFactor;
    // A written X may be rounded to a whole number either way, and must not
    // be a point or more away from its point.
    table.tolerance = std::max(1.0, std::fabs(table.abscissaStep));
    return {};
}

std::string DecodeOrdinateLine(std::string_view line, OrdinateTable& table)
{
    // A "$$" comment runs to the end of the line.
    std::size_t comment = line.find("$$");
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    return LineDecoder(line, table).Decode();
}

}  // namespace nmr::analysis
