// Configurations that the input states without wedges: by 3D coordinates
// alone (as crystal ligands, docking poses and other builders write them),
// by a drawing of a double bond in a ring of 8 to 17 atoms, or by 3D
// coordinates and parities in any order of the atom and bond lines. Each
// written record is judged the way another toolkit reads it back: from its
// coordinates, every centre by the signed volume of its neighbours and
// every double bond by the torsion of its first neighbours, against the
// same computed on the input. Which atoms are centres and which double
// bonds have a configuration is decided here from the constitution alone:
// neighbours told apart by a refinement of atom classes. Fixtures made by
// tests/data/coord3d/configurations/make_configurations.py.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "BuilderTestUtil.h"
#include "DoubleBondConfigurations.h"
#include "ServerJob.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

// Classes of the atoms by element, bonds and the classes of the neighbours,
// refined until they split no further.
std::vector<int> AtomClasses(const WrittenMolecule &m)
{
  size_t n = m.atoms.size();
  std::vector<std::vector<std::pair<int, int>>> around(n);  // (neighbour, order)
  for (const WrittenMolecule::Bond &b : m.bonds) {
    around[static_cast<size_t>(b.a)].push_back({b.b, b.order});
    around[static_cast<size_t>(b.b)].push_back({b.a, b.order});
  }
  std::vector<int> cls(n);
  std::map<std::string, int> start;
  for (size_t i = 0; i < n; i++) {
    int valence = 0;
    for (auto &[x, order] : around[i]) valence += order;
    std::string key = m.symbols[i] + "/" + std::to_string(around[i].size()) + "/" + std::to_string(valence);
    cls[i] = start.emplace(key, static_cast<int>(start.size())).first->second;
  }
  for (size_t distinct = start.size();;) {
    std::map<std::vector<int>, int> next;
    std::vector<int> refined(n);
    for (size_t i = 0; i < n; i++) {
      std::vector<int> key;
      for (auto &[x, order] : around[i]) key.push_back(cls[static_cast<size_t>(x)] * 4 + order);
      std::sort(key.begin(), key.end());
      key.insert(key.begin(), cls[i]);
      refined[i] = next.emplace(key, static_cast<int>(next.size())).first->second;
    }
    cls = refined;
    if (next.size() == distinct) return cls;
    distinct = next.size();
  }
}

// One configuration read from coordinates: a centre (its neighbours in
// record order, the centre itself standing in for an implicit hydrogen)
// or a double bond (the lowest-numbered other neighbour of each end).
struct Configuration {
  std::string what;
  std::vector<int> atoms;
  double value;  // signed volume, or torsion in degrees
};

bool Flat(const Configuration &c) { return c.what[0] == 'c' ? std::fabs(c.value) < 0.1 : false; }

std::vector<Configuration> Configurations(const WrittenMolecule &m, const std::vector<int> &cls)
{
  std::vector<Configuration> out;
  std::vector<int> valence(m.atoms.size(), 0);
  for (const WrittenMolecule::Bond &b : m.bonds) {
    valence[static_cast<size_t>(b.a)] += b.order;
    valence[static_cast<size_t>(b.b)] += b.order;
  }
  for (size_t i = 0; i < m.atoms.size(); i++) {
    std::vector<int> around = m.neighbours[i];
    std::sort(around.begin(), around.end());
    const std::string &e = m.symbols[i];
    // Four neighbours, or three around a carbon with its implicit hydrogen
    // or a sulfoxide sulfur with its lone pair.
    bool implicit = around.size() == 3 && ((e == "C" && valence[i] == 3) || (e == "S" && valence[i] == 4));
    if (around.size() != 4 && !implicit) continue;
    std::vector<int> kinds;
    for (int x : around) kinds.push_back(cls[static_cast<size_t>(x)]);
    std::sort(kinds.begin(), kinds.end());
    if (std::adjacent_find(kinds.begin(), kinds.end()) != kinds.end()) continue;
    std::vector<Point> p;
    for (int x : around) p.push_back(m.atoms[static_cast<size_t>(x)]);
    if (implicit) p.push_back(m.atoms[i]);
    out.push_back({"centre " + std::to_string(i + 1), around, Volume(p[0], p[1], p[2], p[3])});
  }
  for (const WrittenMolecule::Bond &b : m.bonds) {
    if (b.order != 2 || InSmallRing(m, b.a, b.b)) continue;
    int ends[2] = {b.a, b.b}, refs[2] = {-1, -1};
    bool stereo = true;
    for (int k = 0; k < 2; k++) {
      std::vector<int> others;
      for (int x : m.neighbours[static_cast<size_t>(ends[k])])
        if (x != ends[1 - k]) others.push_back(x);
      std::sort(others.begin(), others.end());
      if (others.empty() || (others.size() == 2 && cls[static_cast<size_t>(others[0])] == cls[static_cast<size_t>(others[1])]))
        stereo = false;
      else
        refs[k] = others[0];
    }
    if (!stereo) continue;
    const auto &a = m.atoms;
    out.push_back({"double bond " + std::to_string(b.a + 1) + "=" + std::to_string(b.b + 1),
                   {refs[0], b.a, b.b, refs[1]},
                   DihedralDegrees(a[static_cast<size_t>(refs[0])], a[static_cast<size_t>(b.a)],
                                   a[static_cast<size_t>(b.b)], a[static_cast<size_t>(refs[1])])});
  }
  return out;
}

