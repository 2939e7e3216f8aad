// Bond lengths and polyhedral geometries: the polyhedron type of every atom
// from its neighbours and the pi module's bond orders, bond lengths as sums
// of end radii, ideal local directions, and the bending of ring angles in 3-,
// 4- and 5-membered rings and of the tetrahedral, alkene and carbonyl atoms
// of rings of eight to thirty atoms that stand alone.
#include "BondLengths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Angles.h"
#include "Elements.h"
#include "GeneratedRingModels.h"
#include "GroupGeometry.h"
#include "Reporter.h"
#include "RingChain.h"
#include "Standardise.h"
#include "TorsionWeights.h"
#include "StepResult.h"
#include "VectorHelpers.h"

namespace tavrel {

const double kIdealDirections[15][3] = {
    {-0.8164965, 0.0, 0.5773502},  {0.8164965, 0.0, 0.5773502},   // 601, 602
    {0.0, 0.8164965, -0.5773502},  {0.0, -0.8164965, -0.5773502}, // 603, 604
    {-0.5, -0.8660254, 0.0},       {-0.5, 0.8660254, 0.0},        // trigonal
    {1.0, 0.0, 0.0},                                              // trigonal, third
    {0.0, 0.0, 1.0},               {0.0, 0.0, -1.0},              // 901, 902 axial
    {1.0, 0.0, 0.0},               {-0.5, 0.8660254, 0.0},        // 903, 904
    {-0.5, -0.8660254, 0.0},                                      // 905
    {1.0, 0.0, 0.0},               {-1.0, 0.0, 0.0},              // linear
    {0.0, 1.0, 0.0},                                              // linear: pseudo-atom
};

const EndRadii kEndRadii[12] = {
    {6, {7700, 7400, 6900, 6700, 6400, 6000}},         // C
    {1, {3500, 3500, 3500, 3500, 3500, 3500}},         // H
    {7, {7000, 6500, 6000, 6200, 5800, 5500}},         // N
    {8, {6500, 6100, 5600, 5500, 5200, 4900}},         // O
    {9, {5500, 5500, 5500, 4500, 4500, 4500}},         // F
    {17, {10100, 10100, 10100, 9100, 9100, 9100}},     // Cl
    {35, {11700, 11700, 11700, 10700, 10700, 10700}},  // Br
    {53, {13700, 13700, 13700, 12700, 12700, 12700}},  // I
    {16, {10400, 10400, 10400, 8700, 8700, 7700}},     // S
    {15, {9800, 9800, 9800, 8300, 8300, 7300}},        // P
    {14, {10700, 10700, 10700, 9200, 9200, 8200}},     // Si
    {5, {8200, 8200, 8200, 7500, 7500, 7500}},         // B
};

namespace {


const char *const kAnglenMessages[] = {
    "Too many bonding neighbours.",
    "Unknown H-bond descriptor.",
    "Internal anglen () error I.",
    "Two bonds between the same atoms.",
};

StepResult ReportAnglenError(AnglenMessage code)
{
  ReportModule("Error in calculation of bond lengths / polyhedral geometries: %s", kAnglenMessages[code]);
  return STEP_REPORTED;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Copy(const double from[3], double to[3]) { to[0] = from[0], to[1] = from[1], to[2] = from[2]; }

struct NeighbourCounts {
  int real = 0;       // half-edges to atoms that are not pseudo-atoms
  int doubles = 0;    // of those, bond order byte 2
  int triples = 0;    // bond order byte 3
  int halfEdges = 0;  // all half-edges
};

NeighbourCounts CountNeighbours(const ATOM *a)
{
  NeighbourCounts c;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) {
    c.halfEdges++;
    if (h->to->element == kPseudoAtom) continue;
    c.real++;
    if (h->order == 2) c.doubles++;
    if (h->order == 3) c.triples++;
  }
  return c;
}

int32_t AromaticitySum(const ATOM *a, const PEX &pex)
{
  int32_t sum = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to->element != kPseudoAtom) sum += pex.aromaticity[h->bondNumber];
  return sum;
}

uint8_t PolyhedronOf(const ATOM *a, const NeighbourCounts &c, const PEX &pex)
{
  switch (c.real) {
    case 1:
      return POLY_TERMINAL;
    case 2:
      if (c.triples == 1) return POLY_LINEAR;
      if (c.doubles == 1) return POLY_TRIGONAL_TWO;
      if (c.doubles == 2) return POLY_CUMULENE;
      return PiSum(a, pex) < 1 ? POLY_TETRA_TWO : POLY_BENT;
    case 3: {
      // A sulfoxide's sulfur: its lone pair takes the fourth place.
      if (IsPyramidalSulfur(a)) return POLY_PYRAMIDAL;
      if (c.doubles == 1) return POLY_TRIGONAL;
      int32_t pi = PiSum(a, pex);
      if (pi < 1) return POLY_PYRAMIDAL;
      if (pi < 1000 && AromaticitySum(a, pex) < 3000) return POLY_FLATTENED;
      return POLY_PLANAR;
    }
    case 4:
      return c.doubles == 0 ? POLY_TETRAHEDRAL : POLY_TETRAHEDRAL_PI;
    default:
      return POLY_BIPYRAMID;
  }
}

// Table direction of a position code, or null when the code selects none.
const double *DirectionOfCode(int16_t code, int first, int offset, int count)
{
  int index = code - offset;
  if (index < first || index >= first + count) return nullptr;
  return kIdealDirections[index];
}

}  // namespace

