// Checks on the files a run writes: an output must never be one of the run's
// own input files, whatever path names it.
#pragma once
#include <string>

// True when both names lead to one file (or are the same text).
bool SameFile(const std::string& a, const std::string& b);
