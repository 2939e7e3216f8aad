// Torsion flips: heavy atoms crowded together parted by turning a free
// single bond between them to another minimum of its torsion profile.
#include "TorsionFlips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Angles.h"
#include "Elements.h"
#include "TorsionWeights.h"
#include "Vec3.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {

// Minima closer than this to the current torsion are the same minimum.
constexpr double kSameMinimum = 15.0;
// A flip must lower the crowding by more than this (square Angstrom).
constexpr double kGain = 1e-3;

bool Real(const ATOM *a) { return a->element != kPseudoAtom; }
bool Heavy(const ATOM *a) { return a->element > kHydrogen; }

// The bond levels of every pair (1 to 3 bonds apart; 0 beyond), row by row.
std::vector<uint8_t> Levels(const FRAG &frag)
{
  size_t n = static_cast<size_t>(frag.atomCount);
  std::vector<uint8_t> levels(n * n);
  for (size_t i = 0; i < n; i++) nachat(frag.atoms[i], frag, levels.data() + i * n);
  return levels;
}

// Atoms reached from start without entering `blocked` (start included).
std::vector<bool> SideOf(const FRAG &frag, const ATOM *start, const ATOM *blocked)
{
  std::vector<bool> seen(static_cast<size_t>(frag.atomCount), false);
  std::vector<const ATOM *> queue{start};
  seen[static_cast<size_t>(start->number)] = true;
  for (size_t k = 0; k < queue.size(); k++)
    for (const BOND *h = queue[k]->firstBond; h != nullptr; h = h->next) {
      const ATOM *x = h->to;
      if (x == blocked || seen[static_cast<size_t>(x->number)]) continue;
      seen[static_cast<size_t>(x->number)] = true;
      queue.push_back(x);
    }
  return seen;
}

// Rotation matrix about a unit axis by an angle (radians), right-handed.
void Rotation(const Vec &u, double angle, double m[9])
{
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  double x = u[0], y = u[1], z = u[2];
  m[0] = t * x * x + c, m[1] = t * x * y - z * s, m[2] = t * x * z + y * s;
  m[3] = t * x * y + z * s, m[4] = t * y * y + c, m[5] = t * y * z - x * s;
  m[6] = t * x * z - y * s, m[7] = t * y * z + x * s, m[8] = t * z * z + c;
}

Vec Rotated(const double m[9], const Vec &origin, const Vec &p)
{
  Vec d = p - origin;
  return Vec(m[0] * d[0] + m[1] * d[1] + m[2] * d[2], m[3] * d[0] + m[4] * d[1] + m[5] * d[2],
             m[6] * d[0] + m[7] * d[1] + m[8] * d[2]) +
         origin;
}

// One bond that may be flipped: the atoms on the side that turns, the axis
// and the other minima of its profile.
struct FlipBond {
  std::vector<int> moving;  // fragment indices of the turning side
  std::vector<bool> onSide;
  std::vector<double> turns;  // radians about `axis`, one per minimum tried
  Vec origin, axis;
};

class Crowding {
 public:
  Crowding(const FRAG &frag, double contact) : frag_(frag), contact_(contact), levels_(Levels(frag)) {}

  // The crowding between the turning side of a bond, at the positions
  // given, and the rest of the molecule.
  double Across(const FlipBond &b, const std::vector<Vec> &moved) const
  {
    size_t n = static_cast<size_t>(frag_.atomCount);
    double sum = 0.0;
    for (size_t k = 0; k < b.moving.size(); k++) {
      const ATOM *a = frag_.atoms[b.moving[k]];
      if (!Real(a)) continue;
      const uint8_t *row = levels_.data() + static_cast<size_t>(a->number) * n;
      for (size_t j = 0; j < n; j++) {
        const ATOM *x = frag_.atoms[j];
        if (b.onSide[j] || row[j] != 0 || !Real(x)) continue;
        double reach2 = PairContact(a, x, contact_);
        double d2 = Norm2(moved[k] - Vec::At(x));
        if (d2 >= reach2) continue;
        double gap = std::sqrt(reach2) - std::sqrt(d2);
        sum += gap * gap;
      }
    }
    return sum;
  }

 private:
  const FRAG &frag_;
  double contact_;
  std::vector<uint8_t> levels_;
};

// The alternative of a torsion's profile that matches the current
// inversions of its ends, or null.
const CURV *Alternative(const TORS &t)
{
  bool start = (t.bond->from->flags & ATOM_MIRRORED) != 0, end = (t.bond->to->flags & ATOM_MIRRORED) != 0;
  for (int k = 0; k < t.altCount; k++)
    if ((t.weights[k].invertStart != 0) == start && (t.weights[k].invertEnd != 0) == end) return &t.weights[k];
  return nullptr;
}

bool Methyl(const ATOM *a)
{
  int hydrogens = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) hydrogens += h->to->element == kHydrogen;
  return a->element == kCarbon && hydrogens == 3;
}

bool InsideWindow(const TORS &t, int32_t angle)
{
  int32_t span = t.windowMax - t.windowMin;
  if (span == kTurn) return true;
  if (span < 0) span += kTurn;
  return PositiveAngle(angle - t.windowMin) <= span;
}

