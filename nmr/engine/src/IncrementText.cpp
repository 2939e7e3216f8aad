// Reader of the increment text table (increm.h1, increm.c13): per table a
// name line, a column count, then one row per substituent up to a "*" line.
#include "TableText.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"

namespace nmr {

namespace {

constexpr NmrErrorCode kParseError = NmrErrorCode::IncTextParse;

bool ParseRow(std::string_view line, int16_t nColumns, IncrementRow& row)
{
    std::size_t pos = 0;
    SkipBlanks(line, pos);
    const std::string_view word = NextWord(line, pos);
    row.text = std::string(word.substr(0, kRowTextLength));
    if (word.size() >= kRowTextLength) SetErrorText("Substituent name has been truncated to: " + row.text);
    row.values.resize(static_cast<std::size_t>(nColumns));
    for (int16_t& value : row.values) {
        SkipBlanks(line, pos);
        const std::string_view field = NextWord(line, pos);
        if (field == "_") {
            value = 5000;
        } else if (!ParseShortField(field, value)) {
            return false;
        }
    }
    return true;
}

NmrErrorCode ParseTable(TextCursor& cursor, TableSet& tables)
{
    std::string name;
    bool bang = false;
    if (!ReadNameLine(cursor, name, bang)) return kParseError;

    std::string_view line;
    auto table = std::make_unique<IncrementTable>();
    std::size_t pos = 0;
    if (!cursor.NextLine(line) || !ParseShort(line, pos, table->nColumns) || table->nColumns < 1) return kParseError;
    for (;;) {
        if (!cursor.NextLine(line)) return kParseError;
        if (line == "*") break;
        if (!line.empty() && line[0] == '*') return kParseError;
        if (!ParseRow(line, table->nColumns, table->rows.emplace_back())) return kParseError;
    }
    AttachIncrementTable(tables, name, std::move(table));
    return NmrErrorCode::Success;
}

}  // namespace

NmrErrorCode ReadIncrementText(const std::string& tableFolder, int16_t nucleus, TableSet& tables)
{
    // The text file is opened by its bare name, in the current folder.
    return ReadTableFile(
        std::string("increm.") + TableSuffix(nucleus), true,
        [&] { return ReadIncrementBinary(tableFolder, nucleus, tables); }, NmrErrorCode::IncTextUnreadable,
        NmrErrorCode::IncTextMemory, [&](const std::string& text) {
            TextCursor cursor(text);
            while (!cursor.AtEnd()) {
                if (const NmrErrorCode code = ParseTable(cursor, tables); code != NmrErrorCode::Success) return code;
            }
            return NmrErrorCode::Success;
        });
}

}  // namespace nmr
