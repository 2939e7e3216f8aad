// Overlap relaxation and final distance control: pairs of atoms more than
// three bonds apart and closer than the contact distance are pushed apart by
// small rotations about the single bonds and bendings at the atoms of the
// shortest bond path between them; every search for close pairs also checks
// the bonded, 1-3 and 1-4 distances against fixed limits.
#include "OverlapRelaxation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Angles.h"
#include "Elements.h"
#include "Reporter.h"
#include "StepResult.h"
#include "TorsionFlips.h"
#include "TorsionWeights.h"
#include "Vec3.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {

const char *const kOverlapMessages[] = {
    "Distance error during final control.",
    "Internal 'Uelweg'-error I.",
    "Overlap chain too long.",
    "Too many rotational axis.",
    "Undocumented error.",
    "Internal 'Uelweg'-error II.",
    "Internal 'Uelweg'-error III.",
    "Internal DB-ARO-inconsistency.",
};

StepResult ReportOverlapError(OverlapMessage code)
{
  ReportModuleDetail("Error in overlap relaxation: %s", kOverlapMessages[code]);
  return STEP_REPORTED;
}

enum AxisKind : int16_t {
  AXIS_ROTATION = 0,
  AXIS_BEND = 1,
  AXIS_FLAP = 2,
  AXIS_STIFF_ROTATION = 3,
  AXIS_STIFF_BEND = 4,
  AXIS_STIFF_FLAP = 5,
};

struct Axis {
  int16_t kind;
  ATOM *first, *second;
  int pathIndex;         // index of the first atom among the path atoms
  double accumulated = 0.0;
};

// The overlap path from the pair's second atom to its first, its atoms and
// its move axes.
struct OverlapPath {
  std::vector<BOND *> halfEdges;
  std::vector<ATOM *> atoms;  // from-atoms of the half-edges, then the last to-atom
  int flag = 1;
  std::vector<Axis> axes;
  int freeAxes = 0;
};

double Distance2(const ATOM *a, const ATOM *b) { return Norm2(Vec::At(a) - Vec::At(b)); }

bool Heavy(const ATOM *a) { return a->element > kHydrogen; }

// The angle at b between a and c, in degrees, from the positions given.
double AngleAt(const Vec &a, const Vec &b, const Vec &c)
{
  Vec u = a - b, w = c - b;
  double n = std::sqrt(Norm2(u) * Norm2(w));
  if (n < 1e-20) return 0.0;
  return std::acos(std::max(-1.0, std::min(1.0, Dot(u, w) / n))) * 180.0 / kPi;
}

// How far the angles at atom s between its real neighbours have moved from
// the same angles of the positions the relaxation started from, in
// degrees (the largest).
double AngleDrift(const ATOM *s, const std::vector<Vec> &built)
{
  double worst = 0.0;
  Vec now = Vec::At(s), then = built[static_cast<size_t>(s->number)];
  for (const BOND *f = s->firstBond; f != nullptr; f = f->next) {
    if (f->to->element == kPseudoAtom) continue;
    for (const BOND *g = f->next; g != nullptr; g = g->next) {
      if (g->to->element == kPseudoAtom) continue;
      double a = AngleAt(Vec::At(f->to), now, Vec::At(g->to));
      double b = AngleAt(built[static_cast<size_t>(f->to->number)], then, built[static_cast<size_t>(g->to->number)]);
      worst = std::max(worst, std::fabs(a - b));
    }
  }
  return worst;
}

bool Restricted(const TORS *tor, const BOND *h)
{
  return h->torsion >= 0 && tor[h->torsion].type >= TORSION_PI && tor[h->torsion].type <= TORSION_AROMATIC;
}

bool AnyRestricted(const TORS *tor, const ATOM *a)
{
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (Restricted(tor, h)) return true;
  return false;
}

