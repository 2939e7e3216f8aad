// Reading helpers shared by the two text table readers.
#include "TableText.h"

#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"
#include "nmr/engine/TextUtil.h"

namespace nmr {

OptionalField ParseOptionalShort(std::string_view line, std::size_t& pos, int16_t& value)
{
    SkipBlanks(line, pos);
    std::size_t digit = pos;
    if (digit < line.size() && (line[digit] == '+' || line[digit] == '-')) ++digit;
    if (digit >= line.size() || line[digit] < '0' || line[digit] > '9') return OptionalField::Absent;
    return ParseShort(line, pos, value) ? OptionalField::Ok : OptionalField::Bad;
}

bool ParseShortField(std::string_view field, int16_t& value)
{
    std::size_t pos = 0;
    return ParseShort(field, pos, value) && pos == field.size();
}

std::string_view NextWord(std::string_view line, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

std::string RecordName(std::string_view line, bool& bang)
{
    bang = !line.empty() && line[0] == '!';
    if (bang) line.remove_prefix(1);
    line = line.substr(0, line.find('{'));
    std::string name(line.substr(0, kRecordNameLength));
    if (line.size() >= kRecordNameLength) SetErrorText("Substructure name has been truncated to: " + name);
    return name;
}

bool ReadNameLine(TextCursor& cursor, std::string& name, bool& bang)
{
    std::string_view line;
    cursor.SkipNul();
    if (!cursor.NextLine(line)) return false;
    name = RecordName(line, bang);
    return true;
}

}  // namespace nmr
