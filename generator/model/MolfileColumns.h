// The integer fields of MDL V2000 molfile lines, read by their fixed
// columns: the one column reader that the fragments and record reader, the
// substructure search and the substructure constraint share.
#pragma once
#include <cstddef>
#include <string_view>

// Reads the integer in columns [col, col + width) of line (0-based) as the
// format writes it: leading blanks or tabs, an optional sign, digits. The
// field ends at the first other character, at the end of its columns or at
// the end of the line. False when it holds no digits.
bool ReadColumnInt(std::string_view line, std::size_t col, std::size_t width, int& value);

// The same, with 0 for a field that holds no digits.
int ColumnIntOrZero(std::string_view line, std::size_t col, std::size_t width);