// Atoms reached from start without entering either blocked atom (start
// itself included).
std::vector<bool> Side(const FRAG &frag, ATOM *start, const ATOM *blocked1, const ATOM *blocked2)
{
  std::vector<bool> seen(static_cast<size_t>(frag.atomCount), false);
  std::vector<ATOM *> queue{start};
  seen[static_cast<size_t>(start->number)] = true;
  for (size_t k = 0; k < queue.size(); k++)
    for (BOND *h = queue[k]->firstBond; h != nullptr; h = h->next) {
      ATOM *x = h->to;
      if (x == blocked1 || x == blocked2 || seen[static_cast<size_t>(x->number)]) continue;
      seen[static_cast<size_t>(x->number)] = true;
      queue.push_back(x);
    }
  return seen;
}

// S and X together separate A from B: nothing that B reaches without them,
// A aside, is reached from A.
bool Separates(const FRAG &frag, ATOM *s, ATOM *x, ATOM *a, ATOM *b)
{
  std::vector<bool> fromA = Side(frag, a, s, x), fromB = Side(frag, b, s, x);
  for (int i = 0; i < frag.atomCount; i++)
    if (fromB[static_cast<size_t>(i)] && i != a->number && fromA[static_cast<size_t>(i)]) return false;
  return true;
}

StepResult FindOverlapPath(const FRAG &frag, ATOM *first, ATOM *second, OverlapPath &path)
{
  std::vector<BOND *> via(static_cast<size_t>(frag.atomCount), nullptr);  // half-edge that reached the atom
  std::vector<ATOM *> queue{first};
  std::vector<bool> seen(static_cast<size_t>(frag.atomCount), false);
  seen[static_cast<size_t>(first->number)] = true;
  for (size_t k = 0; k < queue.size() && !seen[static_cast<size_t>(second->number)]; k++)
    for (BOND *h = queue[k]->firstBond; h != nullptr; h = h->next) {
      if (seen[static_cast<size_t>(h->to->number)]) continue;
      seen[static_cast<size_t>(h->to->number)] = true;
      via[static_cast<size_t>(h->to->number)] = h;
      queue.push_back(h->to);
    }
  if (!seen[static_cast<size_t>(second->number)]) return ReportOverlapError(OVERLAP_PATH);
  path.halfEdges.clear();
  for (ATOM *a = second; a != first; a = via[static_cast<size_t>(a->number)]->from) {
    if (path.halfEdges.size() >= static_cast<size_t>(kMaxPathHalfEdges)) return ReportOverlapError(OVERLAP_TOO_LONG);
    path.halfEdges.push_back(via[static_cast<size_t>(a->number)]->partner);
  }
  path.atoms.clear();
  for (BOND *h : path.halfEdges) path.atoms.push_back(h->from);
  path.atoms.push_back(path.halfEdges.back()->to);
  return STEP_DONE;
}

bool IsPair(const ClosePair &p, const ATOM *a, const ATOM *b)
{
  return (p.first == a->number && p.second == b->number) || (p.first == b->number && p.second == a->number);
}

// 0 relax along this path, 1 skip the pair for now.
int16_t CheckOverlapPath(OverlapPath &path, const ClosePair *pairs, int16_t count, int16_t own)
{
  if (path.halfEdges.size() < 2) return 1;
  for (int16_t k = 0; k < count; k++) {
    if (k == own || IsPair(pairs[k], path.atoms.front(), path.atoms.back())) continue;
    int on = 0;
    for (const ATOM *a : path.atoms)
      if (a->number == pairs[k].first || a->number == pairs[k].second) on++;
    if (on >= 2) return 1;
  }
  path.flag = 1;
  for (const BOND *f = path.atoms.front()->firstBond; f != nullptr; f = f->next)
    for (const BOND *l = path.atoms.back()->firstBond; l != nullptr; l = l->next)
      for (int16_t k = 0; k < count; k++)
        if (IsPair(pairs[k], f->to, l->to)) path.flag = 2;
  return 0;
}

