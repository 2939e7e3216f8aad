// Several conformations per molecule: written conformations differ (heavy-
// atom RMSD over the molecule's symmetry, the symmetry written out by hand
// per molecule), counts and titles, the hydrogen-bond option's ranking,
// TORSION and DISTANCE restrictions on the written molecules, large rings
// closed or refused, and a molecule through every output type with
// several conformations. Also the superposition and the graph symmetry
// that the driver compares conformations with.
#include <algorithm>
#include <map>
#include <cmath>
#include <random>
#include <set>

#include "BuilderTestUtil.h"
#include "ConformationGenerator.h"
#include "DistinctConformations.h"
#include "ServerJob.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

using Mapping = std::vector<int>;

std::vector<double> Flat(const std::vector<Point> &p)
{
  std::vector<double> out;
  for (const Point &q : p) out.insert(out.end(), {q.x, q.y, q.z});
  return out;
}

// The heavy atoms of a written molecule (they come first: the input's
// atoms precede the added hydrogens).
std::vector<double> Heavy(const WrittenMolecule &m, size_t heavy)
{
  return Flat(std::vector<Point>(m.atoms.begin(), m.atoms.begin() + static_cast<std::ptrdiff_t>(heavy)));
}

// The smallest RMSD over the mappings (point i of a against point map[i]
// of b).
double BestRmsd(const std::vector<double> &a, const std::vector<double> &b, const std::vector<Mapping> &maps)
{
  double best = 1e30;
  for (const Mapping &map : maps) {
    std::vector<double> mapped;
    for (int i : map) mapped.insert(mapped.end(), {b[3 * static_cast<size_t>(i)], b[3 * static_cast<size_t>(i) + 1], b[3 * static_cast<size_t>(i) + 2]});
    best = std::min(best, SuperposedRmsd(a, mapped));
  }
  return best;
}

// The symmetries of a ring of atoms given by their elements in ring order
// (rotations and reflections that keep the element sequence, and ring
// position 0 when it carries the substituent), with the atoms outside the
// ring left in place.
std::vector<Mapping> RingMaps(const std::string &elements, int offset, int total, bool substituted = false)
{
  int n = static_cast<int>(elements.size());
  std::vector<Mapping> maps;
  for (int shift = 0; shift < n; shift++)
    for (int mirror = 0; mirror < 2; mirror++) {
      Mapping map(static_cast<size_t>(total));
      for (int i = 0; i < total; i++) map[static_cast<size_t>(i)] = i;
      bool same = true;
      for (int k = 0; k < n; k++) {
        int image = mirror ? (shift - k + n) % n : (shift + k) % n;
        map[static_cast<size_t>(offset + k)] = offset + image;
        same = same && elements[static_cast<size_t>(k)] == elements[static_cast<size_t>(image)];
      }
      if (same && (!substituted || map[static_cast<size_t>(offset)] == offset)) maps.push_back(map);
    }
  return maps;
}

class ConformationsTest : public BuilderTest {
 protected:
  std::vector<WrittenMolecule> Run(const std::string &text, int conform, int16_t &status)
  {
    EXPECT_TRUE(Build(text)) << reporter.status;
    std::snprintf(mol.rid, sizeof mol.rid, "m");
    reporter.status[0] = '\0';
    reporter.firstErr = 1;
    return Conformations(conform, status);
  }

  // Builds the coordinates of the ensemble in tor as the driver does.
  int16_t BuildCurrent()
  {
    for (int t = 0; t < frag.torsionCount; t++) tor[t].value = static_cast<int16_t>(tor[t].value / tor[t].mul);
    std::vector<double> local = LocalDirections();
    MirrorDirections();
    int16_t status = BuildConformation(frag, rings, tor, options.contact);
    RestoreDirections(local);
    return status;
  }
};

