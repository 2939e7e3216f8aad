// The SD filter: passes every record of an SD file through the constraints
// of the data file and writes the records that satisfy them.
#pragma once
#include <list>
#include <string>

#include "RunSetup.h"

class Fragment;

// Runs the filter over input; output empty means "edit_out.sd". Returns the
// number of records that passed. Throws Invalid_argument when a file cannot
// be opened, Runtime_error (after its own message) when a constraint cannot
// be initialised for a record.
int Editor(const std::string& input, const std::string& output);

// The filter run as the data-file reader starts it: the refusals, the
// catches and the result 2.
int RunFilter(const DataFileSettings& settings);

// The symmetry and substructure checks of a filter record (see
// FinalStructureChecks for the generation run's).
bool EditorSymmetryCheck(Fragment* canon);
bool EditorSubstructureCheck(std::list<char*>& lines);
