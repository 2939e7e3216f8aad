// Geometry of common groups. The polyhedra give one set of angles per kind
// of atom and the end radii one length per pair of elements and pi orders;
// for the groups below the known geometry differs by more than a builder
// may leave to the force field, so their angles and lengths are set from
// published structures and from the MMFF94 minima of the drug-like group
// panel (tests/data/coord3d/groups, median over the panel's groups):
//
// - sulfonyl S(=O)2 (sulfonamides, sulfones, sulfonates): O=S=O 121.0
//   degrees (panel 121.2, 119.9 to 123.7; dimethyl sulfone and the
//   sulfonamides of the Cambridge Structural Database 119 to 121), the
//   opposite pair C-S-N or C-S-C 103.5 (panel 103.1 and 103.3), which
//   leaves 107.8 between an oxygen and the other two (panel 106.4 to 108.1);
// - sulfoxide S(=O): C-S-C 97.5 and O=S-C 106.6 degrees, S=O 1.50 Angstrom
//   (dimethyl sulfoxide at 100 K, Reuter, Acta Cryst. E73 (2017) 1405:
//   97.73, 106.57 and 1.504; panel 96.8, 107.4 and 1.50); the sulfur is a
//   pyramid with its lone pair at the fourth place, and it does not invert
//   (barrier 35 to 42 kcal/mol, Rayner, Gordon and Mislow, J. Am. Chem.
//   Soc. 90 (1968) 4854);
// - divalent sulfur between two single bonds (thioethers, aryl sulfides,
//   thioesters, thiocarbonates): 100 degrees (dimethyl sulfide 98.9 by
//   microwave spectroscopy; panel 98.4 to 102.0 for open-chain thioethers,
//   99.5 to 100.1 for S-aryl thioesters and thiocarbonates), whatever the
//   conjugation with an aryl or carbonyl neighbour, which at sulfur widens
//   the angle by a few degrees at most; rings of 3 to 5 atoms bend it on;
// - Si-O-Si of a siloxane outside rings (disiloxanes, trimethylsilyl
//   ethers of silanols): 142 degrees (disiloxane H3Si-O-SiH3 in the
//   crystal at 108 K, Barrow, Ebsworth and Harding, Acta Cryst. B35
//   (1979) 2093; siloxanes typically 142.5; MMFF94 gives the methyl
//   disiloxanes of the group panel and ClinTox 140.6 to 141.9). The bend
//   is soft, but the pi orders that the silicons' empty forms give the
//   oxygen build 120, which the force field moves by 20;
// - C=O of a carbonyl that the end radii make longer than 1.24 Angstrom
//   is built at 1.23: the resonance of amides, lactams, 2-pyridones and
//   4-quinolones lowers the pi order of the bond to 1.25 to 1.37 Angstrom,
//   but the bond stays a double bond (panel: amides and lactams 1.227,
//   pyridones and quinolones 1.225 to 1.235; amides of the Cambridge
//   Structural Database 1.23, Allen et al., J. Chem. Soc. Perkin Trans. II
//   (1987) S1); ketones, esters and acids (1.22 to 1.24) keep theirs;
// - N-O single bond to a two-coordinate oxygen (isoxazoles, furazans,
//   furoxans, oximes): 1.40 Angstrom (panel 1.383 to 1.433; oximes 1.41,
//   Allen et al. 1987); the end radii, made for carbon, give 1.27 to 1.30;
// - an amidine or guanidine carbon outside aromatic rings (amidines,
//   guanidines, 2-iminoimidazolidines, the C=N of dibenzodiazepines and
//   -thiazepines, imidazoquinazolines): C=N 1.29 and C-N 1.36 Angstrom
//   (ClinTox's 114 such carbons in MMFF94: medians 1.283 and 1.356; the
//   end radii with the pi orders, which spread the double bond over all
//   three C-N bonds, built 1.327 and 1.414, up to 1.48 in fused rings);
// - the C-N bond of a lactam in a ring of six or seven atoms has at least
//   the pi order 1.2 of a plain amide (acetanilide's and diazepam's
//   1.23 and 1.22 from the pi module), so that its nitrogen is planar and
//   the bond keeps the amide's torsions: in a seven-membered lactam fused
//   to two aromatic rings (nevirapine, pirenzepine) the pi module's ring
//   weights leave it at 1.01 to 1.02, a pyramidal nitrogen whose ring
//   angle the builder closed to 110 degrees against MMFF94's 129 to 131
//   (the amide nitrogen of the Cambridge Structural Database is planar,
//   its C-N 1.35 Angstrom, Allen et al. 1987);
// - a three-coordinate atom at the fusion of a ring of three or four atoms
//   with one of five or six (the nitrogen of a penam, penem, carbapenem,
//   clavam, cephem, oxacephem): planar, its third angle would open to 145
//   to 167 degrees. It is a pyramid with the handedness that closes both
//   rings with its fusion partner's places, as high as the beta-lactams of
//   the crystal structures: Woodward's h, the nitrogen's height over the
//   plane of its three neighbours, is 0.40 to 0.50 Angstrom in penams,
//   0.50 to 0.60 in carbapenems and clavams and 0.20 to 0.25 in cephems
//   (as collected in the encyclopedia article on beta-lactams). Its places
//   are the tetrahedral ones taken 8 per cent (fused with a five-membered
//   ring) or 24 per cent (six) of the way toward a plane, which builds
//   h 0.49 to 0.53 and 0.20 to 0.26 (group panel and ClinTox: MMFF94's
//   minima 0.42 to 0.52 and 0.02 to 0.37; its angles there 117 to 121,
//   93 to 95 and 108 to 122 at a five-ring fusion, 119 to 126, 96 to 98
//   and 124 to 138 at a six-ring fusion);
// - a neutral nitrogen with three single bonds, none aromatic, at the
//   fusion of two five-membered rings (mitomycin's aziridine-fused
//   pyrrolizidine, levamisole, mazindol): planar, as the pi orders of its
//   vinylogous amide or amidine make it, its third angle opens to 147
//   degrees. It is a pyramid of the same handedness rule, its places taken
//   15 per cent of the way toward a plane, which builds mitomycin's
//   angles 108, 110 and 116 (MMFF94's minimum 109, 111 and 122, the sum
//   342.5 degrees; a larger share lets the five-membered rings' bending
//   open the third angle to 132 to 145 again);
// - the nitrogen of an aziridine with a conjugating third neighbour (an
//   N-acyl or N-phosphoryl aziridine, thiotepa) keeps its tetrahedral
//   places: the ring keeps the nitrogen pyramidal (N-formylaziridine,
//   MP2: Alkorta, Elguero et al., New J. Chem. 29 (2005) 1450; ClinTox's
//   thiotepa in MMFF94: angle sum 305 degrees, C-N-P 119 to 124).
#include "GroupGeometry.h"

