// Torsion weights: the inversion alternatives of every torsion, the reference
// half-edges that fix the zero of each torsion, the fixed profiles of double
// bonds and cumulene chains, the angle profiles of the other torsions and the
// torsion types from the pi module.
#include "TorsionWeights.h"

#include <cmath>
#include <vector>

#include "Allocation.h"
#include "Angles.h"
#include "BondLengths.h"
#include "Elements.h"
#include "Reporter.h"
#include "RingChain.h"
#include "StepResult.h"

namespace tavrel {

const int16_t kDoubleBondTable[4][4] = {
    {1800, 0, 900, -900},
    {0, 1800, -900, 900},
    {900, -900, 0, 1800},
    {-900, 900, 1800, 0},
};

namespace {

const char *const kWeightMessages[] = {
    "Inconsistent double bond chain.",
    "H-bond stereo error at double bond.",
    "Wrong type of valence at the end of a double bond.",
    "Error during allocation of CURV.",
    "Internal error.",
    "Internal overflow.",
};

bool Invertible(const ATOM *a) { return (a->flags & ATOM_INVERTIBLE) != 0; }

int16_t AllocateCurv(FRAG &frag, TORS *tor)
{
  for (int t = 0; t < frag.torsionCount; t++) {
    const BOND *h = tor[t].bond;
    bool start = Invertible(h->from), end = Invertible(h->to);
    int16_t count = start && end ? 4 : (start || end ? 2 : 1);
    tor[t].weights = MallocArray<CURV>(count);
    if (tor[t].weights == nullptr) return ReportWeightError(WEIGHT_ALLOCATION);
    tor[t].altCount = count;
    tor[t].profileCount = -1;
    for (int k = 0; k < count; k++) {
      CURV &c = tor[t].weights[k];
      c = CURV{};
      c.low = 0;
      c.high = kTurn;
      // Alternatives (0,0), then the flagged ends mirrored: (1,0), (0,1), (1,1).
      if (start && end) {
        c.invertStart = static_cast<uint8_t>(k & 1);
        c.invertEnd = static_cast<uint8_t>(k >> 1);
      } else {
        c.invertStart = static_cast<uint8_t>(start ? k : 0);
        c.invertEnd = static_cast<uint8_t>(end ? k : 0);
      }
    }
  }
  return 0;
}

int16_t OneAlternative(const TORS &t)
{
  if (t.altCount == 1) return 0;
  SetDetail("\nOccurred at bond: %hd-%hd", t.bond->from->outNumber, t.bond->to->outNumber);
  return ReportWeightError(WEIGHT_INTERNAL);
}

// Side of a drawn substituent of an end of a double bond A=B: the sign of the
// turn from A->B to A->X in the drawing plane, 0 when it cannot be told.
int DrawnSide(const ATOM *a, const ATOM *b, const ATOM *x)
{
  if (a->x == kNotPlaced || b->x == kNotPlaced || x->x == kNotPlaced) return 0;
  double cross = (b->x - a->x) * (x->y - a->y) - (b->y - a->y) * (x->x - a->x);
  if (std::fabs(cross) < 1e-6) return 0;
  return cross > 0 ? 1 : -1;
}

// Side of the reference substituent of end half-edge h (A to B), taken from
// the reference itself or, when it is not drawn, opposite to another drawn
// substituent of the trigonal end.
int ReferenceSide(const BOND *h)
{
  int side = DrawnSide(h->from, h->to, h->reference->to);
  if (side != 0) return side;
  for (const BOND *g = h->from->firstBond; g != nullptr; g = g->next) {
    if (g == h || g == h->reference || g->to->element == kPseudoAtom) continue;
    side = DrawnSide(h->from, h->to, g->to);
    if (side != 0) return -side;
  }
  return 0;
}

// Torsion of a single double bond from its drawing: 0 when the two
// reference substituents are drawn on one side, 1800 when on opposite sides,
// -1 when the drawing does not tell.
int DrawnDoubleBondAngle(const BOND *h)
{
  int s1 = ReferenceSide(h), s2 = ReferenceSide(h->partner);
  if (s1 == 0 || s2 == 0) return -1;
  // Both sides are measured about their own direction along the bond, so
  // one side of the line means opposite signs.
  return s1 == -s2 ? 0 : kHalfTurn;
}

// A double bond in a ring of at most seven atoms is cis in that ring,
// whatever a drawing of a bridged system shows: the torsion between its
// references is 0 when both or neither are the ring's own bonds, 1800 when
// one is. -1 for a bond in no such ring.
int RingDoubleBondAngle(const BOND *h, const RINGS &rings)
{
  int16_t p = 0;
  int16_t r = SmallestRingOf(h, rings, &p);
  if (r < 0 || rings.size[r] > 7) return -1;
  int n = rings.size[r];
  BOND *const *ring = rings.bonds[r];
  // The ring neighbour of each end other than the bond's far atom.
  auto ringNeighbour = [&](const ATOM *end) {
    return end == ring[p]->from ? ring[(p + n - 1) % n]->from : ring[(p + 1) % n]->to;
  };
  bool first = h->reference->to == ringNeighbour(h->from);
  bool second = h->partner->reference->to == ringNeighbour(h->to);
  return first == second ? 0 : kHalfTurn;
}

// The profile of the last bond of a double-bond chain between two trigonal
// ends, from the table of the ends' reference position codes.
int16_t TrigonalEndsProfile(const BOND *first, const BOND *last, int chainLength, const RINGS &rings, TORS &t)
{
  int index = (first->reference->upDown - 301) * 4 + (last->partner->reference->upDown - 301);
  int16_t angle;
  // A wedge at the end of a single double bond marks a neighbouring centre,
  // not this bond: its codes 303 and 304 say nothing of cis and trans, and
  // the drawn configuration decides.
  int drawn = -1;
  auto outOfPlane = [](int16_t code) { return code == 303 || code == 304; };
  if (chainLength == 1) drawn = RingDoubleBondAngle(first, rings);
  if (chainLength == 1 && drawn < 0 &&
      (outOfPlane(first->reference->upDown) || outOfPlane(last->partner->reference->upDown)))
    drawn = DrawnDoubleBondAngle(first);
  if (drawn >= 0) {
    angle = static_cast<int16_t>(drawn);
  } else {
    if (index < 0 || index > 15) return ReportWeightError(WEIGHT_TABLE);
    int16_t v = kDoubleBondTable[index / 4][index % 4];
    bool odd = chainLength % 2 == 1;
    if ((v == 900 || v == -900) && odd)
      angle = 0;
    else if ((v == 0 || v == kHalfTurn) && !odd)
      angle = 900;
    else
      angle = v;
  }
  int16_t *p = t.weights[0].profile;
  p[0] = angle;
  p[1] = 0;
  p[2] = static_cast<int16_t>(angle < kHalfTurn / 2 ? angle + kHalfTurn : angle - kHalfTurn);
  p[3] = 30000;
  t.profileCount = 4;
  return 0;
}

}  // namespace

StepResult ReportWeightError(TorsionWeightMessage code)
{
  ReportModuleDetail("Error in module of torsion weights: %s", kWeightMessages[code]);
  return STEP_REPORTED;
}

StepResult SetReferenceHalfEdges(FRAG &frag, RINGS &rings, TORS *tor)
{
  for (int i = 0; i < frag.atomCount; i++)
    for (BOND *p = frag.atoms[i]->firstBond; p != nullptr; p = p->next) {
      if (p->to->element != kPseudoAtom) continue;
      for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
        if (h != p && h->reference == nullptr) h->reference = p;
    }
  for (int t = 0; t < frag.torsionCount; t++) {
    int16_t p = 0;
    int16_t r = SmallestRingOf(tor[t].bond, rings, &p);
    if (r < 0 || rings.size[r] > 8) continue;
    int n = rings.size[r];
    BOND **ringBonds = rings.bonds[r];
    BOND *h = ringBonds[p];
    if (h->reference == nullptr) h->reference = ringBonds[(p + n - 1) % n]->partner;
    if (h->partner->reference == nullptr) h->partner->reference = ringBonds[(p + 1) % n];
  }
  for (int i = 0; i < frag.atomCount; i++)
    for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
      if (h->reference != nullptr) continue;
      double best = -2.0;
      for (BOND *g = frag.atoms[i]->firstBond; g != nullptr; g = g->next) {
        if (g == h) continue;
        double d = h->direction[0] * g->direction[0] + h->direction[1] * g->direction[1] +
                   h->direction[2] * g->direction[2];
        if (d > best) {
          best = d;
          h->reference = g;
        }
      }
    }
  return STEP_DONE;
}

