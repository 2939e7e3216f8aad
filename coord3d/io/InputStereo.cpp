// Stereo descriptors of the input: the last step of each standardiser turns
// wedge and hash marks, atom parities, double-bond descriptors and Fischer
// centres into position codes on the half-edges (geometry x 100 + place).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "Elements.h"
#include "GraphClasses.h"
#include "Reporter.h"
#include "Standardise.h"
#include "StepResult.h"

namespace tavrel {

namespace {

constexpr double kTiny = 1e-10;
// Depths closer to 0 than this count as none.
constexpr double kZeroDepth = 1e-4;
// The volume of the tetrahedron of unit bond vectors (1.54 for an ideal
// centre) below which a centre in space counts as flat.
constexpr double kFlatVolume = 0.05;
constexpr int16_t kDoubleBondCode = 399;

const int8_t kPyramidTable[27] = {-1, -1, 0, -1, -1, 0, 0, 0, 0, -1, -1, 0, -1, 0,
                                  1,  0,  1, 1,  0,  0, 0, 0, 1, 1,  0, 1,  1};

const int8_t kTetrahedronTable[81] = {
    0,  -1, -1, 1,  0,  0, 1, 0, 0, -1, -1, -1, 0,  -1, -1, 0, 0,  0, -1, -1, -1, 0, -1, -1, 0, 0, -1,
    1,  0,  0,  1,  1,  0, 1, 1, 0, 0,  -1, -1, 1,  0,  -1, 1, 1,  0, 0,  -1, -1, 0, -1, -1, 0, 0, -1,
    1,  0,  0,  1,  1,  0, 1, 1, 1, 0,  0,  0,  1,  1,  0,  1, 1,  1, 0,  0,  -1, 0, 0,  -1, 1, 1, 0};

struct BipyramidRow {
  int key;
  int8_t places[5];
  int8_t rosdalPlaces[5];
};

const BipyramidRow kBipyramidTable[20] = {
    {41, {4, 1, 3, 2, 5}, {3, 1, 4, 2, 5}},  {43, {2, 5, 4, 1, 3}, {2, 5, 3, 1, 4}},
    {49, {1, 3, 2, 4, 5}, {1, 4, 2, 3, 5}},  {67, {4, 5, 1, 3, 2}, {3, 5, 1, 4, 2}},
    {95, {3, 2, 5, 4, 1}, {4, 2, 5, 3, 1}},  {97, {5, 1, 3, 2, 4}, {5, 1, 4, 2, 3}},
    {103, {2, 4, 5, 1, 3}, {2, 3, 5, 1, 4}}, {113, {4, 5, 1, 3, 2}, {3, 5, 1, 4, 2}},
    {115, {3, 2, 4, 5, 1}, {4, 2, 3, 5, 1}}, {119, {1, 3, 2, 4, 5}, {1, 4, 2, 3, 5}},
    {123, {1, 3, 2, 5, 4}, {1, 4, 2, 5, 3}}, {127, {3, 2, 5, 4, 1}, {4, 2, 5, 3, 1}},
    {129, {5, 4, 1, 3, 2}, {5, 3, 1, 4, 2}}, {139, {2, 5, 4, 1, 3}, {2, 5, 3, 1, 4}},
    {145, {4, 1, 3, 2, 5}, {3, 1, 4, 2, 5}}, {147, {3, 2, 4, 5, 1}, {4, 2, 3, 5, 1}},
    {175, {5, 4, 1, 3, 2}, {5, 3, 1, 4, 2}}, {193, {1, 3, 2, 5, 4}, {1, 4, 2, 5, 3}},
    {199, {2, 4, 5, 1, 3}, {2, 3, 5, 1, 4}}, {201, {5, 1, 3, 2, 4}, {5, 1, 4, 2, 3}},
};

const int16_t kDoubleBondRosdal[16] = {302, 301, 301, 302, 302, 301, 304, 303,
                                       302, 301, 302, 301, 302, 301, 303, 304};
const int16_t kDoubleBondCtx[16] = {302, 301, 302, 301, 302, 301, 304, 303,
                                    302, 301, 301, 302, 302, 301, 303, 304};

// One neighbour of a centre in angle order.
struct NeighbourRecord {
  BOND *h;
  double angle;
  int mark;  // 0 up, 1 plain, 2 down
};

bool IsAddedHydrogen(const ATOM *a) { return a->element == kHydrogen && a->outNumber == 0; }
bool IsPlaced(const ATOM *a) { return a->x != kNotPlaced; }
bool HasParity(const ATOM *a) { return a->stereo == 1 || a->stereo == -1; }
int SortKey(const BOND *h) { return h->to->outNumber == 0 ? 257 : h->to->outNumber; }

struct Counts {
  int n = 0;  // half-edges of non-zero order
  int m = 0;  // double bonds
};

Counts CountBonds(const ATOM *a)
{
  Counts c;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->order != 0) c.n++;
    if (h->order == 2) c.m++;
  }
  return c;
}

