// Half-rings of preferred angles, for the ring models generated for rings
// of more than eight atoms: every combination of the angles of one half of
// the ring, built from the atoms' polyhedra and bond lengths, and the
// joins of two halves whose ends nearly meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RingWalk.h"

namespace tavrel {
namespace largering {

// Angstrom between the ends of two joined halves: a narrow search first,
// then a wide one.
constexpr double kNarrowJoin = 0.8;
constexpr double kWideJoin = 1.6;

// Drops the least favoured angles of the busiest bonds until the
// combinations of positions first .. first + count - 1 are few enough (a run
// of linked positions counts as one). A half never begins inside a run.
void LimitCombinations(std::vector<Position> &positions, int first, int count);

// Every combination of angles of positions first .. first + count - 1: the
// pose of the atom after the last one in the frame of the first one, the
// summed weights and the chosen angle of each position.
struct Half {
  int first = 0, count = 0;
  std::vector<Pose> pose;
  std::vector<int32_t> weight;
  std::vector<uint8_t> choice;  // count entries per combination
  std::vector<double> atoms;    // the ring atoms first + 1 .. first + count - 1, three values each
  size_t Atoms() const { return static_cast<size_t>(count - 1); }
};

// Fills the half with every combination, leaving out those whose ring atoms
// come closer than a contact distance to each other (`bonded` marks the
// ring positions i, j within three bonds at i * n + j, which may).
void EnumerateHalf(const std::vector<Position> &positions, const std::vector<uint8_t> &bonded, int first, int count,
                   Half &half);

// Many combinations end in nearly the same pose; only the lightest few of
// each pose can make the best joins.
void KeepLightestPerPose(Half &half);

// A left and a right combination, and the score of their join (their
// weights and how far the joint misses).
struct Join {
  double score;
  int32_t left, right;
  bool operator<(const Join &o) const { return score < o.score; }
};

// The joins of a left half (ring atom 0 to atom m) and a right half (atom m
// back to atom 0) whose ends nearly meet, the best kJoinsTried by weight
// and misfit, best first. The right half's combinations are sorted by the
// cell of a grid in which they want atom m; a left combination looks in
// the cells around its own atom m.
std::vector<Join> JoinHalves(const Half &left, const Half &right, double maxGap, const std::vector<uint8_t> &bonded);

}  // namespace largering
}  // namespace tavrel
