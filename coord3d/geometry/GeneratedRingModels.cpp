// Ring models of rings of nine to thirty atoms, made for the ring at hand.
// Every ring bond offers the minima of its torsion profile (the angles the
// torsion candidates of an open chain would offer). The ring is split into
// two halves; every combination of one half is built from the polyhedra and
// bond lengths of its atoms, and the halves whose ends nearly meet are
// joined. A joined ring is then closed exactly by turning its torsions
// (the smallest turns, weighted so that partial double bonds hardly move
// and double and aromatic bonds stay), and kept when no torsion had to move
// far. The closed rings are scored by the torsion weights at their angles
// and by the atoms they bring closer than their contact distances; the
// best are eased of their crowding, and distinct ones are kept, best first.
#include "GeneratedRingModels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Allocation.h"
#include "Angles.h"
#include "HalfRings.h"
#include "RingChain.h"
#include "RingCrowding.h"
#include "RingModels.h"
#include "RingWalk.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {

using namespace largering;

// Clash-free models among the best that end the search: as many as a ring
// keeps, so that a ring asked for several conformations has them (with 4,
// cyclododecane stopped at the first five of its many forms).
constexpr int kEnoughModels = kMaxGeneratedModels;
constexpr int kRelaxed = 24;       // best models whose crowding is eased
constexpr int kModelWindow = 300;  // tenths around a model's angle
constexpr int kSameModel = 150;    // tenths: models this close are one

struct Model {
  std::vector<int16_t> value;     // torsion values, tenths
  std::vector<int16_t> dihedral;  // ring dihedrals, tenths
  int32_t sum = 0, size = 0;      // sums of the dihedrals and of their sizes
  int32_t penalty, energy;
};

// The ring's symmetries as maps of its bond positions: the turns and
// reversals of the ring that take every atom and bond to one of its kind.
std::vector<std::vector<int>> RingSymmetries(const std::vector<Position> &positions)
{
  int n = static_cast<int>(positions.size());
  auto at = [&](int k) -> const Position & { return positions[static_cast<size_t>((k % n + n) % n)]; };
  std::vector<std::vector<int>> maps;
  for (int reversed = 0; reversed < 2; reversed++)
    for (int r = 0; r < n; r++) {
      std::vector<int> map(static_cast<size_t>(n));
      bool fits = true;
      for (int k = 0; k < n && fits; k++) {
        // Bond k joins atoms k and k + 1; reversed, atom k goes to r - k and
        // bond k to the bond of atoms r - k and r - k - 1.
        int image = reversed ? ((r - k - 1) % n + n) % n : (k + r) % n;
        map[static_cast<size_t>(k)] = image;
        int atom = reversed ? r - k : k + r;
        fits = at(atom).atomKind == at(k).atomKind && at(image).t->type == at(k).t->type;
      }
      if (fits) maps.push_back(map);
    }
  return maps;
}

// The same conformation of the ring, maybe turned or reversed.
bool SameModel(const Model &a, const Model &b, const std::vector<std::vector<int>> &symmetries)
{
  // Turns and reversals keep both sums.
  int32_t slack = kSameModel * static_cast<int32_t>(a.dihedral.size());
  if (std::abs(a.sum - b.sum) >= slack || std::abs(a.size - b.size) >= slack) return false;
  for (const std::vector<int> &map : symmetries) {
    bool same = true;
    for (size_t k = 0; k < a.dihedral.size() && same; k++)
      same = std::abs(NormalAngle(a.dihedral[k] - b.dihedral[static_cast<size_t>(map[k])])) < kSameModel;
    if (same) return true;
  }
  return false;
}