int32_t PiSum(const ATOM *a, const PEX &pex)
{
  int32_t sum = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to->element != kPseudoAtom) sum += pex.order[h->bondNumber] - 10000;
  return sum;
}

StepResult AssignPolyhedronTypes(FRAG &frag, const PEX &pex)
{
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    NeighbourCounts c = CountNeighbours(a);
    // The bending works on fixed per-atom tables; more half-edges or bond
    // angles than they hold are refused rather than overrun.
    if (c.real < 1 || c.real > 5 || c.halfEdges > kMaxBendHalfEdges || a->angleCount > kMaxBendAngles)
      return ReportAnglenError(ANGLEN_NEIGHBOURS);
    // A second bond to the same atom would make a ring of two atoms, which
    // no geometry step provides for.
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      for (const BOND *g = h->next; g != nullptr; g = g->next)
        if (g->to == h->to) return ReportAnglenError(ANGLEN_DUPLICATE);
    a->polyhedron = PolyhedronOf(a, c, pex);
  }
  return STEP_DONE;
}

int32_t EndRadius(const BOND *h, const PEX &pex)
{
  const ATOM *a = h->from;
  const EndRadii *radii = nullptr;
  for (const EndRadii &row : kEndRadii)
    if (row.element == a->element) radii = &row;
  if (radii == nullptr) return a->element <= kArgon ? 10000 : 12000;
  // The pi excess of the atom is summed in 32 bits: an atom with several
  // multiple bonds must not wrap around into the single-bond radii.
  int32_t s = 0;
  for (const BOND *g = a->firstBond; g != nullptr; g = g->next)
    if (g->order != 0) s += pex.order[g->bondNumber] - 10000;
  int32_t o = pex.order[h->bondNumber] - 10000;
  int32_t r1, r2;
  if (s < 5000) {
    r1 = radii->r[0], r2 = radii->r[3];
  } else if (s < 15000) {
    r1 = radii->r[1], r2 = radii->r[3];
  } else if (o <= 20000) {
    r1 = radii->r[2], r2 = radii->r[4];
  } else {
    r1 = radii->r[4], r2 = radii->r[5];
    o -= 10000;
  }
  return (r2 * o + r1 * (10000 - o)) / 10000;
}