// The configurations of the input that the written record does not keep
// (its first atoms are the input's, in their order): a centre inverted or
// flat, a double bond on the other side of 90 degrees.
std::vector<std::string> Missed(const WrittenMolecule &given, const WrittenMolecule &built)
{
  std::vector<std::string> missed;
  std::vector<int> cls = AtomClasses(given);
  for (const Configuration &c : Configurations(given, cls)) {
    if (Flat(c)) continue;
    bool kept;
    const auto &a = built.atoms;
    auto at = [&](int k) { return a[static_cast<size_t>(c.atoms[static_cast<size_t>(k)])]; };
    if (c.what[0] == 'c') {
      Point own = a[static_cast<size_t>(std::stoi(c.what.substr(7)) - 1)];
      double v = Volume(at(0), at(1), at(2), c.atoms.size() == 4 ? at(3) : own);
      kept = std::fabs(v) >= 0.1 && v * c.value > 0;
    } else {
      double t = DihedralDegrees(at(0), at(1), at(2), at(3));
      kept = (std::fabs(t) < 90.0) == (std::fabs(c.value) < 90.0);
    }
    if (!kept) missed.push_back(given.name + ": " + c.what);
  }
  return missed;
}

class InputConfigurationTest : public BuilderTest {
 protected:
  // Every record of a fixture built: the configurations a written record
  // misses, the records refused (name and message), and how many
  // configurations the fixture states; with `written`, the records written.
  void BuildAll(const std::string &fixture, std::vector<std::string> &missed, std::vector<std::string> &refused,
                int &stated, std::vector<WrittenMolecule> *written = nullptr)
  {
    stated = 0;
    for (const std::string &entry : SplitEntries(ReadFile(DataPath(fixture)))) {
      WrittenMolecule given = ReadRecords(entry)[0];
      SCOPED_TRACE(given.name);
      stated += static_cast<int>(Configurations(given, AtomClasses(given)).size());
      ASSERT_TRUE(LoadMolfile(entry)) << reporter.status;
      ASSERT_EQ(Prepare(), 0) << reporter.status;
      int16_t status;
      std::vector<WrittenMolecule> out = Conformations(1, status);
      if (status != 0) {
        ASSERT_TRUE(out.empty());
        std::string text = reporter.status;
        refused.push_back(given.name + ": " + text.substr(0, text.find('\n')));
      } else {
        ASSERT_EQ(out.size(), 1u);
        for (const std::string &m : Missed(given, out[0])) missed.push_back(m);
        if (written != nullptr) written->push_back(out[0]);
      }
      delabo(mol);
    }
  }
};

// Records in space without any wedge or parity, with their hydrogens and
// without: every centre and double bond as the coordinates state it, both
// enantiomers of butan-2-ol and alanine among them.
TEST_F(InputConfigurationTest, RecordsInSpaceWithoutMarksKeepTheirConfigurations)
{
  std::vector<std::string> missed, refused;
  int stated = 0;
  ASSERT_NO_FATAL_FAILURE(BuildAll("configurations/space_3d.sdf", missed, refused, stated));
  EXPECT_EQ(missed, std::vector<std::string>{});
  EXPECT_EQ(refused, std::vector<std::string>{});
  EXPECT_GE(stated, 40);
}

