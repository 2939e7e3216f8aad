#include "OutputFiles.h"

#include <filesystem>
#include <utility>
#include <vector>

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error) &&
        std::filesystem::equivalent(a, b, error))
        return true;
    return a == b;
}

namespace {
std::vector<std::pair<std::string, std::string>> runInputs;  // kind, name
}  // namespace

void NoteRunInput(const std::string& kind, const std::string& name) { runInputs.emplace_back(kind, name); }

std::string RunInputAt(const std::string& name) {
    for (const auto& [kind, input] : runInputs)
        if (SameFile(input, name)) return kind;
    return std::string();
}

void ForgetRunInputs() { runInputs.clear(); }
