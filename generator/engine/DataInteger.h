// Integers of the data file: white space skipped, an optional sign, then the
// base chosen by the prefix ("0x"/"0X" hexadecimal, a leading "0" octal,
// else decimal), as the C library's "%i" conversion reads them.
#pragma once
#include <istream>

// Reads one integer from the stream and leaves the stream just after its
// last digit. When no integer can be read, value stays unchanged and false
// is returned; the characters that were looked at are not consumed except
// for leading white space. Values beyond the range of int are clamped.
bool ReadDataInteger(std::istream& in, int& value);