StepResult DoubleBondChains(FRAG &frag, RINGS &rings, TORS *tor)
{
  std::vector<BOND *> chain;
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    if (a->polyhedron != POLY_TRIGONAL_TWO && a->polyhedron != POLY_TRIGONAL && a->polyhedron != POLY_TETRAHEDRAL_PI)
      continue;
    chain.clear();
    const BOND *previous = nullptr;
    ATOM *x = a;
    do {
      BOND *next = nullptr;
      for (BOND *h = x->firstBond; h != nullptr && next == nullptr; h = h->next)
        if (h->order == 2 && (previous == nullptr || h != previous->partner)) next = h;
      // A closed ring of cumulated double bonds would never end the walk.
      if (next == nullptr || static_cast<int>(chain.size()) >= frag.atomCount)
        return ReportWeightError(WEIGHT_CHAIN);
      chain.push_back(next);
      previous = next;
      x = next->to;
    } while (x->polyhedron == POLY_CUMULENE);
    BOND *first = chain.front();
    if (first->torsion < 0 || tor[first->torsion].profileCount != -1) continue;
    for (BOND *h : chain) {
      if (h->torsion < 0) continue;
      TORS &t = tor[h->torsion];
      if (OneAlternative(t) != 0) return STEP_REPORTED;
      t.profileCount = 4;
      int16_t *p = t.weights[0].profile;
      p[0] = 0, p[1] = 0, p[2] = kHalfTurn, p[3] = 30000;
    }
    BOND *last = chain.back();
    if (last->torsion < 0) continue;
    TORS &t = tor[last->torsion];
    if (OneAlternative(t) != 0) return STEP_REPORTED;
    int product = a->polyhedron * last->to->polyhedron;
    switch (product) {
      case 4:
      case 18:
      case 81:
        if (TrigonalEndsProfile(first, last, static_cast<int>(chain.size()), rings, t) != 0) return STEP_REPORTED;
        break;
      case 22:
      case 99: {
        // The four-coordinate end's slots go first.
        EndSlots s1 = GetSubstituents(first), s2 = GetSubstituents(last->partner);
        t.profileCount = a->polyhedron == POLY_TETRAHEDRAL_PI ? ProfileTetOther(s1, s2, t.weights[0].profile)
                                                              : ProfileTetOther(s2, s1, t.weights[0].profile);
        break;
      }
      case 121:
        t.profileCount =
            ProfileTetTet(GetSubstituents(first), GetSubstituents(last->partner), t.weights[0].profile);
        break;
      case 0:
        break;
      default:
        return ReportWeightError(WEIGHT_VALENCE);
    }
  }
  return STEP_DONE;
}