// A double bond of a record in space whose plane stands nearly upright on
// the xy plane: seen from above, (E)-but-2-ene's methyl groups lie on one
// side of the bond and (Z)'s on either side. Its configuration is read in
// the bond's own plane.
TEST_F(InputConfigurationTest, DoubleBondsInSpaceAreReadInTheirOwnPlane)
{
  const char *const records[] = {
      "(E)-but-2-ene, edge-on\n  test    3D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
      "   -0.7000    0.0500    1.2000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.3400    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.0400    0.0500   -1.2000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  2  3  2  0\n  3  4  1  0\nM  END\n$$$$\n",
      "(Z)-but-2-ene, edge-on\n  test    3D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
      "   -0.7000    0.0500    1.2000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.3400    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.0400   -0.0500    1.2000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  2  3  2  0\n  3  4  1  0\nM  END\n$$$$\n",
  };
  for (const char *entry : records) {
    WrittenMolecule given = ReadRecords(entry)[0], built;
    SCOPED_TRACE(given.name);
    ASSERT_EQ(Configurations(given, AtomClasses(given)).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
    EXPECT_EQ(Missed(given, built), std::vector<std::string>{});
    delabo(mol);
  }
}

// The reference itself tells the enantiomers apart: (R)- and (S)-butan-2-ol
// state opposite volumes at their centre.
TEST_F(InputConfigurationTest, TheReferenceTellsTheEnantiomersApart)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("configurations/space_3d.sdf")));
  ASSERT_GE(entries.size(), 4u);
  WrittenMolecule r = ReadRecords(entries[0])[0], s = ReadRecords(entries[2])[0];
  ASSERT_EQ(r.name, "(R)-butan-2-ol");
  ASSERT_EQ(s.name, "(S)-butan-2-ol");
  std::vector<Configuration> cr = Configurations(r, AtomClasses(r)), cs = Configurations(s, AtomClasses(s));
  ASSERT_EQ(cr.size(), 1u);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_LT(cr[0].value * cs[0].value, 0.0);
}

// Double bonds of rings of 8 to 17 atoms, E and Z, drawn in 2D and given in
// 3D: each one built as stated, never written as the other isomer, among
// them (E)-cyclooctene, beta-caryophyllene (its nine-membered ring fused to
// a cyclobutane) and the E bonds of germacrene A, humulene and zerumbone.
// Their angles against the MMFF94 minima: the angles at a ring double bond
// differ between E and Z rings by up to 9 degrees (at a trisubstituted
// carbon of humulene 119.5 and 126), and taken from Z rings they forced a
// twist of 57 degrees on caryophyllene's E bond (MMFF94 32) or no closure at
// all.
TEST_F(InputConfigurationTest, MediumRingDoubleBondsKeepTheirConfigurations)
{
  std::map<std::string, WrittenMolecule> minima;
  for (const std::string &entry : SplitEntries(ReadFile(DataPath("configurations/rings_mmff.sdf")))) {
    WrittenMolecule m = ReadRecords(entry)[0];
    minima[m.name] = m;
  }
  for (const char *fixture : {"configurations/rings_2d.sdf", "configurations/rings_3d.sdf"}) {
    SCOPED_TRACE(fixture);
    std::vector<std::string> missed, refused;
    std::vector<WrittenMolecule> written;
    int stated = 0;
    ASSERT_NO_FATAL_FAILURE(BuildAll(fixture, missed, refused, stated, &written));
    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(refused, std::vector<std::string>{});
    EXPECT_GE(stated, 22);
    ASSERT_EQ(written.size(), minima.size());
    for (const WrittenMolecule &built : written) {
      std::string where;
      EXPECT_LE(WorstAngleDeviation(built, minima.at(built.name), &where), 8.0) << built.name << " " << where;
    }
  }
}

