#include "OutputFiles.h"

#include <filesystem>

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error) &&
        std::filesystem::equivalent(a, b, error))
        return true;
    return a == b;
}
