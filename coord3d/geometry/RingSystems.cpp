// Large rings that share flexible bonds, closed together: the system's
// torsions (one per bond, whichever rings hold it), every ring walked with
// them, the rings set into one frame through the atoms they share, and
// Gauss-Newton steps of least weighted norm on the closure conditions of
// all rings at once.
#include "RingSystems.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Angles.h"
#include "SharedRuns.h"
#include "VectorHelpers.h"

namespace tavrel {
namespace largering {

namespace {

// Solves the symmetric m x m system a y = b in place (b becomes y); false
// when it is singular.
bool SolveDense(size_t m, std::vector<double> &a, std::vector<double> &b)
{
  for (size_t c = 0; c < m; c++) {
    size_t pivot = c;
    for (size_t r = c + 1; r < m; r++)
      if (std::fabs(a[m * r + c]) > std::fabs(a[m * pivot + c])) pivot = r;
    if (std::fabs(a[m * pivot + c]) < 1e-14) return false;
    if (pivot != c) {
      for (size_t k = 0; k < m; k++) std::swap(a[m * c + k], a[m * pivot + k]);
      std::swap(b[c], b[pivot]);
    }
    for (size_t r = c + 1; r < m; r++) {
      double f = a[m * r + c] / a[m * c + c];
      for (size_t k = c; k < m; k++) a[m * r + k] -= f * a[m * c + k];
      b[r] -= f * b[c];
    }
  }
  for (size_t c = m; c-- > 0;) {
    for (size_t k = c + 1; k < m; k++) b[c] -= a[m * c + k] * b[k];
    b[c] /= a[m * c + c];
  }
  return true;
}

// The closure conditions of every ring (six per ring) and, with `jac`, how
// they move with the system's torsions (row i, column j at i * V + j).
double SystemResidual(const RingSystem &system, const std::vector<double> &v, std::vector<double> &r,
                      std::vector<double> *jac)
{
  size_t rows = 6 * system.rings.size(), columns = system.variables.size();
  r.assign(rows, 0.0);
  if (jac != nullptr) jac->assign(rows * columns, 0.0);
  double worst = 0.0;
  std::vector<Pose> pose;
  std::vector<std::array<double, 3>> axis;
  std::vector<double> ringJac;
  for (size_t q = 0; q < system.rings.size(); q++) {
    const SystemRing &ring = system.rings[q];
    WalkRing(ring.positions, RingValues(system, q, v), pose, axis);
    worst = std::max(worst, Residual(pose.back(), &r[6 * q]));
    if (jac == nullptr) continue;
    ClosureJacobian(pose, axis, ringJac);
    for (size_t k = 0; k < ring.positions.size(); k++)
      for (size_t i = 0; i < 6; i++)
        (*jac)[(6 * q + i) * columns + static_cast<size_t>(ring.variable[k])] += ringJac[6 * k + i];
  }
  return worst;
}

double SquaredSum(const std::vector<double> &r)
{
  double q = 0.0;
  for (double x : r) q += x * x;
  return q;
}

}  // namespace

bool DescribeSystem(const RINGS &rings, TORS *tor, const std::vector<int16_t> &members, bool stiffSmall,
                    RingSystem &system)
{
  system = RingSystem{};
  std::map<int16_t, int> variableOf;  // by bond number
  for (int16_t member : members) {
    SystemRing ring;
    ring.ring = member;
    if (!DescribeRing(rings, tor, member, ring.positions, false, false)) return false;
    int n = rings.size[member];
    for (int k = 0; k < n; k++) {
      Position &p = ring.positions[static_cast<size_t>(k)];
      if (stiffSmall && p.stiffness > kSharedStiffness && SharedWithSmallRing(rings, tor, member, k))
        p.stiffness = kSharedStiffness, p.maxShift = std::min(p.maxShift, kSharedShift);
      auto found = variableOf.find(p.h->bondNumber);
      int index;
      if (found == variableOf.end()) {
        index = static_cast<int>(system.variables.size());
        variableOf[p.h->bondNumber] = index;
        system.variables.push_back({static_cast<int>(system.rings.size()), k, p.stiffness, p.maxShift});
      } else {
        index = found->second;
        RingSystem::Variable &var = system.variables[static_cast<size_t>(index)];
        var.stiffness = std::min(var.stiffness, p.stiffness);
        var.maxShift = std::min(var.maxShift, p.maxShift);
      }
      ring.variable.push_back(index);
    }
    // An atom shared with an earlier ring sets the frame.
    for (size_t e = 0; e < system.rings.size() && ring.parent < 0; e++)
      for (size_t a = 0; a < system.rings[e].positions.size() && ring.parent < 0; a++)
        for (int k = 0; k < n && ring.parent < 0; k++)
          if (system.rings[e].positions[a].h->from == ring.positions[static_cast<size_t>(k)].h->from)
            ring.parent = static_cast<int>(e), ring.parentAt = static_cast<int>(a), ring.at = k;
    if (!system.rings.empty() && ring.parent < 0) return false;
    system.rings.push_back(std::move(ring));
  }
  return true;
}

std::vector<double> RingValues(const RingSystem &system, size_t r, const std::vector<double> &v)
{
  const SystemRing &ring = system.rings[r];
  std::vector<double> values(ring.positions.size());
  for (size_t k = 0; k < values.size(); k++) values[k] = v[static_cast<size_t>(ring.variable[k])];
  return values;
}

void WalkSystem(const RingSystem &system, const std::vector<double> &v, std::vector<Pose> &pose)
{
  pose.clear();
  std::vector<size_t> offset;
  std::vector<Pose> walked;
  std::vector<std::array<double, 3>> axis;
  for (size_t q = 0; q < system.rings.size(); q++) {
    const SystemRing &ring = system.rings[q];
    WalkRing(ring.positions, RingValues(system, q, v), walked, axis);
    walked.pop_back();  // atom 0 again
    offset.push_back(pose.size());
    if (ring.parent >= 0) {
      // The shared atom's frame in the first ring's frame, over its frame in
      // this ring's walk.
      const Pose &there = pose[offset[static_cast<size_t>(ring.parent)] + static_cast<size_t>(ring.parentAt)];
      const Pose &here = walked[static_cast<size_t>(ring.at)];
      double back[9], turn[9], shift[3];
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) back[3 * i + j] = here.r[3 * j + i];
      mmat33(there.r, back, turn);
      mvec33(turn, here.x, shift);
      for (Pose &p : walked) {
        Pose moved;
        mmat33(turn, p.r, moved.r);
        double x[3];
        mvec33(turn, p.x, x);
        for (int i = 0; i < 3; i++) moved.x[i] = x[i] + there.x[i] - shift[i];
        p = moved;
      }
    }
    pose.insert(pose.end(), walked.begin(), walked.end());
  }
}

bool CloseSystem(const RingSystem &system, std::vector<double> &v)
{
  size_t rows = 6 * system.rings.size(), columns = system.variables.size();
  std::vector<double> r, jac, a(rows * rows), y(rows), delta(columns), trial, rt;
  double worst = SystemResidual(system, v, r, &jac);
  double q = SquaredSum(r);
  for (int step = 0; step < kClosureSteps; step++) {
    if (worst < kClosed) return true;
    std::fill(a.begin(), a.end(), 0.0);
    for (size_t j = 0; j < columns; j++) {
      double s = system.variables[j].stiffness;
      if (s <= 0.0) continue;
      for (size_t i = 0; i < rows; i++) {
        double ji = jac[i * columns + j];
        if (ji == 0.0) continue;
        for (size_t k = 0; k < rows; k++) a[i * rows + k] += s * ji * jac[k * columns + j];
      }
    }
    for (size_t i = 0; i < rows; i++) a[i * rows + i] += 1e-6, y[i] = -r[i];
    if (!SolveDense(rows, a, y)) return false;
    double largest = 0.0;
    for (size_t j = 0; j < columns; j++) {
      delta[j] = 0.0;
      for (size_t i = 0; i < rows; i++) delta[j] += jac[i * columns + j] * y[i];
      delta[j] *= system.variables[j].stiffness;
      largest = std::max(largest, std::fabs(delta[j]));
    }
    double scale = largest > kMaxStep ? kMaxStep / largest : 1.0;
    // Halve the step while it makes the gaps larger.
    bool better = false;
    for (int tries = 0; tries < 6 && !better; tries++, scale *= 0.5) {
      trial = v;
      for (size_t j = 0; j < columns; j++) trial[j] += scale * delta[j];
      double trialWorst = SystemResidual(system, trial, rt, nullptr);
      double tq = SquaredSum(rt);
      if (tq < q) {
        better = true;
        q = tq;
        v = trial;
        worst = SystemResidual(system, v, r, &jac);
        (void)trialWorst;
      }
    }
    if (!better) return false;
  }
  return worst < kClosed;
}

bool CloseSystemTorsions(const RINGS &rings, TORS *tor, const std::vector<int16_t> &members, int32_t shiftCap)
{
  RingSystem system;
  if (!DescribeSystem(rings, tor, members, true, system)) return false;
  size_t columns = system.variables.size();
  std::vector<double> v(columns);
  for (size_t j = 0; j < columns; j++) v[j] = Radians(system.First(system.variables[j]).t->value);
  if (!CloseSystem(system, v)) return false;
  std::vector<int16_t> closed(columns);
  for (size_t j = 0; j < columns; j++) {
    const RingSystem::Variable &var = system.variables[j];
    const Position &p = system.First(var);
    int32_t value = NormalAngle(static_cast<int32_t>(std::lround(Tenths(v[j]))));
    if (std::abs(NormalAngle(value - p.t->value)) > std::min(var.maxShift, shiftCap) || !Allowed(p, value)) return false;
    closed[j] = static_cast<int16_t>(value);
  }
  for (size_t j = 0; j < columns; j++) system.First(system.variables[j]).t->value = closed[j];
  return true;
}

}  // namespace largering
}  // namespace tavrel
