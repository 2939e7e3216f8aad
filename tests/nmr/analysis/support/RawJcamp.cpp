// The raw ordinates of a compressed JCAMP-DX table.
#include "RawJcamp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace nmrtest {

namespace {

// The value of a header record, or an empty text.
std::string Value(const std::string& line, const std::string& label)
{
    if (line.rfind(label, 0) != 0) return {};
    return line.substr(label.size());
}

bool IsSqz(char c) { return c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'); }
bool IsDif(char c) { return c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'); }
bool IsDup(char c) { return (c >= 'S' && c <= 'Z') || c == 's'; }

// The number a token of one of the compressed forms stands for: its
// character gives the sign and the leading digit, plain digits follow.
int64_t TokenValue(const std::string& line, std::size_t& pos)
{
    const char c = line[pos++];
    int64_t lead = 0;
    int sign = 1;
    if (c == '@' || c == '%') lead = 0;
    else if (c >= 'A' && c <= 'I') lead = c - 'A' + 1;
    else if (c >= 'a' && c <= 'i') lead = c - 'a' + 1, sign = -1;
    else if (c >= 'J' && c <= 'R') lead = c - 'J' + 1;
    else if (c >= 'j' && c <= 'r') lead = c - 'j' + 1, sign = -1;
    else if (c >= 'S' && c <= 'Z') lead = c - 'S' + 1;
    else if (c == 's') lead = 9;
    int64_t value = lead;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) value = 10 * value + (line[pos++] - '0');
    return sign * value;
}

}  // namespace

JcampSpectrum ReadRawJcamp(const std::string& text)
{
    JcampSpectrum s;
    s.solvent.clear();
    s.y.clear();
    std::istringstream in(text);
    bool table = false;
    bool afterDif = false;  // the line before ended in DIF form: this line starts with its Y check value
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("##", 0) == 0) {
            table = line.rfind("##XYDATA=(X++(Y..Y))", 0) == 0;
            if (std::string v = Value(line, "##.OBSERVE FREQUENCY="); !v.empty()) s.frequency = std::atof(v.c_str());
            if (std::string v = Value(line, "##$OFFSET="); !v.empty()) s.offset = std::atof(v.c_str());
            if (std::string v = Value(line, "##FIRSTX="); !v.empty()) s.firstX = std::atof(v.c_str());
            if (std::string v = Value(line, "##LASTX="); !v.empty()) s.lastX = std::atof(v.c_str());
            if (std::string v = Value(line, "##$SOLVENT="); !v.empty()) s.solvent = v;
            continue;
        }
        if (!table) continue;
        std::size_t pos = 0;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;  // the abscissa
        bool first = true;
        int64_t difference = 0;
        bool lastWasDif = false;
        while (pos < line.size()) {
            const char c = line[pos];
            if (c == ' ') {
                ++pos;
                continue;
            }
            if (IsSqz(c)) {
                int64_t value = TokenValue(line, pos);
                if (!(first && afterDif)) s.y.push_back(value);  // a Y check value repeats the last point
                lastWasDif = false;
            } else if (IsDif(c)) {
                difference = TokenValue(line, pos);
                s.y.push_back(s.y.back() + difference);
                lastWasDif = true;
            } else if (IsDup(c)) {
                int64_t count = TokenValue(line, pos);
                for (int64_t i = 1; i < count; ++i) s.y.push_back(lastWasDif ? s.y.back() + difference : s.y.back());
            } else {
                ADD_FAILURE() << "unexpected character '" << c << "' in: " << line;
                return s;
            }
            first = false;
        }
        afterDif = lastWasDif;
    }
    return s;
}

}  // namespace nmrtest
