// Ring optimisation: the rings of the smallest set are closed in ten
// iterations. Each ring is built as an open chain twice around with the
// current torsions; how far the second lap misses the first gives a
// correction of every ring torsion and of the bond angle at every ring atom.
// The corrections of all rings are applied together, averaged where rings
// share bonds or atoms.
#include "RingOptimisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Angles.h"
#include "Reporter.h"
#include "RingChain.h"
#include "StepResult.h"
#include "TorsionWeights.h"
#include "Vec3.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {


const char *const kRingopMessages[] = {
    "Error during allocation of ric.",
    kBondAngle180,
    "Error during allocation of icd.",
};

StepResult ReportRingopError(RingOptimisationMessage code)
{
  ReportModule("Error during optimisation of rings: %s", kRingopMessages[code]);
  return STEP_REPORTED;
}


// The ring walked twice around: 2n + 1 positions and frames (record 0 the
// origin with the identity frame; record k + 1 the ring atom after k + 1
// bonds).
struct RingChainRecords {
  std::vector<Vec> position;
  std::vector<std::array<double, 9>> frame;
};

void SaveDirections(const ATOM *a, std::vector<Vec> &saved)
{
  saved.clear();
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) saved.push_back(Vec::Of(h->direction));
}

void RestoreDirections(ATOM *a, const std::vector<Vec> &saved)
{
  size_t k = 0;
  for (BOND *h = a->firstBond; h != nullptr && k < saved.size(); h = h->next, k++)
    for (int c = 0; c < 3; c++) h->direction[c] = saved[k][c];
}

// False after a reported error.
bool BuildRingChain(RINGS &rings, TORS *tor, int16_t ring, RingChainRecords &ric)
{
  int n = rings.size[ring];
  ric.position.assign(static_cast<size_t>(2 * n + 1), Vec());
  ric.frame.assign(static_cast<size_t>(2 * n + 1), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  std::vector<Vec> savedP, savedQ;
  SaveDirections(rings.bonds[ring][0]->from, savedP);
  for (int k = 0; k < 2 * n; k++) {
    BOND *h = rings.bonds[ring][k % n];
    ATOM *p = h->from, *q = h->to;
    double m[9];
    if (plazir(h, tor, m) != 0) {
      RestoreDirections(p, savedP);
      ReportRingopError(RINGOP_PLAZIR);
      return false;
    }
    std::copy(m, m + 9, ric.frame[static_cast<size_t>(k + 1)].begin());
    Vec d = Vec::Of(h->direction);
    ric.position[static_cast<size_t>(k + 1)] = ric.position[static_cast<size_t>(k)] + d * (h->length * 0.0001);
    RestoreDirections(p, savedP);
    if (k == 2 * n - 1) break;
    SaveDirections(q, savedQ);
    for (BOND *g = q->firstBond; g != nullptr; g = g->next) mvec33(m, g->direction, g->direction);
    savedP.swap(savedQ);
  }
  return true;
}

struct Closure {
  Vec t, r;
  double gap = 0.0;
};

Closure ClosureError(int n, const RingChainRecords &ric)
{
  const std::vector<Vec> &p = ric.position;
  Closure c;
  for (int i = 0; i < n; i++) c.t = c.t + (p[n + i] - p[i]);
  c.t = c.t * (1.0 / n);
  Vec centre;
  for (int i = 0; i < n; i++) centre = centre + (p[i] + p[n + i] - c.t);
  centre = centre * (0.5 / n);
  for (int i = 0; i < n; i++) {
    Vec a = p[i] - centre, b = p[n + i] - centre - c.t;
    if (Dot(a, a) >= 0.01 && Dot(b, b) >= 0.01) c.r = c.r + Cross(Unit(a), Unit(b));
    Vec miss = p[n + i] - p[i];
    c.gap += Dot(miss, miss);
  }
  c.r = c.r * (1.0 / n);
  return c;
}

// Per ring, kept over the iterations: the last closure six-vector and the
// step factor.
struct RingState {
  double previous[6] = {0, 0, 0, 0, 0, 0};
  double factor = 0.0;
  std::vector<double> torsion;  // correction of the ring bond per position, radians
  std::vector<Vec> bend;        // bending vector at the ring atom per position, its own frame
};

void StepFactor(int n, const Closure &c, RingState &s)
{
  double current[6] = {c.t[0], c.t[1], c.t[2], c.r[0], c.r[1], c.r[2]};
  double d = 0.0, q = 0.0;
  for (int k = 0; k < 6; k++) d += current[k] * s.previous[k], q += s.previous[k] * s.previous[k];
  if (c.gap < kRingClosed) {
    s.factor = 0.0;
  } else if (q < 0.001) {
    s.factor = 3.0 / n;
  } else if (d / q > 1.0) {
    s.factor = 1.0;
  } else if (d / q <= 0.5) {
    s.factor = 3.0 / n;
  } else {
    s.factor = (6.0 / n - 1.0) + (2.0 - 6.0 / n) * d / q;
  }
  std::copy(current, current + 6, s.previous);
}

// The points compared between the two laps for point i: ring atoms, or for
// odd rings the midpoints of two neighbouring atoms.
void LapPoints(int n, int i, const std::vector<Vec> &p, Vec &a, Vec &b)
{
  a = p[i];
  b = p[n + i];
  if (n % 2 == 1) {
    a = (p[i] + p[i + 1]) * 0.5;
    b = (p[n + i] + p[n + i + 1]) * 0.5;
  }
}

void TorsionCorrections(int n, const RingChainRecords &ric, RingState &s)
{
  const std::vector<Vec> &p = ric.position;
  int m = n / 2;
  for (int i = 0; i < n; i++) {
    Vec a, b;
    LapPoints(n, i, p, a, b);
    int k = m + i;
    Vec e = Unit(p[k + 1] - p[k]);
    Vec u = WithoutAlong(a - p[k], e), w = WithoutAlong(b - p[k], e);
    double uu = Dot(u, u), ww = Dot(w, w);
    double &out = s.torsion[static_cast<size_t>(k % n)];
    if (uu * ww < 1e-9) {
      out = 0.0;
      continue;
    }
    Vec x = Cross(u, w);
    double sine = std::sqrt(Dot(x, x)) / std::sqrt(uu * ww);
    out = std::asin(std::fmin(sine, 1.0));
    if (Dot(x, e) > 0.0) out = -out;
  }
}

void BendCorrections(int n, const RingChainRecords &ric, RingState &s)
{
  const std::vector<Vec> &p = ric.position;
  int m = n / 2;
  for (int i = 0; i < n; i++) {
    Vec a, b;
    LapPoints(n, i, p, a, b);
    int k = n % 2 == 1 ? m + i + 1 : m + i;
    Vec u = a - p[k], w = b - p[k];
    double lengths = std::sqrt(Dot(u, u)) * std::sqrt(Dot(w, w));
    Vec v = lengths < 0.001 ? Vec() : Cross(u, w) * (1.0 / lengths);
    v = WithoutAlong(v, Unit(p[k - 1] - p[k]));
    v = WithoutAlong(v, Unit(p[k + 1] - p[k]));
    Vec local;
    minv33(v.v, ric.frame[static_cast<size_t>(k)].data(), local.v);
    s.bend[static_cast<size_t>(k % n)] = local;
  }
}

void ApplyRingCorrections(FRAG &frag, RINGS &rings, std::vector<RingState> &states, TORS *tor)
{
  auto counts = [&](int16_t r) { return r < rings.sssrCount && states[static_cast<size_t>(r)].factor > 1e-10; };
  for (int t = 0; t < frag.torsionCount; t++) {
    if (tor[t].type == TORSION_DOUBLE || tor[t].type == TORSION_AROMATIC) continue;
    double sum = 0.0;
    int rings_ = 0;
    ForEachRing(tor[t].bond, rings, [&](int16_t r, int16_t p) {
      if (counts(r)) {
        const RingState &s = states[static_cast<size_t>(r)];
        sum += s.factor * s.torsion[static_cast<size_t>(p)];
        rings_++;
      }
      return true;
    });
    if (rings_ > 0) tor[t].value = static_cast<int16_t>(tor[t].value + static_cast<int>(Tenths(sum / rings_)));
  }
  for (int i = 0; i < frag.atomCount; i++)
    for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
      Vec sum;
      int rings_ = 0;
      ForEachRing(h, rings, [&](int16_t r, int16_t p) {
        if (!counts(r)) return true;
        const RingState &s = states[static_cast<size_t>(r)];
        int n = rings.size[r];
        if (LeadsForward(h, rings, r, p))
          sum = sum + s.bend[static_cast<size_t>(p)] * (-0.5 * s.factor);
        else
          sum = sum + s.bend[static_cast<size_t>((p + 1) % n)] * (0.5 * s.factor);
        rings_++;
        return true;
      });
      if (rings_ == 0) continue;
      Vec v = sum * (1.0 / rings_);
      double m[9];
      rotmat(v.v, m);
      mvec33(m, h->direction, h->direction);
      Vec d = Unit(Vec::Of(h->direction));
      for (int c = 0; c < 3; c++) h->direction[c] = d[c];
    }
}

}  // namespace