// The end of a double bond whose neighbours take double-bond codes (a
// pyramidal sulfur takes the codes of a centre instead).
bool DoubleBondEnd(const ATOM *a, const Counts &c) { return c.m == 1 && c.n < 4 && !IsPyramidalSulfur(a); }

// Stable ascending sort of half-edges by the sort key of their to-atoms.
void SortByInputNumber(std::vector<BOND *> &h)
{
  for (size_t pass = 0; pass + 1 < h.size(); pass++)
    for (size_t i = 0; i + 1 < h.size(); i++)
      if (SortKey(h[i + 1]) < SortKey(h[i])) std::swap(h[i], h[i + 1]);
}

std::vector<BOND *> FirstHalfEdges(ATOM *a, size_t count)
{
  std::vector<BOND *> h;
  for (BOND *b = a->firstBond; b != nullptr && h.size() < count; b = b->next) h.push_back(b);
  SortByInputNumber(h);
  return h;
}

// Codes of a tetrahedral centre from its parity (odd: a molfile's parity 1).
void TetrahedronFromParity(ATOM *a, bool odd)
{
  std::vector<BOND *> h = FirstHalfEdges(a, 4);
  if (h.size() < 4) return;
  h[0]->upDown = 601;
  h[1]->upDown = odd ? 603 : 602;
  h[2]->upDown = odd ? 602 : 603;
  h[3]->upDown = 604;
}

void TetrahedronFromParity(ATOM *a) { TetrahedronFromParity(a, a->stereo == -1); }

// Molfile parities and BRCT/CTX descriptors give the third place the other
// way round.
void PyramidFromParity(ATOM *a, bool odd, bool descriptor)
{
  std::vector<BOND *> h = FirstHalfEdges(a, 3);
  if (h.size() < 3) return;
  h[0]->upDown = 601;
  h[1]->upDown = 602;
  h[2]->upDown = (odd != descriptor) ? 604 : 603;
}

void PyramidFromParity(ATOM *a, bool descriptor) { PyramidFromParity(a, a->stereo == -1, descriptor); }

// A record is given in space when all its input atoms were read with a
// depth and they do not all lie in the plane z = 0: crystal ligands,
// docking poses and other builders write such records, mostly without any
// wedge or parity.
bool IsInSpace(const MOLECULE &mol)
{
  bool deep = false;
  for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    if (a->outNumber == 0) continue;
    if (a->z == kNotPlaced || !std::isfinite(a->z)) return false;
    if (std::fabs(a->z) > kZeroDepth) deep = true;
  }
  return deep;
}

// The bond from a to b lies in a ring: b reaches a without it.
bool InRing(const ATOM *a, const ATOM *b)
{
  std::vector<const ATOM *> seen{b}, todo{b};
  while (!todo.empty()) {
    const ATOM *x = todo.back();
    todo.pop_back();
    for (const BOND *h = x->firstBond; h != nullptr; h = h->next) {
      if (h->order == 0 || (x == b && h->to == a)) continue;
      if (h->to == a) return true;
      if (std::find(seen.begin(), seen.end(), h->to) != seen.end()) continue;
      seen.push_back(h->to);
      todo.push_back(h->to);
    }
  }
  return false;
}

// A four-bonded atom whose configuration a record in space states: its
// neighbours all differ, or one pair of them alike are its two ring
// branches (a ring atom whose substituent stands cis or trans to others of
// its ring). Others (a ring's CH2, a cage's bridgeheads alike by
// constitution) take theirs from formal stereochemistry, as an atom
// without a wedge does: the ring models then place them as a drawing's.
bool ReadsSpace(const ATOM *a, const std::map<const ATOM *, int> &classes)
{
  std::vector<std::pair<int, const ATOM *>> around;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->order != 0) around.push_back({classes.at(h->to), h->to});
  std::sort(around.begin(), around.end());
  int pairs = 0;
  const ATOM *pair[2] = {nullptr, nullptr};
  for (size_t k = 0; k + 1 < around.size(); k++)
    if (around[k].first == around[k + 1].first) {
      pairs++;
      pair[0] = around[k].second, pair[1] = around[k + 1].second;
    }
  if (pairs == 0) return true;
  return pairs == 1 && InRing(a, pair[0]) && InRing(a, pair[1]);
}

