// Large ring module: side conditions of rings of more than eight atoms and of
// DISTANCE restriction paths, evaluated for the candidate just applied to
// the torsions of a node. A ring stretch whose torsions are fixed is built
// as a template of unit bonds from the rotation frames (torsions rounded to
// 60 degrees) and the candidate is rejected when the rest of the ring cannot
// close; a stretch of a restriction path is built with its real bond lengths
// and the candidate is rejected when the restricted distance can no longer
// reach its limits.
#include "LargeRings.h"

#include <cmath>

#include "Angles.h"
#include "ConformationData.h"
#include "MoleculeRecord.h"
#include "Reporter.h"
#include "RingModels.h"
#include "StepResult.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {

const char *const kLargeRingMessages[] = {
    "Internal leng/size inconsistency.",
    "Internal sablon () error.",
    "Incorrect NEBEN type.",
    "Co-ordinate generation failed.",
};

constexpr double kCosTetrahedral = 0.8164965;  // sine of half the tetrahedral angle
constexpr double kLinear = -0.9;                // scalar product of two bonds at a linear atom
const double kStart[3] = {-1.0, 0.0, 0.0};      // A(start) in the ring template
constexpr double kSinHalfTrigonal = 0.8660254;   // sine of half of 120 degrees
constexpr double kConjugatedMiss = 0.15;          // Angstrom per ring bond

StepResult ReportLargeRingError(LargeRingMessage code)
{
  ReportModule("Error in large ring module: %s", kLargeRingMessages[code]);
  return STEP_REPORTED;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The frames are constants of the templates: built once, never changed.
struct Frames {
  double tram[12][12];
  Frames() { InitRotationFrames(tram); }
};
double Gap(const double a[3], const double b[3])
{
  double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot(d, d));
}
void Difference(const double a[3], const double b[3], double out[3])
{
  for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}

void Identity(double frame[12])
{
  for (int k = 0; k < 12; k++) frame[k] = (k < 9 && k % 4 == 0) ? 1.0 : 0.0;
}

bool Inverted(const ATOM *a) { return (a->flags & ATOM_MIRRORED) != 0; }

// The atoms of a restriction path, each once: the path's start atom and the
// to-atom of every path half-edge.
void FlipInvertedPathAtoms(const DIZ &path)
{
  for (int k = -1; k < path.length; k++) {
    ATOM *a = k < 0 ? path.bon[0]->from : path.bon[k]->to;
    if (!Inverted(a)) continue;
    for (BOND *h = a->firstBond; h != nullptr; h = h->next) h->direction[0] = -h->direction[0];
  }
}

}  // namespace

StepResult sablon(const RINGS &rings, const TORS *tor, RingStretch &s)
{
  int n = s.size;
  BOND *const *ring = rings.bonds[s.ring];
  // A(start) is linear when its two ring bonds point away from each other.
  const BOND *f = ring[s.start];
  const BOND *previous = ring[(s.start + n - 1) % n];
  bool linear = Dot(previous->partner->direction, f->direction) < kLinear;
  s.before[0] = linear ? -2.0 : -1.3333333;
  s.before[1] = linear ? 0.0 : 0.9428090;
  s.before[2] = 0.0;
  // The frame of A(k + 1): its position, the bond from A(k) along x and
  // A(k - 1) in the xy plane; each step places A(k + 2) by the torsion of
  // ring bond k rounded to a multiple of 60 degrees.
  double frame[12], product[12];
  Identity(frame);
  for (int step = 0; step < s.length; step++) {
    int k = (s.start + step) % n;
    const BOND *r = ring[k]->partner;
    const BOND *next = ring[(k + 1) % n];
    int32_t angle = tor[r->torsion].value - RingPhaseCorrection(rings, s.ring, static_cast<int16_t>(k),
                                                                 Inverted(r->to), Inverted(r->from));
    angle = PositiveAngle(angle + 2100) - 2100;
    int bin = (angle + 2100) / 600;
    if (bin < 0 || bin > 5) return ReportLargeRingError(LRING_SABLON);
    if (Dot(r->direction, next->direction) < kLinear) bin += 6;
    for (int i = 0; i < 3; i++) s.last1[i] = frame[9 + i];
    mmat34(frame, RotationFrames()[bin], product);
    for (int i = 0; i < 12; i++) frame[i] = product[i];
  }
  for (int i = 0; i < 3; i++) s.last2[i] = frame[9 + i];
  for (int i = 0; i < 12; i++) s.frame[i] = frame[i];
  return STEP_DONE;
}

