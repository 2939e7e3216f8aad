#include "PlacementSensitivity.h"

#include "BondCountConstraints.h"
#include "Hybridization.h"
#include "Neighboring.h"
#include "ProtonConstraints.h"
#include "Strain.h"
#include "UnsaturationTags.h"

bool bPlacementSensitivePruning = false;

bool ConstraintsDependOnBondPlacement() {
    for (Constraint* c : AllConstraints) {
        if (dynamic_cast<NumberOfDoubleBonds*>(c) != nullptr || dynamic_cast<TripleBonds*>(c) != nullptr ||
            dynamic_cast<AlfaBeta*>(c) != nullptr || dynamic_cast<Neighboring*>(c) != nullptr ||
            dynamic_cast<VinylAromatic*>(c) != nullptr || dynamic_cast<Hybridization*>(c) != nullptr ||
            dynamic_cast<StrainRule*>(c) != nullptr)
            return true;
    }
    return false;
}
