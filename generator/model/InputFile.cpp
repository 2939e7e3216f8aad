#include "InputFile.h"

#include <filesystem>
#include <system_error>

bool IsFileName(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(name, error) && !std::filesystem::is_directory(name, error);
}

bool OpenInputFile(std::ifstream& in, const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    in.open(name, std::ios::binary);
    return in.is_open();
}