StepResult SetIdealDirections(ATOM *a, const PEX &pex)
{
  switch (a->polyhedron) {
    case POLY_TERMINAL:
      a->firstBond->direction[0] = 1.0;
      a->firstBond->direction[1] = 0.0;
      a->firstBond->direction[2] = 0.0;
      break;
    case POLY_TETRA_TWO:
    case POLY_PYRAMIDAL:
    case POLY_FLATTENED:
    case POLY_TETRAHEDRAL:
    case POLY_TETRAHEDRAL_PI: {
      double sum[3] = {0.0, 0.0, 0.0};
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        const double *d = DirectionOfCode(h->upDown, 0, 601, 4);
        if (d == nullptr) return ReportAnglenError(ANGLEN_DESCRIPTOR);
        Copy(d, h->direction);
        for (int k = 0; k < 3; k++) sum[k] += d[k];
      }
      if (a->polyhedron == POLY_FLATTENED) {
        // Flattened toward the plane perpendicular to the sum of the places.
        double t = std::fmin(PiSum(a, pex) / 3000.0, 1.0 / 3.0);
        for (BOND *h = a->firstBond; h != nullptr; h = h->next)
          for (int k = 0; k < 3; k++) h->direction[k] -= t * sum[k];
      }
      break;
    }
    case POLY_TRIGONAL_TWO:
    case POLY_PLANAR:
    case POLY_TRIGONAL: {
      int index = 4;
      for (BOND *h = a->firstBond; h != nullptr && index <= 6; h = h->next) Copy(kIdealDirections[index++], h->direction);
      break;
    }
    case POLY_BENT: {
      double t = std::fmin(PiSum(a, pex) / 1000.0, 1.0);
      double theta = 0.091881 * t + 0.9553166;
      double sign = 1.0;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        if (h->to->element == kPseudoAtom) {
          h->direction[0] = 0.0, h->direction[1] = -1.0, h->direction[2] = 0.0;
        } else {
          h->direction[0] = sign * std::sin(theta), h->direction[1] = std::cos(theta), h->direction[2] = 0.0;
          sign = -sign;
        }
      }
      break;
    }
    case POLY_CUMULENE:
    case POLY_LINEAR: {
      int index = 12;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        if (h->to->element == kPseudoAtom)
          Copy(kIdealDirections[14], h->direction);
        else
          Copy(kIdealDirections[index < 14 ? index++ : 14], h->direction);
      }
      break;
    }
    case POLY_BIPYRAMID:
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        const double *d = DirectionOfCode(h->upDown, 7, 894, 5);
        if (d == nullptr) return ReportAnglenError(ANGLEN_DESCRIPTOR);
        Copy(d, h->direction);
      }
      break;
    default:
      return ReportAnglenError(ANGLEN_DESCRIPTOR);
  }
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    double length = std::sqrt(Dot(h->direction, h->direction));
    if (!(length > 0.0)) return ReportAnglenError(ANGLEN_INTERNAL);
    for (int k = 0; k < 3; k++) h->direction[k] /= length;
  }
  return STEP_DONE;
}

double PairAngle(const double u[3], const double v[3])
{
  double c = Dot(u, v);
  if (c > 1.0) return 0.0;
  if (c < -1.0) return kPi;
  return std::acos(c);
}

int16_t PairAngleTenths(const double u[3], const double v[3])
{
  return static_cast<int16_t>(Tenths(PairAngle(u, v)) + 0.5);
}

namespace {

bool TetrahedralPlaces(uint8_t polyhedron)
{
  return polyhedron == POLY_TETRA_TWO || polyhedron == POLY_PYRAMIDAL || polyhedron == POLY_TETRAHEDRAL ||
         polyhedron == POLY_TETRAHEDRAL_PI;
}

constexpr int kOpenedRingMin = 8;  // the smallest ring whose atoms take the angles below

// True when one of the atom's bonds lies in a ring of the smallest set of
// fewer than `limit` atoms (a fused benzene, an epoxide).
bool InSmallerRing(const ATOM *a, const RINGS &rings, int limit)
{
  bool found = false;
  for (const BOND *h = a->firstBond; h != nullptr && !found; h = h->next)
    ForEachRing(h, rings, [&](int16_t r, int16_t) {
      found = r < rings.sssrCount && rings.size[r] < limit;
      return !found;
    });
  return found;
}

// Two bonds lie in one ring of the smallest set.
bool SameRing(const BOND *g, const BOND *h, const RINGS &rings)
{
  bool same = false;
  ForEachRing(g, rings, [&](int16_t r, int16_t) {
    ForEachRing(h, rings, [&](int16_t q, int16_t) {
      same = q == r && r < rings.sssrCount;
      return !same;
    });
    return !same;
  });
  return same;
}

// The double bond of carbon x to another carbon when it lies in a ring with
// the bond from x to `along` (null when there is none, and when x lies in a
// ring of fewer than eight atoms, an aromatic one say).
const BOND *RingDoubleBond(const ATOM *x, const ATOM *along, const RINGS &rings)
{
  if (x->element != kCarbon || InSmallerRing(x, rings, kOpenedRingMin)) return nullptr;
  const BOND *toAlong = nullptr, *d = nullptr;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next) {
    if (h->to == along) toAlong = h;
    if (h->order == 2 && h->to->element == kCarbon) d = h;
  }
  return toAlong != nullptr && d != nullptr && SameRing(toAlong, d, rings) ? d : nullptr;
}

