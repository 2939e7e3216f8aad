// Rows of the data file that are recognised but not built report so and
// reject the line, so that no constraint is ever dropped silently.
#pragma once
#include <iostream>
#include <string>

inline int NotYetSupported(const std::string& type) {
    std::cerr << "**Error** Data type '" << type << "' is not yet supported." << std::endl;
    return 0;
}
