#include "NamedFiles.h"

#include <filesystem>

#include "InputFile.h"

std::string FileNamedInDataFile(const std::string& name, const std::string& dataFileName) {
    namespace fs = std::filesystem;
    const fs::path path(name);
    // A folder is never the file a name stands for: a folder of that name in
    // the current folder must not hide the file beside the data file.
    if (name.empty() || path.is_absolute() || IsFileName(name)) return name;
    const fs::path folder = fs::path(dataFileName).parent_path();
    if (folder.empty()) return name;
    const fs::path beside = folder / path;
    if (IsFileName(beside.string())) return beside.string();
    return name;
}