#include <algorithm>
#include <cmath>

#include "Angles.h"
#include "BondLengths.h"
#include "Elements.h"
#include "RingChain.h"
#include "Standardise.h"

namespace tavrel {

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit vector along v; false when v has no length.
bool Unit(const double v[3], double out[3])
{
  double length = std::sqrt(Dot(v, v));
  if (!(length > 1e-10)) return false;
  for (int k = 0; k < 3; k++) out[k] = v[k] / length;
  return true;
}

// Two directions d1, d2 set symmetric about their bisector u in the plane
// of u and w (w orthogonal to u), at the angle given in tenths of a degree.
void SetPair(double d1[3], double d2[3], const double u[3], const double w[3], int16_t angle)
{
  double half = Radians(angle) / 2.0;
  for (int k = 0; k < 3; k++) {
    d1[k] = std::cos(half) * u[k] + std::sin(half) * w[k];
    d2[k] = std::cos(half) * u[k] - std::sin(half) * w[k];
  }
}

// The bisector and in-plane normal of two directions; false when they are
// parallel or opposite.
bool PairFrame(const double d1[3], const double d2[3], double u[3], double w[3])
{
  double sum[3] = {d1[0] + d2[0], d1[1] + d2[1], d1[2] + d2[2]};
  double difference[3] = {d1[0] - d2[0], d1[1] - d2[1], d1[2] - d2[2]};
  return Unit(sum, u) && Unit(difference, w);
}

// Tetrahedral centre with two pairs of neighbours: pair (a, b) at angle
// `first`, pair (c, d) at `second`, the pairs' bisectors opposite (the
// symmetry of a sulfonyl group). Handedness is kept: each pair stays in its
// plane, on its side.
void ShapeTwoPairs(BOND *a, BOND *b, BOND *c, BOND *d, int16_t first, int16_t second)
{
  double u[3], p[3], v[3], q[3];
  if (!PairFrame(a->direction, b->direction, u, p) || !PairFrame(c->direction, d->direction, v, q)) return;
  // The second pair's bisector is made exactly opposite to the first's,
  // its plane normal orthogonal to both.
  double minusU[3] = {-u[0], -u[1], -u[2]};
  double along = Dot(q, u), across = Dot(q, p);
  double rest[3];
  for (int k = 0; k < 3; k++) rest[k] = q[k] - along * u[k] - across * p[k];
  if (!Unit(rest, q)) return;
  SetPair(a->direction, b->direction, u, p, first);
  SetPair(c->direction, d->direction, minusU, q, second);
}

// Three directions of a pyramid: singles s1, s2 at `singles`, and the
// third t at `third` from each, on its side of their plane.
void ShapePyramid(BOND *s1, BOND *s2, BOND *t, int16_t singles, int16_t third)
{
  double u[3], w[3];
  if (!PairFrame(s1->direction, s2->direction, u, w)) return;
  // The side of the third direction: its part orthogonal to u and w.
  double side[3];
  double along = Dot(t->direction, u), across = Dot(t->direction, w);
  for (int k = 0; k < 3; k++) side[k] = t->direction[k] - along * u[k] - across * w[k];
  double n[3];
  if (!Unit(side, n)) return;
  double c = std::cos(Radians(third)) / std::cos(Radians(singles) / 2.0);
  c = std::fmax(-1.0, std::fmin(1.0, c));
  double s = std::sqrt(1.0 - c * c);
  SetPair(s1->direction, s2->direction, u, w, singles);
  for (int k = 0; k < 3; k++) t->direction[k] = c * u[k] + s * n[k];
}

int RealNeighbours(const ATOM *a)
{
  int n = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to->element != kPseudoAtom) n++;
  return n;
}

}  // namespace

