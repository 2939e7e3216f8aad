// Lines and data-type names of the data file.
#include <algorithm>
#include <cctype>

#include "DataFileReader.h"

bool DataFileLines::Next(std::string& line) {
    // std::getline fails only when no character at all can be read, so the
    // last line of the file needs no line end. A line is taken whole,
    // whatever its length: a cut would hand its rest on as a line of its own.
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void SplitDataLine(const std::string& line, std::string& name, std::size_t& valueAt) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        name.assign(line, 0, kMaxDataTypeNameLength);
        valueAt = line.size();
        return;
    }
    name.assign(line, 0, std::min(colon, kMaxDataTypeNameLength));
    valueAt = colon + 1;
    while (valueAt < line.size() && std::isspace(static_cast<unsigned char>(line[valueAt]))) ++valueAt;
}