// The superposition finds a rotated and moved copy and tells mirror images
// apart; the graph symmetry of small skeletons is that of every permutation
// that keeps bonds and elements.
TEST_F(ConformationsTest, SuperpositionAndSymmetry)
{
  std::mt19937 random(3);
  std::uniform_real_distribution<double> u(-2, 2);
  std::vector<double> a;
  for (int k = 0; k < 8; k++) a.insert(a.end(), {u(random), u(random), u(random)});
  double angle = 1.1, c = std::cos(angle), s = std::sin(angle);
  std::vector<double> b, mirrored;
  for (size_t k = 0; k < a.size(); k += 3) {
    b.insert(b.end(), {c * a[k] - s * a[k + 1] + 3, s * a[k] + c * a[k + 1] - 1, a[k + 2] + 0.5});
    mirrored.insert(mirrored.end(), {a[k], a[k + 1], -a[k + 2]});
  }
  EXPECT_LT(SuperposedRmsd(a, b), 1e-6);
  EXPECT_GT(SuperposedRmsd(a, mirrored), 0.3);
  std::vector<double> moved = a;
  moved[0] += 0.8;  // one point of eight off by 0.8: at most 0.8 / sqrt(8)
  EXPECT_LE(SuperposedRmsd(a, moved), 0.8 / std::sqrt(8.0) + 1e-9);
  EXPECT_GT(SuperposedRmsd(a, moved), 0.1);

  struct Skeleton {
    std::vector<int> label;
    std::vector<std::pair<int, int>> bonds;
    size_t expected;
  };
  const Skeleton skeletons[] = {
      {{6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}}, 2},                                   // butane
      {{6, 6, 6, 6}, {{0, 1}, {0, 2}, {0, 3}}, 6},                                   // isobutane
      {{6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 12},    // cyclohexane
      {{7, 6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}}, 2},  // cyclohexylamine
      {{8, 6, 6, 8, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 4},     // 1,4-dioxane
  };
  for (const Skeleton &k : skeletons) {
    LabelledGraph g;
    g.label = k.label;
    g.neighbours.resize(k.label.size());
    for (auto [x, y] : k.bonds) {
      g.neighbours[static_cast<size_t>(x)].push_back({y, 1});
      g.neighbours[static_cast<size_t>(y)].push_back({x, 1});
    }
    std::vector<Mapping> found = Automorphisms(g);
    // Every permutation that keeps labels and bonds, by brute force.
    Mapping p(k.label.size());
    for (size_t i = 0; i < p.size(); i++) p[i] = static_cast<int>(i);
    std::vector<Mapping> all;
    do {
      bool keeps = true;
      for (size_t i = 0; i < p.size(); i++) keeps = keeps && k.label[i] == k.label[static_cast<size_t>(p[i])];
      for (auto [x, y] : k.bonds) {
        bool bonded = false;
        for (auto [from, to] : k.bonds)
          bonded = bonded || (from == p[static_cast<size_t>(x)] && to == p[static_cast<size_t>(y)]) ||
                   (to == p[static_cast<size_t>(x)] && from == p[static_cast<size_t>(y)]);
        keeps = keeps && bonded;
      }
      if (keeps) all.push_back(p);
    } while (std::next_permutation(p.begin(), p.end()));
    EXPECT_EQ(all.size(), k.expected);
    ASSERT_FALSE(found.empty());
    for (size_t i = 0; i < found[0].size(); i++) EXPECT_EQ(found[0][i], static_cast<int>(i));  // the identity first
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, all);
  }
}

// Butane gives anti and both gauche forms and no more, pentane the six
// forms its chain can take up to its reversal; cyclododecane gives the ten
// asked for at the default LIMIT; in cyclohexylamine, cyclododecane and
// 18-crown-6 no two written conformations are alike either.
TEST_F(ConformationsTest, WrittenConformationsAreDistinct)
{
  struct Case {
    const char *text;
    std::vector<Mapping> maps;  // heavy-atom symmetry
    int conform, expected;      // expected -1: as many as asked
    int32_t limit;
  };
  const Case cases[] = {
      {"CCCC", {{0, 1, 2, 3}, {3, 2, 1, 0}}, 10, 3, 2000},
      {"CCCCC", {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}}, 10, 6, 2000},
      {"NC1CCCCC1", RingMaps("CCCCCC", 1, 7, true), 10, 8, 2000},
      {"C1CCCCCCCCCCC1", RingMaps("CCCCCCCCCCCC", 0, 12), 10, -1, 2000},
      {"C1COCCOCCOCCOCCOCCO1", RingMaps("CCOCCOCCOCCOCCOCCO", 0, 18), 10, -1, 200000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    options.limit = c.limit;
    int16_t status;
    std::vector<WrittenMolecule> out = Run(c.text, c.conform, status);
    ASSERT_EQ(status, 0) << reporter.status;
    size_t heavy = c.maps[0].size();
    if (c.expected < 0) {
      EXPECT_EQ(static_cast<int>(out.size()), c.conform);
      EXPECT_STREQ(reporter.status, "");
    } else {
      EXPECT_EQ(static_cast<int>(out.size()), c.expected);
      EXPECT_EQ(std::string(reporter.status), Format("Warning: only %d conformation(s) found", c.expected));
    }
    for (size_t i = 0; i < out.size(); i++) {
      EXPECT_EQ(out[i].name, Format("m  # %zu/%d", i + 1, c.conform));
      for (size_t j = 0; j < i; j++)
        EXPECT_GE(BestRmsd(Heavy(out[j], heavy), Heavy(out[i], heavy), c.maps), 0.1) << j << " and " << i;
    }
    delabo(mol);
  }
}