bool IsSulfonyl(const ATOM *a)
{
  if (a->element != kSulfur || RealNeighbours(a) != 4) return false;
  int doubles = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) doubles += h->order == 2;
  return doubles == 2;
}

namespace {

// The atom's three ring bonds of a strained fusion: `shared` lies in both
// rings, `small` only in the ring of three or four atoms, `other` only in
// the second ring; the sizes of the two rings. False when the atom is not
// at such a fusion.
struct FusionBonds {
  BOND *shared = nullptr, *small = nullptr, *other = nullptr;
  int smallSize = 0, otherSize = 0;
};

int SmallRings(const BOND *h, const RINGS &rings)
{
  int n = 0;
  ForEachRing(h, rings, [&](int16_t r, int16_t) {
    n += r < rings.sssrCount;
    return true;
  });
  return n;
}

// A neutral nitrogen outside aromatic rings: at the fusion of two
// five-membered rings it is a pyramid too.
bool FiveFusedNitrogen(const ATOM *a, const PEX *pex)
{
  if (pex == nullptr || a->element != kNitrogen || a->charge != 0) return false;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->order != 1 || pex->aromaticity[h->bondNumber] > kAromaticBond) return false;
  return true;
}

bool FindFusionBonds(ATOM *a, const RINGS &rings, FusionBonds &f, const PEX *pex)
{
  int bonds = 0;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->to->element == kPseudoAtom) continue;
    int16_t r = SmallestRingOf(h, rings);
    if (r < 0) return false;
    bonds++;
    int size = rings.size[r];
    if (SmallRings(h, rings) >= 2) {
      if (f.shared != nullptr) return false;
      f.shared = h;
    } else if (size <= 4 && f.small == nullptr) {
      f.small = h, f.smallSize = size;
    } else if (size == 5 && f.other != nullptr && f.otherSize == 5 && f.small == nullptr && FiveFusedNitrogen(a, pex)) {
      f.small = h, f.smallSize = size;
    } else {
      if (f.other != nullptr) return false;
      f.other = h, f.otherSize = size;
    }
  }
  return bonds == 3 && f.shared != nullptr && f.small != nullptr && f.other != nullptr &&
         f.otherSize <= kLargestStrainedRing;
}

// Signed angle from the projection of u to that of v about the unit axis,
// radians.
double TurnAbout(const double axis[3], const double u[3], const double v[3])
{
  double pu[3], pv[3], cross[3];
  double au = Dot(u, axis), av = Dot(v, axis);
  for (int k = 0; k < 3; k++) pu[k] = u[k] - au * axis[k], pv[k] = v[k] - av * axis[k];
  cross[0] = pu[1] * pv[2] - pu[2] * pv[1];
  cross[1] = pu[2] * pv[0] - pu[0] * pv[2];
  cross[2] = pu[0] * pv[1] - pu[1] * pv[0];
  return std::atan2(Dot(cross, axis), Dot(pu, pv));
}

