// Stand-ins for the constraint lines: each reports that its data type is
// recognised but cannot be used yet, and rejects the line, so that no
// constraint is ever dropped silently.
#include "ConstraintDataTypes.h"

#include <iostream>

namespace {

int NotYetSupported(const std::string& type) {
    std::cerr << "**Error** Data type '" << type << "' is not yet supported." << std::endl;
    return 0;
}

}  // namespace

int EvaluateDoubleBonds(std::istringstream&) { return NotYetSupported("Double bonds"); }
int EvaluateTripleBonds(std::istringstream&) { return NotYetSupported("Triple bonds"); }
int EvaluateAtom(std::istringstream&) { return NotYetSupported("Atom"); }
int EvaluateProton(std::istringstream&) { return NotYetSupported("Proton"); }
int EvaluateRings(std::istringstream&) { return NotYetSupported("Rings"); }
int EvaluateCycles(std::istringstream&) { return NotYetSupported("Cycles"); }
int EvaluateCSizes(std::istringstream&) { return NotYetSupported("CSizes"); }
int EvaluateSubstructures(std::istringstream&) { return NotYetSupported("Substructures"); }
int EvaluateTopologicalSymmetrie(std::istringstream&) { return NotYetSupported("Topological symmetry"); }

int EvaluateCycleAtomTag(std::istringstream&, int*) { return NotYetSupported("Cycle atom tag"); }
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

int EvaluateFixedBond(std::istringstream&) { return NotYetSupported("Fixed bond"); }
int EvaluateStrain(std::istringstream&, int strainNumber) {
    return NotYetSupported("Strain " + std::to_string(strainNumber));
}