// The bond of half-edge h as a flip, or false when it cannot be flipped.
bool MakeFlip(const FRAG &frag, const TORS *tor, const BOND *h, FlipBond &out)
{
  if (h->ring >= 0 || h->torsion < 0) return false;
  const TORS &t = tor[h->torsion];
  if ((t.type != TORSION_FREE && t.type != TORSION_PARTIAL) || t.profileCount < 4) return false;
  const BOND *b = t.bond;
  if (Methyl(b->from) || Methyl(b->to) || b->reference == nullptr || b->partner->reference == nullptr) return false;
  const CURV *alternative = Alternative(t);
  if (alternative == nullptr) return false;
  double now = MeasuredDihedral(b->reference->to, b->from, b->to, b->partner->reference->to);
  out.turns.clear();
  for (int j = 0; j < t.profileCount / 2; j += 2) {
    int16_t angle = alternative->profile[2 * j];
    if (!InsideWindow(t, angle)) continue;
    double turn = angle / 10.0 - now;
    turn -= 360.0 * std::round(turn / 360.0);
    if (std::fabs(turn) > kSameMinimum) out.turns.push_back(turn * kPi / 180.0);
  }
  if (out.turns.empty()) return false;
  // The smaller side turns; the other, turned back, would give the same
  // shape.
  std::vector<bool> toSide = SideOf(frag, b->to, b->from);
  int toCount = static_cast<int>(std::count(toSide.begin(), toSide.end(), true));
  bool turnTo = 2 * toCount <= frag.atomCount;
  out.onSide = turnTo ? toSide : SideOf(frag, b->from, b->to);
  out.moving.clear();
  for (int i = 0; i < frag.atomCount; i++)
    if (out.onSide[static_cast<size_t>(i)]) out.moving.push_back(i);
  out.origin = Vec::At(b->from);
  out.axis = Unit(Vec::At(b->to) - Vec::At(b->from));
  if (!turnTo)
    for (double &turn : out.turns) turn = -turn;
  return true;
}

// Shortest bond path from a to b, as half-edges from a.
std::vector<const BOND *> Path(const FRAG &frag, const ATOM *a, const ATOM *b)
{
  std::vector<const BOND *> via(static_cast<size_t>(frag.atomCount), nullptr);
  std::vector<const ATOM *> queue{a};
  std::vector<bool> seen(static_cast<size_t>(frag.atomCount), false);
  seen[static_cast<size_t>(a->number)] = true;
  for (size_t k = 0; k < queue.size() && !seen[static_cast<size_t>(b->number)]; k++)
    for (const BOND *h = queue[k]->firstBond; h != nullptr; h = h->next) {
      if (seen[static_cast<size_t>(h->to->number)]) continue;
      seen[static_cast<size_t>(h->to->number)] = true;
      via[static_cast<size_t>(h->to->number)] = h;
      queue.push_back(h->to);
    }
  std::vector<const BOND *> path;
  if (!seen[static_cast<size_t>(b->number)]) return path;
  for (const ATOM *x = b; x != a; x = via[static_cast<size_t>(x->number)]->from)
    path.push_back(via[static_cast<size_t>(x->number)]);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

double MeasuredDihedral(const ATOM *a, const ATOM *b, const ATOM *c, const ATOM *d)
{
  return Dihedral(Vec::At(a), Vec::At(b), Vec::At(c), Vec::At(d)) * 180.0 / kPi;
}

int FlipCrowdedTorsions(FRAG &frag, const TORS *tor, const ClosePair *pairs, int16_t count, double contact)
{
  // The bond levels of all pairs only when a heavy pair asks for them.
  std::unique_ptr<Crowding> measure;
  int flipped = 0;
  for (int16_t k = 0; k < count; k++) {
    ATOM *a = frag.atoms[pairs[k].first], *b = frag.atoms[pairs[k].second];
    if (!Heavy(a) || !Heavy(b)) continue;
    if (Norm2(Vec::At(a) - Vec::At(b)) >= PairContact(a, b, contact)) continue;
    if (measure == nullptr) measure = std::make_unique<Crowding>(frag, contact);
    const Crowding &crowding = *measure;
    std::vector<const BOND *> path = Path(frag, a, b);
    // The best turn over every bond of the path.
    double bestGain = kGain, bestTurn = 0.0;
    FlipBond best, trial;
    bool found = false;
    for (size_t q = 1; q + 1 < path.size(); q++) {
      if (!MakeFlip(frag, tor, path[q], trial)) continue;
      std::vector<Vec> moved(trial.moving.size());
      for (size_t m = 0; m < moved.size(); m++) moved[m] = Vec::At(frag.atoms[trial.moving[m]]);
      double now = crowding.Across(trial, moved);
      for (double turn : trial.turns) {
        double r[9];
        Rotation(trial.axis, turn, r);
        for (size_t m = 0; m < moved.size(); m++) moved[m] = Rotated(r, trial.origin, Vec::At(frag.atoms[trial.moving[m]]));
        double gain = now - crowding.Across(trial, moved);
        if (gain > bestGain) {
          bestGain = gain, bestTurn = turn, found = true;
          best = trial;
        }
      }
    }
    if (!found) continue;
    double r[9];
    Rotation(best.axis, bestTurn, r);
    for (int i : best.moving) {
      ATOM *x = frag.atoms[i];
      Vec p = Rotated(r, best.origin, Vec::At(x));
      x->x = p[0], x->y = p[1], x->z = p[2];
    }
    flipped++;
  }
  return flipped;
}

}  // namespace tavrel