// The model of a closed ring, or false when a torsion moved farther than
// it may or left its window.
bool MakeModel(const std::vector<Position> &positions, const std::vector<double> &v, const std::vector<int16_t> &start,
               const Crowd &crowd, Model &model)
{
  size_t n = positions.size();
  model.value.resize(n);
  model.dihedral.resize(n);
  for (size_t k = 0; k < n; k++) {
    const Position &p = positions[k];
    int32_t value = NormalAngle(static_cast<int32_t>(std::lround(Tenths(v[k]))));
    if (std::abs(NormalAngle(value - start[k])) > p.maxShift || !Allowed(p, value)) return false;
    model.value[k] = static_cast<int16_t>(value);
    model.dihedral[k] = NormalAngle(value - p.phase);
    model.sum += model.dihedral[k];
    model.size += std::abs(model.dihedral[k]);
  }
  Crowding crowding;
  double weight = RingWeight(positions, v, crowd, crowding);
  model.penalty = crowding.clashes;
  model.energy = static_cast<int32_t>(std::min(weight, 1e9));
  return true;
}

// A closed ring found from a join: its model, its torsions (radians), the
// angles it started from, and whether its crowding has been eased.
struct Candidate {
  Model model;
  std::vector<double> v;
  std::vector<int16_t> start;
  bool relaxed = false;
};

bool Lighter(const Candidate &a, const Candidate &b)
{
  return a.model.penalty != b.model.penalty ? a.model.penalty < b.model.penalty : a.model.energy < b.model.energy;
}

// Closes the ring of a join and adds it to the found ones, unless it is
// one of them already (then the better of the two stays).
void CloseJoin(const std::vector<Position> &positions, const Half &left, const Half &right, const Join &join,
               const Crowd &crowd, const std::vector<std::vector<int>> &symmetries, std::vector<Candidate> &found)
{
  size_t n = positions.size();
  Candidate c;
  c.v.resize(n);
  c.start.resize(n);
  for (size_t k = 0; k < n; k++) {
    bool first = k < static_cast<size_t>(right.first);
    const Half &half = first ? left : right;
    size_t index = static_cast<size_t>(first ? join.left : join.right);
    size_t slot = half.choice[index * static_cast<size_t>(half.count) + k - static_cast<size_t>(half.first)];
    c.start[k] = positions[k].choices[slot].value;
    c.v[k] = Radians(c.start[k]);
  }
  if (!CloseRing(positions, c.v) || !MakeModel(positions, c.v, c.start, crowd, c.model)) return;
  for (Candidate &other : found)
    if (SameModel(other.model, c.model, symmetries)) {
      if (!other.relaxed && Lighter(c, other)) other = c;
      return;
    }
  found.push_back(std::move(c));
}

// Sorts the found rings best first, eases the crowding of the best ones not
// yet eased, drops the ones that became alike, and tells how many of the
// best are free of clashes.
int RelaxBest(const std::vector<Position> &positions, const Crowd &crowd,
              const std::vector<std::vector<int>> &symmetries, std::vector<Candidate> &found)
{
  std::stable_sort(found.begin(), found.end(), Lighter);
  for (size_t r = 0; r < found.size() && r < static_cast<size_t>(kRelaxed); r++) {
    Candidate &c = found[r];
    if (c.relaxed) continue;
    c.relaxed = true;
    std::vector<double> v = c.v;
    RelaxRing(positions, v, crowd);
    Model model;
    if (MakeModel(positions, v, c.start, crowd, model) && Lighter(Candidate{model, {}, {}, true}, c))
      c.model = model, c.v = v;
  }
  std::stable_sort(found.begin(), found.end(), Lighter);
  std::vector<Candidate> distinct;
  for (Candidate &c : found) {
    bool duplicate = false;
    for (const Candidate &d : distinct) duplicate = duplicate || SameModel(d.model, c.model, symmetries);
    if (!duplicate) distinct.push_back(std::move(c));
  }
  found = std::move(distinct);
  int clashFree = 0;
  for (size_t r = 0; r < found.size() && r < static_cast<size_t>(kRelaxed); r++)
    clashFree += found[r].model.penalty == 0;
  return clashFree;
}