// Every atom of the ring is trigonal.
bool TrigonalRing(const RINGS &rings, int16_t ring)
{
  for (int k = 0; k < rings.size[ring]; k++) {
    uint8_t type = rings.bonds[ring][k]->from->polyhedron;
    if (type != POLY_TRIGONAL && type != POLY_TRIGONAL_TWO && type != POLY_PLANAR && type != POLY_BENT) return false;
  }
  return true;
}

// A real neighbour other than a hydrogen or a free electron pair.
bool Heavy(const ATOM *x) { return x->element > kHydrogen; }

int HeavyNeighbours(const ATOM *x)
{
  int n = 0;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next) n += Heavy(h->to);
  return n;
}

// The double bond d (a=b) holds p (a neighbour of a) and the ring neighbour
// of b in a ring with the bond a-p trans, as the configuration of d states
// it (the profile angle of its torsion is the dihedral between the
// references of its two ends, and each other substituent of a trigonal end
// stands half a turn from its reference). False without the torsions' profiles
// (tor null).
bool TransInRing(const BOND *d, const ATOM *p, const RINGS &rings, const TORS *tor)
{
  if (tor == nullptr || d->torsion < 0 || tor[d->torsion].profileCount != 4) return false;
  const TORS &t = tor[d->torsion];
  const BOND *along = t.bond->from == d->from ? t.bond : t.bond->partner;
  if (along->reference == nullptr || along->partner->reference == nullptr) return false;
  const BOND *toP = nullptr;
  for (const BOND *h = d->from->firstBond; h != nullptr; h = h->next)
    if (h->to == p) toP = h;
  for (const BOND *h = d->to->firstBond; h != nullptr && toP != nullptr; h = h->next) {
    if (h == d->partner || !SameRing(h, toP, rings)) continue;
    int32_t dihedral = t.weights[0].profile[0] + (p == along->reference->to ? 0 : kHalfTurn) +
                       (h->to == along->partner->reference->to ? 0 : kHalfTurn);
    return std::abs(NormalAngle(dihedral)) > kHalfTurn / 2;
  }
  return false;
}

// Ring angle at the carbon of a ring double bond d (a=b) between d and the
// ring bond x, from the MMFF94 minima of the medium-ring panel
// (bench/data/coord3d/medium_rings.smi): 127 degrees where a heavy atom
// stands cis to x across the double bond, as in every Z ring ((Z)-
// cyclooctene 125, (Z,Z)-cycloocta-1,5-diene 129, (Z)-cyclodecene 127.5,
// civetone 127) and beside the methyl of a trisubstituted E bond
// (germacrenes and humulene 127 to 129); 123 where a hydrogen does, as in
// E rings of disubstituted bonds (121 to 124.5); 2 to 3 degrees less at a
// carbon with a heavy substituent of its own (125 in Z rings: 124 to 126;
// 120 in E rings: 117 to 121); 118 in (E)-cyclooctene. An oxygen or
// nitrogen in the ring keeps 127 (the enol ether of rifampicin's ansa ring
// 130), and so does a quaternary carbon (humulene and zerumbone 129 and
// 130 beside their gem-dimethyl carbon).
int RingDoubleBondAngle(const BOND *d, const BOND *x, int size, const RINGS &rings, const TORS *tor)
{
  bool geminal = false, cisHeavy = true;
  for (const BOND *h = d->from->firstBond; h != nullptr; h = h->next)
    if (h != d && h != x && Heavy(h->to)) geminal = true;
  if (x->to->element == kCarbon && HeavyNeighbours(x->to) < 4 && TransInRing(d, x->to, rings, tor)) {
    // The substituent of b cis to x is the one outside the ring.
    cisHeavy = false;
    for (const BOND *h = d->to->firstBond; h != nullptr; h = h->next)
      if (h != d->partner && Heavy(h->to) && !SameRing(h, x, rings)) cisHeavy = true;
  }
  if (cisHeavy) return geminal ? 1250 : 1270;
  return size <= 8 ? 1180 : geminal ? 1200 : 1230;
}

