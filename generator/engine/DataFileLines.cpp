// Lines and data-type names of the data file.
#include <algorithm>
#include <cctype>

#include "DataFileReader.h"

bool DataFileLines::Next(std::string& line) {
    if (pendingAt >= pending.size()) {
        // std::getline fails only when no character at all can be read, so
        // the last line of the file needs no line end.
        if (!std::getline(in, pending)) return false;
        if (!pending.empty() && pending.back() == '\r') pending.pop_back();
        pendingAt = 0;
        if (pending.empty()) {
            line.clear();
            return true;
        }
    }
    std::size_t n = std::min(kMaxDataLineLength, pending.size() - pendingAt);
    line.assign(pending, pendingAt, n);
    pendingAt += n;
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
