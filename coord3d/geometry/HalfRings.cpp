// Half-rings of preferred angles: every combination of one half of a ring,
// cut where the ring would run into itself, the lightest few per end pose,
// and the joins of a left and a right half whose ends nearly meet, found
// through a grid of the places where the right halves want the joint.
#include "HalfRings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>

#include "Angles.h"
#include "VectorHelpers.h"

namespace tavrel {
namespace largering {

namespace {

constexpr int32_t kMaxHalf = 60000;            // combinations of one half-ring
constexpr size_t kPerPose = 2;                 // combinations kept per end pose of a half-ring
constexpr double kSamePoseGap = 0.1;           // Angstrom
constexpr double kSamePoseTurn = 0.05;         // matrix entries
constexpr double kJoinTurn = Radians(1000.0);  // turn between the frames of a joint
constexpr double kMisfitWeight = 2000.0;       // weight units per wide gap or full turn
constexpr size_t kJoinsTried = 400;            // joined rings handed to the closure
// Ring atoms of a half-ring closer than this, and more than three bonds
// apart, end the combination there: the ring would run into itself.
constexpr double kSelfContact = 2.5;

int64_t CellKey(const double x[3], double cell)
{
  int64_t key = 0;
  for (int i = 0; i < 3; i++) key = key * 4096 + (static_cast<int64_t>(std::floor(x[i] / cell)) + 2048);
  return key;
}

// The inner ring atoms of a right half, put onto the end of a left half,
// run into those of the left half.
bool HalvesCross(const Half &left, size_t i, const Half &right, size_t j, const std::vector<uint8_t> &bonded)
{
  size_t n = static_cast<size_t>(left.count + right.count);
  const Pose &joint = left.pose[i];
  const double *la = &left.atoms[i * 3 * left.Atoms()], *ra = &right.atoms[j * 3 * right.Atoms()];
  for (size_t b = 0; b < right.Atoms(); b++) {
    double p[3];
    mvec33(joint.r, ra + 3 * b, p);
    for (int c = 0; c < 3; c++) p[c] += joint.x[c];
    size_t atomB = static_cast<size_t>(right.first) + 1 + b;
    for (size_t a = 0; a < left.Atoms(); a++) {
      size_t atomA = static_cast<size_t>(left.first) + 1 + a;
      if (bonded[atomA * n + atomB]) continue;
      const double *q = la + 3 * a;
      double d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
      if (d2 < kSelfContact * kSelfContact) return true;
    }
  }
  return false;
}

}  // namespace

// Drops the least favoured angles of the busiest bonds until the
// combinations of positions first .. first + count - 1 are few enough.
void LimitCombinations(std::vector<Position> &positions, int first, int count)
{
  // Linked positions choose together: a run of them counts once, and loses
  // its last choice at every position.
  for (;;) {
    double product = 1.0;
    int busiest = -1;
    for (int k = first; k < first + count; k++) {
      const Position &p = positions[static_cast<size_t>(k)];
      if (p.linked && k > first) continue;
      size_t c = p.choices.size();
      product *= static_cast<double>(c);
      if (c > 1 && (busiest < 0 || c > positions[static_cast<size_t>(busiest)].choices.size())) busiest = k;
    }
    if (product <= kMaxHalf || busiest < 0) return;
    for (int k = busiest; k < first + count && (k == busiest || positions[static_cast<size_t>(k)].linked); k++)
      positions[static_cast<size_t>(k)].choices.pop_back();
  }
}

void EnumerateHalf(const std::vector<Position> &positions, const std::vector<uint8_t> &bonded, int first, int count,
                   Half &half)
{
  size_t n = positions.size();
  half.first = first;
  half.count = count;
  std::vector<Pose> prefix(static_cast<size_t>(count + 1));
  std::vector<int32_t> sum(static_cast<size_t>(count + 1), 0);
  std::vector<int> index(static_cast<size_t>(count), -1);
  int d = 0;
  while (d >= 0) {
    const Position &p = positions[static_cast<size_t>(first + d)];
    // A linked position takes the choice of the one before it, once.
    bool exhausted = p.linked && d > 0 ? index[static_cast<size_t>(d)] >= 0
                                       : index[static_cast<size_t>(d)] + 1 >= static_cast<int>(p.choices.size());
    if (p.linked && d > 0 && !exhausted)
      index[static_cast<size_t>(d)] = index[static_cast<size_t>(d - 1)];
    else
      ++index[static_cast<size_t>(d)];
    if (exhausted) {
      index[static_cast<size_t>(d)] = -1;
      d--;
      continue;
    }
    const Choice &c = p.choices[static_cast<size_t>(index[static_cast<size_t>(d)])];
    Pose &next = prefix[static_cast<size_t>(d + 1)];
    Step(prefix[static_cast<size_t>(d)], c.turn, p.bond, next);
    sum[static_cast<size_t>(d + 1)] = sum[static_cast<size_t>(d)] + c.weight;
    // The new atom against the atoms of the half before it.
    size_t atom = static_cast<size_t>(first + d + 1) % n;
    bool crossed = false;
    for (int e = 0; e + 1 < d && !crossed; e++) {
      size_t other = static_cast<size_t>(first + e) % n;
      if (bonded[atom * n + other]) continue;
      const double *a = next.x, *b = prefix[static_cast<size_t>(e)].x;
      double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
      crossed = d2 < kSelfContact * kSelfContact;
    }
    if (crossed) continue;
    if (d + 1 < count) {
      d++;
      continue;
    }
    half.pose.push_back(prefix[static_cast<size_t>(count)]);
    for (int k = 1; k < count; k++)
      half.atoms.insert(half.atoms.end(), prefix[static_cast<size_t>(k)].x, prefix[static_cast<size_t>(k)].x + 3);
    half.weight.push_back(sum[static_cast<size_t>(count)]);
    for (int k = 0; k < count; k++) half.choice.push_back(static_cast<uint8_t>(index[static_cast<size_t>(k)]));
  }
}

// Many combinations end in nearly the same pose; only the lightest few of
// each pose can make the best joins.
void KeepLightestPerPose(Half &half)
{
  struct Key {
    std::array<int32_t, 12> cell;
    int32_t weight, index;
  };
  std::vector<Key> keys(half.pose.size());
  for (size_t i = 0; i < keys.size(); i++) {
    const Pose &p = half.pose[i];
    for (int k = 0; k < 9; k++)
      keys[i].cell[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(p.r[k] / kSamePoseTurn));
    for (int k = 0; k < 3; k++)
      keys[i].cell[static_cast<size_t>(9 + k)] = static_cast<int32_t>(std::lround(p.x[k] / kSamePoseGap));
    keys[i].weight = half.weight[i];
    keys[i].index = static_cast<int32_t>(i);
  }
  std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
    return a.cell != b.cell ? a.cell < b.cell : a.weight != b.weight ? a.weight < b.weight : a.index < b.index;
  });
  Half kept;
  kept.first = half.first;
  kept.count = half.count;
  size_t run = 0;
  for (size_t i = 0; i < keys.size(); i++) {
    run = i > 0 && keys[i].cell == keys[i - 1].cell ? run + 1 : 0;
    if (run >= kPerPose) continue;
    size_t j = static_cast<size_t>(keys[i].index);
    kept.pose.push_back(half.pose[j]);
    kept.atoms.insert(kept.atoms.end(), half.atoms.begin() + static_cast<std::ptrdiff_t>(j * 3 * half.Atoms()),
                      half.atoms.begin() + static_cast<std::ptrdiff_t>((j + 1) * 3 * half.Atoms()));
    kept.weight.push_back(half.weight[j]);
    kept.choice.insert(kept.choice.end(),
                       half.choice.begin() + static_cast<std::ptrdiff_t>(j * static_cast<size_t>(half.count)),
                       half.choice.begin() + static_cast<std::ptrdiff_t>((j + 1) * static_cast<size_t>(half.count)));
  }
  half = std::move(kept);
}

