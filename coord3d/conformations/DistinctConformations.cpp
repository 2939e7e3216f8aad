// Distinct conformations: the symmetry of the heavy-atom graph (atom classes
// refined by their neighbours, then a backtracking search for the mappings
// that keep every bond), the RMSD after optimal superposition (the
// quaternion method: the largest eigenvalue of a symmetric 4 x 4 matrix,
// found by Jacobi rotations), and the record of what a fragment has written.
#include "DistinctConformations.h"

#include "Angles.h"
#include "Elements.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tavrel {

namespace {

constexpr long kSearchSteps = 200000;  // bound of the automorphism search

// The largest eigenvalue of a symmetric 4 x 4 matrix (cyclic Jacobi).
double LargestEigenvalue(double a[4][4])
{
  for (int sweep = 0; sweep < 50; sweep++) {
    double off = 0.0;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) off += a[p][q] * a[p][q];
    if (off < 1e-22) break;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 4; k++) {
          double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < 4; k++) {
          double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
      }
  }
  return std::max({a[0][0], a[1][1], a[2][2], a[3][3]});
}

// The heavy-atom coordinates of a fragment atom list.
std::vector<double> Coordinates(const std::vector<const ATOM *> &atoms)
{
  std::vector<double> xyz;
  xyz.reserve(atoms.size() * 3);
  for (const ATOM *a : atoms) xyz.insert(xyz.end(), {a->x, a->y, a->z});
  return xyz;
}

int HeavyNeighbours(const ATOM *a, const ATOM *except)
{
  int n = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to != except && h->to->element > kHydrogen) n++;
  return n;
}

}  // namespace

std::vector<std::vector<int>> Automorphisms(const LabelledGraph &g, size_t cap)
{
  int n = static_cast<int>(g.label.size());
  std::vector<std::vector<int>> found;
  if (n == 0 || cap == 0) return found;
  std::vector<int> cls = RefinedClasses(g);
  std::map<int, std::vector<int>> members;
  for (int v = 0; v < n; v++) members[cls[static_cast<size_t>(v)]].push_back(v);
  // Search order: breadth-first over every component, each started at a
  // vertex of its smallest class, so that a vertex mostly meets a mapped
  // neighbour.
  std::vector<int> order, position(static_cast<size_t>(n), -1);
  std::vector<int> starts(static_cast<size_t>(n));
  for (int v = 0; v < n; v++) starts[static_cast<size_t>(v)] = v;
  std::stable_sort(starts.begin(), starts.end(), [&](int x, int y) {
    return members[cls[static_cast<size_t>(x)]].size() < members[cls[static_cast<size_t>(y)]].size();
  });
  for (int s : starts) {
    if (position[static_cast<size_t>(s)] >= 0) continue;
    size_t head = order.size();
    position[static_cast<size_t>(s)] = static_cast<int>(order.size());
    order.push_back(s);
    for (; head < order.size(); head++)
      for (auto [w, o] : g.neighbours[static_cast<size_t>(order[head])]) {
        (void)o;
        if (position[static_cast<size_t>(w)] >= 0) continue;
        position[static_cast<size_t>(w)] = static_cast<int>(order.size());
        order.push_back(w);
      }
  }
  auto bonded = [&](int x, int y, int o) {
    for (auto [w, order2] : g.neighbours[static_cast<size_t>(x)])
      if (w == y && order2 == o) return true;
    return false;
  };
  std::vector<int> map(static_cast<size_t>(n), -1);
  std::vector<char> used(static_cast<size_t>(n), 0);
  long steps = 0;
  std::function<bool(int)> search = [&](int k) -> bool {
    if (k == n) {
      found.push_back(map);
      return found.size() < cap;
    }
    int a = order[static_cast<size_t>(k)];
    std::vector<int> candidates = members[cls[static_cast<size_t>(a)]];
    // The vertex itself first, so the identity is found first.
    std::stable_partition(candidates.begin(), candidates.end(), [a](int b) { return b == a; });
    for (int b : candidates) {
      if (used[static_cast<size_t>(b)] || ++steps > kSearchSteps) continue;
      bool fits = true;
      for (auto [c, o] : g.neighbours[static_cast<size_t>(a)])
        if (position[static_cast<size_t>(c)] < k && !bonded(map[static_cast<size_t>(c)], b, o)) fits = false;
      if (!fits) continue;
      map[static_cast<size_t>(a)] = b;
      used[static_cast<size_t>(b)] = 1;
      bool more = search(k + 1);
      used[static_cast<size_t>(b)] = 0;
      map[static_cast<size_t>(a)] = -1;
      if (!more) return false;
    }
    return true;
  };
  search(0);
  return found;
}

