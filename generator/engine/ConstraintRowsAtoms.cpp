// Data-file rows of the atom, proton, hydrogen and neighbour constraints (not built yet: each
// reports its data type as not yet supported and rejects the line).
#include "ConstraintDataTypes.h"

#include "NotYetSupported.h"

int EvaluateAtom(std::istringstream&) { return NotYetSupported("Atom"); }
int EvaluateProton(std::istringstream&) { return NotYetSupported("Proton"); }
int EvaluateBranchAtomTag(std::istringstream&, int*) { return NotYetSupported("Branch atom tag"); }
int EvaluateVicinalHydrogenAtomTag(std::istringstream&, int*) {
    return NotYetSupported("Vicinal hydrogen atom tag");
}
int EvaluateAlfaBetaUnsatAtomTag(std::istringstream&, int*) {
    return NotYetSupported("Alfa-beta unsaturation atom tag");
}
int EvaluateInternalUnsatAtomTag(std::istringstream&, int*) {
    return NotYetSupported("Internal unsaturation atom tag");
}
int EvaluateNeighboringAtomTag(std::istringstream&, int*, const std::string&) {
    return NotYetSupported("Neighboring atom tag");
}