void InitRotationFrames(double tram[12][12])
{
  const double t = 1.9106332254245437;  // tetrahedral angle, 109.4712 degrees
  const double sinT = std::sin(t);
  const double cosT = std::cos(t);
  for (int k = 0; k < 12; k++) {
    double phi = Radians(k < 6 ? 600.0 * k - 1800.0 : 600.0 * k - 5400.0);
    double s = k < 6 ? sinT : 0.0;
    double c = k < 6 ? cosT : -1.0;
    double sp = std::sin(phi);
    double cp = std::cos(phi);
    double *f = tram[k];
    // e1, e2, e3 (images of the axes), then the translation t = e1.
    f[0] = -c, f[1] = s * cp, f[2] = s * sp;
    f[3] = -s, f[4] = -c * cp, f[5] = -c * sp;
    f[6] = 0.0, f[7] = -sp, f[8] = cp;
    f[9] = f[0], f[10] = f[1], f[11] = f[2];
  }
}

const double (&RotationFrames())[12][12]
{
  static const Frames frames;
  return frames.tram;
}

StepResult RingClosureTest(const RingStretch &s, const RINGS &rings)
{
  int n = s.size, L = s.length;
  double tolerance = n * 0.15 * kCosTetrahedral;
  if (L > n) return ReportLargeRingError(LRING_LENGTH);
  if (L < n - 2) {
    double d1 = Gap(s.last2, s.before), d2 = Gap(s.last1, kStart);
    return std::fabs(2.0 * d1 - d2) > kCosTetrahedral * (n * 0.15 + (n - L - 2) * 0.5) ? STEP_REJECTED : STEP_DONE;
  }
  if (L == n - 2) {
    // A(end + 2) is A(start - 1): it must come back to its place, with a
    // bond angle there that fits its polyhedron.
    if (Gap(s.last2, s.before) > tolerance) return STEP_REJECTED;
    double u[3], w[3];
    Difference(s.before, kStart, u);
    Difference(s.last2, s.last1, w);
    double c = Dot(u, w);
    BOND *const *ring = rings.bonds[s.ring];
    const BOND *toStart = ring[(s.end + 2) % n];          // A(start - 1) to A(start)
    const BOND *toLast = ring[(s.end + 1) % n]->partner;  // A(start - 1) to A(start - 2)
    if (Dot(toStart->direction, toLast->direction) < kLinear) return c > -0.5 ? STEP_REJECTED : STEP_DONE;
    return c > 0.656059 || c < -0.9816271 ? STEP_REJECTED : STEP_DONE;
  }
  if (L == n - 1) {
    // A(end + 1) and A(end + 2) are A(start - 1) and A(start): both back at
    // their places, the open bond pointing the right way.
    if (0.5 * (Gap(s.last2, kStart) + Gap(s.last1, s.before)) > tolerance) return STEP_REJECTED;
    double u[3], w[3];
    Difference(s.last2, s.last1, u);
    Difference(s.before, kStart, w);
    return Dot(u, w) > -0.5 ? STEP_REJECTED : STEP_DONE;
  }
  // The whole ring: the final frame is that of A(start + 1) again.
  double trace = s.frame[0] + s.frame[4] + s.frame[8];
  if (std::sqrt(Dot(s.frame + 9, s.frame + 9)) > tolerance || 0.5 * (trace - 1.0) < 0.5) return STEP_REJECTED;
  return STEP_DONE;
}

StepResult BuildPathChain(const NEBEN &entry, FRAG &frag, const TORS *tor, PathStretch &s)
{
  const DIZ &path = frag.diz[entry.reference];
  s.length = path.length;
  s.start = entry.start;
  s.end = entry.end;
  // An inverted atom's polyhedron is mirrored while the stretch is built.
  FlipInvertedPathAtoms(path);
  Identity(s.frame);
  StepResult status = STEP_DONE;
  for (int k = s.start; k <= s.end; k++) {
    const BOND *h = path.bon[k];
    double v[3], m[9], rotation[9];
    mvec33(s.frame, h->direction, v);
    for (int i = 0; i < 3; i++) s.frame[9 + i] += v[i] * (h->length * 0.0001);
    if (plazir(h, tor, m) != 0) {
      status = ReportLargeRingError(LRING_PLAZIR);
      break;
    }
    mmat33(s.frame, m, rotation);
    for (int i = 0; i < 9; i++) s.frame[i] = rotation[i];
  }
  if (status == STEP_DONE) {
    for (int i = 0; i < 3; i++) s.endAtom[i] = s.frame[9 + i];
    if (s.start > 0) {
      const BOND *h = path.bon[s.start - 1]->partner;
      for (int i = 0; i < 3; i++) s.before[i] = h->length * 0.0001 * h->direction[i];
    }
    if (s.end < s.length - 1) {
      const BOND *h = path.bon[s.end + 1];
      double v[3];
      mvec33(s.frame, h->direction, v);
      for (int i = 0; i < 3; i++) s.after[i] = s.endAtom[i] + h->length * 0.0001 * v[i];
    }
  }
  FlipInvertedPathAtoms(path);
  return status;
}