// The table direction of a tetrahedral position code, or null.
const double *PlaceDirection(const BOND *h)
{
  int index = h->upDown - 601;
  return index >= 0 && index < 4 ? kIdealDirections[index] : nullptr;
}

// The bond of `partner` (other than `back`) that lies in ring `ring`.
const BOND *RingBondAt(const ATOM *partner, const BOND *back, int16_t ring, const RINGS &rings)
{
  for (const BOND *h = partner->firstBond; h != nullptr; h = h->next) {
    if (h == back) continue;
    bool inRing = false;
    ForEachRing(h, rings, [&](int16_t r, int16_t) {
      inRing = r == ring;
      return !inRing;
    });
    if (inRing) return h;
  }
  return nullptr;
}

}  // namespace

bool IsStrainedFusion(const ATOM *a, const RINGS &rings, const PEX &pex)
{
  FusionBonds f;
  return FindFusionBonds(const_cast<ATOM *>(a), rings, f, &pex);
}

bool IsThreeRingNitrogen(const ATOM *a, const RINGS &rings)
{
  if (a->element != kNitrogen || RealNeighbours(a) != 3) return false;
  int inThreeRing = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->order == 2) return false;
    int16_t r = SmallestRingOf(h, rings);
    inThreeRing += r >= 0 && rings.size[r] == 3;
  }
  return inThreeRing == 2;
}

void ShapeStrainedFusion(ATOM *a, const RINGS &rings, const PEX &pex)
{
  FusionBonds f;
  if (!FindFusionBonds(a, rings, f, &pex)) return;
  if (PlaceDirection(f.shared) == nullptr || PlaceDirection(f.small) == nullptr || PlaceDirection(f.other) == nullptr)
    return;
  // The fusion partner across the shared bond, with its own places: the
  // two rings close only when, seen along the shared bond, the atom's two
  // other ring bonds turn the opposite way to the partner's (a cis
  // fusion). Places that make the fusion trans are exchanged.
  const BOND *back = f.shared->partner;
  int16_t smallRing = SmallestRingOf(f.small, rings), otherRing = SmallestRingOf(f.other, rings);
  const BOND *ps = RingBondAt(back->from, back, smallRing, rings), *po = RingBondAt(back->from, back, otherRing, rings);
  if (ps != nullptr && po != nullptr && PlaceDirection(back) != nullptr && PlaceDirection(ps) != nullptr &&
      PlaceDirection(po) != nullptr) {
    double turn = TurnAbout(PlaceDirection(f.shared), PlaceDirection(f.small), PlaceDirection(f.other)) +
                  TurnAbout(PlaceDirection(back), PlaceDirection(ps), PlaceDirection(po));
    if (std::fabs(std::remainder(turn, 2.0 * kPi)) > kPi / 2.0) std::swap(f.small->upDown, f.other->upDown);
  }
  double sum[3] = {0.0, 0.0, 0.0};
  for (BOND *h : {f.shared, f.small, f.other})
    for (int k = 0; k < 3; k++) h->direction[k] = PlaceDirection(h)[k], sum[k] += PlaceDirection(h)[k];
  double flattening = f.smallSize == 5  ? kFiveFiveFusionFlattening
                      : f.otherSize == 6 ? kSixRingFusionFlattening
                      : f.otherSize == 5 ? kFiveRingFusionFlattening
                                         : 0.0;
  for (BOND *h : {f.shared, f.small, f.other})
    for (int k = 0; k < 3; k++) h->direction[k] -= flattening * sum[k];
  for (BOND *h : {f.shared, f.small, f.other}) Unit(h->direction, h->direction);
}

