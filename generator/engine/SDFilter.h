// The SD filter: passes every record of an SD file through the constraints
// of the data file and writes the records that satisfy them.
#pragma once
#include <list>
#include <string>

#include "RunSetup.h"

class Fragment;

// Runs the filter over input; output empty means "edit_out.sd". A record
// that cannot be read or judged is reported and skipped. Returns the number
// of records that passed. Throws Invalid_argument when a file cannot be
// opened (a folder is no file) or the output would overwrite the input, the
// data file or another noted input of the run (see NoteRunInput),
// Corrupted_file when the input holds text but no record that ends with
// "M  END" (both before the output is opened), and Runtime_error (after its
// own message) when the output cannot be written.
int Editor(const std::string& input, const std::string& output, const std::string& dataFile = std::string());

// The result of a filter run that was set up but could not write its output.
constexpr int kFilterRunFailed = 3;

// The filter run as the data-file reader starts it: the refusals, the
// catches and the result 2 (0 when it could not start, kFilterRunFailed when
// it could not write).
int RunFilter(const DataFileSettings& settings);

// The symmetry and substructure checks of a filter record (see
// FinalStructureChecks for the generation run's).
bool EditorSymmetryCheck(Fragment* canon);
bool EditorSubstructureCheck(std::list<char*>& lines);
