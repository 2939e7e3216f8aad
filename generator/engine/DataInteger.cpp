#include "DataInteger.h"

#include <cctype>
#include <climits>

namespace {

int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

bool ReadDataInteger(std::istream& in, int& value) {
    if (!in.good()) return false;
    // Work on the buffer directly: the stream's own number parsing would
    // zero the target on failure, and a failed read must change nothing.
    std::streambuf* sb = in.rdbuf();
    const int eof = std::char_traits<char>::eof();
    int c = sb->sgetc();
    while (c != eof && std::isspace(static_cast<unsigned char>(c))) c = sb->snextc();

    bool negative = false;
    bool signRead = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        signRead = true;
        c = sb->snextc();
    }
    if (c == eof || !std::isdigit(static_cast<unsigned char>(c))) {
        if (signRead) sb->sungetc();
        return false;
    }

    int base = 10;
    if (c == '0') {
        c = sb->snextc();
        if (c == 'x' || c == 'X') {
            int next = sb->snextc();
            if (next == eof || DigitValue(next) >= 16) {
                // "0x" without a hex digit is the number 0 followed by the 'x'.
                sb->sungetc();
                value = 0;
                return true;
            }
            base = 16;
            c = next;
        } else {
            base = 8;
        }
    }

    // Accumulate with saturation, so a huge number cannot overflow.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    while (c != eof && DigitValue(c) < base) {
        magnitude = magnitude * base + DigitValue(c);
        if (magnitude > limit) magnitude = limit;
        c = sb->snextc();
    }
    if (negative) {
        value = static_cast<int>(-magnitude);
    } else {
        value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    }
    return true;
}