StepResult AddAxis(OverlapPath &path, int16_t kind, ATOM *first, ATOM *second, int pathIndex)
{
  // A path through a large ring offers a flap about every pair of its ring
  // atoms: when the store of axes is full, the pair is moved about the axes
  // it holds instead of ending the fragment.
  if (path.axes.size() >= static_cast<size_t>(kMaxMoveAxes)) return STEP_DONE;
  path.axes.push_back(Axis{kind, first, second, pathIndex});
  if (kind <= AXIS_FLAP) path.freeAxes++;
  return STEP_DONE;
}

StepResult BuildMoveAxes(const FRAG &frag, const RINGS &rings, const TORS *tor, OverlapPath &path)
{
  path.axes.clear();
  path.freeAxes = 0;
  int n = static_cast<int>(path.halfEdges.size());
  for (int q = 1; q + 1 < n; q++) {
    BOND *h = path.halfEdges[static_cast<size_t>(q)];
    if (h->ring >= 0) continue;
    if (h->torsion < 0) return ReportOverlapError(OVERLAP_NO_TORSION);
    uint8_t type = tor[h->torsion].type;
    if (type > TORSION_DOUBLE) return ReportOverlapError(OVERLAP_AROMATIC);
    int16_t kind = type == TORSION_PI || type == TORSION_DOUBLE ? AXIS_STIFF_ROTATION : AXIS_ROTATION;
    if (AddAxis(path, kind, h->from, h->to, q) != STEP_DONE) return STEP_REPORTED;
  }
  for (int q = 0; q + 1 < n; q++) {
    BOND *in = path.halfEdges[static_cast<size_t>(q)];
    BOND *out = path.halfEdges[static_cast<size_t>(q + 1)];
    ATOM *s = in->to, *a = in->from, *b = out->to;
    if (in->ring < 0 || out->ring < 0) {
      if (AddAxis(path, AnyRestricted(tor, s) ? AXIS_STIFF_BEND : AXIS_BEND, s, s, q + 1) != STEP_DONE) return STEP_REPORTED;
      continue;
    }
    int16_t ringsOf[2] = {in->ring, out->ring != in->ring ? out->ring : static_cast<int16_t>(-1)};
    for (int16_t r : ringsOf) {
      if (r < 0) continue;
      for (int k = 0; k < rings.size[r]; k++) {
        ATOM *x = rings.bonds[r][k]->from;
        if (x == s || x == a || x == b || !Separates(frag, s, x, a, b)) continue;
        int16_t kind = AnyRestricted(tor, s) || AnyRestricted(tor, x) ? AXIS_STIFF_FLAP : AXIS_FLAP;
        if (AddAxis(path, kind, s, x, q + 1) != STEP_DONE) return STEP_REPORTED;
      }
    }
  }
  return STEP_DONE;
}

// The axis vector (not normalised) from the current coordinates.
Vec AxisVector(const OverlapPath &path, const Axis &axis)
{
  if (axis.kind == AXIS_BEND || axis.kind == AXIS_STIFF_BEND) {
    Vec s = Vec::At(axis.first);
    return Cross(Vec::At(path.atoms[static_cast<size_t>(axis.pathIndex - 1)]) - s,
                 Vec::At(path.atoms[static_cast<size_t>(axis.pathIndex + 1)]) - s);
  }
  return Vec::At(axis.second) - Vec::At(axis.first);
}

// Turns the side of `start` (everything it reaches without passing the
// axis's atoms) about the axis through its first atom.
void Turn(const FRAG &frag, const Axis &axis, ATOM *start, Vec v)
{
  double m[9];
  rotmat(v.v, m);
  Vec origin = Vec::At(axis.first);
  std::vector<bool> side = Side(frag, start, axis.first == start ? nullptr : axis.first, axis.second == start ? nullptr : axis.second);
  for (int i = 0; i < frag.atomCount; i++) {
    if (!side[static_cast<size_t>(i)]) continue;
    ATOM *a = frag.atoms[i];
    Vec p = Vec::At(a) - origin, r;
    mvec33(m, p.v, r.v);
    a->x = r[0] + origin[0], a->y = r[1] + origin[1], a->z = r[2] + origin[2];
  }
}