// A centre that takes its configuration from the coordinates of a record
// in space: four bonded neighbours (a hydrogen the standardisation added
// among them), or three around a phosphorus, arsenic, sulfur or selenium
// whose lone pair makes it a stable pyramid, as other toolkits read such
// records. A three-bonded nitrogen inverts and is no centre.
bool SpaceCentre(const ATOM *a, const Counts &c, const std::map<const ATOM *, int> &classes)
{
  if (c.n == 4) return ReadsSpace(a, classes);
  if (c.n != 3) return false;
  switch (a->element) {
    case kPhosphorus: case kArsenic: return a->charge == 0 && c.m == 0;
    case kSulfur: case kSelenium: return (a->charge == 0 && c.m == 1) || (a->charge == 1 && c.m == 0);
    default: return false;
  }
}

// The parity of a centre as a molfile counts it, from the coordinates in
// space: neighbours by input number (an added hydrogen, or the lone pair of
// a pyramid, last), seen with the last one behind, the first three
// clockwise give the odd parity. A hydrogen added by standardisation, and
// the lone pair, stand opposite the other three. 0 when the centre is flat
// or a neighbour is not placed.
int SpaceParity(ATOM *a, size_t count)
{
  std::vector<BOND *> h = FirstHalfEdges(a, count);
  if (h.size() != count || CountBonds(a).n != static_cast<int>(count)) return 0;
  double v[4][3] = {};
  size_t placed = 0;
  for (BOND *b : h) {
    if (IsAddedHydrogen(b->to) && placed == 3) break;
    if (!IsPlaced(b->to) || b->to->z == kNotPlaced) return 0;
    double d[3] = {b->to->x - a->x, b->to->y - a->y, b->to->z - a->z};
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= kTiny) return 0;
    for (int k = 0; k < 3; k++) v[placed][k] = d[k] / length;
    placed++;
  }
  if (placed < 3) return 0;
  if (placed == 3)
    for (int k = 0; k < 3; k++) v[3][k] = -(v[0][k] + v[1][k] + v[2][k]);
  double e[3][3];
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) e[i][k] = v[i][k] - v[3][k];
  double volume = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                  e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                  e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  if (!(std::fabs(volume) >= kFlatVolume)) return 0;
  // Counterclockwise seen from the side away from the last: even.
  return volume > 0 ? 2 : 1;
}

// Codes of a centre of a record in space, from its coordinates.
void CodesFromSpace(ATOM *a, const Counts &c)
{
  int parity = SpaceParity(a, static_cast<size_t>(c.n));
  if (parity == 0) return;
  if (c.n == 4)
    TetrahedronFromParity(a, parity == 1);
  else
    PyramidFromParity(a, parity == 1, false);
}

StepResult SortNeighboursByAngle(ATOM *a, const Standardiser &s, std::vector<NeighbourRecord> &records)
{
  records.clear();
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->order == 0) continue;
    double dx = h->to->x - a->x;
    double dy = h->to->y - a->y;
    if (std::fabs(dx) <= kTiny && std::fabs(dy) <= kTiny) return ReportStandardError(s, s.tooClose);
    int mark = h->upDown > 0 ? 0 : h->upDown < 0 ? 2 : 1;
    records.push_back({h, std::atan2(dy, dx), mark});
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const NeighbourRecord &x, const NeighbourRecord &y) { return x.angle < y.angle; });
  return STEP_DONE;
}

StepResult PyramidFromMarks(std::vector<NeighbourRecord> &r, const Standardiser &s)
{
  int value = kPyramidTable[9 * r[0].mark + 3 * r[1].mark + r[2].mark];
  if (value == 0) return ReportStandardError(s, s.pyramid);
  r[0].h->upDown = 601;
  r[1].h->upDown = 602;
  r[2].h->upDown = value > 0 ? 603 : 604;
  return STEP_DONE;
}

StepResult TetrahedronFromMarks(const ATOM *a, std::vector<NeighbourRecord> &r, const Standardiser &s)
{
  int value = kTetrahedronTable[27 * r[0].mark + 9 * r[1].mark + 3 * r[2].mark + r[3].mark];
  if (value == 0) {
    SetDetail("\nCombination at atom %hd (0 : up, 1 : even, 2 : down) %2d %2d %2d %2d", a->outNumber, r[0].mark,
              r[1].mark, r[2].mark, r[3].mark);
    return ReportStandardError(s, s.tetrahedron);
  }
  r[0].h->upDown = 601;
  r[1].h->upDown = 602;
  r[2].h->upDown = value > 0 ? 603 : 604;
  r[3].h->upDown = value > 0 ? 604 : 603;
  return STEP_DONE;
}

