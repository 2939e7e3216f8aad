// Topological symmetry classes of the engine atoms and the averaging of the
// predicted shifts of equivalent atoms.
#pragma once

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Codes: SymmetryNote (ranking library) or SymmetryFailed (analysis
// library) for more than 99 classes, OutOfMemory.
NmrErrorCode FindSymmetryClasses(EngineMolecule& molecule);

}  // namespace nmr
