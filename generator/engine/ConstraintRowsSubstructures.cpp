// Data-file rows of the substructure and symmetry constraints (not built yet: each
// reports its data type as not yet supported and rejects the line).
#include "ConstraintDataTypes.h"

#include "NotYetSupported.h"

int EvaluateSubstructures(std::istringstream&) { return NotYetSupported("Substructures"); }
int EvaluateTopologicalSymmetrie(std::istringstream&) { return NotYetSupported("Topological symmetry"); }
