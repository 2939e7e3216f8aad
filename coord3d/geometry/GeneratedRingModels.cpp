// Ring models of large rings, made for the ring at hand. Every ring bond
// offers the minima of its torsion profile (the angles the torsion
// candidates of an open chain would offer); a stretch of bonds shared with
// another ring offers the angles that ring's best models give it, together.
// The ring is split into two halves; every combination of one half is built
// from the polyhedra and bond lengths of its atoms, and the halves whose
// ends nearly meet are joined. A joined ring is then closed exactly by
// turning its torsions (the smallest turns, weighted so that partial double
// bonds and shared bonds hardly move and double and aromatic bonds stay),
// and kept when no torsion had to move far. The closed rings are scored by
// the torsion weights at their angles and by the atoms they bring closer
// than their contact distances; the best are eased of their crowding, and
// distinct ones are kept, best first.
#include "GeneratedRingModels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Allocation.h"
#include "Angles.h"
#include "HalfRings.h"
#include "RingChain.h"
#include "RingCrowding.h"
#include "RingModels.h"
#include "RingOptimisation.h"
#include "RingSystems.h"
#include "RingWalk.h"
#include "SharedRuns.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {

using namespace largering;

namespace {

// Clash-free models among the best that end the search: as many as a ring
// keeps, so that a ring asked for several conformations has them (with 4,
// cyclododecane stopped at the first five of its many forms).
constexpr int kEnoughModels = kMaxGeneratedModels;
// Fewer clash-free models than this call for more closures (random starts,
// a ring with shared bonds closed on its own as well).
constexpr int kFewModels = 4;
constexpr int kRelaxed = 24;         // best models whose crowding is eased
constexpr int kModelWindow = 300;    // tenths around a model's angle
constexpr int kSharedWindow = 100;   // tenths around the angle of a bond shared with another ring
constexpr int kSameModel = 150;      // tenths: models this close are one
constexpr int kRestarts = 500;       // closures from random starts
constexpr int32_t kRestartSpread = 300;  // tenths off an offered angle
constexpr unsigned kRestartSeed = 1;
constexpr int32_t kClashWeight = 100000;       // energy of a stored model per clash: models without come first
constexpr int64_t kMaxModelEnergy = 10000000;  // so that the generator's sums stay within 32 bits
// Coupled rings: the combinations of their own models weighed, of which the
// best are closed together; weight units per unit of spread of a shared
// torsion's angles and per clash of a ring's own model.
constexpr double kSystemCombinations = 20000;
constexpr size_t kSystemStarts = 200;
constexpr double kSpreadWeight = 4000;
constexpr int32_t kPenaltyWeight = 1000;
// A ring that the ring optimisation leaves open by this much (the sum of
// the squared misses of its atoms, square Angstrom), having turned the
// single bonds it shares with small rings to close those (sirolimus' ring
// of 29 atoms fused with a pyran and a piperidine, 0.6, with a bond of 1.60
// Angstrom), is closed again, when it closes by turns of at most
// kReclosingShift (tenths; larger turns crowded eribulin's polyether
// rings). Rings left nearly closed (below 0.02 on the macrocycle panel)
// keep the optimisation's torsions and bends.
constexpr double kLeftOpen = 0.02;
constexpr int32_t kReclosingShift = 50;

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
  bool dependent = false;  // bonds it shares took the angles of other rings' models
};

bool Lighter(const Candidate &a, const Candidate &b)
{
  return a.model.penalty != b.model.penalty ? a.model.penalty < b.model.penalty : a.model.energy < b.model.energy;
}

// Closes the ring of a join and adds it to the found ones, unless it is
// one of them already (then the better of the two stays).
// Closes the ring from the given angles and adds it to the found ones,
// unless it is one of them already (then the better of the two stays).
void CloseFrom(const std::vector<Position> &positions, const std::vector<int16_t> &start, const Crowd &crowd,
               const std::vector<std::vector<int>> &symmetries, std::vector<Candidate> &found)
{
  size_t n = positions.size();
  Candidate c;
  c.start = start;
  c.v.resize(n);
  for (size_t k = 0; k < n; k++) c.v[k] = Radians(start[k]);
  if (!CloseRing(positions, c.v) || !MakeModel(positions, c.v, c.start, crowd, c.model)) return;
  for (Candidate &other : found)
    if (SameModel(other.model, c.model, symmetries)) {
      if (!other.relaxed && Lighter(c, other)) other = c;
      return;
    }
  found.push_back(std::move(c));
}

