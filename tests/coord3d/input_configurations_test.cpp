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
  // configurations the fixture states.
  void BuildAll(const std::string &fixture, std::vector<std::string> &missed, std::vector<std::string> &refused,
                int &stated)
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
// 3D: each one built as stated, or the entry refused with the message that
// says so, never written as the other isomer. Beta-caryophyllene is
// refused, drawn and in 3D: its nine-membered ring, fused to a cyclobutane, closes
// with the builder's angles only when its E bond is twisted further than
// the closure may turn it (57 degrees; MMFF94 has 32).
TEST_F(InputConfigurationTest, MediumRingDoubleBondsKeepTheirConfigurations)
{
  const std::vector<std::pair<const char *, std::vector<std::string>>> fixtures = {
      {"configurations/rings_2d.sdf",
       {"beta-caryophyllene: Error in confirmation generator: Configuration of double bond not kept in final control."}},
      {"configurations/rings_3d.sdf",
       {"beta-caryophyllene: Error in confirmation generator: Configuration of double bond not kept in final control."}},
  };
  for (const auto &[fixture, known] : fixtures) {
    SCOPED_TRACE(fixture);
    std::vector<std::string> missed, refused;
    int stated = 0;
    ASSERT_NO_FATAL_FAILURE(BuildAll(fixture, missed, refused, stated));
    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(refused, known);
    EXPECT_GE(stated, 18);
  }
}

// (E)-cyclooctene drawn with its ring bonds on either side of the double
// bond: no model of an eight-membered ring holds a trans double bond, and
// the ring walk does not close one, so the entry is refused with a
// message, not written as (Z)-cyclooctene.
TEST_F(InputConfigurationTest, TransCycloocteneIsRefusedNotWrittenAsTheZIsomer)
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
  WriteFile("in.sdf", entry);
  std::string status = RunServerJob(*this, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 0, 1);
  EXPECT_EQ(status.substr(0, status.find('\n')), "Error in module of RCONF/TCONF entries: Found no valid ring model.");
  EXPECT_TRUE(ReadRecords(ReadFile("out.sdf")).empty());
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
// relaxation once turned its C=N to E in some orders of the bond lines.
// Every configuration is kept whatever the order of the bond lines, and of
// the atom lines.
TEST_F(InputConfigurationTest, ConfigurationsDoNotDependOnTheOrderOfTheLines)
{
  const std::string entry = SplitEntries(ReadFile(DataPath("configurations/hydrazone_3d.sdf")))[0];
  const size_t atoms = ReadRecords(entry)[0].atoms.size();
  std::mt19937 random(40);
  int hydrazones = 0;
  for (int order = 0; order < 40; order++) {
    SCOPED_TRACE(order);
    std::vector<int> permutation(atoms);
    for (size_t k = 0; k < atoms; k++) permutation[k] = static_cast<int>(k);
    if (order >= 20) std::shuffle(permutation.begin(), permutation.end(), random);
    std::string reordered = Reordered(entry, permutation, random);
    WrittenMolecule given = ReadRecords(reordered)[0];
    for (const Configuration &c : Configurations(given, AtomClasses(given)))
      hydrazones += c.what[0] == 'd' && (given.symbols[static_cast<size_t>(c.atoms[1])] == "N" ||
                                         given.symbols[static_cast<size_t>(c.atoms[2])] == "N");
    // The whole job, as the plain run of the console program runs it.
    WriteFile("in.sdf", reordered);
    RunServerJob(*this, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 0, 1);
    std::vector<WrittenMolecule> out = ReadRecords(ReadFile("out.sdf"));
    ASSERT_EQ(out.size(), 1u) << reporter.status;
    EXPECT_EQ(Missed(given, out[0]), std::vector<std::string>{});
  }
  EXPECT_EQ(hydrazones, 40);
}

}  // namespace