// Ring angle at a tetrahedral atom a next to the carbon x of a ring double
// bond d: 113 degrees (111 to 115 in Z rings of 8 to 17 atoms) and 115 in
// rings of eight; beside an E bond 111 in rings of up to eleven atoms (108
// to 113: E-cyclononene, E-cyclodecene, caryophyllene, humulene) and 108 in
// (E)-cyclooctene.
int AllylicAngle(const BOND *d, const ATOM *a, int size, const RINGS &rings, const TORS *tor)
{
  if (TransInRing(d, a, rings, tor)) return size <= 8 ? 1080 : size <= 11 ? 1110 : 1130;
  return size <= 8 ? 1150 : 1130;
}

// Ring angle, tenths of a degree, of an atom between ring bonds h1 and h2
// in a ring of `size` atoms that stands alone; 0 keeps the polyhedron's
// angle. The values are the mean angles of the MMFF94 minima of the parent
// rings (tests/data/coord3d/rings): at the tetrahedral atoms of cyclooctane
// 116 degrees, of cyclononane to cycloundecane 115 to 117, of cyclododecane
// to cyclooctadecane 113 to 115 (at the tetrahedral angle the hydrogens
// inside the ring collide), 4 more at an atom that also lies in a ring of
// three or four atoms (bicyclo[7.2.0]undecanes and caryophyllenes 120 to
// 124, bicyclo[7.1.0]decane 118); at a ring carbonyl carbon next to
// nitrogen 114 (caprylolactam 113, laurolactam 114) and next to oxygen 111
// (lactones of 10 to 16 atoms and the erythronolides, 110 to 111.5). A
// ketone keeps the trigonal 120 (its rings give 117 to 119). The atoms of
// and next to a ring double bond: RingDoubleBondAngle and AllylicAngle.
int MediumRingAngle(const BOND *h1, const BOND *h2, int16_t ring, const RINGS &rings, const TORS *tor)
{
  const ATOM *a = h1->from;
  int size = rings.size[ring];
  if (TetrahedralPlaces(a->polyhedron)) {
    int plain = size <= 8 ? 1160 : size <= 11 ? 1170 : 1140;
    if (InSmallerRing(a, rings, 5)) return plain + 40;
    for (const BOND *h : {h1, h2})
      if (const BOND *d = RingDoubleBond(h->to, a, rings)) return AllylicAngle(d, a, size, rings, tor);
    return plain;
  }
  if ((a->polyhedron != POLY_TRIGONAL && a->polyhedron != POLY_TRIGONAL_TWO) || a->element != kCarbon ||
      InSmallerRing(a, rings, kOpenedRingMin))
    return 0;
  if (h1->order == 2 || h2->order == 2) {
    // A ring of trigonal atoms only (a porphyrin's inner ring) is flat: its
    // double bonds have no configuration in it.
    const BOND *d = h1->order == 2 ? h1 : h2;
    if (d->to->element != kCarbon) return 0;
    return TrigonalRing(rings, ring) ? 1270 : RingDoubleBondAngle(d, d == h1 ? h2 : h1, size, rings, tor);
  }
  const BOND *exocyclic = nullptr;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->order == 2) exocyclic = h;
  if (exocyclic == nullptr || exocyclic->to->element != kOxygen) return 0;
  uint8_t e1 = h1->to->element, e2 = h2->to->element;
  if (e1 == kOxygen || e2 == kOxygen) return 1110;
  return e1 == kNitrogen || e2 == kNitrogen ? 1140 : 0;
}

// The directions of the atom's tetrahedral places, where every half-edge
// has one (else the directions stay).
void DirectionsAtPlaces(ATOM *a)
{
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (DirectionOfCode(h->upDown, 0, 601, 4) == nullptr) return;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) Copy(DirectionOfCode(h->upDown, 0, 601, 4), h->direction);
}