// The ring of a join.
void CloseJoin(const std::vector<Position> &positions, const Half &left, const Half &right, const Join &join,
               const Crowd &crowd, const std::vector<std::vector<int>> &symmetries, std::vector<Candidate> &found)
{
  size_t n = positions.size();
  std::vector<int16_t> start(n);
  for (size_t k = 0; k < n; k++) {
    bool first = k < static_cast<size_t>(right.first);
    const Half &half = first ? left : right;
    size_t index = static_cast<size_t>(first ? join.left : join.right);
    size_t slot = half.choice[index * static_cast<size_t>(half.count) + k - static_cast<size_t>(half.first)];
    start[k] = positions[k].choices[slot].value;
  }
  CloseFrom(positions, start, crowd, symmetries, found);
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
    if (MakeModel(positions, v, c.start, crowd, model) && Lighter(Candidate{model, {}, {}, true, false}, c))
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

// The ring's positions with the choices of its shared runs, walked from
// `origin` on (positions[i] is ring bond origin + i), an origin at which no
// run of linked positions is cut. False when the ring cannot be walked.
bool DescribeShared(const RINGS &rings, TORS *tor, int16_t ring, const std::vector<SharedRun> &runs, bool maxima,
                    std::vector<Position> &positions, int &origin)
{
  if (!DescribeRing(rings, tor, ring, positions, maxima, false)) return false;
  for (const SharedRun &run : runs) ApplyRun(run, positions);
  int n = static_cast<int>(positions.size());
  origin = 0;
  while (origin < n && positions[static_cast<size_t>(origin)].linked) origin++;
  if (origin == n) return false;
  std::rotate(positions.begin(), positions.begin() + origin, positions.end());
  return true;
}

// Closures from angles drawn at random among the offered ones, the freely
// turning bonds up to kRestartSpread off them: rings whose angles nearly
// never meet on the grid of the offered ones (rigid parts, bonds whose
// angles other rings give) still close from some of them. The draws are
// the same in every run.
void CloseFromRandomStarts(const std::vector<Position> &positions, const Crowd &crowd,
                           const std::vector<std::vector<int>> &symmetries, std::vector<Candidate> &found)
{
  std::mt19937 random(kRestartSeed);
  size_t n = positions.size();
  std::vector<int16_t> start(n);
  for (int trial = 0; trial < kRestarts; trial++) {
    size_t index = 0;
    for (size_t k = 0; k < n; k++) {
      const Position &p = positions[k];
      if (!p.linked) index = random() % p.choices.size();
      int32_t spread = p.stiffness >= 1.0 ? static_cast<int32_t>(random() % (2 * kRestartSpread + 1)) - kRestartSpread : 0;
      start[k] = NormalAngle(p.choices[index].value + spread);
    }
    CloseFrom(positions, start, crowd, symmetries, found);
  }
}

// The closed rings found for a ring, best first and distinct, their angles
// by ring position.
std::vector<Candidate> FindClosedRings(FRAG &frag, RINGS &rings, TORS *tor, int16_t ring,
                                       const std::vector<SharedRun> &runs)
{
  int n = rings.size[ring];
  std::vector<Candidate> found;
  std::vector<Position> positions;
  int origin = 0;
  if (!DescribeShared(rings, tor, ring, runs, false, positions, origin)) return found;
  Half left, right;
  Crowd crowd;
  DescribeCrowd(frag, tor, positions, crowd);
  std::vector<std::vector<int>> symmetries = RingSymmetries(positions);
  // The minima of the torsions first, joined narrowly, then widely when
  // that leaves too few rings without clashes; when no ring is free of
  // clashes then, the maxima of the freely turning bonds join in (bridges
  // between rigid parts often need them); when still too few are free of
  // clashes, closures from random starts.
  int clashFree = 0;
  for (int pass = 0; pass < 3 && clashFree < kEnoughModels; pass++) {
    if (pass == 2 && (clashFree > 0 || !DescribeShared(rings, tor, ring, runs, true, positions, origin))) break;
    if (pass == 0 || pass == 2) {
      // The halves meet where no run of linked positions is cut.
      int m = n / 2;
      for (int d = 0; d < n / 2 && positions[static_cast<size_t>(m)].linked; d++)
        m = n / 2 + (d % 2 == 0 ? d / 2 + 1 : -(d / 2 + 1));
      if (positions[static_cast<size_t>(m)].linked) break;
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
  }
  if (clashFree < kFewModels) {
    CloseFromRandomStarts(positions, crowd, symmetries, found);
    RelaxBest(positions, crowd, symmetries, found);
  }
  if (found.size() > static_cast<size_t>(kMaxGeneratedModels)) found.resize(static_cast<size_t>(kMaxGeneratedModels));
  // Back to ring positions.
  for (Candidate &c : found) {
    std::rotate(c.model.dihedral.begin(), c.model.dihedral.end() - origin, c.model.dihedral.end());
    std::rotate(c.model.value.begin(), c.model.value.end() - origin, c.model.value.end());
    c.dependent = !runs.empty();
  }
  return found;
}

// A flexible bond of the ring that another ring of the smallest set holds
// too.
bool SharedFlexibly(const RINGS &rings, const TORS *tor, int16_t ring, int k)
{
  const BOND *h = rings.bonds[ring][k];
  bool shared = false;
  ForEachRing(h, rings, [&](int16_t r, int16_t) {
    shared = r != ring && r < rings.sssrCount && Flexible(tor, h);
    return !shared;
  });
  return shared;
}

// A model to store: ring dihedrals by ring position, the window around each,
// its penalty and energy.
struct StoredModel {
  std::vector<int16_t> dihedral;
  std::vector<int> window;
  int32_t penalty, energy;
};

// The models into the entry, in the layout of the model table (a rotation
// count of 1, the ideal angles, the lower and the upper bounds, as ring
// dihedrals: the placement adds the phase corrections of the ring atoms
// back), with their placements (inversion mask 0, rotation 0).
StepResult StoreModels(const std::vector<StoredModel> &found, RCONF &entry)
{
  int32_t n = static_cast<int32_t>(found.front().dihedral.size());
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
  for (const StoredModel &m : found) {
    int16_t offset = static_cast<int16_t>(entry.count * stride);
    int16_t *model = entry.models + offset;
    model[0] = 1;
    for (int32_t k = 0; k < n; k++) {
      size_t at = static_cast<size_t>(k);
      model[1 + k] = m.dihedral[at];
      model[1 + n + k] = static_cast<int16_t>(m.dihedral[at] - m.window[at]);
      model[1 + 2 * n + k] = static_cast<int16_t>(m.dihedral[at] + m.window[at]);
    }
    // The clashes weigh in the energy, not as the placement's penalty: the
    // generator holds later conformations to the first one's penalties, and
    // a model with a clash of its own often builds well once relaxed.
    int64_t energy = static_cast<int64_t>(m.energy) + static_cast<int64_t>(kClashWeight) * m.penalty;
    entry.list[entry.count++] = PTRN{0, offset, 0, 0, static_cast<int32_t>(std::min(energy, kMaxModelEnergy)), -1};
  }
  // The generator's pair search wants each list lightest first.
  std::stable_sort(entry.list, entry.list + entry.count, [](const PTRN &a, const PTRN &b) { return a.energy < b.energy; });
  return STEP_DONE;
}

}  // namespace

StepResult GenerateRingModels(FRAG &frag, RINGS &rings, TORS *tor, RCONF &entry)
{
  entry.count = 0;
  entry.list = nullptr;
  entry.models = nullptr;
  SubstituentPhases(frag);
  std::vector<SharedRun> runs;
  if (SharedRuns(frag, rings, tor, entry.ring, runs) != STEP_DONE) return STEP_REPORTED;
  std::vector<Candidate> found = FindClosedRings(frag, rings, tor, entry.ring, runs);
  // When the angles other rings' models give the shared bonds leave too few
  // closed rings, the ring is closed on its own as well; the generator then
  // pairs such models with the others' whose shared angles come near.
  if (!runs.empty() && found.size() < static_cast<size_t>(kFewModels)) {
    for (Candidate &c : FindClosedRings(frag, rings, tor, entry.ring, {})) found.push_back(std::move(c));
    std::stable_sort(found.begin(), found.end(), Lighter);
    if (found.size() > static_cast<size_t>(kMaxGeneratedModels)) found.resize(static_cast<size_t>(kMaxGeneratedModels));
  }
  if (found.empty()) return STEP_DONE;
  // Narrower windows at the bonds shared with other rings when the model
  // took those rings' angles.
  std::vector<int> window(static_cast<size_t>(rings.size[entry.ring]), kModelWindow);
  for (int k = 0; k < rings.size[entry.ring]; k++)
    if (SharedFlexibly(rings, tor, entry.ring, k)) window[static_cast<size_t>(k)] = kSharedWindow;
  std::vector<StoredModel> stored;
  for (const Candidate &c : found)
    stored.push_back({c.model.dihedral, c.dependent ? window : std::vector<int>(window.size(), kModelWindow),
                      c.model.penalty, c.model.energy});
  return StoreModels(stored, entry);
}

namespace {

// A closed system: the angle of every torsion of the system, its weight and
// clashes.
struct SystemModel {
  std::vector<int16_t> value;  // per system torsion, tenths
  std::vector<int16_t> start;
  int32_t penalty = 0, energy = 0;
};

bool LighterSystem(const SystemModel &a, const SystemModel &b)
{
  return a.penalty != b.penalty ? a.penalty < b.penalty : a.energy < b.energy;
}

// The order in which the entries keep the models (StoreModels).
int64_t StoredEnergy(const SystemModel &m) { return static_cast<int64_t>(m.energy) + int64_t{kClashWeight} * m.penalty; }

// Closes the system from the given angles; adds it to the found ones unless
// no torsion may turn that far, or it is one of them already (then the
// better of the two stays).
void CloseSystemFrom(const RingSystem &system, const Crowd &crowd, const std::vector<int16_t> &start,
                     std::vector<SystemModel> &found)
{
  size_t columns = system.variables.size();
  std::vector<double> v(columns);
  for (size_t j = 0; j < columns; j++) v[j] = Radians(start[j]);
  if (!CloseSystem(system, v)) return;
  SystemModel model;
  model.start = start;
  double weight = 0.0;
  for (size_t j = 0; j < columns; j++) {
    const RingSystem::Variable &var = system.variables[j];
    const Position &p = system.First(var);
    int32_t value = NormalAngle(static_cast<int32_t>(std::lround(Tenths(v[j]))));
    // Freely turning bonds may end anywhere (their weights tell how
    // well); partial double bonds and shared bonds only near their start.
    int32_t maxShift = var.stiffness >= 1.0 ? kHalfTurn : var.maxShift;
    if (std::abs(NormalAngle(value - start[j])) > maxShift || !Allowed(p, value)) return;
    model.value.push_back(static_cast<int16_t>(value));
    if (p.t->profileCount > 0) weight += InterpolateProfile(value, p.t->profileCount, p.alternative->profile);
  }
  std::vector<Pose> pose;
  WalkSystem(system, v, pose);
  Crowding crowding = CrowdPenalty(pose, crowd);
  model.penalty = crowding.clashes;
  model.energy = static_cast<int32_t>(std::min(weight + crowding.weight, 1e9));
  for (SystemModel &other : found) {
    bool same = true;
    for (size_t j = 0; j < columns && same; j++) same = std::abs(NormalAngle(other.value[j] - model.value[j])) < kSameModel;
    if (same) {
      if (LighterSystem(model, other)) other = model;
      return;
    }
  }
  found.push_back(std::move(model));
}

// The starts of the system's closure from the closed rings of each ring on
// its own (`alone`, by ring of the system): the combinations whose shared
// torsions come nearest, lightest first, each torsion at the mean of the
// rings' angles.
std::vector<std::vector<int16_t>> CombinedStarts(const RingSystem &system,
                                                 const std::vector<std::vector<Candidate>> &alone)
{
  size_t rings = system.rings.size(), columns = system.variables.size();
  std::vector<size_t> count(rings);
  double combinations = 1.0;
  for (size_t q = 0; q < rings; q++) {
    count[q] = alone[q].size();
    combinations *= static_cast<double>(count[q]);
  }
  // Fewer models per ring when the combinations would be too many.
  while (combinations > kSystemCombinations) {
    size_t busiest = static_cast<size_t>(std::max_element(count.begin(), count.end()) - count.begin());
    combinations = combinations / static_cast<double>(count[busiest]) * static_cast<double>(count[busiest] - 1);
    count[busiest]--;
  }
  struct Start {
    double score;
    std::vector<int16_t> value;
  };
  std::vector<Start> starts;
  std::vector<size_t> index(rings, 0);
  for (bool more = combinations >= 1.0; more;) {
    // Sums of the angles of each torsion as unit vectors, and the summed
    // energies.
    std::vector<double> sx(columns, 0.0), sy(columns, 0.0);
    std::vector<int> seen(columns, 0);
    double energy = 0.0, spread = 0.0;
    for (size_t q = 0; q < rings; q++) {
      const Candidate &c = alone[q][index[q]];
      energy += c.model.energy + kPenaltyWeight * c.model.penalty;
      const SystemRing &ring = system.rings[q];
      for (size_t k = 0; k < ring.positions.size(); k++) {
        size_t j = static_cast<size_t>(ring.variable[k]);
        double a = Radians(c.model.value[k]);
        sx[j] += std::cos(a), sy[j] += std::sin(a);
        seen[j]++;
      }
    }
    Start start{0.0, std::vector<int16_t>(columns)};
    for (size_t j = 0; j < columns; j++) {
      start.value[j] = NormalAngle(static_cast<int32_t>(std::lround(Tenths(std::atan2(sy[j], sx[j])))));
      // How far the rings' angles of a shared torsion lie apart.
      if (seen[j] > 1) spread += seen[j] - std::hypot(sx[j], sy[j]);
    }
    start.score = energy + kSpreadWeight * spread;
    starts.push_back(std::move(start));
    more = false;
    for (size_t q = 0; q < rings && !more; q++) {
      if (++index[q] < count[q]) more = true;
      else index[q] = 0;
    }
  }
  std::stable_sort(starts.begin(), starts.end(), [](const Start &a, const Start &b) { return a.score < b.score; });
  if (starts.size() > kSystemStarts) starts.resize(kSystemStarts);
  std::vector<std::vector<int16_t>> out;
  for (Start &s : starts) out.push_back(std::move(s.value));
  return out;
}

// Closures of the system from the combined closed rings of its rings, and
// when these leave too few, from random starts among the offered angles of
// its torsions; scored by their torsion weights and by how close they bring
// the atoms of all its rings and their neighbours. Distinct ones, best
// first.
std::vector<SystemModel> FindClosedSystems(FRAG &frag, TORS *tor, const RingSystem &system,
                                           const std::vector<std::vector<Candidate>> &alone)
{
  std::vector<SystemModel> found;
  std::vector<Position> all;
  for (const SystemRing &ring : system.rings) all.insert(all.end(), ring.positions.begin(), ring.positions.end());
  Crowd crowd;
  DescribeCrowd(frag, tor, all, crowd);
  for (const std::vector<int16_t> &start : CombinedStarts(system, alone)) CloseSystemFrom(system, crowd, start, found);
  size_t clashFree = 0;
  for (const SystemModel &m : found) clashFree += m.penalty == 0;
  if (clashFree < static_cast<size_t>(kFewModels)) {
    std::mt19937 random(kRestartSeed);
    size_t columns = system.variables.size();
    std::vector<int16_t> start(columns);
    for (int trial = 0; trial < kRestarts; trial++) {
      // Linked positions (a stretch shared with a small ring) take the
      // placement of the position before them.
      std::vector<bool> set(columns, false);
      for (const SystemRing &ring : system.rings) {
        size_t n = ring.positions.size(), origin = 0;
        while (origin < n && ring.positions[origin].linked) origin++;
        size_t index = 0;
        for (size_t d = 0; d < n; d++) {
          size_t k = (origin + d) % n;
          const Position &p = ring.positions[k];
          if (!p.linked) index = random() % p.choices.size();
          size_t j = static_cast<size_t>(ring.variable[k]);
          if (set[j]) continue;
          set[j] = true;
          int32_t spread = system.variables[j].stiffness >= 1.0
                               ? static_cast<int32_t>(random() % (2 * kRestartSpread + 1)) - kRestartSpread
                               : 0;
          start[j] = NormalAngle(p.choices[std::min(index, p.choices.size() - 1)].value + spread);
        }
      }
      CloseSystemFrom(system, crowd, start, found);
    }
  }
  std::stable_sort(found.begin(), found.end(), LighterSystem);
  if (found.size() > static_cast<size_t>(kMaxGeneratedModels)) found.resize(static_cast<size_t>(kMaxGeneratedModels));
  return found;
}

}  // namespace

StepResult GenerateSystemModels(FRAG &frag, RINGS &rings, TORS *tor, const std::vector<int16_t> &members,
                                std::vector<RCONF> &entries)
{
  entries.assign(members.size(), RCONF{});
  for (size_t q = 0; q < members.size(); q++) entries[q].ring = members[q];
  SubstituentPhases(frag);
  RingSystem system;
  if (!DescribeSystem(rings, tor, members, false, system)) return STEP_DONE;
  // The stretches shared with small rings offer those rings' placements;
  // each ring is closed on its own first.
  std::vector<std::vector<Candidate>> alone;
  for (SystemRing &ring : system.rings) {
    std::vector<SharedRun> runs;
    if (SharedRuns(frag, rings, tor, ring.ring, runs) != STEP_DONE) return STEP_REPORTED;
    for (const SharedRun &run : runs) ApplyRun(run, ring.positions);
    alone.push_back(FindClosedRings(frag, rings, tor, ring.ring, runs));
    for (size_t k = 0; k < ring.positions.size(); k++) {
      RingSystem::Variable &var = system.variables[static_cast<size_t>(ring.variable[k])];
      var.stiffness = std::min(var.stiffness, ring.positions[k].stiffness);
      var.maxShift = std::min(var.maxShift, ring.positions[k].maxShift);
    }
  }
  std::vector<SystemModel> found = FindClosedSystems(frag, tor, system, alone);
  if (found.empty()) return STEP_DONE;
  // Model i of every ring from system model i, in the order of the first
  // ring's entry.
  std::stable_sort(found.begin(), found.end(),
                   [](const SystemModel &a, const SystemModel &b) { return StoredEnergy(a) < StoredEnergy(b); });
  for (size_t q = 0; q < members.size(); q++) {
    const SystemRing &ring = system.rings[q];
    size_t n = ring.positions.size();
    std::vector<int> window(n, kModelWindow);
    for (size_t k = 0; k < n; k++)
      if (SharedFlexibly(rings, tor, ring.ring, static_cast<int>(k))) window[k] = kSharedWindow;
    std::vector<StoredModel> stored;
    for (const SystemModel &m : found) {
      StoredModel s{std::vector<int16_t>(n), window, q == 0 ? m.penalty : 0, q == 0 ? m.energy : 0};
      for (size_t k = 0; k < n; k++)
        s.dihedral[k] = NormalAngle(m.value[static_cast<size_t>(ring.variable[k])] - ring.positions[k].phase);
      stored.push_back(std::move(s));
    }
    if (StoreModels(stored, entries[q]) != STEP_DONE) {
      for (RCONF &e : entries) {
        FREE(e.models);
        FREE(e.list);
        e = RCONF{e.ring, 0, nullptr, nullptr};
      }
      return STEP_REPORTED;
    }
  }
  return STEP_DONE;
}

namespace {

// One of the rings shares a freely turning single bond with another ring of
// the smallest set, which the ring optimisation has turned to close that
// ring, and is left open by kLeftOpen or more.
bool LeftOpen(RINGS &rings, TORS *tor, const std::vector<int16_t> &members)
{
  for (int16_t m : members) {
    bool shared = false;
    for (int k = 0; k < rings.size[m] && !shared; k++)
      shared = SharedFlexibly(rings, tor, m, k) && tor[rings.bonds[m][k]->torsion].type <= TORSION_FREE;
    if (shared && RingClosureGap(rings, tor, m) >= kLeftOpen) return true;
  }
  return false;
}

}  // namespace

void CloseModelledRings(RINGS &rings, TORS *tor, bool onlyOpen)
{
  auto rigid = [&](const BOND *h) { return !Flexible(tor, h); };
  std::vector<bool> closed(static_cast<size_t>(rings.sssrCount), false);
  for (int16_t r = 0; r < rings.sssrCount; r++) {
    if (closed[static_cast<size_t>(r)] || !OpenedRing(rings, r, rigid)) continue;
    std::vector<int16_t> members =
        rings.size[r] > 8 ? CoupledRings(rings, r, rigid) : std::vector<int16_t>{r};
    for (int16_t m : members) closed[static_cast<size_t>(m)] = true;
    if (onlyOpen && !LeftOpen(rings, tor, members)) continue;
    int32_t cap = onlyOpen ? kReclosingShift : kHalfTurn;
    if (members.size() > 1 && CloseSystemTorsions(rings, tor, members, cap)) continue;
    for (int16_t m : members) CloseRingTorsions(rings, tor, m, cap);
  }
}

int16_t ModelValue(const RCONF &entry, int size, const PTRN &p, int k, int which)
{
  if (entry.models == nullptr) return RingModelValue(size, p.offset, p.rotation, k, which);
  return entry.models[p.offset + 1 + which * size + (p.rotation + k) % size];
}

}  // namespace tavrel
