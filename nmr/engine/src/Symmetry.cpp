// Topological symmetry classes. Until the refinement is in place every atom
// keeps symmetry class 0 and its own predicted shift.
#include "nmr/engine/Symmetry.h"

namespace nmr {

NmrErrorCode FindSymmetryClasses(EngineMolecule&) { return NmrErrorCode::Success; }

}  // namespace nmr