// The joins of a left half (ring atom 0 to atom m) and a right half (atom m
// back to atom 0) whose ends nearly meet, the best kJoinsTried by weight
// and misfit, best first. The right half's combinations are sorted by the
// cell of a grid in which they want atom m; a left combination looks in
// the cells around its own atom m.
std::vector<Join> JoinHalves(const Half &left, const Half &right, double maxGap, const std::vector<uint8_t> &bonded)
{
  struct Wanted {
    int64_t cell;
    int32_t index;
    double x[3];  // atom m as the right half wants it, seen from atom 0
  };
  std::vector<Wanted> wanted(right.pose.size());
  for (size_t j = 0; j < right.pose.size(); j++) {
    const Pose &p = right.pose[j];
    double back[3];
    minv33(p.x, p.r, back);
    Wanted &w = wanted[j];
    for (int i = 0; i < 3; i++) w.x[i] = -back[i];
    w.cell = CellKey(w.x, maxGap);
    w.index = static_cast<int32_t>(j);
  }
  // Lighter combinations first, so that the search can stop when even the
  // lightest partner would come too late.
  std::sort(wanted.begin(), wanted.end(), [&](const Wanted &a, const Wanted &b) {
    return a.cell != b.cell ? a.cell < b.cell
                            : right.weight[static_cast<size_t>(a.index)] < right.weight[static_cast<size_t>(b.index)];
  });
  std::vector<int32_t> byWeight(left.pose.size());
  for (size_t i = 0; i < byWeight.size(); i++) byWeight[i] = static_cast<int32_t>(i);
  std::stable_sort(byWeight.begin(), byWeight.end(), [&](int32_t a, int32_t b) {
    return left.weight[static_cast<size_t>(a)] < left.weight[static_cast<size_t>(b)];
  });
  int32_t lightest = right.weight.empty() ? 0 : *std::min_element(right.weight.begin(), right.weight.end());
  const double minCos = std::cos(kJoinTurn);
  std::priority_queue<Join> best;
  auto worst = [&]() { return best.size() < kJoinsTried ? 1e300 : best.top().score; };
  for (int32_t i32 : byWeight) {
    size_t i = static_cast<size_t>(i32);
    if (left.weight[i] + lightest >= worst()) break;
    const Pose &a = left.pose[i];
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        for (int dz = -1; dz <= 1; dz++) {
          double probe[3] = {a.x[0] + dx * maxGap, a.x[1] + dy * maxGap, a.x[2] + dz * maxGap};
          int64_t key = CellKey(probe, maxGap);
          auto it = std::lower_bound(wanted.begin(), wanted.end(), key,
                                     [](const Wanted &w, int64_t k) { return w.cell < k; });
          for (; it != wanted.end() && it->cell == key; ++it) {
            if (left.weight[i] + right.weight[static_cast<size_t>(it->index)] >= worst()) break;
            double d2 = 0.0;
            for (int c = 0; c < 3; c++) d2 += (a.x[c] - it->x[c]) * (a.x[c] - it->x[c]);
            if (d2 > maxGap * maxGap) continue;
            size_t j = static_cast<size_t>(it->index);
            double weight = left.weight[i] + right.weight[j];
            double gap = std::sqrt(d2) / kWideJoin;
            if (weight + kMisfitWeight * gap >= worst()) continue;
            // The turn between the left frame and the inverse of the right
            // one: cos = (trace(Ra Rb) - 1) / 2.
            const double *ra = a.r, *rb = right.pose[j].r;
            double trace = 0.0;
            for (int u = 0; u < 3; u++)
              for (int w = 0; w < 3; w++) trace += ra[3 * w + u] * rb[3 * u + w];
            double cosine = 0.5 * (trace - 1.0);
            if (cosine < minCos) continue;
            double score = weight + kMisfitWeight * (gap + std::acos(std::min(1.0, cosine)) / kJoinTurn);
            if (score >= worst() || HalvesCross(left, i, right, j, bonded)) continue;
            if (best.size() >= kJoinsTried) best.pop();
            best.push(Join{score, static_cast<int32_t>(i), static_cast<int32_t>(j)});
          }
        }
  }
  std::vector<Join> out;
  while (!best.empty()) {
    out.push_back(best.top());
    best.pop();
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace largering
}  // namespace tavrel