// The step limited so that the axis's accumulated step stays within
// -bound..bound.
double Limited(Axis &axis, double step, double bound)
{
  double total = axis.accumulated + step;
  if (total > bound) {
    step = bound - axis.accumulated;
    axis.accumulated = bound;
  } else if (total < -bound) {
    step = -bound - axis.accumulated;
    axis.accumulated = -bound;
  } else {
    axis.accumulated = total;
  }
  return step;
}

// The vector from the path's start on which the sign of a move is judged:
// F - origin, and with flag 2 the path's second atom too.
Vec StartLever(const OverlapPath &path, const Vec &origin)
{
  Vec u = Vec::At(path.atoms.front()) - origin;
  if (path.flag == 2) u = u + (Vec::At(path.atoms[1]) - origin);
  return u;
}

// Which axes a move may use: the free ones when the path has any, else the
// stiff ones; or, in a second round, the stiff ones only.
enum AxisChoice : int16_t {
  AXES_PREFERRED = 0,
  AXES_STIFF = 1,
};

// How far the relaxation may twist a double or partial double bond from
// its torsion as built, in all (radians): a tetrasubstituted urea takes
// about 30 degrees. Without a bound, the turns for one close pair after
// another add up: a hydrazone's C=N of a rifampicin was turned by 150
// degrees to the other configuration, in some orders of its input's bond
// lines (which decide the order of the close pairs).
constexpr double kTwistLimit = kPi / 4.0;

// The torsion about the axis's bond between the first other neighbour of
// each end, at the positions `at` gives (radians).
template <class Position>
double AxisTorsion(const Axis &axis, Position at)
{
  const ATOM *a = nullptr, *d = nullptr;
  for (const BOND *h = axis.first->firstBond; h != nullptr && a == nullptr; h = h->next)
    if (h->to != axis.second) a = h->to;
  for (const BOND *h = axis.second->firstBond; h != nullptr && d == nullptr; h = h->next)
    if (h->to != axis.first) d = h->to;
  if (a == nullptr || d == nullptr) return 0.0;
  return Dihedral(at(a), at(axis.first), at(axis.second), at(d));
}

// How far the bond of an axis is twisted from its torsion as built
// (radians, 0 to pi).
double Twist(const Axis &axis, const std::vector<Vec> &built)
{
  double now = AxisTorsion(axis, [](const ATOM *x) { return Vec::At(x); });
  double then = AxisTorsion(axis, [&](const ATOM *x) { return built[static_cast<size_t>(x->number)]; });
  double d = std::fmod(std::fabs(now - then), 2.0 * kPi);
  return d > kPi ? 2.0 * kPi - d : d;
}

void TorsionMove(const FRAG &frag, OverlapPath &path, double &d2, double contact, AxisChoice choice,
                 const std::vector<Vec> &built)
{
  // Each axis turns the way that moves the pair apart on the stiff axes,
  // and for two heavy atoms on any: the axes lie anywhere along the path,
  // so the sign of the first says nothing about the others, and turned
  // the wrong way they leave the parting of heavy atoms to the bends.
  bool eachAxis = choice == AXES_STIFF || (Heavy(path.atoms.front()) && Heavy(path.atoms.back()));
  int16_t kind = path.freeAxes > 0 ? AXIS_ROTATION : AXIS_STIFF_ROTATION;
  auto usable = [&](const Axis &a) {
    return choice == AXES_STIFF ? a.kind == AXIS_STIFF_ROTATION : a.kind == kind;
  };
  int n = static_cast<int>(std::count_if(path.axes.begin(), path.axes.end(), usable));
  if (n == 0 || d2 > contact) return;
  double target = 1.01 * contact, factor = 0.5;
  if (path.flag == 2) {
    factor *= 4.0;
    target *= 3.0;
  } else if (n < 3) {
    factor *= 2.5;
  }
  double step = std::min((target - d2) * factor / (n * n), 0.25);
  const Axis &zero = path.axes.front();
  Vec axis0 = AxisVector(path, zero);
  if (Norm2(axis0) < 1e-10) return;
  Vec u = StartLever(path, Vec::At(zero.first));
  Vec w = Vec::At(path.atoms.back()) - Vec::At(zero.second);
  if (Dot(Cross(u, w), axis0) < 0.0) step = -step;
  for (Axis &axis : path.axes) {
    if (!usable(axis)) continue;
    Vec vector = AxisVector(path, axis);
    double signedStep = step;
    if (eachAxis) {
      Vec lever = StartLever(path, Vec::At(axis.first));
      Vec reach = Vec::At(path.atoms.back()) - Vec::At(axis.second);
      signedStep = Dot(Cross(lever, reach), vector) < 0.0 ? -std::fabs(step) : std::fabs(step);
    }
    double s = Limited(axis, signedStep, 0.25);
    if (std::fabs(s) < 1e-10 || Norm2(vector) < 1e-10) continue;
    bool stiff = axis.kind == AXIS_STIFF_ROTATION;
    double twisted = stiff ? Twist(axis, built) : 0.0;
    Turn(frag, axis, axis.second, vector * s);
    // A turn that twists a double bond further beyond the bound is taken back.
    if (stiff) {
      double now = Twist(axis, built);
      if (now > kTwistLimit && now > twisted) {
        Turn(frag, axis, axis.second, vector * -s);
        continue;
      }
    }
    d2 = Distance2(path.atoms.front(), path.atoms.back());
  }
}

