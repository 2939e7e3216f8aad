// Overlap relaxation: close contacts of a conformation pushed apart, distances
// checked.
#pragma once

#include <cstdint>

#include "FragmentManagement.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

enum OverlapMessage : int16_t {
  OVERLAP_DISTANCE = 0,     // "Distance error during final control."
  OVERLAP_PATH = 1,         // "Internal 'Uelweg'-error I."
  OVERLAP_TOO_LONG = 2,     // "Overlap chain too long."
  OVERLAP_AXES = 3,         // "Too many rotational axis." (not reported: a full store keeps its axes)
  OVERLAP_NO_TORSION = 5,   // "Internal 'Uelweg'-error II."
  OVERLAP_AROMATIC = 7,     // "Internal DB-ARO-inconsistency."
};

constexpr int kMaxClosePairs = 255;
constexpr int kMaxPathHalfEdges = 255;
constexpr int kMaxMoveAxes = 200;
constexpr int kRelaxPasses = 10;
constexpr int kMovePairs = 10;
constexpr double kBendBudget = 0.17;      // radians the first attempt may bend the bonds of one atom
constexpr double kUnlimitedBend = 1e30;  // the bendings as they were

// Heavy atoms (neither hydrogens nor pseudo-atoms) more than three bonds
// apart keep a wider distance than the contact distance: 2.3 Angstrom at
// the default of 1.5, in proportion to it otherwise (the squares scaled).
// The MMFF94 minima of the ring and macrocycle panels bring no such pair
// closer than 2.48 Angstrom (an O-H...O contact in rifampicin); 1,3-diaxial
// substituents of a chair and peri substituents of naphthalene, built
// ideally, stand about 2.5 apart.
constexpr double kHeavyContactScale = 2.3 * 2.3 / 2.25;
// No bend of the relaxation moves an angle further than this from its
// value as built (degrees).
constexpr double kBendLimit = 15.0;

struct ClosePair {
  int16_t first, second;  // fragment indices
};

// 0 no close pair is left, 1 an internal error was reported, 2 a distance
// error was reported; then `crowded`, when given, holds the pair that broke
// a limit or the first pair still close.
StepResult uelapp(FRAG &frag, RINGS &rings, TORS *tor, double contact, ClosePair *crowded = nullptr);

// The squared distance below which atoms a and b, more than three bonds
// apart, are a close pair.
double PairContact(const ATOM *a, const ATOM *b, double contact);

// What the search for close contacts finds. Open to the tests.
enum ContactSearch : int16_t {
  CONTACTS_NONE = 0,    // no close pair
  CONTACTS_BROKEN = 1,  // a distance limit is broken (reported)
  CONTACTS_LISTED = 2,  // close pairs listed
};
// A broken limit's pair goes to `broken` when given.
ContactSearch FindCloseContacts(FRAG &frag, ClosePair *pairs, int16_t &count, double contact,
                                ClosePair *broken = nullptr);

}  // namespace tavrel
