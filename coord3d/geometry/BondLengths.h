// Bond lengths and polyhedral geometries of the current fragment: every atom
// gets its coordination polyhedron, every half-edge a unit direction in its
// from-atom's frame (bent in 3-, 4- and 5-membered rings and in rings of
// eight to thirty atoms) and every bond a length.
#pragma once

#include <cstdint>

#include "FragmentManagement.h"
#include "PiModule.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

// Coordination polyhedra (ATOM::polyhedron), by real neighbours.
enum Polyhedron : uint8_t {
  POLY_TERMINAL = 0,        // one neighbour
  POLY_TETRA_TWO = 1,       // two, tetrahedral places
  POLY_TRIGONAL_TWO = 2,    // two, one double bond
  POLY_BENT = 3,            // two, angle from the pi sum
  POLY_CUMULENE = 4,        // two double bonds: linear
  POLY_LINEAR = 5,          // one triple bond
  POLY_PYRAMIDAL = 6,       // three, tetrahedral places
  POLY_FLATTENED = 7,       // three, flattened pyramid
  POLY_PLANAR = 8,          // three, conjugated
  POLY_TRIGONAL = 9,        // three, one double bond
  POLY_TETRAHEDRAL = 10,    // four, no double bond
  POLY_TETRAHEDRAL_PI = 11, // four, a double bond
  POLY_BIPYRAMID = 12,      // five
};

enum AnglenMessage : int16_t {
  ANGLEN_NEIGHBOURS = 0,  // "Too many bonding neighbours."
  ANGLEN_DESCRIPTOR = 1,  // "Unknown H-bond descriptor."
  ANGLEN_INTERNAL = 2,    // "Internal anglen () error I."
  ANGLEN_DUPLICATE = 3,   // two bonds between one pair of atoms (damaged input)
};

constexpr int kMaxBendHalfEdges = 6;  // half-edges of one atom taking part in the bending
constexpr int kMaxBendAngles = 50;    // bond angles of one atom
constexpr int kMaxBendSteps = 1000;   // bending iterations before giving up

// Ideal unit directions: tetrahedral places (codes 601..604), trigonal,
// bipyramid places (901..905) and linear.
extern const double kIdealDirections[15][3];

// End radii, 0.0001 Angstrom: r1 single bond at an atom without pi bonds, r2
// with one pi bond, r3 with more, r4 double bond, r5 double bond at an atom
// with more pi bonds, r6 triple bond.
struct EndRadii {
  uint8_t element;
  uint16_t r[6];
};
extern const EndRadii kEndRadii[12];

// 0 done, 1 an error was reported.
StepResult anglen(FRAG &frag, RINGS &rings, PEX &pex);

// The module's steps, open to the tests.
StepResult AssignPolyhedronTypes(FRAG &frag, const PEX &pex);
int32_t PiSum(const ATOM *a, const PEX &pex);  // sum of (pex order - 10000) over real neighbours
int32_t EndRadius(const BOND *h, const PEX &pex);
StepResult SetIdealDirections(ATOM *a, const PEX &pex);
// `opened` (per ring, optional) marks the rings of eight to thirty atoms
// that stand alone, whose atoms take the ring angles of medium and large
// rings.
// With `tor`, the configurations of the double bonds are known.
int16_t SmallRingAngleDeficit(const BOND *h1, const BOND *h2, const RINGS &rings, const bool *opened = nullptr,
                              const TORS *tor = nullptr);
// Bends the atom's directions toward the ring angles; false when maxSteps
// iterations did not end it.
bool BendToRingAngles(ATOM *a, const int16_t *deficits, int maxSteps);
// The deficits of every bond angle of the atom and, when any, the bending;
// a cap reached is reported as a warning.
void BendRingAngles(ATOM *a, const RINGS &rings, int maxSteps, const bool *opened = nullptr,
                    const TORS *tor = nullptr);

// The ring angles at the carbons of the double bonds of medium and large
// rings once the configurations of the double bonds are known (their
// profiles set): a ring bond with a hydrogen cis to it across the double
// bond, as in E rings, takes a smaller angle than one with a heavy atom.
void BendRingDoubleBondAngles(FRAG &frag, RINGS &rings, const PEX &pex, const TORS *tor);

// Angle between two unit directions in radians (0 or pi beyond the arc
// cosine's range), and in tenths of a degree rounded.
double PairAngle(const double u[3], const double v[3]);
int16_t PairAngleTenths(const double u[3], const double v[3]);

}  // namespace tavrel
