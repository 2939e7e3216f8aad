// Ring optimisation: the rings of each conformation closed by small torsion
// and bending corrections before the atoms are placed.
#pragma once

#include <cstdint>

#include "FragmentManagement.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

enum RingOptimisationMessage : int16_t {
  RINGOP_RIC = 0,      // "Error during allocation of ric."
  RINGOP_PLAZIR = 1,   // "Bond angle unexpectedly 180 degrees."
  RINGOP_ICD = 2,      // "Error during allocation of icd."
};

constexpr int kRingopIterations = 10;
constexpr double kRingClosed = 0.005;  // gap below which a ring counts as closed

// 0, or 1 after a reported error.
StepResult ringop(FRAG &frag, RINGS &rings, TORS *tor);

// How far a ring built twice around with the current torsions misses
// itself: the sum of squared distances between the two laps, Angstrom^2;
// negative after a reported error. Open to the tests.
double RingClosureGap(RINGS &rings, TORS *tor, int16_t ring);

}  // namespace tavrel