// The positions of a fragment's atoms, to put back when an attempt fails.
std::vector<Vec> Positions(const FRAG &frag)
{
  std::vector<Vec> positions(static_cast<size_t>(frag.atomCount));
  for (int i = 0; i < frag.atomCount; i++) positions[static_cast<size_t>(i)] = Vec::At(frag.atoms[i]);
  return positions;
}

void PutBack(FRAG &frag, const std::vector<Vec> &positions)
{
  for (int i = 0; i < frag.atomCount; i++) {
    const Vec &p = positions[static_cast<size_t>(i)];
    frag.atoms[i]->x = p[0], frag.atoms[i]->y = p[1], frag.atoms[i]->z = p[2];
  }
}

// How far (radians) the bends and flaps of all close pairs and passes of
// one relaxation may turn the bonds at one atom together, and per atom how
// far they have.
struct BendBudget {
  double limit;
  std::vector<double> bent;
};

BendBudget Unlimited(const FRAG &frag) { return BendBudget{kUnlimitedBend, std::vector<double>(static_cast<size_t>(frag.atomCount), 0.0)}; }

void BendMove(const FRAG &frag, OverlapPath &path, double &d2, double contact, AxisChoice choice, BendBudget &budget,
              const std::vector<Vec> &built)
{
  bool free = path.freeAxes > 0;
  auto usable = [&](const Axis &a) {
    bool freeKind = a.kind == AXIS_BEND || a.kind == AXIS_FLAP;
    bool stiffKind = a.kind == AXIS_STIFF_BEND || a.kind == AXIS_STIFF_FLAP;
    if (choice == AXES_STIFF) return stiffKind;
    return free ? freeKind : stiffKind;
  };
  int n = static_cast<int>(std::count_if(path.axes.begin(), path.axes.end(), usable));
  if (n == 0 || d2 > contact) return;
  double target = 1.01 * contact, factor = 1.0;
  if (path.flag == 2) {
    factor = 2.0;
    target *= 3.0;
  } else if (n < 3) {
    factor = 2.0;
  }
  double step = std::min((target - d2) * factor / (n * n), 0.15);
  for (Axis &axis : path.axes) {
    if (!usable(axis)) continue;
    Vec vector = AxisVector(path, axis);
    if (Norm2(vector) < 1e-10) continue;
    ATOM *m = path.atoms[static_cast<size_t>(axis.pathIndex + 1)];
    Vec u = StartLever(path, Vec::At(axis.first));
    Vec w = Vec::At(path.atoms.back()) - Vec::At(axis.second);
    double s = Dot(Cross(u, w), vector) < -1e-10 ? -step : step;
    s = Limited(axis, s, 0.15);
    if (std::fabs(s) < 1e-10) continue;
    double &first = budget.bent[static_cast<size_t>(axis.first->number)];
    double &second = budget.bent[static_cast<size_t>(axis.second->number)];
    double left = budget.limit - std::fmax(first, second);
    if (left <= 0.0) continue;
    double length = std::sqrt(Norm2(vector));
    double turn = std::asin(std::fmin(std::fabs(s) * length, 1.0));
    if (turn > left) {
      s = std::copysign(std::sin(left) / length, s);
      turn = left;
    }
    first += turn;
    if (&second != &first) second += turn;
    Turn(frag, axis, m, vector * s);
    // A bend that takes an angle at the axis's atoms further than
    // kBendLimit from the angle built is taken back: the pair is left to
    // the other axes, or the conformation to the next ensemble.
    if (AngleDrift(axis.first, built) > kBendLimit ||
        (axis.second != axis.first && AngleDrift(axis.second, built) > kBendLimit)) {
      Turn(frag, axis, m, vector * -s);
      axis.accumulated -= s;
      continue;
    }
    d2 = Distance2(path.atoms.front(), path.atoms.back());
  }
}

