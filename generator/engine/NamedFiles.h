// Where the files a data file names are found.
#pragma once
#include <string>

// The path under which a file the data file names is read. A name that
// leads to a file from the current folder keeps working as it is; a relative
// name that does not (nothing there, or a folder) is looked up beside the
// data file, so a run started from another folder finds the data file's
// companions. When no file is found there either, the name is returned
// unchanged and the read reports it.
std::string FileNamedInDataFile(const std::string& name, const std::string& dataFileName);
