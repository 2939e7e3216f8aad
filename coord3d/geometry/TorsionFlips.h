// Torsion flips of the overlap relaxation: two heavy atoms that a torsion
// ensemble brings together (side chains of neighbouring residues, a sugar
// laid onto the ring it hangs from) are first parted by turning a freely
// rotating bond on the path between them to another minimum of its torsion
// profile, where the small steps of the relaxation would have to bend
// angles far to part them.
#pragma once

#include <cstdint>

#include "FragmentManagement.h"
#include "OverlapRelaxation.h"

namespace tavrel {

// For each listed pair of heavy atoms still closer than their contact
// distance, in order: of every single bond on the shortest path between
// them that is in no ring and turns freely or nearly so (torsion types 1
// and 2), the other minima of its torsion profile (the alternative of the
// ends' current inversions, inside the torsion's window) are tried, and the
// one that most lowers the crowding of the molecule (the summed squares by
// which pairs more than three bonds apart fall short of their contact
// distance) is taken. Coordinates change in place; bond lengths and angles
// stay. The number of bonds turned.
int FlipCrowdedTorsions(FRAG &frag, const TORS *tor, const ClosePair *pairs, int16_t count, double contact);

// The dihedral angle a-b-c-d of the current coordinates, in degrees
// (-180..180, right-handed about b->c).
double MeasuredDihedral(const ATOM *a, const ATOM *b, const ATOM *c, const ATOM *d);

}  // namespace tavrel
