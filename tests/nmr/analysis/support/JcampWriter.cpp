// A small JCAMP-DX writer for the tests.
#include "JcampWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace nmrtest {

namespace {

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

double MaxY(const JcampSpectrum& s)
{
    if (s.maxY != 0.0) return s.maxY;
    int64_t largest = 1;
    for (int64_t v : s.y) largest = std::max(largest, v < 0 ? -v : v);
    return static_cast<double>(largest) * s.yFactor;
}

// The X written on a line for point i: its abscissa / XFACTOR, rounded.
std::string Abscissa(const JcampSpectrum& s, std::size_t i)
{
    double step = (s.lastX - s.firstX) / static_cast<double>(s.y.size() - 1);
    return Number(std::round((s.firstX + step * static_cast<double>(i)) / s.xFactor));
}

std::string Compressed(int64_t value, char zero, char positive, char negative)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    char lead = digits[0];
    std::string out;
    if (lead == '0') out += zero;
    else out += static_cast<char>((value < 0 ? negative : positive) + (lead - '1'));
    return out + digits.substr(1);
}

std::vector<std::string> Header(const JcampSpectrum& s, const std::string& table)
{
    std::vector<std::string> h = {
        "##TITLE= synthetic spectrum",
        "##JCAMP-DX= 5.01",
        "##DATA TYPE= NMR SPECTRUM",
        "##DATA CLASS= XYDATA",
        "##ORIGIN= tests",
        "##OWNER= tests",
        "##.OBSERVE FREQUENCY= " + Number(s.frequency),
        "##.OBSERVE NUCLEUS= ^1H",
    };
    if (!s.solvent.empty()) h.push_back("##$SOLVENT= <" + s.solvent + ">");
    h.push_back("##$OFFSET= " + Number(s.offset));
    h.push_back("##XUNITS= HZ");
    h.push_back("##YUNITS= ARBITRARY UNITS");
    h.push_back("##XFACTOR= " + Number(s.xFactor));
    h.push_back("##YFACTOR= " + Number(s.yFactor));
    h.push_back("##FIRSTX= " + Number(s.firstX));
    h.push_back("##LASTX= " + Number(s.lastX));
    h.push_back("##DELTAX= " + Number((s.lastX - s.firstX) / static_cast<double>(s.y.size() - 1)));
    h.push_back("##FIRSTY= " + Number(static_cast<double>(s.y.empty() ? 0 : s.y[0]) * s.yFactor));
    h.push_back("##MAXY= " + Number(MaxY(s)));
    h.push_back("##MINY= " + Number(static_cast<double>(*std::min_element(s.y.begin(), s.y.end())) * s.yFactor));
    h.push_back("##NPOINTS= " + std::to_string(s.y.size()));
    h.push_back("##XYDATA= " + table);
    return h;
}

// Lines of new points only: each line starts at the point after the last one
// of the line before.
void WritePointLines(const JcampSpectrum& s, std::size_t width, bool sqz, std::vector<std::string>& lines)
{
    std::size_t i = 0;
    while (i < s.y.size()) {
        std::string line = Abscissa(s, i);
        bool first = true;
        while (i < s.y.size()) {
            std::string token(sqz && !first ? 0 : 1, ' ');
            token += sqz ? Sqz(s.y[i]) : std::to_string(s.y[i]);
            if (!first && line.size() + token.size() > width) break;
            line += token;
            first = false;
            ++i;
        }
        lines.push_back(line);
    }
}

// DIF lines: each line after the first starts with its Y check value, the
// last point of the line before.
void WriteDifLines(const JcampSpectrum& s, std::size_t width, bool dup, bool lastCheck, std::vector<std::string>& lines)
{
    std::size_t i = 0;  // the point the line starts with
    while (i + 1 < s.y.size()) {
        std::string line = Abscissa(s, i) + " " + Sqz(s.y[i]);
        std::size_t last = i;
        while (last + 1 < s.y.size()) {
            int64_t difference = s.y[last + 1] - s.y[last];
            std::size_t run = 1;
            if (dup) {
                while (last + run + 1 < s.y.size() && s.y[last + run + 1] - s.y[last + run] == difference) ++run;
            }
            std::string token = Dif(difference) + (run > 1 ? Dup(static_cast<int64_t>(run)) : "");
            if (line.size() + token.size() > width) break;
            line += token;
            last += run;
        }
        lines.push_back(line);
        if (last == i) break;  // a single point
        i = last;
    }
    if (lastCheck) lines.push_back(Abscissa(s, s.y.size() - 1) + " " + Sqz(s.y.back()));
}

}  // namespace

std::string Sqz(int64_t value) { return Compressed(value, '@', 'A', 'a'); }
std::string Dif(int64_t difference) { return Compressed(difference, '%', 'J', 'j'); }

std::string Dup(int64_t count)
{
    std::string digits = std::to_string(count);
    char lead = digits[0] == '9' ? 's' : static_cast<char>('S' + (digits[0] - '1'));
    return lead + digits.substr(1);
}

std::string WriteJcamp(const JcampSpectrum& s, JcampForm form, std::size_t width)
{
    std::vector<std::string> lines = Header(s, form == JcampForm::Pairs ? "(X..Y)" : "(X++(Y..Y))");
    switch (form) {
    case JcampForm::Affn: WritePointLines(s, width, false, lines); break;
    case JcampForm::Sqz: WritePointLines(s, width, true, lines); break;
    case JcampForm::Dif: WriteDifLines(s, width, false, false, lines); break;
    case JcampForm::DifDup: WriteDifLines(s, width, true, false, lines); break;
    case JcampForm::DifDupLastCheck: WriteDifLines(s, width, true, true, lines); break;
    case JcampForm::Pairs:
        for (std::size_t i = 0; i < s.y.size(); ++i) lines.push_back(Abscissa(s, i) + ", " + std::to_string(s.y[i]));
        break;
    }
    lines.push_back("##END=");
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

std::string DropLabel(const std::string& text, const std::string& label)
{
    std::vector<std::string> lines = SplitLines(text);
    std::erase_if(lines, [&](const std::string& line) { return line.rfind(label, 0) == 0; });
    return JoinLines(lines);
}

std::string InsertBefore(const std::string& text, const std::string& label, const std::string& line)
{
    std::vector<std::string> lines = SplitLines(text);
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    lines.insert(at, line);
    return JoinLines(lines);
}

std::string ReplaceLabel(const std::string& text, const std::string& label, const std::string& line)
{
    std::vector<std::string> lines = SplitLines(text);
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    if (at != lines.end()) *at = line;
    return JoinLines(lines);
}

std::vector<int16_t> ExpectedOrdinates(const JcampSpectrum& s, int method)
{
    float divisor = static_cast<float>(MaxY(s) / s.yFactor) * 0.002f;
    std::vector<int16_t> y;
    for (std::size_t i = 0; i + 1 < s.y.size(); ++i) {
        double units = static_cast<double>(s.y[i]) / divisor;
        y.push_back(static_cast<int16_t>(method == 0 ? std::floor(units) : std::trunc(units)));
    }
    return y;
}

}  // namespace nmrtest