// (E)-cyclooctene drawn by hand with its ring bonds on either side of the
// double bond: built trans, its double bond twisted as in the MMFF94
// minimum (132 degrees between the ring bonds; the builder's limit is 45
// degrees from 180), not written as (Z)-cyclooctene nor refused.
TEST_F(InputConfigurationTest, TransCycloocteneIsBuiltTwisted)
{
  const std::string entry =
      "(E)-cyclooctene\n  test    2D\n\n  8  8  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.3000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.0000   -1.1000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.5000   -2.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.2000   -2.9000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -1.0000   -2.2000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -1.6000   -0.9000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -0.7000    1.1000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  2  0\n  2  3  1  0\n  3  4  1  0\n  4  5  1  0\n  5  6  1  0\n  6  7  1  0\n  7  8  1  0\n"
      "  8  1  1  0\nM  END\n$$$$\n";
  WrittenMolecule given = ReadRecords(entry)[0], built;
  ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
  EXPECT_EQ(Missed(given, built), std::vector<std::string>{});
  const std::vector<Point> &p = built.atoms;
  double torsion = std::fabs(DihedralDegrees(p[7], p[0], p[1], p[2]));
  EXPECT_GT(torsion, 120.0);
  EXPECT_LT(torsion, 145.0);
}

// The last guard against writing the other isomer: a stereo double bond of
// a medium ring whose built coordinates put the reference neighbour of one
// end on the other side is found, a turn short of that is not.
// (E)-cyclononene as built, then with that neighbour turned about the bond.
TEST_F(InputConfigurationTest, ADoubleBondBuiltOnTheOtherSideIsFound)
{
  std::string entry;
  for (const std::string &e : SplitEntries(ReadFile(DataPath("configurations/rings_3d.sdf"))))
    if (ReadRecords(e)[0].name == "(E)-cyclononene") entry = e;
  WrittenMolecule built;
  ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
  const std::vector<int16_t> bonds = StereoDoubleBonds(frag, rings, tor);
  ASSERT_EQ(bonds.size(), 1u);
  EXPECT_EQ(DoubleBondConfigurationLost(tor, bonds), -1);
  const BOND *h = tor[bonds[0]].bond;
  ATOM *far = h->partner->reference->to;
  const Point a{h->from->x, h->from->y, h->from->z}, b{h->to->x, h->to->y, h->to->z};
  const Point start{far->x, far->y, far->z};
  for (const auto &[turn, lost] : std::vector<std::pair<double, bool>>{{30.0, false}, {180.0, true}}) {
    SCOPED_TRACE(turn);
    // Rodrigues' rotation of the neighbour about the axis a-b.
    Point axis = Minus(b, a), v = Minus(start, b);
    double length = std::sqrt(DotP(axis, axis)), angle = turn * M_PI / 180.0;
    axis = {axis.x / length, axis.y / length, axis.z / length};
    Point cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    double along = DotP(axis, v) * (1.0 - std::cos(angle));
    far->x = b.x + v.x * std::cos(angle) + cross.x * std::sin(angle) + axis.x * along;
    far->y = b.y + v.y * std::cos(angle) + cross.y * std::sin(angle) + axis.y * along;
    far->z = b.z + v.z * std::cos(angle) + cross.z * std::sin(angle) + axis.z * along;
    EXPECT_EQ(DoubleBondConfigurationLost(tor, bonds), lost ? bonds[0] : -1);
  }
}

