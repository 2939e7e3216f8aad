// A ring walked bond by bond: the frames of its atoms from the torsions
// (the transform of plazir for every ring bond), the angles its bonds
// offer, and the closure of the ring by Gauss-Newton steps of least
// weighted norm on the six conditions that bring ring atom 0 back onto
// itself with its own frame, for the models of large rings and for the
// table's models of eight-membered rings.
#include "RingWalk.h"

#include <algorithm>
#include <cmath>

#include "Angles.h"
#include "Elements.h"
#include "RingChain.h"
#include "RingModels.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {
namespace largering {

namespace {


bool InsideWindow(int32_t low, int32_t high, int32_t x)
{
  if (high - low >= 3600) return true;
  int32_t d = ((x - low) % 3600 + 3600) % 3600;
  return d <= high - low;
}

// The rotation vector of a rotation matrix.
void RotationVector(const double r[9], double w[3])
{
  double s[3] = {r[5] - r[7], r[6] - r[2], r[1] - r[3]};  // 2 sin(angle) axis
  double c = std::max(-1.0, std::min(1.0, 0.5 * (r[0] + r[4] + r[8] - 1.0)));
  double angle = std::acos(c);
  double sine = std::sin(angle);
  double f = sine > 1e-6 ? angle / (2.0 * sine) : 0.5;
  if (c < -0.99) {
    // Near half a turn: the axis from the diagonal.
    double axis[3];
    for (int i = 0; i < 3; i++) axis[i] = std::sqrt(std::max(0.0, (r[4 * i] + 1.0) * 0.5));
    if (s[0] < 0) axis[0] = -axis[0];
    if (s[1] < 0) axis[1] = -axis[1];
    if (s[2] < 0) axis[2] = -axis[2];
    for (int i = 0; i < 3; i++) w[i] = axis[i] * angle;
    return;
  }
  for (int i = 0; i < 3; i++) w[i] = s[i] * f;
}

// Solves the symmetric 6 x 6 system a y = b in place (b becomes y); false
// when it is singular.
bool Solve6(double a[36], double b[6])
{
  for (int c = 0; c < 6; c++) {
    int pivot = c;
    for (int r = c + 1; r < 6; r++)
      if (std::fabs(a[6 * r + c]) > std::fabs(a[6 * pivot + c])) pivot = r;
    if (std::fabs(a[6 * pivot + c]) < 1e-14) return false;
    if (pivot != c) {
      for (int k = 0; k < 6; k++) std::swap(a[6 * c + k], a[6 * pivot + k]);
      std::swap(b[c], b[pivot]);
    }
    for (int r = c + 1; r < 6; r++) {
      double f = a[6 * r + c] / a[6 * c + c];
      for (int k = c; k < 6; k++) a[6 * r + k] -= f * a[6 * c + k];
      b[r] -= f * b[c];
    }
  }
  for (int c = 5; c >= 0; c--) {
    for (int k = c + 1; k < 6; k++) b[c] -= a[6 * c + k] * b[k];
    b[c] /= a[6 * c + c];
  }
  return true;
}

}  // namespace

double Residual(const Pose &end, double r[6])
{
  double w[3];
  RotationVector(end.r, w);
  for (int i = 0; i < 3; i++) r[i] = end.x[i], r[3 + i] = kLever * w[i];
  double q = 0.0;
  for (int i = 0; i < 6; i++) q += r[i] * r[i];
  return q;
}

// The pose of the next ring atom: turned by m, moved along the bond t given
// in the current atom's frame.
void Step(const Pose &p, const double m[9], const double t[3], Pose &out)
{
  double v[3];
  mvec33(p.r, t, v);
  for (int i = 0; i < 3; i++) out.x[i] = p.x[i] + v[i];
  mmat33(p.r, m, out.r);
}

bool Allowed(const Position &p, int32_t value)
{
  return InsideWindow(p.t->windowMin, p.t->windowMax, value) &&
         InsideWindow(p.alternative->low, p.alternative->high, value);
}

namespace {

// A trans double bond of a ring of at most kTwistedRing atoms: such a ring
// closes only with the bond twisted (MMFF94 twists E-cyclononene's by 25
// degrees, E-cyclodecene's by 17, humulene's trans bonds by 15 and 20, and
// (E)-cyclooctene's by 43). With the builder's own bond angles, which
// stay nearer the ideal ones, humulene closes from a twist of 40 degrees on;
// the closure may turn such a bond by up to kTransTwist, which keeps its
// configuration.
bool TwistedTrans(const Position &p, int ringSize)
{
  if (ringSize > kTwistedRing || p.t->type != TORSION_DOUBLE || p.t->profileCount <= 0) return false;
  return std::abs(NormalAngle(p.alternative->profile[0] - p.phase)) > kHalfTurn / 2;
}

}  // namespace

// False when the ring cannot be walked (a bond without torsion or with a
// reference along it).
bool DescribeRing(const RINGS &rings, TORS *tor, int16_t ring, std::vector<Position> &positions, bool maxima,
                  bool stiffShared)
{
  int n = rings.size[ring];
  positions.assign(static_cast<size_t>(n), Position{});
  for (int k = 0; k < n; k++) {
    Position &p = positions[static_cast<size_t>(k)];
    p.h = rings.bonds[ring][k];
    if (p.h->torsion < 0 || PlazirFrames(p.h, p.f, p.g) != 0) return false;
    p.t = &tor[p.h->torsion];
    p.phase = RingPhaseCorrection(rings, ring, static_cast<int16_t>(k), false, false);
    const ATOM *a = p.h->from;
    uint32_t heavy = 0, hydrogens = 0;
    for (const BOND *g = a->firstBond; g != nullptr; g = g->next)
      (g->to->element == kHydrogen ? hydrogens : heavy) += g->to->element > kPseudoAtom;
    p.atomKind = (static_cast<uint32_t>(a->element) << 16) | (heavy << 12) | (hydrogens << 8) | a->polyhedron;
    p.alternative = &p.t->weights[0];
    for (int alt = 0; alt < p.t->altCount; alt++)
      if (!p.t->weights[alt].invertStart && !p.t->weights[alt].invertEnd) p.alternative = &p.t->weights[alt];
    for (int i = 0; i < 3; i++) p.bond[i] = p.h->direction[i] * (p.h->length * 0.0001);
    switch (p.t->type) {
      case TORSION_DOUBLE:
      case TORSION_AROMATIC:
        p.stiffness = 0.0, p.maxShift = 0;
        if (TwistedTrans(p, n)) p.stiffness = kTransStiffness, p.maxShift = kTransTwist;
        break;
      case TORSION_PI:
      case TORSION_ANTIAROMATIC:
        p.stiffness = 0.02, p.maxShift = 150;
        break;
      default:
        p.stiffness = 1.0, p.maxShift = 900;
    }
    // A bond shared with another ring takes the angles that ring's models
    // give it: a double or aromatic bond lies flat in it, a bond of a ring
    // of three or four atoms takes the angles of its models, and the
    // closure leaves it inside their bounds.
    int16_t small = -1, at = 0;
    bool shared = false;
    ForEachRing(p.h, rings, [&](int16_t r, int16_t q) {
      if (r < rings.sssrCount && r != ring) {
        shared = true;
        if (rings.size[r] <= 4 || (rings.size[r] <= 8 && p.stiffness == 0.0)) small = r, at = q;
      }
      return small < 0;
    });
    if (small < 0 && shared && stiffShared && p.stiffness > 0.0) p.stiffness = kSharedStiffness, p.maxShift = kSharedShift;
    if (small >= 0) {
      int32_t phase = RingPhaseCorrection(rings, small, at, false, false);
      bool flat = p.stiffness == 0.0 || rings.size[small] == 3;
      const int16_t dihedrals[2][3] = {{0, 0, 0}, {150, -150, 0}};  // ideal angles of the models
      p.stiffness = flat ? 0.0 : 0.02;
      p.maxShift = flat ? 0 : 100;
      for (int16_t d : dihedrals[flat ? 0 : 1]) {
        int16_t value = NormalAngle(d + phase);
        bool seen = false;
        for (const Choice &c : p.choices) seen = seen || c.value == value;
        int32_t weight =
            p.t->profileCount > 0 ? InterpolateProfile(value, p.t->profileCount, p.alternative->profile) : 0;
        if (!seen) p.choices.push_back({value, weight, {}});
      }
    } else {
      // The minima, and with `maxima` the maxima of a freely turning bond
      // as well.
      int step = maxima && p.stiffness >= 1.0 ? 2 : 4;
      for (int j = 0; j + 1 < p.t->profileCount; j += step) {
        int16_t value = p.alternative->profile[j];
        if (Allowed(p, value)) p.choices.push_back({value, p.alternative->profile[j + 1], {}});
      }
    }
    if (p.choices.empty()) {
      int32_t low = p.t->windowMin, high = p.t->windowMax;
      if (p.alternative->high - p.alternative->low < high - low) low = p.alternative->low, high = p.alternative->high;
      p.choices.push_back({NormalAngle((low + high) / 2), 0, {}});
    }
    std::stable_sort(p.choices.begin(), p.choices.end(),
                     [](const Choice &x, const Choice &y) { return x.weight < y.weight; });
    for (Choice &c : p.choices) TurnAboutBond(p.f, p.g, Radians(c.value), c.turn);
  }
  return true;
}

// The ring walked once with torsions v (radians): the pose of every ring
// atom (pose[n] is atom 0 again) and the direction of every ring bond.
void WalkRing(const std::vector<Position> &positions, const std::vector<double> &v, std::vector<Pose> &pose,
              std::vector<std::array<double, 3>> &axis)
{
  size_t n = positions.size();
  pose.assign(n + 1, Pose{});
  axis.resize(n);
  for (size_t k = 0; k < n; k++) {
    const Position &p = positions[k];
    double m[9];
    TurnAboutBond(p.f, p.g, v[k], m);
    double d[3];
    mvec33(pose[k].r, p.h->direction, d);
    axis[k] = {d[0], d[1], d[2]};
    Step(pose[k], m, p.bond, pose[k + 1]);
  }
}

// How the closure conditions move with the torsions: turning torsion k
// turns everything after its bond about the bond's axis (column k of the
// 6 x n matrix, stored column by column).
void ClosureJacobian(const std::vector<Pose> &pose, const std::vector<std::array<double, 3>> &axis,
                     std::vector<double> &jac)
{
  size_t n = axis.size();
  jac.assign(6 * n, 0.0);
  const double *end = pose[n].x;
  for (size_t k = 0; k < n; k++) {
    const double *u = axis[k].data(), *c = pose[k + 1].x;
    double arm[3] = {end[0] - c[0], end[1] - c[1], end[2] - c[2]}, t[3];
    kreuzp(u, arm, t);
    for (size_t i = 0; i < 3; i++) jac[6 * k + i] = t[i], jac[6 * k + 3 + i] = kLever * u[i];
  }
}

// y of (J W J^T) y = b, W the stiffnesses; false when singular.
bool SolveWeighted(const std::vector<Position> &positions, const std::vector<double> &jac, double y[6])
{
  double a[36] = {};
  for (size_t k = 0; k < positions.size(); k++) {
    double s = positions[k].stiffness;
    if (s <= 0.0) continue;
    for (size_t i = 0; i < 6; i++)
      for (size_t j = 0; j < 6; j++) a[6 * i + j] += s * jac[6 * k + i] * jac[6 * k + j];
  }
  for (int i = 0; i < 6; i++) a[7 * i] += 1e-6;
  return Solve6(a, y);
}

// Closes the ring by the smallest weighted turns of its torsions (Gauss-
// Newton steps of least weighted norm on the six closure conditions):
// true when atom 0 comes back onto itself with its own frame.
bool CloseRing(const std::vector<Position> &positions, std::vector<double> &v)
{
  size_t n = positions.size();
  std::vector<Pose> pose;
  std::vector<std::array<double, 3>> axis;
  std::vector<double> jac, trial(n), delta(n);
  double r[6];
  WalkRing(positions, v, pose, axis);
  double q = Residual(pose[n], r);
  for (int step = 0; step < kClosureSteps; step++) {
    if (q < kClosed) return true;
    ClosureJacobian(pose, axis, jac);
    double y[6];
    for (int i = 0; i < 6; i++) y[i] = -r[i];
    if (!SolveWeighted(positions, jac, y)) return false;
    double largest = 0.0;
    for (size_t k = 0; k < n; k++) {
      delta[k] = 0.0;
      for (size_t i = 0; i < 6; i++) delta[k] += positions[k].stiffness * jac[6 * k + i] * y[i];
      largest = std::max(largest, std::fabs(delta[k]));
    }
    double scale = largest > kMaxStep ? kMaxStep / largest : 1.0;
    // Halve the step while it makes the gap larger.
    bool better = false;
    for (int tries = 0; tries < 6 && !better; tries++, scale *= 0.5) {
      for (size_t k = 0; k < n; k++) trial[k] = v[k] + scale * delta[k];
      WalkRing(positions, trial, pose, axis);
      double rq[6];
      double tq = Residual(pose[n], rq);
      if (tq < q) {
        better = true;
        q = tq;
        std::copy(rq, rq + 6, r);
        v = trial;
      }
    }
    if (!better) return false;
  }
  return q < kClosed;
}

bool CloseRingTorsions(const RINGS &rings, TORS *tor, int16_t ring, int32_t shiftCap)
{
  std::vector<Position> positions;
  if (!DescribeRing(rings, tor, ring, positions)) return false;
  size_t n = positions.size();
  std::vector<double> v(n);
  for (size_t k = 0; k < n; k++) v[k] = Radians(positions[k].t->value);
  if (!CloseRing(positions, v)) return false;
  std::vector<int16_t> closed(n);
  for (size_t k = 0; k < n; k++) {
    const Position &p = positions[k];
    int32_t value = NormalAngle(static_cast<int32_t>(std::lround(Tenths(v[k]))));
    if (std::abs(NormalAngle(value - p.t->value)) > std::min(p.maxShift, shiftCap) ||
        !InsideWindow(p.t->windowMin, p.t->windowMax, value))
      return false;
    closed[k] = static_cast<int16_t>(value);
  }
  for (size_t k = 0; k < n; k++) positions[k].t->value = closed[k];
  return true;
}

}  // namespace largering
}  // namespace tavrel
