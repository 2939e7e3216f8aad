// Tokens and numbers of JCAMP-DX lines.
#include "JcampText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace nmr::analysis {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsToken(char c) { return IsBlank(c) || c == ',' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

std::string_view NextToken(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !EndsToken(text[pos])) ++pos;
    std::string_view token = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == ',') ++pos;
    return token;
}

std::size_t RestLength(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos < text.size() ? text.size() - pos : 0;
}

std::optional<double> ScanNumber(std::string_view text, std::size_t& pos, bool exponentNeedsSign)
{
    std::size_t i = pos;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        bool sign = j < text.size() && (text[j] == '+' || text[j] == '-');
        if (sign) ++j;
        if ((sign || !exponentNeedsSign) && j < text.size() && IsDigit(text[j])) {
            number += 'e';
            if (sign) number += text[i + 1];
            while (j < text.size() && IsDigit(text[j])) number += text[j++];
            i = j;
        }
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    pos = i;
    return value;
}

std::optional<double> TextToNumber(std::string_view token)
{
    std::size_t pos = 0;
    return ScanNumber(token, pos, false);
}

std::string FormatReason(const char* format, double a, double b)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace nmr::analysis
