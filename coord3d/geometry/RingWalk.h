// A ring walked bond by bond, for the ring models generated for rings of
// more than eight atoms: the frame of every ring atom from the torsions,
// the angles each ring bond offers and how freely it turns, and the
// closure of the ring by the smallest turns of its torsions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Angles.h"
#include "FragmentManagement.h"
#include "RingSearch.h"
#include "TorsionWeights.h"

namespace tavrel {
namespace largering {

constexpr double kLever = 1.5;      // Angstrom per radian of frame residual
constexpr int kClosureSteps = 60;   // Gauss-Newton steps of a closure at most
constexpr double kClosed = 1e-7;    // squared closure residual of a closed ring
constexpr double kMaxStep = 0.15;   // radians per closure step

struct Pose {
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double x[3] = {0, 0, 0};
};

// The pose of the next ring atom: turned by m, moved along the bond t given
// in the current atom's frame.
void Step(const Pose &p, const double m[9], const double t[3], Pose &out);

// How freely the closure turns a bond whose angle another ring's models
// gave, and how far at most (tenths).
constexpr double kSharedStiffness = 0.02;
constexpr int32_t kSharedShift = 100;

// How freely the closure turns a trans double bond of a ring of at most
// kTwistedRing atoms, and how far at most (tenths).
constexpr int kTwistedRing = 12;
constexpr double kTransStiffness = 0.05;
constexpr int32_t kTransTwist = 450;

struct Choice {
  int16_t value;  // torsion value, tenths of a degree
  int32_t weight;
  double turn[9];
};

// One ring bond: how the next atom's frame follows from the torsion, the
// bond in its from-atom's frame, the angles it offers, and how freely the
// closure may turn it.
struct Position {
  const BOND *h;
  TORS *t;
  const CURV *alternative;  // the alternative without inversions
  double f[9], g[9];
  double bond[3];
  double stiffness;   // 1 free, less for partial double bonds, 0 fixed
  int32_t maxShift;   // tenths
  int16_t phase;      // torsion value minus ring dihedral
  uint32_t atomKind;  // the from-atom, for the ring's symmetry
  std::vector<Choice> choices;
  // The position takes the choice of the same index as the one before it:
  // both take their angles from one model of another ring they share.
  bool linked = false;
};

// The value lies inside the torsion's window and that of its alternative.
bool Allowed(const Position &p, int32_t value);

// False when the ring cannot be walked (a bond without torsion or with a
// reference along it). With `stiffShared`, a flexible bond shared with
// another ring of the smallest set of five or more atoms is stiff (the
// closure turns it little): the other ring's models gave its angle.
bool DescribeRing(const RINGS &rings, TORS *tor, int16_t ring, std::vector<Position> &positions, bool maxima = false,
                  bool stiffShared = true);

// The ring walked once with torsions v (radians): the pose of every ring
// atom (pose[n] is atom 0 again) and the direction of every ring bond.
void WalkRing(const std::vector<Position> &positions, const std::vector<double> &v, std::vector<Pose> &pose,
              std::vector<std::array<double, 3>> &axis);

// The six closure conditions of a ring whose walk ends at `end` (atom 0
// reached again): the gap, and the turn of the frame (times kLever); their
// squared sum.
double Residual(const Pose &end, double r[6]);

// How the closure conditions move with the torsions: turning torsion k
// turns everything after its bond about the bond's axis (column k of the
// 6 x n matrix, stored column by column).
void ClosureJacobian(const std::vector<Pose> &pose, const std::vector<std::array<double, 3>> &axis,
                     std::vector<double> &jac);

// y of (J W J^T) y = b, W the stiffnesses; false when singular.
bool SolveWeighted(const std::vector<Position> &positions, const std::vector<double> &jac, double y[6]);

// Closes the ring by the smallest weighted turns of its torsions (Gauss-
// Newton steps of least weighted norm on the six closure conditions):
// true when atom 0 comes back onto itself with its own frame.
bool CloseRing(const std::vector<Position> &positions, std::vector<double> &v);

// Closes the ring from the current values of its torsions, as CloseRing
// does, and puts the closed values into them; false, the torsions left as
// they were, when the ring does not close or a torsion would turn farther
// than it may (or than shiftCap, tenths) or leave its window.
bool CloseRingTorsions(const RINGS &rings, TORS *tor, int16_t ring, int32_t shiftCap = kHalfTurn);

}  // namespace largering
}  // namespace tavrel
