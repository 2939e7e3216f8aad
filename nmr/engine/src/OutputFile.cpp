// The output file of a call against its input files, by file identity.
#include "nmr/engine/OutputFile.h"

#include <filesystem>
#include <system_error>

#include "nmr/engine/MessageBuffer.h"

namespace nmr {

bool IsSameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
}

namespace {

// Every file the engine reads its tables from (text, binary, similarity).
const char* const kTableFiles[] = {"substr.h1", "substr.c13", "increm.h1", "increm.c13", "sub.h1",
                                   "sub.c13",   "inc.h1",     "inc.c13",    "similkey.c13", "similkey.key"};

// True when both paths name one place, whether a file is there or not.
bool IsSamePlace(const std::string& first, const std::string& second)
{
    std::error_code error;
    const std::filesystem::path a = std::filesystem::weakly_canonical(std::filesystem::absolute(first, error), error);
    if (error) return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(std::filesystem::absolute(second, error), error);
    return !error && a == b;
}

}  // namespace

NmrErrorCode CheckOutputIsNoTable(const std::string& output, const std::string& tableFolder)
{
    for (const char* name : kTableFiles) {
        const std::string table = tableFolder + name;
        if (!IsSameFile(output, table) && !IsSamePlace(output, table)) continue;
        SetErrorText("Not possible to write " + output + ": it is the table file " + name);
        return NmrErrorCode::MessageWritten;
    }
    return NmrErrorCode::Success;
}

NmrErrorCode CheckOutputIsNoInput(const std::string& output, std::initializer_list<std::string> inputs)
{
    for (const std::string& input : inputs) {
        if (!IsSameFile(output, input)) continue;
        SetErrorText("Not possible to write " + output + ": it is the input file " + input);
        return NmrErrorCode::MessageWritten;
    }
    return NmrErrorCode::Success;
}

}  // namespace nmr
