// The symmetry and substructure checks of a filter record; the symmetry and
// substructure constraints fill them in.
#include "SDFilter.h"

bool EditorSymmetryCheck(Fragment*) { return true; }
bool EditorSubstructureCheck(std::list<char*>&) { return true; }
