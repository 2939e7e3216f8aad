// Data-file rows of the ring, hybridisation and strain constraints (not built yet: each
// reports its data type as not yet supported and rejects the line).
#include "ConstraintDataTypes.h"

#include "NotYetSupported.h"

int EvaluateCycles(std::istringstream&) { return NotYetSupported("Cycles"); }
int EvaluateCSizes(std::istringstream&) { return NotYetSupported("CSizes"); }
int EvaluateCycleAtomTag(std::istringstream&, int*) { return NotYetSupported("Cycle atom tag"); }
int EvaluateStrain(std::istringstream&, int strainNumber) {
    return NotYetSupported("Strain " + std::to_string(strainNumber));
}
