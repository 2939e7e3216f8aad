// Bonds a large ring shares flexibly with a ring of five to eight atoms:
// the stretches of such bonds, the angles that the table's placements on
// the small ring (no atom inverted) accepted by its torsions give them, best
// placement first, and those angles offered to the large ring's models.
#include "SharedRuns.h"

#include <algorithm>
#include <cstdlib>

#include "Angles.h"
#include "RingChain.h"
#include "RingModels.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {
namespace largering {

namespace {

constexpr int kSameShared = 50;          // tenths: placements giving angles this close are one
constexpr size_t kSharedModels = 6;      // placements offered to a shared stretch
constexpr int32_t kPenaltyWeight = 100;  // weight units per penalty point of a placement

// The ring of five to eight atoms of the smallest set that a flexible bond
// of the ring shares, with the bond's position in it; -1 when there is none.
int16_t SmallPartner(const RINGS &rings, const TORS *tor, int16_t ring, int k, int16_t &at)
{
  const BOND *h = rings.bonds[ring][k];
  int16_t partner = -1;
  if (!Flexible(tor, h)) return partner;
  ForEachRing(h, rings, [&](int16_t r, int16_t q) {
    if (r != ring && r < rings.sssrCount && rings.size[r] >= 5 && rings.size[r] <= 8) partner = r, at = q;
    return partner < 0;
  });
  return partner;
}

// Adds the angles of one placement to the run, unless one giving nearly the
// same angles is there already.
void AddRunModel(SharedRun &run, const std::vector<int16_t> &values, int32_t extra)
{
  for (const std::vector<int16_t> &other : run.values) {
    bool same = true;
    for (size_t k = 0; k < values.size() && same; k++)
      same = std::abs(NormalAngle(values[k] - other[k])) < kSameShared;
    if (same) return;
  }
  if (run.values.size() >= kSharedModels) return;
  run.values.push_back(values);
  run.extra.push_back(extra);
}

}  // namespace

bool Flexible(const TORS *tor, const BOND *h)
{
  return h->torsion >= 0 && tor[h->torsion].type != TORSION_DOUBLE && tor[h->torsion].type != TORSION_AROMATIC;
}

bool SharedWithSmallRing(const RINGS &rings, const TORS *tor, int16_t ring, int k)
{
  int16_t at = 0;
  return SmallPartner(rings, tor, ring, k, at) >= 0;
}

StepResult SharedRuns(FRAG &frag, RINGS &rings, TORS *tor, int16_t ring, std::vector<SharedRun> &runs)
{
  int n = rings.size[ring];
  std::vector<int16_t> partner(static_cast<size_t>(n)), at(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; k++) partner[static_cast<size_t>(k)] = SmallPartner(rings, tor, ring, k, at[static_cast<size_t>(k)]);
  auto partnerAt = [&](int k) { return partner[static_cast<size_t>((k % n + n) % n)]; };
  // Runs begin where the partner changes; a ring shared all round with
  // one other ring has none.
  int start = 0;
  while (start < n && partnerAt(start) == partnerAt(start - 1)) start++;
  if (start == n) return STEP_DONE;
  bool windows = false;
  for (int k = start; k < start + n; k++) {
    int16_t s = partnerAt(k);
    if (s < 0 || partnerAt(k - 1) == s) continue;
    SharedRun run;
    run.first = k % n;
    while (run.length < n && partnerAt(k + run.length) == s) run.length++;
    auto position = [&](int j) { return at[static_cast<size_t>((run.first + j + n) % n)]; };
    int m = rings.size[s];
    std::vector<int16_t> values(static_cast<size_t>(run.length));
    // The table's placements on the small ring (no atom inverted) that
    // its torsions accept, best first.
    if (!windows && RingTorsionWindows(frag, rings, tor) != STEP_DONE) return STEP_REPORTED;
    windows = true;
    const int16_t *list = rtab[m - 3];
    std::vector<PTRN> placed;
    for (int16_t offset = 0; list[offset] != 0; offset = static_cast<int16_t>(offset + 3 * m + 1))
      for (int16_t v = 0; v < list[offset]; v++) {
        PTRN p{0, offset, v, 0, 0, -1};
        StepResult result = EvaluateRingPattern(frag, rings, tor, s, p);
        if (result == STEP_REPORTED) return STEP_REPORTED;
        if (result == STEP_DONE) placed.push_back(p);
      }
    std::stable_sort(placed.begin(), placed.end(), [](const PTRN &x, const PTRN &y) {
      return x.penalty != y.penalty ? x.penalty < y.penalty : x.energy < y.energy;
    });
    for (const PTRN &p : placed) {
      for (int j = 0; j < run.length; j++)
        values[static_cast<size_t>(j)] = NormalAngle(RingModelValue(m, p.offset, p.rotation, position(j), 0) +
                                                     RingPhaseCorrection(rings, s, position(j), false, false));
      const PTRN &best = placed.front();
      AddRunModel(run, values, (p.penalty - best.penalty) * kPenaltyWeight + p.energy - best.energy);
    }
    if (!run.values.empty()) runs.push_back(std::move(run));
  }
  return STEP_DONE;
}

void ApplyRun(const SharedRun &run, std::vector<Position> &positions)
{
  int n = static_cast<int>(positions.size());
  // Placements whose angles some position's windows do not allow are left
  // out.
  std::vector<size_t> usable;
  for (size_t i = 0; i < run.values.size(); i++) {
    bool allowed = true;
    for (int j = 0; j < run.length && allowed; j++)
      allowed = Allowed(positions[static_cast<size_t>((run.first + j) % n)], run.values[i][static_cast<size_t>(j)]);
    if (allowed) usable.push_back(i);
  }
  if (usable.empty()) return;
  for (int j = 0; j < run.length; j++) {
    Position &p = positions[static_cast<size_t>((run.first + j) % n)];
    p.choices.clear();
    p.linked = j > 0;
    p.stiffness = std::min(p.stiffness, kSharedStiffness);
    p.maxShift = std::min(p.maxShift, kSharedShift);
    for (size_t i : usable) {
      int16_t value = run.values[i][static_cast<size_t>(j)];
      int32_t weight = p.t->profileCount > 0 ? InterpolateProfile(value, p.t->profileCount, p.alternative->profile) : 0;
      if (j == 0) weight += run.extra[i];
      Choice c{value, weight, {}};
      TurnAboutBond(p.f, p.g, Radians(value), c.turn);
      p.choices.push_back(c);
    }
  }
}

}  // namespace largering
}  // namespace tavrel
