// The symmetry and substructure checks of a filter record.
#include <vector>

#include "Fragment.h"
#include "SDFilter.h"
#include "Substructures.h"
#include "Symmetry.h"
#include "TaggedAtomClasses.h"

bool EditorSymmetryCheck(Fragment* canon) {
    Symmetry* symmetry = Symmetry::GlobalPtr;
    if (symmetry == nullptr) return true;
    canon->SetTopology(plIsomorphismInvList, 1);
    canon->GetMagneticEquivalence();
    const bool ok = symmetry->RetroCheckSymmetryValue(canon) != 0;
    canon->FreeMemory();
    return ok;
}

bool EditorSubstructureCheck(std::list<char*>& lines) {
    Substructures* substructures = Substructures::GlobalPtr;
    if (substructures == nullptr) return true;
    // The record's own line texts, in order.
    std::vector<char*> array(lines.begin(), lines.end());
    return substructures->RetroCheckStrings(array.data(), static_cast<int>(array.size())) != 0;
}
