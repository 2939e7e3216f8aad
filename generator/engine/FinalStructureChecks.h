// The checks of a complete structure that the symmetry and substructure
// constraints add to the generation run.
#pragma once

class Fragment;

// False when the symmetry constraint rejects the refined structure.
bool AcceptSymmetry(Fragment* canon);

// Writes a structure whose code is new: straight to the SD file, or through
// the substructure constraint when there is one. Counts written records in
// structures. False when the output file cannot be opened or written, which
// ends the run.
bool WriteAcceptedStructure(const char* outputFileName, long& structures);
