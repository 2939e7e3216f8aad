// Writers of the current structure as one MDL V2000 SD record: the atoms of
// fragment 0 in input order with their current bonds, hydrogen atoms left
// out, every coordinate zero.
#pragma once
#include <string>
#include <vector>

// Appends the record to the named file; prints an error and writes nothing
// when the file cannot be opened, prints an error when it cannot be written.
// True when the record was written.
bool AppendCurrentFragToSDFile(char* fileName);
// Appends record lines (each with its own line end) as plain text to the
// same output file; prints the output error and returns false when they
// cannot be written.
bool AppendLinesToSDFile(const char* fileName, const std::vector<std::string>& lines);
// Closes the output file that AppendCurrentFragToSDFile keeps open between
// the records of a run; false (without a message) when what it held could
// not be written.
bool CloseSDOutput();
// Writes out what the open output file holds in its buffer; false (without a
// message) on a write error.
bool FlushSDOutput();
// Builds the same record as separate text lines, each with its line end.
// The counts line is element 3.
std::vector<std::string> WriteCurrentFragToMemory();