namespace {

void Mirror(ATOM *a)
{
  for (BOND *h = a->firstBond; h != nullptr; h = h->next)
    for (double &c : h->direction) c = -c;
}

StepResult ComputeProfiles(FRAG &frag, TORS *tor)
{
  for (int t = 0; t < frag.torsionCount; t++) {
    if (tor[t].profileCount != -1) continue;
    BOND *h = tor[t].bond;
    for (int k = 0; k < tor[t].altCount; k++) {
      CURV &c = tor[t].weights[k];
      if (c.invertStart) Mirror(h->from);
      if (c.invertEnd) Mirror(h->to);
      int16_t count = TorsionProfile(h, c.profile);
      if (c.invertStart) Mirror(h->from);
      if (c.invertEnd) Mirror(h->to);
      if (count < 0) return STEP_REPORTED;
      tor[t].profileCount = count;
    }
  }
  return STEP_DONE;
}


}  // namespace

void ClassifyTorsions(FRAG &frag, const PEX &pex, TORS *tor)
{
  for (int t = 0; t < frag.torsionCount; t++) {
    const BOND *h = tor[t].bond;
    int k = h->bondNumber;
    uint16_t order = static_cast<uint16_t>(pex.order[k]);
    uint16_t aromatic = static_cast<uint16_t>(pex.aromaticity[k]);
    uint16_t antiaromatic = static_cast<uint16_t>(pex.antiaromaticity[k]);  // above 3000: negative
    uint8_t type;
    if (aromatic > 3000)
      type = TORSION_AROMATIC;
    else if (antiaromatic > 3000 && h->order == 1)
      type = TORSION_ANTIAROMATIC;
    else if (h->order == 2)
      type = TORSION_DOUBLE;
    else if (order <= 10000)
      type = h->order == 1 ? TORSION_FREE : TORSION_OTHER;
    else if (order <= 11000)
      type = TORSION_PARTIAL;
    else
      type = TORSION_PI;
    tor[t].type = type;
  }
}

TorsionClass TorsionListClasses::ClassOf(int16_t torsion) const
{
  if (tor_ == nullptr || torsion < 0 || torsion >= count_) return TorsionClass::None;
  switch (tor_[torsion].type) {
    case TORSION_AROMATIC:
      return TorsionClass::Aromatic;
    case TORSION_PI:
      return TorsionClass::Pi;
    default:
      return TorsionClass::Other;
  }
}

StepResult gentor(FRAG &frag, RINGS &rings, PEX &pex, TORS *tor)
{
  if (AllocateCurv(frag, tor) != 0) return STEP_REPORTED;
  if (SetReferenceHalfEdges(frag, rings, tor) != STEP_DONE) return STEP_REPORTED;
  if (DoubleBondChains(frag, rings, tor) != STEP_DONE) return STEP_REPORTED;
  // The ring angles at E double bonds of medium rings, now that the
  // configurations are known, before the profiles read the directions.
  BendRingDoubleBondAngles(frag, rings, pex, tor);
  if (ComputeProfiles(frag, tor) != STEP_DONE) return STEP_REPORTED;
  ClassifyTorsions(frag, pex, tor);
  return STEP_DONE;
}

}  // namespace tavrel