StepResult BipyramidFromMarks(std::vector<NeighbourRecord> &r, const Standardiser &s)
{
  int key = 81 * r[0].mark + 27 * r[1].mark + 9 * r[2].mark + 3 * r[3].mark + r[4].mark;
  for (const BipyramidRow &row : kBipyramidTable) {
    if (row.key != key) continue;
    const int8_t *places = s.family == StereoFamily::Rosdal ? row.rosdalPlaces : row.places;
    for (int i = 0; i < 5; i++) r[static_cast<size_t>(i)].h->upDown = static_cast<int16_t>(900 + places[i]);
    return STEP_DONE;
  }
  return ReportStandardError(s, s.bipyramid);
}

// Codes from the wedge and hash marks around a centre of three to five
// neighbours.
StepResult CodesFromMarks(ATOM *a, int n, const Standardiser &s)
{
  std::vector<NeighbourRecord> records;
  if (SortNeighboursByAngle(a, s, records) != STEP_DONE) return STEP_REPORTED;
  if (n == 3) return PyramidFromMarks(records, s);
  if (n == 4) return TetrahedronFromMarks(a, records, s);
  if (n == 5) return BipyramidFromMarks(records, s);
  return STEP_DONE;
}

// The marked neighbour lies between the two other drawn ones, all three
// within half a turn: then the implicit hydrogen is read opposite the
// marked one, in the open side of the drawing (IUPAC Recommendations 2006,
// Graphical representation of stereochemical configuration, Pure Appl.
// Chem. 78, 1897). The hydrogen under the marked neighbour would stand on
// the same side as the two others, which no tetrahedron allows, and would
// read the centre mirrored.
bool MarkBetweenOthers(const ATOM *x, const BOND *mark, const BOND *hydrogen)
{
  double u[2][2];
  int others = 0;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next) {
    if (h->order == 0 || h == mark || h == hydrogen || others == 2) continue;
    u[others][0] = h->to->x - x->x;
    u[others][1] = h->to->y - x->y;
    others++;
  }
  if (others != 2) return false;
  double w[2] = {mark->to->x - x->x, mark->to->y - x->y};
  auto cross = [](const double *a, const double *b) { return a[0] * b[1] - a[1] * b[0]; };
  double span = cross(u[0], u[1]);
  if (std::fabs(span) <= kTiny) return false;
  // w inside the smaller angle of u0 and u1 (less than half a turn).
  return cross(u[0], w) * span > kTiny && cross(w, u[1]) * span > kTiny;
}

// An added hydrogen at a centre with one mark takes the marked neighbour's
// drawing position and the opposite mark, so the centre is fully drawn;
// when the marked neighbour lies between the two others, it stands
// opposite the marked one, unmarked.
void CompleteAddedHydrogen(ATOM *x)
{
  int nonZero = 0, added = 0, marked = 0;
  BOND *hydrogen = nullptr;
  BOND *mark = nullptr;
  for (BOND *h = x->firstBond; h != nullptr; h = h->next) {
    if (h->order == 0) continue;
    nonZero++;
    if (IsAddedHydrogen(h->to)) {
      added++;
      hydrogen = h;
    }
    if (h->upDown != 0) {
      marked++;
      mark = h;
    }
  }
  if (nonZero != 4 || added != 1 || marked != 1 || mark == hydrogen) return;
  ShowWarning(Format("Warning: up/down at atom %hd added", x->outNumber).c_str());
  if (MarkBetweenOthers(x, mark, hydrogen)) {
    hydrogen->to->x = 2.0 * x->x - mark->to->x;
    hydrogen->to->y = 2.0 * x->y - mark->to->y;
    return;
  }
  hydrogen->to->x = mark->to->x;
  hydrogen->to->y = mark->to->y;
  bool down = mark->upDown < 1;
  mark->upDown = down ? -1 : 1;
  hydrogen->upDown = down ? 1 : -1;
}

bool Qualifies(const ATOM *x, bool anyDescriptor)
{
  if (anyDescriptor ? x->stereo != 0 : HasParity(x)) return true;
  int count = 0;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next) {
    if (!IsPlaced(h->to)) return false;
    count++;
  }
  return count > 2;
}

// Marks of x still to judge (wedges and hashes seen from either end).
int MarkCount(const ATOM *x)
{
  int marks = 0;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next)
    if (h->upDown != 0 && std::abs(h->upDown) <= 2) marks++;
  return marks;
}

// x is drawn as a centre: no parity, more than two neighbours, every one of
// them placed but for at most one hydrogen added by standardisation at an
// atom of four neighbours (which CompleteAddedHydrogen places).
bool DrawnCentre(const ATOM *x)
{
  if (HasParity(x)) return false;
  int all = 0, added = 0;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next) {
    all++;
    if (IsAddedHydrogen(h->to))
      added++;
    else if (!IsPlaced(h->to))
      return false;
  }
  return all > 2 && (added == 0 || (added == 1 && CountBonds(x).n == 4));
}

