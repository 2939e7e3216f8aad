// Reading a JCAMP-DX spectrum file: the title and version lines, then header
// records and the lines of the ordinate table until "##END=", and finally the
// measured spectrum in the analysis units of the method.
#include "nmr/analysis/JcampReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

#include "JcampHeader.h"
#include "JcampTable.h"
#include "JcampText.h"

namespace nmr::analysis {

namespace {

constexpr std::string_view kProblemInLine = "Reading jcamp -> problem in line: ";
constexpr std::size_t kProblemTextLength = 256;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Lines of at most kMaxJcampLine characters, ended by CR, LF or the end of
// the file; one CR or LF at the start of a read is skipped, so CRLF ends one
// line. The rest of a longer line is skipped and the line marked as cut.
class LineSource {
public:
    explicit LineSource(std::istream& in) : buffer_(in.rdbuf()) {}

    bool Read(std::string& line, bool& cut)
    {
        line.clear();
        cut = false;
        if (buffer_ == nullptr) return false;
        int c = buffer_->sgetc();
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\r' || c == '\n') {
            buffer_->sbumpc();
            if (!(c == '\n' && endedByCr_)) ++number_;
        }
        endedByCr_ = false;
        lineNumber_ = number_;
        for (;;) {
            c = buffer_->sbumpc();
            if (c == std::char_traits<char>::eof()) break;
            if (c == '\r' || c == '\n') {
                endedByCr_ = c == '\r';
                ++number_;
                break;
            }
            if (line.size() < kMaxJcampLine) line += static_cast<char>(c);
            else cut = true;
        }
        return true;
    }

    // Number of the line read last, from 1.
    int64_t LineNumber() const { return lineNumber_; }

private:
    std::streambuf* buffer_;
    int64_t number_ = 1;
    int64_t lineNumber_ = 0;
    bool endedByCr_ = false;
};

// The line as it may appear in a message: bytes that are not printable
// ASCII become '?'.
std::string Printable(std::string_view line)
{
    std::string text(line);
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) c = '?';
    }
    return text;
}

// The version line holds a number at or after its tenth character.
bool HasVersion(std::string_view line)
{
    for (std::size_t i = 9; i < line.size(); ++i) {
        if (line[i] >= '0' && line[i] <= '9') return true;
    }
    return false;
}

// A position on the axis in analysis units, which must fit 16 bits.
bool AxisPosition(double value, int16_t& position)
{
    double truncated = std::trunc(value);
    if (!(truncated >= -32768.0 && truncated <= 32767.0)) return false;
    position = static_cast<int16_t>(truncated);
    return true;
}

// Turns a complete read into the measured spectrum of the method. Returns
// why it cannot, or nothing.
std::string MakeMeasuredSpectrum(const JcampHeader& header, const OrdinateTable& table, bool tableRead, int method,
                                 MeasuredSpectrum& spectrum)
{
    if (!tableRead) return "no ordinate table";
    if (table.next < table.nPoints)
        return FormatReason("the ordinate table ends after %.0f points, before NPOINTS", static_cast<double>(table.next));
    if (!header.offset) return "$OFFSET missing: the shift of the first point is not known";
    double frequency = header.observeFrequency;
    if (!(frequency >= 1.0)) return ".OBSERVE FREQUENCY missing or below 1 MHz";
    if (frequency >= 32768.0) return FormatReason(".OBSERVE FREQUENCY %.10g MHz out of range", frequency);

    int scale = AxisScale(method);
    double firstPpm = *header.offset;
    double lastPpm = *header.offset - (*header.firstX - *header.lastX) / frequency;
    int16_t firstX = 0;
    int16_t lastX = 0;
    if (!AxisPosition(scale * firstPpm, firstX))
        return FormatReason("shift of the first point %.10g ppm is out of the axis range", firstPpm);
    if (!AxisPosition(scale * lastPpm, lastX))
        return FormatReason("shift of the last point %.10g ppm is out of the axis range", lastPpm);
    if (firstX <= lastX) return "the shift axis must fall from the first point to the last";

    spectrum = MeasuredSpectrum();
    spectrum.nPoints = static_cast<int32_t>(table.nPoints - 1);  // the last point is not taken
    spectrum.firstX = firstX;
    spectrum.lastX = lastX;
    spectrum.solvent = header.solvent;
    spectrum.frequency = static_cast<int16_t>(frequency);
    spectrum.y.assign(table.y.begin(), table.y.begin() + spectrum.nPoints);
    return {};
}

}  // namespace

std::string JcampFailure::Describe() const
{
    std::string text = lineText + " (" + reason;
    if (lineNumber > 0) text += ", line " + std::to_string(lineNumber);
    return text + ")";
}

NmrErrorCode ReadJcampStream(std::istream& in, int method, MeasuredSpectrum& spectrum, JcampFailure& failure)
{
    LineSource source(in);
    std::string line;
    bool cut = false;
    bool haveLine = false;
    auto fail = [&](std::string reason) {
        failure.lineNumber = haveLine ? source.LineNumber() : 0;
        std::string shown = Printable(line);
        failure.lineText = std::string(kProblemInLine) + shown.substr(0, kProblemTextLength - kProblemInLine.size());
        failure.reason = std::move(reason);
        return NmrErrorCode::SpectrumRead;
    };
    auto next = [&]() {
        haveLine = source.Read(line, cut);
        if (!haveLine) line.clear();
        return haveLine;
    };

    try {
        if (!next()) return fail("empty file");
        if (!StartsWith(line, "##")) return fail("the first line is not a ##TITLE= record");
        if (!next()) return fail("end of file before ##END=");
        if (!StartsWith(line, "##") || !HasVersion(line)) return fail("the second line gives no JCAMP-DX version");

        JcampHeader header;
        OrdinateTable table;
        bool tableRunning = false;
        bool tableRead = false;
        for (;;) {
            if (!next()) return fail("end of file before ##END=");
            if (!StartsWith(line, "##")) {
                if (!tableRunning) continue;  // text outside a table: comments, continued values
                if (cut) return fail("data line longer than 231 characters");
                if (std::string problem = DecodeOrdinateLine(line, table); !problem.empty()) return fail(problem);
                continue;
            }
            HeaderResult result = ApplyHeaderLine(line, header);
            switch (result.step) {
            case HeaderStep::Continue: break;
            case HeaderStep::Fail: return fail(result.reason);
            case HeaderStep::EndTable: tableRunning = false; break;
            case HeaderStep::StartTable:
            case HeaderStep::StartPairs:
                if (std::string problem = StartOrdinateTable(header, result.step == HeaderStep::StartPairs, method, table);
                    !problem.empty())
                    return fail(problem);
                tableRunning = tableRead = true;
                break;
            case HeaderStep::Finish:
                if (int missing = CheckJcampHeader(header))
                    return fail(std::string(MissingItemLabel(missing)) + " missing");
                if (std::string problem = MakeMeasuredSpectrum(header, table, tableRead, method, spectrum);
                    !problem.empty())
                    return fail(problem);
                return NmrErrorCode::Success;
            }
        }
    } catch (const std::bad_alloc&) {
        return NmrErrorCode::OutOfMemory;
    }
}

NmrErrorCode ReadJcampSpectrum(const std::string& path, int method, MeasuredSpectrum& spectrum, JcampFailure& failure)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return NmrErrorCode::SpectrumOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return NmrErrorCode::SpectrumOpen;
    return ReadJcampStream(in, method, spectrum, failure);
}

}  // namespace nmr::analysis