// The rings of eight atoms that stand alone (the bonds they share are
// double or aromatic ones) and the larger rings that get ring models of
// their own: their atoms take the ring angles of medium and large rings.
void OpenedRings(const RINGS &rings, const PEX &pex, bool *opened)
{
  auto rigid = [&](const BOND *h) {
    return static_cast<uint16_t>(pex.aromaticity[h->bondNumber]) > 3000 || h->order == 2;
  };
  for (int16_t r = 0; r < rings.sssrCount; r++)
    opened[r] = rings.size[r] >= kOpenedRingMin && OpenedRing(rings, r, rigid);
}

}  // namespace

int16_t SmallRingAngleDeficit(const BOND *h1, const BOND *h2, const RINGS &rings, const bool *opened,
                              const TORS *tor)
{
  // The two ring chains are walked side by side in increasing ring order.
  int16_t r1 = h1->ring, p1 = h1->position, r2 = h2->ring, p2 = h2->position;
  int size = 257;
  int16_t smallest = -1;
  for (int steps = 0; r1 >= 0 && r2 >= 0 && steps < 2 * kMaxRings; steps++) {
    if (r1 == r2 && rings.size[r1] < size) size = rings.size[r1], smallest = r1;
    if (r1 <= r2) {
      int16_t r = rings.nextRing[r1][p1];
      p1 = rings.nextPosition[r1][p1];
      r1 = r;
    } else {
      int16_t r = rings.nextRing[r2][p2];
      p2 = rings.nextPosition[r2][p2];
      r2 = r;
    }
  }
  int ideal = size == 3 ? 600 : size == 4 ? 900 : size == 5 ? 1050 : 0;
  if (ideal == 0 && opened != nullptr && smallest >= 0 && opened[smallest]) ideal = MediumRingAngle(h1, h2, smallest, rings, tor);
  if (ideal == 0) return 0;
  return static_cast<int16_t>(ideal - PairAngleTenths(h1->direction, h2->direction));
}

bool BendToRingAngles(ATOM *a, const int16_t *deficits, int maxSteps)
{
  BOND *halfEdges[kMaxBendHalfEdges];
  int n = 0;
  for (BOND *h = a->firstBond; h != nullptr && n < kMaxBendHalfEdges; h = h->next) halfEdges[n++] = h;
  auto indexOf = [&](const BOND *h) {
    for (int k = 0; k < n; k++)
      if (halfEdges[k] == h) return k;
    return 0;
  };
  double target[kMaxBendAngles];
  for (int k = 0; k < a->angleCount; k++) {
    const BANG &pair = a->firstAngle[k];
    target[k] = deficits[k] == 0 ? -100.0
                                  : Radians(deficits[k]) + PairAngle(pair.first->direction, pair.second->direction);
  }
  // A constrained pair still to be bent.
  auto off = [&](int k) {
    if (target[k] < -99.0) return false;
    double angle = PairAngle(a->firstAngle[k].first->direction, a->firstAngle[k].second->direction);
    return std::fabs(angle - target[k]) >= 0.01 && angle >= 1e-10 && angle < kPi;
  };
  for (int step = 0; step < maxSteps; step++) {
    double rotation[kMaxBendHalfEdges][3] = {};
    int count = 0;
    for (int k = 0; k < a->angleCount; k++) {
      if (!off(k)) continue;
      const BANG &pair = a->firstAngle[k];
      double angle = PairAngle(pair.first->direction, pair.second->direction);
      count++;
      double delta = (angle - target[k]) / 2.0;
      double axis[3];
      kreuzp(pair.first->direction, pair.second->direction, axis);
      double length = std::sqrt(Dot(axis, axis));
      if (length <= 0.0) continue;
      double scale = std::sin(delta) / length;
      for (double &c : axis) c *= scale;
      int i1 = indexOf(pair.first), i2 = indexOf(pair.second);
      for (int c = 0; c < 3; c++) rotation[i1][c] += axis[c], rotation[i2][c] -= axis[c];
      for (int g = 0; g < n; g++) {
        double w = Dot(halfEdges[g]->direction, axis);
        if (delta < 0.0) w = -w;
        double turn[3];
        kreuzp(halfEdges[g]->direction, axis, turn);
        for (int c = 0; c < 3; c++) rotation[g][c] += w * turn[c];
      }
    }
    if (count == 0) return true;
    double q = 0.0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int g = 0; g < n; g++) {
      double v[3];
      for (int c = 0; c < 3; c++) v[c] = rotation[g][c] / count;
      q += Dot(v, v);
      for (int c = 0; c < 3; c++) sum[c] += v[c];
      double m[9];
      rotmat(v, m);
      mvec33(m, halfEdges[g]->direction, halfEdges[g]->direction);
    }
    if (q - Dot(sum, sum) <= 1e-8) return true;
  }
  for (int k = 0; k < a->angleCount; k++)
    if (off(k)) return false;
  return true;
}