// x reads its configuration from its marks: a drawn centre whose added
// hydrogen, if it has one, its one mark will place.
bool ReadsItsMarks(const ATOM *x)
{
  if (!DrawnCentre(x)) return false;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next)
    if (IsAddedHydrogen(h->to)) return MarkCount(x) == 1;
  return true;
}

// Classes of the atoms by their surroundings: element, charge and number of
// bonded neighbours, refined by the classes of the neighbours.
std::map<const ATOM *, int> SurroundingClasses(const MOLECULE &mol)
{
  std::vector<const ATOM *> atoms;
  std::map<const ATOM *, int> index;
  for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    index.emplace(a, static_cast<int>(atoms.size()));
    atoms.push_back(a);
  }
  LabelledGraph graph;
  graph.neighbours.resize(atoms.size());
  std::map<std::vector<int>, int> labels;
  for (size_t v = 0; v < atoms.size(); v++) {
    const ATOM *a = atoms[v];
    std::vector<int> start{a->element, a->charge, CountBonds(a).n};
    graph.label.push_back(labels.emplace(start, static_cast<int>(labels.size())).first->second);
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (h->order != 0) graph.neighbours[v].push_back({index.at(h->to), 0});
  }
  std::vector<int> cls = RefinedClasses(graph);
  std::map<const ATOM *, int> classes;
  for (size_t v = 0; v < atoms.size(); v++) classes[atoms[v]] = cls[v];
  return classes;
}

// Four bonded neighbours of which no two are alike: x may be a stereocentre.
bool PossibleCentre(const ATOM *x, const std::map<const ATOM *, int> &classes)
{
  std::vector<int> around;
  for (const BOND *h = x->firstBond; h != nullptr; h = h->next)
    if (h->order != 0) around.push_back(classes.at(h->to));
  std::sort(around.begin(), around.end());
  return around.size() == 4 && std::adjacent_find(around.begin(), around.end()) == around.end();
}

// A molfile's wedge or hash gives the configuration of its narrow end; its
// wide end says nothing of the atom there. Drawings of fused rings put the
// wide end of one centre's wedge at the next centre, which has a wedge of
// its own: wherever the narrow end reads its marks, the mark is taken from
// the wide end, so that every centre is read from its own marks (before, a
// centre with its own mark and such a wide end, whose implicit hydrogen
// could then not be placed, was refused with "Incomplete information of
// up/down bonds." when its own mark came first in its list). A mark whose
// narrow end cannot read it (a wedge drawn from a substituent to its
// centre) stays for the wide end. A possible stereocentre left without
// marks is open: it is warned of, and formal stereochemistry gives it a
// configuration.
void ClearWideEnds(MOLECULE &mol)
{
  std::vector<const ATOM *> cleared;
  // Taking a wide end away can leave a centre with the one mark that
  // places its hydrogen: repeat until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next)
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        if (!h->narrowEnd || h->partner->upDown == 0 || !ReadsItsMarks(a)) continue;
        h->partner->upDown = 0;
        cleared.push_back(h->to);
        changed = true;
      }
  }
  std::map<const ATOM *, int> classes;
  for (const ATOM *x = mol.firstAtom; x != nullptr; x = x->next) {
    if (std::find(cleared.begin(), cleared.end(), x) == cleared.end()) continue;
    if (MarkCount(x) != 0 || CountBonds(x).n != 4 || !DrawnCentre(x)) continue;
    if (classes.empty()) classes = SurroundingClasses(mol);
    if (PossibleCentre(x, classes))
      ShowWarning(Format("Warning: undefinded stereo center at atom %hd", x->outNumber).c_str());
  }
}

// What CheckUpDown makes of one mark.
enum MarkCheck : int16_t {
  MARK_DROPPED = 0,
  MARK_KEPT = 1,
  MARK_REPORTED = 2,  // an error, reported
};

// Judges one mark of h (from A to B).
MarkCheck CheckUpDown(BOND *h, const Standardiser &s)
{
  bool rosdal = s.family == StereoFamily::Rosdal;
  ATOM *a = h->from;
  ATOM *b = h->to;
  if (!rosdal && HasParity(a)) {
    h->upDown = 0;
    return MARK_DROPPED;
  }
  CompleteAddedHydrogen(a);
  CompleteAddedHydrogen(b);
  // Places of a five-coordinate centre (901..905) are codes already.
  if (std::abs(h->upDown) > 2) return MARK_DROPPED;
  int t = (Qualifies(a, rosdal) ? 1 : 0) + (Qualifies(b, rosdal) ? 2 : 0);
  int sMark = std::abs(h->upDown) - 1;
  if ((t == 1 || t == 3) && sMark == 0) return MARK_KEPT;
  if ((t == 1 || t == 3) && sMark == 1) {
    h->upDown = static_cast<int16_t>(h->upDown / 2);
    return MARK_KEPT;
  }
  if (t == 2 && sMark == 1) {
    h->upDown = 0;
    return MARK_DROPPED;
  }
  SetDetail("\nOccurred at atom %hd", a->outNumber);
  ReportStandardError(s, s.incomplete);
  return MARK_REPORTED;
}