StepResult PathDistanceTest(const NEBEN &entry, const PathStretch &s, const FRAG &frag)
{
  const DIZ &path = frag.diz[entry.reference];
  const double origin[3] = {0.0, 0.0, 0.0};
  const double *p1 = s.start >= 1 ? s.before : origin;
  const double *p2 = s.end < s.length - 1 ? s.after : s.endAtom;
  double d = Gap(p2, p1);
  // The bonds outside the stretch and its two neighbours can still bridge
  // up to their length times the sine of half the tetrahedral angle.
  int32_t open = 0;
  for (int k = 0; k < s.length; k++)
    if (k < s.start - 1 || k > s.end + 1) open += path.bon[k]->length;
  double reach = open * 0.0001 * kCosTetrahedral;
  return d - reach <= path.max * 0.01 && d + reach >= path.min * 0.01 ? STEP_DONE : STEP_REJECTED;
}

namespace {

// A ring whose atoms all belong to the pi system is flat, its atoms trigonal:
// the tetrahedral template cannot close it. Its stretch is built with the
// real bond lengths and directions and the current torsions (an inverted
// atom's polyhedron mirrored through its centre, as the coordinates will
// be built), A(start) at the origin, up to A(end + 2), the last atom its
// fixed torsions place; the candidate is rejected when the open bonds left
// cannot bridge back to A(start). A bond between two trigonal atoms turned
// to its other open-chain minimum leaves a porphyrin's inner ring several
// Angstrom open.
StepResult ConjugatedClosureTest(const RingStretch &s, const RINGS &rings, const TORS *tor)
{
  int n = s.size;
  BOND *const *ring = rings.bonds[s.ring];
  int built = s.length + 1 < n ? s.length + 1 : n;  // bonds placed
  auto invert = [&]() {
    for (int step = 0; step < built; step++) {
      ATOM *a = ring[(s.start + step) % n]->from;
      if (!Inverted(a)) continue;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next)
        for (double &c : h->direction) c = -c;
    }
  };
  invert();
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, position[3] = {0, 0, 0};
  StepResult status = STEP_DONE;
  for (int step = 0; step < built; step++) {
    const BOND *h = ring[(s.start + step) % n];
    double v[3], m[9], rotation[9];
    mvec33(frame, h->direction, v);
    for (int i = 0; i < 3; i++) position[i] += v[i] * (h->length * 0.0001);
    if (step == built - 1) break;
    if (plazir(h, tor, m) != 0) {
      status = ReportLargeRingError(LRING_PLAZIR);
      break;
    }
    mmat33(frame, m, rotation);
    for (int i = 0; i < 9; i++) frame[i] = rotation[i];
  }
  invert();
  if (status != STEP_DONE) return status;
  // The open bonds reach at most their length times the sine of half the
  // trigonal angle; the ring may miss by kConjugatedMiss per bond, what the
  // ring optimisation closes (a porphine drawn by RDKit misses by 1.6
  // Angstrom with the right torsions, by 3.8 or more with a wrong one).
  double reach = 0.0;
  for (int step = built; step < n; step++) reach += ring[(s.start + step) % n]->length * 0.0001 * kSinHalfTrigonal;
  return std::sqrt(Dot(position, position)) > reach + n * kConjugatedMiss ? STEP_REJECTED : STEP_DONE;
}

}  // namespace

StepResult knuepf(const NEBEN &entry, FRAG &frag, const RINGS &rings, const TORS *tor, int32_t &penalty)
{
  (void)penalty;  // the large ring conditions accept or reject, never add a penalty
  if (entry.type == NEBEN_LARGE_RING) {
    RingStretch s{};
    s.ring = entry.reference;
    s.size = rings.size[entry.reference];
    s.start = entry.start;
    s.end = entry.end;
    s.length = static_cast<int16_t>((s.end - s.start + s.size) % s.size + 1);
    if (ConjugatedRing(rings, tor, s.ring)) return ConjugatedClosureTest(s, rings, tor);
    if (sablon(rings, tor, s) != STEP_DONE) return STEP_REPORTED;
    return RingClosureTest(s, rings);
  }
  if (entry.type == NEBEN_DISTANCE) {
    PathStretch s{};
    if (BuildPathChain(entry, frag, tor, s) != STEP_DONE) return STEP_REPORTED;
    return PathDistanceTest(entry, s, frag);
  }
  return ReportLargeRingError(LRING_NEBEN_TYPE);
}

}  // namespace tavrel