enum Relaxation : int16_t {
  RELAXED = 0,
  RELAX_REPORTED = 1,  // an error, reported
  STILL_CLOSE = 2,     // a pair is still close after all move pairs
};

Relaxation RelaxContacts(FRAG &frag, RINGS &rings, TORS *tor, const ClosePair *pairs, int16_t count, double base,
                         AxisChoice choice, BendBudget &budget, const std::vector<Vec> &built)
{
  OverlapPath path;
  for (int16_t k = 0; k < count; k++) {
    ATOM *first = frag.atoms[pairs[k].first], *second = frag.atoms[pairs[k].second];
    if (FindOverlapPath(frag, first, second, path) != STEP_DONE) return RELAX_REPORTED;
    if (CheckOverlapPath(path, pairs, count, k) != 0) continue;
    if (BuildMoveAxes(frag, rings, tor, path) != STEP_DONE) return RELAX_REPORTED;
    double d2 = Distance2(first, second), contact = PairContact(first, second, base);
    int moves = 0;
    for (; moves < kMovePairs && d2 <= contact; moves++) {
      TorsionMove(frag, path, d2, contact, choice, built);
      if (d2 > contact) break;
      BendMove(frag, path, d2, contact, choice, budget, built);
    }
    if (moves == kMovePairs && d2 <= contact) return STILL_CLOSE;
  }
  return RELAXED;
}

}  // namespace

double PairContact(const ATOM *a, const ATOM *b, double contact)
{
  return Heavy(a) && Heavy(b) ? contact * kHeavyContactScale : contact;
}

ContactSearch FindCloseContacts(FRAG &frag, ClosePair *pairs, int16_t &count, double contact, ClosePair *broken)
{
  count = 0;
  std::vector<uint8_t> level(static_cast<size_t>(frag.atomCount));
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    if (a->element == kPseudoAtom) continue;
    nachat(a, frag, level.data());
    for (int j = i + 1; j < frag.atomCount; j++) {
      ATOM *b = frag.atoms[j];
      if (b->element == kPseudoAtom) continue;
      double d2 = Distance2(a, b);
      double lower, upper;
      switch (level[static_cast<size_t>(j)]) {
        case 1:
          lower = a->element == kHydrogen || b->element == kHydrogen ? 0.81 : 1.25;
          upper = 6.25;
          break;
        case 2:
          lower = 2.25, upper = 25.0;
          break;
        case 3:
          lower = contact, upper = 56.25;
          break;
        default:
          if (d2 < PairContact(a, b, contact) && count < kMaxClosePairs) pairs[count++] = ClosePair{static_cast<int16_t>(i), static_cast<int16_t>(j)};
          continue;
      }
      if (d2 >= lower && d2 <= upper) continue;
      if (broken != nullptr) *broken = ClosePair{static_cast<int16_t>(i), static_cast<int16_t>(j)};
      SetDetail(d2 < lower ? "\nAtoms %hd and %hd too close" : "\nAtoms %hd and %hd too distant", a->outNumber,
                b->outNumber);
      ReportOverlapError(OVERLAP_DISTANCE);
      return CONTACTS_BROKEN;
    }
  }
  return count > 0 ? CONTACTS_LISTED : CONTACTS_NONE;
}