// Marks of all half-edges of a; r is the result for the last marked one.
StepResult CheckMarks(ATOM *a, const Standardiser &s, int &r)
{
  r = 0;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h->upDown == 0) continue;
    MarkCheck result = CheckUpDown(h, s);
    if (result == MARK_REPORTED) return STEP_REPORTED;
    r = result;
  }
  return STEP_DONE;
}

// A molecule is drawn when its input atoms do not all stand on one point.
// The generator writes constitutions with every coordinate zero: such a
// record says nothing about its double bonds.
bool IsDrawn(const MOLECULE &mol)
{
  const ATOM *first = nullptr;
  for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    if (a->outNumber == 0) continue;
    if (first == nullptr)
      first = a;
    else if (a->x != first->x || a->y != first->y)
      return true;
  }
  return false;
}

// The plane a double bond's configuration is read in. A drawing's plane is
// its own; in a record in space, the plane of the bond and a substituent,
// with one frame for both ends: the bond's direction from its end of lower
// input number, and across it the substituent of lowest input number. Seen
// from the drawing's z axis a bond nearly edge-on can show its
// substituents on the wrong sides (retinoic acid's and beta-carotene's
// polyene given with hydrogens was built with three bonds inverted).
struct BondPlane {
  bool inSpace = false;
  double e[2][3] = {};
  // The vector from `from` to `to` in the plane.
  void In(const ATOM *from, const ATOM *to, double out[2]) const
  {
    double d[3] = {to->x - from->x, to->y - from->y, inSpace ? to->z - from->z : 0.0};
    if (!inSpace) {
      out[0] = d[0], out[1] = d[1];
      return;
    }
    for (int k = 0; k < 2; k++) out[k] = d[0] * e[k][0] + d[1] * e[k][1] + d[2] * e[k][2];
  }
};

BondPlane PlaneOf(const ATOM *a, const ATOM *b, bool inSpace)
{
  BondPlane plane;
  if (!inSpace) return plane;
  const ATOM *p = a->outNumber < b->outNumber ? a : b, *q = p == a ? b : a;
  double u[3] = {q->x - p->x, q->y - p->y, q->z - p->z};
  double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  if (length <= kTiny) return plane;
  for (int k = 0; k < 3; k++) u[k] /= length;
  for (const ATOM *end : {p, q}) {
    const ATOM *best = nullptr;
    double w[3] = {};
    for (const BOND *h = end->firstBond; h != nullptr; h = h->next) {
      const ATOM *x = h->to;
      if (x == p || x == q || h->order == 0 || !IsPlaced(x) || x->z == kNotPlaced) continue;
      if (best != nullptr && x->outNumber >= best->outNumber) continue;
      double d[3] = {x->x - end->x, x->y - end->y, x->z - end->z};
      double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
      double across[3] = {d[0] - along * u[0], d[1] - along * u[1], d[2] - along * u[2]};
      double n = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
      if (n <= 0.1 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) continue;
      best = x;
      for (int k = 0; k < 3; k++) w[k] = across[k] / n;
    }
    if (best == nullptr) continue;
    plane.inSpace = true;
    for (int k = 0; k < 3; k++) plane.e[0][k] = u[k], plane.e[1][k] = w[k];
    return plane;
  }
  return plane;
}

