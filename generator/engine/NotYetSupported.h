// Rows of the data file that are recognised but not built report so and
// reject the line, so that no constraint is ever dropped silently.
#pragma once
#include <string>

#include "Messages.h"

inline int NotYetSupported(const std::string& type) {
    ErrorMessage() << "**Error** Data type '" << type << "' is not yet supported." << '\n';
    return 0;
}
