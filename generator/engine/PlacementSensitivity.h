// Whether the run's constraints depend on where multiple bonds sit.
#pragma once

// Partial structures that differ only in which pairs carry their multiple
// bonds get one structure code. Pruning them as one is sound while no
// constraint looks at the placement of multiple bonds; when one does, the
// partial structures must be told apart, or the one kept may fail where the
// one pruned would pass.
extern bool bPlacementSensitivePruning;

// True when a constraint of the run counts double or triple bonds, judges
// bonds to a tagged atom by their order, or follows sp states bond by bond.
bool ConstraintsDependOnBondPlacement();