// HBOND: hydrogen-bond conditions make the ensembles in which the bond
// cannot form cost 100 more. Propane-1,3-diol: with HBOND a conformation
// whose hydroxyl hydrogen meets the other oxygen within 2.5 Angstrom comes
// among the first, without it not within the first forty ensembles.
// 3-Hydroxybutan-2-one: the order stays, but the ensembles that cannot
// form the bond fall back by 100 and the one with the closest contact does
// not.
TEST_F(ConformationsTest, HydrogenBondOption)
{
  struct Seen {
    int32_t energy;
    double contact;  // hydroxyl hydrogen to the other oxygen
  };
  for (const char *text : {"OCCCO", "CC(=O)C(O)C"}) {
    SCOPED_TRACE(text);
    std::vector<Seen> seen[2];
    for (int16_t hbond = 0; hbond < 2; hbond++) {
      options.hbond = hbond;
      ASSERT_TRUE(Build(text));
      const HORN &root = confo.horn[confo.nodeCount - 1];
      for (int k = 0; k < 40 && nxtcon(frag, rings, tor, confo, 100000) == 0; k++) {
        const SYPSE &entry = root.sypse[root.released - 1];
        ASSERT_EQ(BuildCurrent(), 0) << reporter.status;
        double nearest = 1e9;
        for (int i = 0; i < frag.atomCount; i++) {
          const ATOM *h = frag.atoms[i];
          if (h->element != 1 || h->firstBond->to->element != 8) continue;
          for (int j = 0; j < frag.atomCount; j++)
            if (frag.atoms[j]->element == 8 && frag.atoms[j] != h->firstBond->to)
              nearest = std::min(nearest, Distance(At(h), At(frag.atoms[j])));
        }
        seen[hbond].push_back({entry.energy + entry.penalty, nearest});
      }
      delabo(mol);
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    if (std::string(text) == "OCCCO") {
      auto bonded = [](const std::vector<Seen> &v) {
        for (size_t k = 0; k < v.size(); k++)
          if (v[k].contact < 2.5) return static_cast<int>(k);
        return -1;
      };
      EXPECT_EQ(bonded(seen[0]), -1);
      EXPECT_GE(bonded(seen[1]), 0);
      EXPECT_LT(bonded(seen[1]), 10);
    } else {
      size_t closest = 0;
      std::set<int32_t> raised;
      for (size_t k = 0; k < seen[0].size(); k++) {
        EXPECT_DOUBLE_EQ(seen[0][k].contact, seen[1][k].contact) << k;
        raised.insert(seen[1][k].energy - seen[0][k].energy);
        if (seen[0][k].contact < seen[0][closest].contact) closest = k;
      }
      EXPECT_EQ(raised, (std::set<int32_t>{0, 100}));
      EXPECT_EQ(seen[1][closest].energy, seen[0][closest].energy);
      EXPECT_EQ(seen[1][0].energy, seen[0][0].energy);
    }
  }
}

// TORSION(1,2,3,4)=50BIS70 keeps butane gauche on one side; DISTANCE(1,6)
// keeps the ends of hexane within its limits in every conformation, which
// without it reach farther. The written coordinates keep the limits, though
// the corrections of the torsions move them after the generator's check.
TEST_F(ConformationsTest, RestrictionsAreHonoured)
{
  options.torsionCount = 1;
  options.torsion[0] = TorsionOption{1, 2, 3, 4, 50, 70};
  int16_t status;
  std::vector<WrittenMolecule> out = Run("CCCC", 5, status);
  ASSERT_EQ(status, 0) << reporter.status;
  ASSERT_FALSE(out.empty());
  for (const WrittenMolecule &m : out) {
    double d = DihedralDegrees(m.atoms[0], m.atoms[1], m.atoms[2], m.atoms[3]);
    EXPECT_GE(d, 50.0 - 0.05);
    EXPECT_LE(d, 70.0 + 0.05);
  }
  delabo(mol);
  options.torsionCount = 0;

  double farthest[2] = {0, 0};
  for (int restricted = 0; restricted < 2; restricted++) {
    options.distanceCount = restricted;
    options.distance[0] = DistanceOption{1, 6, 300, 400};
    out = Run("CCCCCC", 20, status);
    ASSERT_EQ(status, 0) << reporter.status;
    ASSERT_FALSE(out.empty());
    for (const WrittenMolecule &m : out) {
      double d = Distance(m.atoms[0], m.atoms[5]);
      farthest[restricted] = std::max(farthest[restricted], d);
      if (restricted) {
        EXPECT_GE(d, 3.0);
        EXPECT_LE(d, 4.0);
      }
    }
    delabo(mol);
  }
  EXPECT_GT(farthest[0], 4.5);
}

// Rings of nine to sixty-four atoms have ring models of their own and
// close at the default effort (every ring bond of its length, the ring
// angles of the opened tetrahedral atoms); a ring of sixty-six atoms is left
// to the large ring conditions, and within the default effort it is refused
// with the generator's message.
TEST_F(ConformationsTest, LargeRingsCloseOrAreRefused)
{
  for (int n : {9, 10, 13, 33}) {
    SCOPED_TRACE(n);
    int16_t status;
    std::vector<WrittenMolecule> out = Run(("C1" + std::string(static_cast<size_t>(n - 1), 'C') + "1").c_str(), 3, status);
    ASSERT_EQ(status, 0) << reporter.status;
    ASSERT_FALSE(out.empty());
    for (const WrittenMolecule &m : out)
      for (int k = 0; k < n; k++) {
        const Point &a = m.atoms[static_cast<size_t>(k)], &b = m.atoms[static_cast<size_t>((k + 1) % n)],
                    &c = m.atoms[static_cast<size_t>((k + 2) % n)];
        EXPECT_NEAR(Distance(a, b), 1.54, 0.03) << k;
        EXPECT_NEAR(AngleDegrees(a, b, c), n <= 11 ? 117.0 : 114.0, 8.0) << k;
      }
    delabo(mol);
  }
  int16_t status;
  std::vector<WrittenMolecule> out = Run(("C1" + std::string(65, 'C') + "1").c_str(), 3, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(out.empty());
  EXPECT_STREQ(reporter.status, "Error in conformation generator: Too much effort for computation of conformations.");
}

// A conformation whose coordinates fail the final distance control is
// passed over: as CONTACT grows, 2,4,6-trimethylheptane first loses its
// best ensemble (another conformation comes first, without a message),
// and when every ensemble fails the distance error is reported.
TEST_F(ConformationsTest, FailedBuildsArePassedOver)
{
  const char *text = "CC(C)CC(C)CC(C)C";
  int16_t status;
  std::vector<WrittenMolecule> out = Run(text, 3, status);
  ASSERT_EQ(status, 0);
  std::vector<double> best = Flat(out[0].atoms);
  delabo(mol);
  bool passedOver = false, refused = false;
  for (double contact = 2.5; contact < 10.0 && !refused; contact += 0.25) {
    options.contact = contact;
    out = Run(text, 3, status);
    if (status == 0 && !out.empty() && SuperposedRmsd(best, Flat(out[0].atoms)) > 0.1) {
      passedOver = true;
      EXPECT_TRUE(std::string(reporter.status).empty() || std::string(reporter.status).rfind("Warning: only", 0) == 0) << reporter.status;
    }
    if (status == 2) {
      refused = true;
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(std::string(reporter.status).rfind("Error in overlap relaxation: Distance error during final control.", 0), 0u)
          << reporter.status;
    }
    delabo(mol);
  }
  EXPECT_TRUE(passedOver);
  EXPECT_TRUE(refused);
}

// The molfile of a molecule in line notation, all atoms at the origin.
std::string MolfileOf(const std::string &name, const std::string &text)
{
  MOLECULE m{};
  EXPECT_TRUE(BuildMolecule(m, text));
  std::vector<AtomLine> atoms;
  std::vector<BondLine> bonds;
  for (const ATOM *a = m.firstAtom; a != nullptr; a = a->next) {
    std::string symbol = ElementSymbol(a->element);
    atoms.push_back({0.0, 0.0, symbol.substr(0, symbol.find(' '))});
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (h->to->outNumber > a->outNumber) bonds.push_back({a->outNumber, h->to->outNumber, h->order});
  }
  delabo(m);
  return Molfile(name, atoms, bonds);
}

// N-Phenethylacetamide with three conformations through the host's entry
// in every output type: three records named with their numbers, VELDRAN's
// header once and its record numbers 1 to 3, SYBYL's amide nitrogen and
// bond and aromatic atoms and bonds typed from the torsion classes.
TEST_F(ConformationsTest, EveryOutputTypeWithThreeConformations)
{
  WriteFile("in.sdf", MolfileOf("amide", "CC(=O)NCCC1=CC=CC=C1"));
  const char *names[] = {"amide  # 1/3", "amide  # 2/3", "amide  # 3/3"};
  for (int type = OUTPUT_CTX; type <= OUTPUT_RASMOL; type++) {
    SCOPED_TRACE(type);
    std::remove("out.dat");
    std::string status = RunServerJob(*this, "in.sdf", "out.dat", INPUT_MOLFILE, type, 0, 3);
    EXPECT_EQ(fragAndConf, 3);
    EXPECT_EQ(status, type == OUTPUT_RASMOL ? "Error in central control of Tavrel: RasMol location not defined."
                                            : "Calculation of 3D coordinates terminated");
    std::string text = ReadFile("out.dat");
    size_t at = 0;
    for (const char *name : names) {
      at = text.find(name, at);
      ASSERT_NE(at, std::string::npos) << name;
    }
    std::vector<std::string> lines = Lines(text);
    if (type == OUTPUT_VELDRAN) {
      std::vector<std::string> numbers;
      int headers = 0;
      for (const std::string &l : lines) {
        if (l.rfind("INO=", 0) == 0) numbers.push_back(l);
        if (l.find(",VELDRAN ,") != std::string::npos) headers++;
      }
      EXPECT_EQ(numbers, (std::vector<std::string>{"INO=1", "INO=2", "INO=3"}));
      EXPECT_EQ(headers, 1);
    }
    if (type == OUTPUT_SYBYL) {
      int records = 0;
      for (size_t k = 0; k < lines.size(); k++) {
        if (lines[k].size() < 9 || lines[k].substr(4, 4) != " MOL" || lines[k].size() < 40) continue;
        records++;
        int n = std::stoi(lines[k].substr(0, 4));
        ASSERT_EQ(n, 12);
        std::map<int, int> types;
        for (int a = 1; a <= n; a++) types[std::stoi(lines[k + a].substr(0, 4))] = std::stoi(lines[k + a].substr(4, 4));
        EXPECT_EQ(types[4], 28);  // the amide nitrogen
        for (int a = 7; a <= 12; a++) EXPECT_EQ(types[a], 3) << a;
        int bonds = std::stoi(lines[k + n + 1].substr(0, 4));
        std::map<std::pair<int, int>, int> bondTypes;
        for (int b = 0; b < bonds; b++) {
          const std::string &l = lines[k + n + 2 + static_cast<size_t>(b)];
          bondTypes[{std::stoi(l.substr(4, 4)), std::stoi(l.substr(8, 4))}] = std::stoi(l.substr(21, 4));
        }
        EXPECT_EQ(bondTypes[std::make_pair(2, 4)], 4);
        EXPECT_EQ(bondTypes[std::make_pair(7, 8)], 5);
        EXPECT_EQ(bondTypes[std::make_pair(1, 2)], 1);
      }
      EXPECT_EQ(records, 3);
    }
    if (type == OUTPUT_MOLFILE || type == OUTPUT_V2000 || type == OUTPUT_RASMOL) {
      std::vector<WrittenMolecule> out = ReadRecords(text);
      ASSERT_EQ(out.size(), 3u);
      for (size_t i = 0; i < 3; i++) EXPECT_EQ(out[i].name, names[i]);
      for (size_t i = 0; i < 3; i++)
        for (size_t j = 0; j < i; j++) EXPECT_GT(SuperposedRmsd(Flat(out[i].atoms), Flat(out[j].atoms)), 0.1);
    }
  }
}

}  // namespace