void ShapeGroupAngles(ATOM *a)
{
  BOND *doubles[2] = {nullptr, nullptr}, *singles[2] = {nullptr, nullptr};
  int nd = 0, ns = 0;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->to->element == kPseudoAtom) continue;
    if (h->order == 2 && nd < 2)
      doubles[nd++] = h;
    else if (h->order != 2 && ns < 2)
      singles[ns++] = h;
    else
      return;
  }
  // A siloxane oxygen outside rings: its two silicons open the angle far
  // beyond the pi orders' 120 degrees (ring siloxanes take their ring's).
  if (a->element == kOxygen && nd == 0 && ns == 2 && a->charge == 0) {
    bool siloxane = true;
    for (const BOND *h : singles) siloxane = siloxane && h->order == 1 && h->to->element == kSilicon && h->ring < 0;
    double u[3], w[3];
    if (siloxane && PairFrame(singles[0]->direction, singles[1]->direction, u, w))
      SetPair(singles[0]->direction, singles[1]->direction, u, w, kSiloxaneAngle);
    return;
  }
  if (a->element != kSulfur) return;
  if (IsSulfonyl(a) && nd == 2 && ns == 2) {
    ShapeTwoPairs(doubles[0], doubles[1], singles[0], singles[1], kSulfonylOxygens, kSulfonylOthers);
  } else if (IsPyramidalSulfur(a) && nd == 1 && ns == 2) {
    ShapePyramid(singles[0], singles[1], doubles[0], kSulfoxideSingles, kSulfoxideDouble);
  } else if (nd == 0 && ns == 2 && singles[0]->order == 1 && singles[1]->order == 1 && a->charge == 0) {
    double u[3], w[3];
    if (PairFrame(singles[0]->direction, singles[1]->direction, u, w))
      SetPair(singles[0]->direction, singles[1]->direction, u, w, kDivalentSulfur);
  }
}

bool IsAmidineCarbon(const ATOM *c, const PEX &pex)
{
  if (c->element != kCarbon || RealNeighbours(c) != 3) return false;
  int doubleToNitrogen = 0, singleToNitrogen = 0;
  for (const BOND *h = c->firstBond; h != nullptr; h = h->next) {
    if (h->to->element == kPseudoAtom) continue;
    // A bond of an aromatic ring takes its length from the ring's pi orders.
    if (pex.aromaticity[h->bondNumber] > kAromaticBond) return false;
    if (h->order == 2) {
      if (h->to->element != kNitrogen) return false;
      doubleToNitrogen++;
    } else if (h->order == 1 && h->to->element == kNitrogen) {
      singleToNitrogen++;
    }
  }
  return doubleToNitrogen == 1 && singleToNitrogen >= 1;
}

namespace {

// A carbon with a double bond to a terminal oxygen.
bool IsCarbonylCarbon(const ATOM *c)
{
  if (c->element != kCarbon) return false;
  for (const BOND *h = c->firstBond; h != nullptr; h = h->next)
    if (h->order == 2 && h->to->element == kOxygen && RealNeighbours(h->to) == 1) return true;
  return false;
}

bool IsAmideNitrogen(const ATOM *n)
{
  if (n->element != kNitrogen || n->charge != 0 || RealNeighbours(n) != 3) return false;
  for (const BOND *h = n->firstBond; h != nullptr; h = h->next)
    if (h->order != 1 && h->to->element != kPseudoAtom) return false;
  return true;
}

}  // namespace

void RefineLactamOrders(FRAG &frag, const RINGS &rings, PEX &pex)
{
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *n = frag.atoms[i];
    if (!IsAmideNitrogen(n) || IsStrainedFusion(n, rings, pex)) continue;
    for (const BOND *h = n->firstBond; h != nullptr; h = h->next) {
      if (!IsCarbonylCarbon(h->to) || pex.aromaticity[h->bondNumber] > kAromaticBond) continue;
      int16_t r = SmallestRingOf(h, rings);
      if (r < 0 || rings.size[r] < 6 || rings.size[r] > 7) continue;
      if (pex.order[h->bondNumber] < kLactamAmideOrder) pex.order[h->bondNumber] = kLactamAmideOrder;
    }
  }
}

int32_t GroupBondLength(const BOND *h, int32_t length, const PEX &pex)
{
  const ATOM *a = h->from, *b = h->to;
  // An amidine or guanidine carbon: the pi orders spread its double bond
  // over all its C-N bonds, the group keeps it where it is drawn.
  for (const ATOM *c : {a, b}) {
    const ATOM *n = c == a ? b : a;
    if (n->element != kNitrogen || !IsAmidineCarbon(c, pex)) continue;
    if (h->order == 2) return kAmidineDoubleBond;
    if (h->order == 1) return kAmidineSingleBond;
  }
  if (a->element > b->element) std::swap(a, b);
  if (h->order == 2 && a->element == kOxygen && b->element == kSulfur && IsPyramidalSulfur(b)) return kSulfoxideBond;
  if (h->order == 2 && a->element == kCarbon && b->element == kOxygen && RealNeighbours(b) == 1)
    return length > kCarbonylLongest ? kCarbonylBond : length;
  if (h->order == 1 && a->element == kNitrogen && b->element == kOxygen && RealNeighbours(b) == 2)
    return kOxygenNitrogenBond;
  return length;
}

}  // namespace tavrel
