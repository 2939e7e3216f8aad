// Bonds a large ring shares flexibly with a ring of five to eight atoms,
// for the ring models made for large rings: the stretches of such bonds and
// the angles the table's best placements on the small ring give them,
// offered together, one placement at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "FragmentManagement.h"
#include "RingSearch.h"
#include "RingWalk.h"
#include "StepResult.h"

namespace tavrel {
namespace largering {

// A bond that turns: neither double nor aromatic.
bool Flexible(const TORS *tor, const BOND *h);

// The flexible bond at ring position k lies in a ring of five to eight
// atoms of the smallest set as well.
bool SharedWithSmallRing(const RINGS &rings, const TORS *tor, int16_t ring, int k);

// A stretch of a ring's bonds shared with one small ring: the torsion values
// each of the small ring's best placements gives it, and what the placement
// costs beyond the best one (weight units).
struct SharedRun {
  int first = 0, length = 0;  // ring positions first .. first + length - 1, cyclic
  std::vector<std::vector<int16_t>> values;
  std::vector<int32_t> extra;
};

// The stretches of the ring shared flexibly with rings of five to eight
// atoms of the smallest set, with the angles of those rings' placements
// (the torsion windows of the small rings are computed first). STEP_REPORTED
// when the windows contradict each other or a placement cannot be weighed.
StepResult SharedRuns(FRAG &frag, RINGS &rings, TORS *tor, int16_t ring, std::vector<SharedRun> &runs);

// The positions of a run (by ring position) offer the placements' angles
// together: choice i of every position of the run is placement i; they turn
// little in the closure.
void ApplyRun(const SharedRun &run, std::vector<Position> &positions);

}  // namespace largering
}  // namespace tavrel