void BendRingAngles(ATOM *a, const RINGS &rings, int maxSteps, const bool *opened, const TORS *tor)
{
  int16_t deficits[kMaxBendAngles];
  bool bend = false;
  for (int k = 0; k < a->angleCount; k++) {
    deficits[k] = SmallRingAngleDeficit(a->firstAngle[k].first, a->firstAngle[k].second, rings, opened, tor);
    bend = bend || deficits[k] != 0;
  }
  // The bending has no natural end; an atom still off after the cap keeps
  // the angles reached, and the user is told.
  if (bend && !BendToRingAngles(a, deficits, maxSteps))
    ShowWarning(Format("Warning: ring angles at atom %hd not reached in %d bending steps", a->outNumber, maxSteps).c_str());
}

StepResult anglen(FRAG &frag, RINGS &rings, PEX &pex)
{
  RefineLactamOrders(frag, rings, pex);
  if (AssignPolyhedronTypes(frag, pex) != STEP_DONE) return STEP_REPORTED;
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    // A pyramidal sulfur keeps its configuration, as it does in the flask.
    if ((a->polyhedron != POLY_PYRAMIDAL && a->polyhedron != POLY_FLATTENED) || IsPyramidalSulfur(a))
      a->flags &= static_cast<uint16_t>(~ATOM_INVERTIBLE);
  }
  for (int i = 0; i < frag.atomCount; i++) {
    for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
      if (h->halfEdge > h->partner->halfEdge) continue;
      int32_t length = GroupBondLength(h, EndRadius(h->partner, pex) + EndRadius(h, pex), pex);
      h->length = h->partner->length = static_cast<uint16_t>(length);
    }
  }
  // The rings of eight atoms that stand alone (the bonds they share are
  // double or aromatic ones, as the torsion classes will say) and the
  // larger rings that get ring models of their own: their atoms take the
  // ring angles of medium and large rings.
  bool opened[kMaxRings] = {};
  OpenedRings(rings, pex, opened);
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    if (SetIdealDirections(a, pex) != STEP_DONE) return STEP_REPORTED;
    if (a->polyhedron == POLY_FLATTENED || a->polyhedron == POLY_PLANAR) {
      if (IsStrainedFusion(a, rings, pex))
        ShapeStrainedFusion(a, rings, pex);
      else if (IsThreeRingNitrogen(a, rings))
        DirectionsAtPlaces(a);
    }
    ShapeGroupAngles(a);
    BendRingAngles(a, rings, kMaxBendSteps, opened);
  }
  return STEP_DONE;
}

void BendRingDoubleBondAngles(FRAG &frag, RINGS &rings, const PEX &pex, const TORS *tor)
{
  bool opened[kMaxRings] = {};
  OpenedRings(rings, pex, opened);
  for (int i = 0; i < frag.atomCount; i++) {
    ATOM *a = frag.atoms[i];
    // The atoms whose ring angles the configurations change: the carbons
    // of ring double bonds and their ring neighbours in E rings.
    bool changed = false;
    for (int k = 0; k < a->angleCount && !changed; k++) {
      const BANG &pair = a->firstAngle[k];
      changed = SmallRingAngleDeficit(pair.first, pair.second, rings, opened, tor) !=
                SmallRingAngleDeficit(pair.first, pair.second, rings, opened);
    }
    if (changed) BendRingAngles(a, rings, kMaxBendSteps, opened, tor);
  }
}

}  // namespace tavrel
