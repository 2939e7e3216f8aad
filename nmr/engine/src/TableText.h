// Reading helpers shared by the table readers.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/TextUtil.h"

namespace nmr {

// Walks a text line by line.
class TextCursor {
public:
    explicit TextCursor(std::string_view text) : text_(text) {}

    std::size_t Remaining() const { return text_.size() - pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    void SkipNul()
    {
        while (pos_ < text_.size() && text_[pos_] == '\0') ++pos_;
    }
    // The next line without its line feed; false at the end of the text.
    bool NextLine(std::string_view& line)
    {
        if (AtEnd()) return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline void SkipBlanks(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
}

// A decimal integer after blanks and tabs, optionally signed; false when
// there is none or it does not fit 16 bits.
inline bool ParseShort(std::string_view line, std::size_t& pos, int16_t& value) { return ScanNumber(line, pos, value); }

enum class OptionalField { Absent, Ok, Bad };

// An optional decimal integer after blanks and tabs: absent when no digit (or
// sign and digit) follows, bad when it does not fit 16 bits.
OptionalField ParseOptionalShort(std::string_view line, std::size_t& pos, int16_t& value);

// A whole field that is a 16-bit decimal integer.
bool ParseShortField(std::string_view field, int16_t& value);

// The next word, ended by a blank, a tab or the line end.
std::string_view NextWord(std::string_view line, std::size_t& pos);

// The name of a name line: an optional "!" (returned in bang), then the text
// up to the line end or a "{", kept to its first 31 characters. A name of 31
// or more characters is reported in MessageBuffer.
std::string RecordName(std::string_view line, bool& bang);

// Reads the name line that starts a record or table (NUL characters before
// it skipped); false at the end of the text.
bool ReadNameLine(TextCursor& cursor, std::string& name, bool& bang);

// Reads a whole table file, as text (line ends of either platform) or as
// bytes, and parses it: a missing file runs onMissing instead, an unreadable
// one gives unreadable, a failed allocation outOfMemory.
template <class OnMissing, class Parse>
NmrErrorCode ReadTableFile(const std::string& path, bool asText, OnMissing onMissing, NmrErrorCode unreadable,
                           NmrErrorCode outOfMemory, Parse parse)
{
    std::string contents;
    switch (asText ? ReadTextFile(path, contents) : ReadBinaryFile(path, contents)) {
    case FileRead::Missing: return onMissing();
    case FileRead::Unreadable: return unreadable;
    case FileRead::Ok: break;
    }
    try {
        return parse(contents);
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    }
}

}  // namespace nmr