double SuperposedRmsd(const std::vector<double> &a, const std::vector<double> &b)
{
  size_t n = a.size() / 3;
  if (n == 0) return 0.0;
  double ca[3] = {}, cb[3] = {};
  for (size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) ca[k] += a[3 * i + k] / static_cast<double>(n), cb[k] += b[3 * i + k] / static_cast<double>(n);
  double s[3][3] = {}, squares = 0.0;
  for (size_t i = 0; i < n; i++) {
    double p[3], q[3];
    for (int k = 0; k < 3; k++) p[k] = a[3 * i + k] - ca[k], q[k] = b[3 * i + k] - cb[k];
    for (int r = 0; r < 3; r++) {
      squares += p[r] * p[r] + q[r] * q[r];
      for (int c = 0; c < 3; c++) s[r][c] += p[r] * q[c];
    }
  }
  double m[4][4] = {
      {s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
      {s[1][2] - s[2][1], s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2]},
      {s[2][0] - s[0][2], s[0][1] + s[1][0], -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1]},
      {s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], -s[0][0] - s[1][1] + s[2][2]},
  };
  double lambda = LargestEigenvalue(m);
  return std::sqrt(std::max(0.0, (squares - 2.0 * lambda) / static_cast<double>(n)));
}

double SymmetricRmsd(const std::vector<double> &a, const std::vector<double> &b,
                     const std::vector<std::vector<int>> &mappings)
{
  double best = SuperposedRmsd(a, b);
  std::vector<double> mapped(b.size());
  for (const std::vector<int> &map : mappings) {
    for (size_t i = 0; i < map.size(); i++)
      for (int k = 0; k < 3; k++) mapped[3 * i + k] = b[3 * static_cast<size_t>(map[i]) + k];
    best = std::min(best, SuperposedRmsd(a, mapped));
  }
  return best;
}

DistinctConformations::DistinctConformations(const FRAG &frag, const TORS *tor)
{
  std::vector<int> index(static_cast<size_t>(frag.atomCount), -1);
  for (int i = 0; i < frag.atomCount; i++) {
    const ATOM *a = frag.atoms[i];
    if (a->element <= kHydrogen) continue;
    index[static_cast<size_t>(i)] = static_cast<int>(heavy_.size());
    heavy_.push_back(a);
    if (HeavyNeighbours(a, nullptr) >= 2) heavyCentres_.push_back(a);
  }
  // Bond orders are left out: a ring drawn with alternating bonds stays
  // symmetric under a flip.
  LabelledGraph graph;
  graph.neighbours.resize(heavy_.size());
  for (const ATOM *a : heavy_) {
    graph.label.push_back(a->element);
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (h->to->element > kHydrogen)
        graph.neighbours[static_cast<size_t>(index[static_cast<size_t>(a->number)])].push_back(
            {index[static_cast<size_t>(h->to->number)], 0});
  }
  symmetry_ = Automorphisms(graph);
  for (int16_t t = 0; t < frag.torsionCount; t++) {
    const BOND *h = tor[t].bond;
    if (HeavyNeighbours(h->from, h->to) > 0 && HeavyNeighbours(h->to, h->from) > 0) heavyTorsions_.push_back(t);
  }
}

bool DistinctConformations::SeenEnsemble(const TORS *tor)
{
  std::vector<int16_t> key;
  key.reserve(heavyTorsions_.size() + heavyCentres_.size());
  for (int16_t t : heavyTorsions_) key.push_back(static_cast<int16_t>(PositiveAngle(tor[t].value)));
  for (const ATOM *a : heavyCentres_) key.push_back((a->flags & ATOM_MIRRORED) ? 1 : 0);
  return !ensembles_.insert(key).second;
}

bool DistinctConformations::Duplicate()
{
  std::vector<double> now = Coordinates(heavy_);
  for (const std::vector<double> &before : kept_)
    if (SymmetricRmsd(before, now, symmetry_) < kDistinctRmsd) return true;
  kept_.push_back(std::move(now));
  return false;
}

}  // namespace tavrel