// The record with its atom lines in the order `atoms` gives (new position
// -> old atom) and its bond lines shuffled; the parities follow the atoms:
// a parity counts the neighbours in record order, so it changes with the
// parity of the permutation that renumbering makes of them.
std::string Reordered(const std::string &entry, const std::vector<int> &atoms, std::mt19937 &random)
{
  std::vector<std::string> lines;
  std::istringstream in(entry);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t na = static_cast<size_t>(std::stoi(lines[3].substr(0, 3))), nb = static_cast<size_t>(std::stoi(lines[3].substr(3, 3)));
  std::vector<int> position(na);
  for (size_t k = 0; k < na; k++) position[static_cast<size_t>(atoms[k])] = static_cast<int>(k);
  WrittenMolecule m = ReadRecords(entry)[0];
  std::vector<std::string> out(lines.begin(), lines.begin() + 4);
  for (size_t k = 0; k < na; k++) {
    size_t old = static_cast<size_t>(atoms[k]);
    std::string line = lines[4 + old];
    int parity = std::stoi(line.substr(39, 3));
    if (parity == 1 || parity == 2) {
      std::vector<int> around = m.neighbours[old];
      std::sort(around.begin(), around.end());
      std::vector<int> renumbered;
      for (int x : around) renumbered.push_back(position[static_cast<size_t>(x)]);
      int inversions = 0;
      for (size_t i = 0; i < renumbered.size(); i++)
        for (size_t j = i + 1; j < renumbered.size(); j++) inversions += renumbered[i] > renumbered[j];
      if (inversions % 2 == 1) parity = 3 - parity;
      line.replace(39, 3, "  " + std::to_string(parity));
    }
    out.push_back(line);
  }
  std::vector<std::string> bonds;
  for (size_t k = 0; k < nb; k++) {
    std::string line = lines[4 + na + k];
    int a = position[static_cast<size_t>(std::stoi(line.substr(0, 3)) - 1)] + 1;
    int b = position[static_cast<size_t>(std::stoi(line.substr(3, 3)) - 1)] + 1;
    auto field = [](int v) { std::string f = std::to_string(v); return std::string(3 - f.size(), ' ') + f; };
    bonds.push_back(field(a) + field(b) + line.substr(6));
  }
  std::shuffle(bonds.begin(), bonds.end(), random);
  out.insert(out.end(), bonds.begin(), bonds.end());
  out.insert(out.end(), lines.begin() + static_cast<long>(4 + na + nb), lines.end());
  std::string text;
  for (const std::string &line : out) text += line + "\n";
  return text;
}

// A rifampicin with a Z hydrazone, in 3D with parities: the overlap
// relaxation once turned its C=N to E in some orders of the bond lines,
// the turns for one close pair after another adding up. Every
// configuration is kept whatever the order of the bond lines, and of the
// atom lines; and in no order is the C=N twisted far from its angle in the
// record (an MMFF94 minimum): a twist short of the other configuration
// would escape the configurations' check.
TEST_F(InputConfigurationTest, ConfigurationsDoNotDependOnTheOrderOfTheLines)
{
  const std::string entry = SplitEntries(ReadFile(DataPath("configurations/hydrazone_3d.sdf")))[0];
  const size_t atoms = ReadRecords(entry)[0].atoms.size();
  std::mt19937 random(40);
  int hydrazones = 0;
  double twist = 0.0;  // the largest of the C=N, degrees from the record's
  for (int order = 0; order < 40; order++) {
    SCOPED_TRACE(order);
    std::vector<int> permutation(atoms);
    for (size_t k = 0; k < atoms; k++) permutation[k] = static_cast<int>(k);
    if (order >= 20) std::shuffle(permutation.begin(), permutation.end(), random);
    std::string reordered = Reordered(entry, permutation, random);
    WrittenMolecule given = ReadRecords(reordered)[0];
    // The whole job, as the plain run of the console program runs it.
    WriteFile("in.sdf", reordered);
    std::remove("out.sdf");
    RunServerJob(*this, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 0, 1);
    std::vector<WrittenMolecule> out = ReadRecords(ReadFile("out.sdf"));
    ASSERT_EQ(out.size(), 1u) << reporter.status;
    EXPECT_EQ(Missed(given, out[0]), std::vector<std::string>{});
    for (const Configuration &c : Configurations(given, AtomClasses(given))) {
      if (c.what[0] != 'd' || (given.symbols[static_cast<size_t>(c.atoms[1])] != "N" &&
                               given.symbols[static_cast<size_t>(c.atoms[2])] != "N"))
        continue;
      hydrazones++;
      const std::vector<Point> &p = out[0].atoms;
      double written = DihedralDegrees(p[static_cast<size_t>(c.atoms[0])], p[static_cast<size_t>(c.atoms[1])],
                                       p[static_cast<size_t>(c.atoms[2])], p[static_cast<size_t>(c.atoms[3])]);
      twist = std::max(twist, std::fabs(std::remainder(written - c.value, 360.0)));
    }
  }
  EXPECT_EQ(hydrazones, 40);
  EXPECT_LE(twist, 50.0);
}

}  // namespace