// The models of one ring, into the model table and the ring's list of
// placements (inversion mask 0, rotation 0); none when no closed ring was
// found.
// The closed rings found for a ring, best first and distinct.
std::vector<Candidate> FindClosedRings(FRAG &frag, RINGS &rings, TORS *tor, int16_t ring)
{
  int n = rings.size[ring];
  std::vector<Candidate> found;
  std::vector<Position> positions;
  if (!DescribeRing(rings, tor, ring, positions)) return found;
  Half left, right;
  Crowd crowd;
  DescribeCrowd(frag, tor, positions, crowd);
  std::vector<std::vector<int>> symmetries = RingSymmetries(positions);
  // The minima of the torsions first, joined narrowly, then widely when
  // that leaves too few rings without clashes; when no ring is free of
  // clashes then, the maxima of the freely turning bonds join in (bridges
  // between rigid parts often need them).
  int clashFree = 0;
  for (int pass = 0; pass < 3; pass++) {
    if (pass == 2 && (clashFree > 0 || !DescribeRing(rings, tor, ring, positions, true))) break;
    if (pass == 0 || pass == 2) {
      int m = n / 2;
      LimitCombinations(positions, 0, m);
      LimitCombinations(positions, m, n - m);
      left = right = Half{};
      EnumerateHalf(positions, crowd.ringNear, 0, m, left);
      EnumerateHalf(positions, crowd.ringNear, m, n - m, right);
      KeepLightestPerPose(left);
      KeepLightestPerPose(right);
    }
    for (const Join &join : JoinHalves(left, right, pass == 0 ? kNarrowJoin : kWideJoin, crowd.ringNear))
      CloseJoin(positions, left, right, join, crowd, symmetries, found);
    clashFree = RelaxBest(positions, crowd, symmetries, found);
    if (clashFree >= kEnoughModels) break;
  }
  if (found.size() > static_cast<size_t>(kMaxGeneratedModels)) found.resize(static_cast<size_t>(kMaxGeneratedModels));
  return found;
}

}  // namespace

StepResult GenerateRingModels(FRAG &frag, RINGS &rings, TORS *tor, RCONF &entry)
{
  entry.count = 0;
  entry.list = nullptr;
  entry.models = nullptr;
  SubstituentPhases(frag);
  std::vector<Candidate> found = FindClosedRings(frag, rings, tor, entry.ring);
  if (found.empty()) return STEP_DONE;
  // Stored as ring dihedrals in the layout of the model table (a rotation
  // count of 1, the ideal angles, the lower and the upper bounds): the
  // placement adds the phase corrections of the ring atoms back.
  int n = rings.size[entry.ring];
  int32_t stride = 3 * n + 1;
  entry.models = MallocArray<int16_t>(stride * static_cast<int32_t>(found.size()));
  entry.list = MallocArray<PTRN>(static_cast<int32_t>(found.size()));
  if (entry.models == nullptr || entry.list == nullptr) {
    FREE(entry.models);
    FREE(entry.list);
    entry.models = nullptr;
    entry.list = nullptr;
    return ReportRingModelError(RMODEL_ALLOCATION);
  }
  const int bound[3] = {0, -kModelWindow, kModelWindow};  // ideal, lower, upper
  for (const Candidate &c : found) {
    int16_t offset = static_cast<int16_t>(entry.count * stride);
    int16_t *model = entry.models + offset;
    model[0] = 1;
    for (int which = 0; which < 3; which++)
      for (int k = 0; k < n; k++)
        model[1 + which * n + k] = static_cast<int16_t>(c.model.dihedral[static_cast<size_t>(k)] + bound[which]);
    entry.list[entry.count++] =
        PTRN{0, offset, 0, static_cast<int16_t>(std::min<int32_t>(c.model.penalty, INT16_MAX)), c.model.energy, -1};
  }
  return STEP_DONE;
}

int16_t ModelValue(const RCONF &entry, int size, const PTRN &p, int k, int which)
{
  if (entry.models == nullptr) return RingModelValue(size, p.offset, p.rotation, k, which);
  return entry.models[p.offset + 1 + which * size + (p.rotation + k) % size];
}

}  // namespace tavrel
