// Opening a file that a run reads. A name leads to a file, never a folder:
// on this system a folder opens for reading and then yields nothing, which
// would pass for an empty or damaged file.
#pragma once
#include <fstream>
#include <string>

// Opens name for reading in binary mode; false when it is a folder or cannot
// be opened.
bool OpenInputFile(std::ifstream& in, const std::string& name);

// True when name leads to something that is not a folder.
bool IsFileName(const std::string& name);