namespace {

// Up to kRelaxPasses searches for close pairs, each but the last followed
// by a relaxation with the axes of the choice.
enum PassesResult : int16_t {
  PASSES_CLEAR = 0,     // no close pair is left
  PASSES_BROKEN = 1,    // a distance limit is broken (reported)
  PASSES_REPORTED = 2,  // an internal error (reported)
  PASSES_CLOSE = 3,     // close pairs are left, the first in pairs[0]
};

// With `flips`, each relaxation begins with the torsion flips of the
// close heavy pairs.
PassesResult RelaxPasses(FRAG &frag, RINGS &rings, TORS *tor, double contact, AxisChoice choice, bool flips,
                         ClosePair *pairs, ClosePair *crowded, BendBudget &budget, const std::vector<Vec> &built)
{
  int16_t count = 0;
  for (int passes = kRelaxPasses;;) {
    // A limit broken after the relaxation moved atoms is its doing: the
    // crowding behind it is the close pair it was easing.
    ClosePair eased = count > 0 ? pairs[0] : ClosePair{-1, -1};
    ContactSearch found = FindCloseContacts(frag, pairs, count, contact, crowded);
    if (found == CONTACTS_NONE) return PASSES_CLEAR;
    if (found == CONTACTS_BROKEN) {
      if (crowded != nullptr && eased.first >= 0) *crowded = eased;
      return PASSES_BROKEN;
    }
    if (--passes <= 0) return PASSES_CLOSE;
    if (flips) FlipCrowdedTorsions(frag, tor, pairs, count, contact);
    Relaxation relaxed = RelaxContacts(frag, rings, tor, pairs, count, contact, choice, budget, built);
    if (relaxed == RELAX_REPORTED) return PASSES_REPORTED;
    if (relaxed == STILL_CLOSE) passes = 1;  // one more search decides
  }
}

// The free axes of a path can be in the wrong place: turning the methyl
// groups of a tetrasubstituted urea parts one of their hydrogens from a
// ring next to them only to bring another one in, pass after pass, while
// the twist of the partial double bonds between them, which such ureas
// take (about 30 degrees), parts the groups themselves. So when the passes
// with the free axes leave close pairs, as many passes follow that move
// the stiff axes only. True when they clear every pair; otherwise the
// coordinates are put back and nothing of this attempt is reported, so
// that a conformation that cannot be built fails as it did before it.
bool RelaxStiffAxes(FRAG &frag, RINGS &rings, TORS *tor, double contact, const std::vector<Vec> &built)
{
  std::vector<Vec> before = Positions(frag);
  ClosePair pairs[kMaxClosePairs];
  PassesResult result;
  {
    ErrorHold hold;
    BendBudget unlimited = Unlimited(frag);
    result = RelaxPasses(frag, rings, tor, contact, AXES_STIFF, false, pairs, nullptr, unlimited, built);
  }
  if (result == PASSES_CLEAR) return true;
  PutBack(frag, before);
  return false;
}

// Bending at an atom opens or closes its bond angles, and the passes bend
// the same atom for one close pair after another: left to themselves they
// can open a chain angle to 160 degrees or swing an aryl chlorine by 30.
// So the relaxation first bends each atom by at most kBendBudget in all,
// with the free axes and then, where pairs are left, the stiff ones; true
// when that clears every pair. Otherwise the coordinates are put back and
// nothing of this attempt is reported: the relaxation then runs with no
// budget per atom, each bend held only to kBendLimit from the angle built.
bool RelaxWithLittleBending(FRAG &frag, RINGS &rings, TORS *tor, double contact, const std::vector<Vec> &built)
{
  std::vector<Vec> before = Positions(frag);
  ClosePair pairs[kMaxClosePairs];
  PassesResult result;
  {
    ErrorHold hold;
    BendBudget budget{kBendBudget, std::vector<double>(static_cast<size_t>(frag.atomCount), 0.0)};
    result = RelaxPasses(frag, rings, tor, contact, AXES_PREFERRED, false, pairs, nullptr, budget, built);
    if (result == PASSES_CLOSE)
      result = RelaxPasses(frag, rings, tor, contact, AXES_STIFF, false, pairs, nullptr, budget, built);
  }
  if (result == PASSES_CLEAR) return true;
  PutBack(frag, before);
  return false;
}

bool AnyHeavyPair(const FRAG &frag, const ClosePair *pairs, int16_t count)
{
  for (int16_t k = 0; k < count; k++)
    if (Heavy(frag.atoms[pairs[k].first]) && Heavy(frag.atoms[pairs[k].second])) return true;
  return false;
}

}  // namespace

