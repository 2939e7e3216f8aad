// The file a library call writes must not be one of the files it reads: it
// would be emptied before (or while) it is read, whatever name leads to it.
#pragma once

#include <initializer_list>
#include <string>

#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// True when both paths lead to one existing file (the same device and
// inode): "./x", "../dir/x", a symbolic link or a hard link to x all do.
bool IsSameFile(const std::string& first, const std::string& second);

// Success when the output is none of the inputs; otherwise MessageWritten,
// with "Not possible to write <output>: it is the input file <input>" in
// MessageBuffer. Call it before the output is opened.
NmrErrorCode CheckOutputIsNoInput(const std::string& output, std::initializer_list<std::string> inputs);

// Success when the output is none of the shift tables in tableFolder (text,
// binary or similarity table; by name, whether the table is there or not,
// or through any link); otherwise MessageWritten, with "Not possible to
// write <output>: it is the table file <name>" in MessageBuffer.
NmrErrorCode CheckOutputIsNoTable(const std::string& output, const std::string& tableFolder);

}  // namespace nmr
