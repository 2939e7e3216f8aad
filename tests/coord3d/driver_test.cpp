// Conformation driver and coordinate construction: whole runs of water and
// ethane, the fixed path of fragments without a tree, the construction of
// coordinates from torsions, and the conformation number in the name.
#include <cmath>
#include <cstring>
#include <random>

#include "BuilderTestUtil.h"
#include "ConformationGenerator.h"
#include "ServerJob.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class DriverTest : public BuilderTest {
 protected:
  // A whole job in the host's server mode: the status text.
  std::string Run(const std::string &molfile, int conformations)
  {
    WriteFile("in.sdf", molfile);
    return RunServerJob(*this, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, conformations);
  }
};

TEST_F(DriverTest, WaterThreeConformationsAsked)
{
  std::string status = Run(Molfile("water", {{0, 0, "O"}, {0.8, 0.6, "H"}, {-0.8, 0.6, "H"}}, {{1, 2, 1}, {1, 3, 1}}), 3);
  EXPECT_EQ(status, "Warning: only 1 conformation(s) found");
  std::vector<WrittenMolecule> out = ReadRecords(ReadFile("out.sdf"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "water  # 1/3");
  ASSERT_EQ(out[0].atoms.size(), 3u);
  EXPECT_NEAR(Distance(out[0].atoms[0], out[0].atoms[1]), 1.0, 2e-4);
  EXPECT_NEAR(Distance(out[0].atoms[0], out[0].atoms[2]), 1.0, 2e-4);
  EXPECT_NEAR(AngleDegrees(out[0].atoms[1], out[0].atoms[0], out[0].atoms[2]), 109.47, 0.01);
}

TEST_F(DriverTest, EthaneStaggered)
{
  std::vector<AtomLine> atoms = {{0, 0, "C"}, {1.5, 0, "C"}};
  std::vector<BondLine> bonds = {{1, 2, 1}};
  const double h[6][2] = {{-0.5, 0.9}, {-0.5, -0.9}, {-1, 0}, {2, 0.9}, {2, -0.9}, {2.5, 0}};
  for (int k = 0; k < 6; k++) {
    atoms.push_back({h[k][0], h[k][1], "H"});
    bonds.push_back({k < 3 ? 1 : 2, k + 3, 1});
  }
  EXPECT_EQ(Run(Molfile("ethane", atoms, bonds), 1), "Calculation of 3D coordinates terminated");
  std::vector<WrittenMolecule> out = ReadRecords(ReadFile("out.sdf"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "ethane");
  const std::vector<Point> &p = out[0].atoms;
  EXPECT_NEAR(Distance(p[0], p[1]), 1.54, 2e-4);
  for (int k = 2; k < 8; k++) EXPECT_NEAR(Distance(p[k < 5 ? 0 : 1], p[k]), 1.12, 2e-4);
  // Staggered: every H-C-C-H dihedral is 60 or 180 degrees.
  for (int a = 2; a < 5; a++)
    for (int b = 5; b < 8; b++) {
      double d = std::fabs(DihedralDegrees(p[a], p[0], p[1], p[b]));
      EXPECT_TRUE(std::fabs(d - 60.0) < 0.1 || std::fabs(d - 180.0) < 0.1) << d;
    }
}

// Conformations of a fragment without a tree: a rigid one, one rotatable
// bond (two minima and two maxima: the minima only), one ring (the models
// of the lowest penalty, as far as they differ in shape: the chair, whose
// two placements are one shape, and the two mirror images of the twist
// boat). CONFORM of 0 still gives one conformation.
TEST_F(DriverTest, FixedPathConformations)
{
  struct Case {
    const char *text;
    int conform;
    int written;
  };
  for (Case c : {Case{"O", 3, 1}, Case{"O=CC=O", 4, 2}, Case{"C1CCCCC1", 40, 3}, Case{"CC", 0, 1}, Case{"CC", 2, 1}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    ASSERT_EQ(confo.nodeCount, 0);
    int expected = c.written;
    std::snprintf(mol.rid, sizeof mol.rid, "m");
    reporter.status[0] = '\0';
    reporter.firstErr = 1;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(c.conform, status);
    EXPECT_EQ(status, 0) << reporter.status;
    ASSERT_EQ(static_cast<int>(out.size()), expected);
    if (c.conform < 2) {
      EXPECT_EQ(out[0].name, "m");
      EXPECT_STREQ(reporter.status, "");
    } else {
      EXPECT_EQ(out.back().name, Format("m  # %d/%d", expected, c.conform));
      if (expected < c.conform) {
        EXPECT_EQ(std::string(reporter.status), Format("Warning: only %d conformation(s) found", expected));
      }
    }
    delabo(mol);
  }
}

TEST_F(DriverTest, TorsionWithoutContributionStopsTheFragment)
{
  ASSERT_TRUE(Build("CC"));
  confo.tconfCount = 0;  // no unit sets the torsion any more
  int16_t status;
  Conformations(1, status);
  EXPECT_EQ(status, 1);
  EXPECT_STREQ(reporter.status, "Error in confirmation generator: Torsion tor[].mul == 0");
  confo.tconfCount = 1;
}

// The coordinates honour every torsion: the dihedral between the two
// reference half-edges of each bond is its torsion value, and every bond
// has its length, whatever the values.
TEST_F(DriverTest, PlacedAtomsHonourTorsionsAndLengths)
{
  std::mt19937 random(5);
  for (const char *text : {"CCC(C)C(=O)NC(C)C#CC", "OCC(N)C(O)=O", "CC=CC(C)(Cl)Br"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Build(text));
    for (int t = 0; t < frag.torsionCount; t++) {
      tor[t].value = static_cast<int16_t>(std::uniform_int_distribution<int>(-1799, 1800)(random));
      tor[t].mul = 1;
    }
    ASSERT_EQ(PlaceAtoms(frag, tor), 0);
    for (int i = 0; i < frag.atomCount; i++)
      for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
        EXPECT_NEAR(Distance(At(h->from), At(h->to)), h->length * 0.0001, 1e-9);
    for (int t = 0; t < frag.torsionCount; t++) {
      const BOND *h = tor[t].bond;
      if (h->from->polyhedron == POLY_LINEAR || h->to->polyhedron == POLY_LINEAR) continue;
      double d = DihedralDegrees(At(h->reference->to), At(h->from), At(h->to), At(h->partner->reference->to));
      double expected = tor[t].value / 10.0;
      double diff = std::fmod(d - expected + 540.0, 360.0) - 180.0;
      EXPECT_NEAR(diff, 0.0, 1e-6) << "torsion " << t;
    }
    delabo(mol);
  }
}

// A fragment whose first atom is a hydrogen: its heavy neighbour keeps its
// own frame and the hydrogen moves onto that neighbour's bond.
TEST_F(DriverTest, FirstAtomHydrogen)
{
  std::vector<AtomLine> atoms = {{-1, 0, "H"}, {0, 0, "C"}, {1, 0, "O"}};
  ASSERT_TRUE(LoadMolfile(Molfile("methanol", atoms, {{1, 2, 1}, {2, 3, 1}})));
  ASSERT_EQ(frag.atoms[0]->element, 1);
  ASSERT_EQ(Prepare(), 0) << reporter.status;
  int16_t status;
  std::vector<WrittenMolecule> out = Conformations(1, status);
  ASSERT_EQ(status, 0) << reporter.status;
  const std::vector<Point> &p = out[0].atoms;
  EXPECT_NEAR(Distance(p[0], p[1]), 1.12, 2e-4);
  EXPECT_NEAR(Distance(p[1], p[2]), 1.42, 2e-4);
  EXPECT_NEAR(AngleDegrees(p[0], p[1], p[2]), 109.47, 0.01);
  for (size_t k = 3; k < p.size(); k++)
    if (out[0].symbols[k] == "H" && Distance(p[k], p[1]) < 1.2) {
      EXPECT_NEAR(AngleDegrees(p[0], p[1], p[k]), 109.47, 0.01);
    }
}

}  // namespace
