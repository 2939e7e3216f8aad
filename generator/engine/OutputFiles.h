// Checks on the files a run writes: an output must never be one of the run's
// own input files, whatever path names it.
#pragma once
#include <string>

// True when both names lead to one file (or are the same text).
bool SameFile(const std::string& a, const std::string& b);

// The files a run reads, noted while it is set up ("data", "fragments",
// "substructure query"): its output must never overwrite one of them.
void NoteRunInput(const std::string& kind, const std::string& name);
// The kind of the noted input that name leads to, or an empty text.
std::string RunInputAt(const std::string& name);
// Forgets the noted inputs (when the run state is released).
void ForgetRunInputs();
