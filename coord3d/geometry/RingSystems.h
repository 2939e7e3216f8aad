// Large rings that share flexible bonds with one another (the macrocycles of
// a glycopeptide, fused or bridged through a stretch of single bonds),
// closed together: a torsion they share is one angle for all of them, and
// every ring's six closure conditions are met at once by the smallest
// weighted turns of all their torsions.
#pragma once

#include <cstdint>
#include <vector>

#include "FragmentManagement.h"
#include "RingSearch.h"
#include "RingWalk.h"

namespace tavrel {
namespace largering {

struct SystemRing {
  int16_t ring;
  std::vector<Position> positions;  // by ring position
  std::vector<int> variable;        // per position: the system's torsion it turns
  // A ring after the first is set into the frame of the first through an
  // atom it shares with an earlier ring: that ring and the atom's positions.
  int parent = -1, parentAt = 0, at = 0;
};

struct RingSystem {
  std::vector<SystemRing> rings;
  struct Variable {
    int ring, position;  // where it is described first (its choices)
    double stiffness;    // the least of its positions'
    int32_t maxShift;    // tenths, the least of its positions'
  };
  std::vector<Variable> variables;
  const Position &First(const Variable &v) const
  {
    return rings[static_cast<size_t>(v.ring)].positions[static_cast<size_t>(v.position)];
  }
};

// The rings (each after the first shares a bond with an earlier one) and
// their torsions. A flexible bond shared with a ring of five to eight atoms
// is stiff with `stiffSmall`; bonds the system's rings share with each
// other turn freely. False when a ring cannot be walked.
bool DescribeSystem(const RINGS &rings, TORS *tor, const std::vector<int16_t> &members, bool stiffSmall,
                    RingSystem &system);

// The torsions of ring r of the system from the system's values.
std::vector<double> RingValues(const RingSystem &system, size_t r, const std::vector<double> &v);

// Every ring of the system walked with the values v (radians) and set into
// the frame of the first ring: the poses of all ring positions, ring after
// ring (pose offset of ring r = the summed sizes of the rings before it).
void WalkSystem(const RingSystem &system, const std::vector<double> &v, std::vector<Pose> &pose);

// Closes every ring of the system at once by the smallest weighted turns of
// its torsions (Gauss-Newton steps of least weighted norm on all closure
// conditions): true when every ring closes.
bool CloseSystem(const RingSystem &system, std::vector<double> &v);

// Closes the system from the current torsion values and puts the closed
// values into them; false, the torsions left as they were, when it does not
// close or a torsion would turn farther than it may or leave its window.
bool CloseSystemTorsions(const RINGS &rings, TORS *tor, const std::vector<int16_t> &members,
                         int32_t shiftCap = kHalfTurn);

}  // namespace largering
}  // namespace tavrel
