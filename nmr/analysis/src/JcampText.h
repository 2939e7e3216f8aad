// Tokens and numbers of JCAMP-DX lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nmr::analysis {

// Skips blanks and tabs from pos, returns the token up to the next blank,
// tab, comma, CR, LF or NUL, and leaves pos after the token and after a comma
// that ends it.
std::string_view NextToken(std::string_view text, std::size_t& pos);

// Length of the text from pos to the end of the line, blanks and tabs at pos
// skipped.
std::size_t RestLength(std::string_view text, std::size_t pos);

// Scans a decimal number at pos: an optional sign, digits with an optional
// decimal point (at least one digit), and an exponent: 'E' or 'e' with an
// optional sign and digits, or in data lines (exponentNeedsSign) only with a
// sign, as a lone 'E' or 'e' there is a compressed ordinate. On success pos
// stands after the number. Nothing (pos unchanged) when there is no number
// or it is beyond the range of a double.
std::optional<double> ScanNumber(std::string_view text, std::size_t& pos, bool exponentNeedsSign);

// The number at the start of a header value token; nothing when the token
// does not start with a number.
std::optional<double> TextToNumber(std::string_view token);

// A reason text with up to two numbers (printf format of doubles).
std::string FormatReason(const char* format, double a, double b = 0.0);

}  // namespace nmr::analysis
