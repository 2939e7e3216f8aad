// File and text helpers of the engine: whole-file reading with the line ends
// of either platform, and status texts safe for the Java host.
#pragma once

#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

namespace nmr {

enum class FileRead {
    Ok,
    Missing,     // the file cannot be opened
    Unreadable,  // opened, but nothing could be read
};

// Reads a whole text file; a carriage return before a line feed is dropped.
// An empty file counts as unreadable.
FileRead ReadTextFile(const std::string& path, std::string& text);

// Reads a whole file as bytes.
FileRead ReadBinaryFile(const std::string& path, std::string& bytes);

// A number at pos after white space and an optional '+', as the formatted
// scanner reads it; false when none starts there or it does not fit the type.
template <class Number>
bool ScanNumber(std::string_view text, std::size_t& pos, Number& value)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t start = pos;
    if (start < text.size() && text[start] == '+') ++start;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc()) return false;
    pos = static_cast<std::size_t>(end - text.data());
    return true;
}

// The text as valid modified UTF-8 for a Java string: bytes that do not form
// valid UTF-8 become '?', and a NUL byte is dropped.
std::string ToModifiedUtf8(std::string_view text);

}  // namespace nmr