double RingClosureGap(RINGS &rings, TORS *tor, int16_t ring)
{
  RingChainRecords ric;
  if (!BuildRingChain(rings, tor, ring, ric)) return -1.0;
  return ClosureError(rings.size[ring], ric).gap;
}

StepResult ringop(FRAG &frag, RINGS &rings, TORS *tor)
{
  if (rings.sssrCount <= 0) return STEP_DONE;
  std::vector<RingState> states(static_cast<size_t>(rings.sssrCount));
  for (int16_t r = 0; r < rings.sssrCount; r++) {
    states[static_cast<size_t>(r)].torsion.assign(static_cast<size_t>(rings.size[r]), 0.0);
    states[static_cast<size_t>(r)].bend.assign(static_cast<size_t>(rings.size[r]), Vec());
  }
  RingChainRecords ric;
  for (int iteration = 0; iteration < kRingopIterations; iteration++) {
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      if (!BuildRingChain(rings, tor, r, ric)) return STEP_REPORTED;
      RingState &s = states[static_cast<size_t>(r)];
      int n = rings.size[r];
      std::fill(s.torsion.begin(), s.torsion.end(), 0.0);
      std::fill(s.bend.begin(), s.bend.end(), Vec());
      Closure c = ClosureError(n, ric);
      StepFactor(n, c, s);
      if (c.gap >= kRingClosed) {
        TorsionCorrections(n, ric, s);
        BendCorrections(n, ric, s);
      }
    }
    ApplyRingCorrections(frag, rings, states, tor);
  }
  return STEP_DONE;
}

}  // namespace tavrel