// Codes at a double bond drawn in 2D, from the drawing's coordinates, or at
// one of a record in space, from the bond's plane; in an undrawn molecule
// the plain substituents are left to formal stereochemistry.
StepResult DrawnDoubleBond(ATOM *a, const Standardiser &s, bool drawn, bool inSpace)
{
  bool rosdal = s.family == StereoFamily::Rosdal;
  BOND *doubleBond = nullptr;
  for (BOND *h = a->firstBond; h != nullptr && doubleBond == nullptr; h = h->next)
    if (h->order == 2) doubleBond = h;
  doubleBond->upDown = kDoubleBondCode;
  const BondPlane plane = PlaneOf(a, doubleBond->to, inSpace);
  double d[2];
  plane.In(a, doubleBond->to, d);
  BOND *collected[2] = {nullptr, nullptr};
  double v[2][2] = {};
  int count = 0;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h == doubleBond || h->order == 0) continue;
    if (h->upDown < 0) {
      h->upDown = rosdal ? 304 : 303;
    } else if (h->upDown > 0) {
      h->upDown = rosdal ? 303 : 304;
    } else if (drawn && IsPlaced(h->to) && count < 2) {
      plane.In(a, h->to, v[count]);
      collected[count++] = h;
    }
  }
  if (count == 1) {
    collected[0]->upDown = d[0] * v[0][1] - d[1] * v[0][0] > 0 ? 301 : 302;
  } else if (count == 2) {
    double angle[2];
    double dl = std::hypot(d[0], d[1]);
    if (dl <= kTiny) return ReportStandardError(s, s.tooClose);
    for (int k = 0; k < 2; k++) {
      double vl = std::hypot(v[k][0], v[k][1]);
      if (vl <= kTiny) return ReportStandardError(s, s.tooClose);
      double ux = d[0] / dl, uy = d[1] / dl, wx = v[k][0] / vl, wy = v[k][1] / vl;
      angle[k] = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
      if (angle[k] < 0) angle[k] += 6.283185308;
    }
    bool firstSmaller = angle[0] < angle[1];
    collected[0]->upDown = firstSmaller ? 301 : 302;
    collected[1]->upDown = firstSmaller ? 302 : 301;
  }
  return STEP_DONE;
}

BOND *DoubleBondOf(ATOM *a, const ATOM *except)
{
  for (BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->order == 2 && (except == nullptr || h->to->outNumber != except->outNumber)) return h;
  return nullptr;
}

// The two half-edges of an end atom other than its double bond, which must
// be its only double bond.
bool OtherTwo(ATOM *a, const BOND *doubleBond, std::vector<BOND *> &others)
{
  others.clear();
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    if (h == doubleBond) continue;
    if (h->order == 2) return false;
    others.push_back(h);
  }
  return others.size() == 2;
}

// Codes at a double bond or cumulene chain from a descriptor of 2 or -2.
StepResult DescriptorDoubleBond(ATOM *a, const Standardiser &s)
{
  BOND *first = DoubleBondOf(a, nullptr);
  first->upDown = kDoubleBondCode;
  int d = a->stereo;
  if (s.family == StereoFamily::Brct) {
    if (d == 3 || d == -3) return ReportStandardError(s, s.cumulene);
    if (d != 2 && d != -2) return STEP_DONE;
  }
  std::vector<BOND *> aOthers, eOthers;
  if (!OtherTwo(a, first, aOthers)) return ReportStandardError(s, s.doubleBond);
  // Walk the chain of double bonds; a chain that runs back to its start is
  // no double-bond system this rule can describe.
  ATOM *previous = a;
  ATOM *current = first->to;
  int c = 1;
  for (BOND *next = DoubleBondOf(current, previous); next != nullptr; next = DoubleBondOf(current, previous)) {
    if (next->to == a || c > kMaxFragmentAtoms) return ReportStandardError(s, s.doubleBond);
    previous = current;
    current = next->to;
    c++;
  }
  ATOM *e = current;
  BOND *last = nullptr;
  for (BOND *h = e->firstBond; h != nullptr; h = h->next)
    if (h->to == previous && h->order == 2) last = h;
  last->upDown = kDoubleBondCode;
  if (!OtherTwo(e, last, eOthers)) return ReportStandardError(s, s.doubleBond);
  if (s.family == StereoFamily::Ctx && e->stereo != d) return ReportStandardError(s, s.doubleBond);
  SortByInputNumber(aOthers);
  SortByInputNumber(eOthers);
  int k1 = SortKey(aOthers[1]), k2 = SortKey(eOthers[0]), k3 = SortKey(eOthers[1]);
  int i = c % 2 == 0 ? ((k1 < k2 && k2 < k3) ? 8 + 2 * d : 8 - 2 * d) : 4 - 2 * d;
  const int16_t *table = s.family == StereoFamily::Ctx ? kDoubleBondCtx : kDoubleBondRosdal;
  std::vector<BOND *> &low = k3 < k1 ? aOthers : eOthers;
  std::vector<BOND *> &high = k3 < k1 ? eOthers : aOthers;
  low[0]->upDown = table[i];
  low[1]->upDown = table[i + 1];
  high[0]->upDown = table[i + 2];
  high[1]->upDown = table[i + 3];
  return STEP_DONE;
}