namespace {

// A bond this much longer or shorter than its own length (Angstrom) breaks
// the final control. The limits of a bonded pair (1.118 to 2.5 Angstrom)
// let through a ring the ring optimisation left open by more than half a
// bond length (brucine's cage, one bond 2.16 Angstrom long); the bonds of
// the molecules built sound stay within 0.25 of their lengths.
constexpr double kBondSlack = 0.3;

// False after the broken bond was reported.
bool BondsAtTheirLengths(const FRAG &frag)
{
  for (int i = 0; i < frag.atomCount; i++)
    for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
      const ATOM *a = h->from, *b = h->to;
      if (a->element == kPseudoAtom || b->element == kPseudoAtom || b->number < a->number) continue;
      double off = std::sqrt(Distance2(a, b)) - h->length * 0.0001;
      if (std::fabs(off) <= kBondSlack) continue;
      SetDetail(off < 0 ? "\nAtoms %hd and %hd too close" : "\nAtoms %hd and %hd too distant", a->outNumber,
                b->outNumber);
      ReportOverlapError(OVERLAP_DISTANCE);
      return false;
    }
  return true;
}

StepResult RelaxOverlaps(FRAG &frag, RINGS &rings, TORS *tor, double contact, ClosePair *crowded)
{
  // The positions as built: no bend takes an angle far from them.
  std::vector<Vec> built = Positions(frag);
  if (RelaxWithLittleBending(frag, rings, tor, contact, built)) return STEP_DONE;
  ClosePair pairs[kMaxClosePairs];
  // Heavy atoms that the small moves leave close (a side chain through
  // its neighbour's, a sugar on the ring it hangs from) are parted from
  // the positions as built again, with the torsion flips first; a
  // conformation the small moves clear keeps its rotamers.
  for (bool flips : {false, true}) {
    if (flips) {
      int16_t left = 0;
      {
        ErrorHold hold;
        FindCloseContacts(frag, pairs, left, contact);
      }
      if (!AnyHeavyPair(frag, pairs, left)) break;
      PutBack(frag, built);
    }
    BendBudget unlimited = Unlimited(frag);
    PassesResult result =
        RelaxPasses(frag, rings, tor, contact, AXES_PREFERRED, flips, pairs, crowded, unlimited, built);
    if (result == PASSES_CLEAR) return STEP_DONE;
    if (result == PASSES_BROKEN) return STEP_DISTANCE_ERROR;
    if (result == PASSES_REPORTED) return STEP_REPORTED;
  }
  if (RelaxStiffAxes(frag, rings, tor, contact, built)) return STEP_DONE;
  if (crowded != nullptr) *crowded = pairs[0];
  ReportOverlapError(OVERLAP_DISTANCE);
  return STEP_DISTANCE_ERROR;
}

}  // namespace

StepResult uelapp(FRAG &frag, RINGS &rings, TORS *tor, double contact, ClosePair *crowded)
{
  StepResult status = RelaxOverlaps(frag, rings, tor, contact, crowded);
  if (status == STEP_DONE && !BondsAtTheirLengths(frag)) return STEP_DISTANCE_ERROR;
  return status;
}

}  // namespace tavrel