// A Fischer projection: top, bottom, left and right neighbours get 601..604.
void FischerCentre(ATOM *a)
{
  BOND *slots[4] = {nullptr, nullptr, nullptr, nullptr};  // top, bottom, left, right
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    double dx = h->to->x - a->x;
    double dy = h->to->y - a->y;
    if (dx > -0.001 && dx < 0.001) dx = 0.001;
    int slot = std::fabs(dy / dx) <= 1.0 ? (dx <= 0 ? 2 : 3) : (dy > 0 ? 0 : 1);
    slots[slot] = slots[slot] == nullptr ? h : slots[slot];
    if (slots[slot] != h) return;  // two neighbours in one direction: no codes
  }
  for (BOND *h : slots)
    if (h == nullptr) return;
  for (int k = 0; k < 4; k++) slots[k]->upDown = static_cast<int16_t>(601 + k);
}

}  // namespace

bool IsPyramidalSulfur(const ATOM *a)
{
  if (a->element != kSulfur || a->charge != 0) return false;
  Counts c = CountBonds(a);
  return c.n == 3 && c.m == 1;
}

StepResult NormosStereo(MOLECULE &mol, const Standardiser &s)
{
  bool drawn = IsDrawn(mol);
  bool inSpace = IsInSpace(mol);
  std::map<const ATOM *, int> classes;  // made when a centre in space asks
  ClearWideEnds(mol);
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    if (a->stereo == 3) {
      a->stereo = 0;
      ShowWarning(Format("Warning: undefinded stereo center at atom %hd", a->outNumber).c_str());
    }
    Counts c = CountBonds(a);
    int r;
    if (CheckMarks(a, s, r) != STEP_DONE) return STEP_REPORTED;
    if (c.n > 5) return ReportStandardError(s, s.coordination);
    if (DoubleBondEnd(a, c)) {
      if (DrawnDoubleBond(a, s, drawn, inSpace) != STEP_DONE) return STEP_REPORTED;
    } else if (c.n == 4 && HasParity(a)) {
      TetrahedronFromParity(a);
    } else if (c.n == 3 && HasParity(a)) {
      PyramidFromParity(a, false);
    } else if (r != 0 && a->stereo == 0) {
      if (CodesFromMarks(a, c.n, s) != STEP_DONE) return STEP_REPORTED;
    } else if (inSpace && a->stereo == 0) {
      if (classes.empty()) classes = SurroundingClasses(mol);
      if (SpaceCentre(a, c, classes)) CodesFromSpace(a, c);
    }
  }
  return STEP_DONE;
}

StepResult NorrosStereo(MOLECULE &mol, const Standardiser &s)
{
  bool drawn = IsDrawn(mol);
  bool inSpace = IsInSpace(mol);
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    Counts c = CountBonds(a);
    int r;
    if (CheckMarks(a, s, r) != STEP_DONE) return STEP_REPORTED;
    if (c.n > 5) return ReportStandardError(s, s.coordination);
    if (DoubleBondEnd(a, c) && a->stereo == 0) {
      if (DrawnDoubleBond(a, s, drawn, inSpace) != STEP_DONE) return STEP_REPORTED;
    } else if (r != 0 && a->stereo == 0) {
      if (CodesFromMarks(a, c.n, s) != STEP_DONE) return STEP_REPORTED;
    }
    if (a->stereo == -10 && c.n == 4) {
      FischerCentre(a);
    } else if (HasParity(a) && c.n == 4) {
      TetrahedronFromParity(a);
    } else if ((a->stereo == 2 || a->stereo == -2) && DoubleBondEnd(a, c)) {
      if (DescriptorDoubleBond(a, s) != STEP_DONE) return STEP_REPORTED;
    }
  }
  return STEP_DONE;
}

StepResult NorsdfStereo(MOLECULE &mol, const Standardiser &s)
{
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    Counts c = CountBonds(a);
    if (c.n > 5) return ReportStandardError(s, s.coordination);
    if (DoubleBondEnd(a, c)) {
      if (DescriptorDoubleBond(a, s) != STEP_DONE) return STEP_REPORTED;
    } else if (HasParity(a) && c.n == 3) {
      PyramidFromParity(a, true);
    } else if (HasParity(a) && c.n == 4) {
      TetrahedronFromParity(a);
    }
  }
  return STEP_DONE;
}

StepResult NorctxStereo(MOLECULE &mol, const Standardiser &s)
{
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    Counts c = CountBonds(a);
    if (c.n > 5) return ReportStandardError(s, s.coordination);
    if (HasParity(a) && c.n == 3) PyramidFromParity(a, true);
    if (HasParity(a) && c.n == 4) TetrahedronFromParity(a);
    if (DoubleBondEnd(a, c)) {
      if (a->stereo == 2 || a->stereo == -2) {
        if (DescriptorDoubleBond(a, s) != STEP_DONE) return STEP_REPORTED;
      } else {
        DoubleBondOf(a, nullptr)->upDown = kDoubleBondCode;
      }
    }
  }
  return STEP_DONE;
}

}  // namespace tavrel
