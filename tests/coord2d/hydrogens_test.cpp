// Hydrogens in the records other toolkits write, laid out through the run
// driver and read back as written: every bond at its length, no atom on
// another, charges and isotope labels kept. The panel of real molecules
// with explicit hydrogens is judged in depiction_test.cpp (drawing) and
// stereo_test.cpp (configurations).
#include "OrmundTestUtil.h"

#include <cmath>

using namespace ormund_test;

namespace {

// The written entries of an SD file, read back with their coordinates.
std::vector<CTBlk *> ReadBack(const std::string &path)
{
  std::vector<CTBlk *> out;
  FILE *fp = fopen(path.c_str(), "r");
  if (fp == nullptr) return out;
  for (;;) {
    CTBlk *ct = InitCTBlk();
    if (ReadSDF(fp, ct, 1) != SDF_OK) {
      FreeCTBlk(ct);
      break;
    }
    out.push_back(ct);
  }
  fclose(fp);
  return out;
}

double Distance(const CTBlk *ct, int a, int b) { return std::hypot(ct->x[a] - ct->x[b], ct->y[a] - ct->y[b]); }

// A chain alkane of n carbons with every hydrogen explicit: the carbons
// first, then three hydrogens on each end carbon and two on the others.
std::string Alkane(int n)
{
  std::vector<AtomSpec> atoms = Carbons(n);
  std::vector<BondSpec> bonds = ChainBonds(n);
  for (int c = 1; c <= n; c++)
    for (int k = 0; k < (c == 1 || c == n ? 3 : 2); k++) {
      atoms.push_back({"H"});
      bonds.push_back({c, (int)atoms.size(), 1});
    }
  std::string name = "C";
  name += std::to_string(n);
  return MolText(name, atoms, bonds);
}

}  // namespace

// Hydrogens bound to nothing but hydrogen, to nothing at all, bridging two
// atoms, with a charge or an isotope label, and atoms that are nothing but
// the centre of their hydrogens: each bond is drawn at length 1.0, no atom
// lies on another, and charges and isotopes are written back.
TEST(Hydrogens, SmallAndOddRecords)
{
  struct Case {
    std::string name;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    std::string tail;
  } cases[] = {
      {"dihydrogen", {{"H"}, {"H"}}, {{1, 2, 1}}, ""},
      {"proton", {{"H", 3}}, {}, ""},
      {"hydrogen_chloride", {{"Cl"}, {"H"}}, {{1, 2, 1}}, ""},
      {"water_d2", {{"O"}, {"H"}, {"H"}}, {{1, 2, 1}, {1, 3, 1}}, "M  ISO  2   2   2   3   2\n"},
      {"deuterium_oxide_symbols", {{"D"}, {"O"}, {"D"}}, {{1, 2, 1}, {2, 3, 1}}, ""},
      {"methane_t", {{"C"}, {"H"}, {"H"}, {"H"}, {"H"}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}},
       "M  ISO  1   5   3\n"},
      {"borohydride", {{"B", 5}, {"H"}, {"H"}, {"H"}, {"H"}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, ""},
      {"sodium_hydride", {{"Na", 3}, {"H", 5}}, {}, ""},
      {"ammonium_chloride", {{"N", 3}, {"H"}, {"H"}, {"H"}, {"H"}, {"Cl", 5}},
       {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, ""},
      {"acetylene", {{"C"}, {"C"}, {"H"}, {"H"}}, {{1, 2, 3}, {1, 3, 1}, {2, 4, 1}}, ""},
      // B2H6: two hydrogens bridge the borons, four are terminal.
      {"diborane",
       {{"B"}, {"B"}, {"H"}, {"H"}, {"H"}, {"H"}, {"H"}, {"H"}},
       {{1, 3, 1}, {3, 2, 1}, {2, 4, 1}, {4, 1, 1}, {1, 5, 1}, {1, 6, 1}, {2, 7, 1}, {2, 8, 1}},
       ""},
      // A hydrogen first, before the atom it belongs to.
      {"methanol_h_first", {{"H"}, {"C"}, {"O"}, {"H"}, {"H"}, {"H"}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {3, 6, 1}},
       ""},
  };
  ScratchDir dir;
  std::string text;
  for (const auto &c : cases) {
    std::string tail = c.tail;
    tail += "M  END\n$$$$\n";
    text += MolText(c.name, c.atoms, c.bonds, tail);
  }
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  WriteFile(in, text);
  EXPECT_EQ(RunMain({in, out}), 0);
  std::vector<CTBlk *> given = ReadBack(in), written = ReadBack(out);
  ASSERT_EQ(written.size(), std::size(cases));
  for (size_t k = 0; k < written.size(); k++) {
    const CTBlk *g = given[k], *w = written[k];
    SCOPED_TRACE(cases[k].name);
    ASSERT_EQ(w->natoms, g->natoms);
    ASSERT_EQ(w->nbonds, g->nbonds);
    for (int i = 1; i <= w->natoms; i++) {
      EXPECT_EQ(w->element[i], g->element[i]) << "atom " << i;
      EXPECT_EQ(w->formalCharge[i], g->formalCharge[i]) << "atom " << i;
      EXPECT_EQ(w->isotope[i], g->isotope[i]) << "atom " << i;
      for (int j = i + 1; j <= w->natoms; j++) EXPECT_GE(Distance(w, i, j), 0.4) << "atoms " << i << ", " << j;
    }
    for (int b = 1; b <= w->nbonds; b++) EXPECT_NEAR(Distance(w, w->bondA[b], w->bondB[b]), 1.0, 1e-3) << "bond " << b;
  }
  // Acetylene's hydrogens continue its triple bond.
  const CTBlk *ethyne = written[9];
  double cross = (ethyne->x[2] - ethyne->x[1]) * (ethyne->y[3] - ethyne->y[1]) -
                 (ethyne->y[2] - ethyne->y[1]) * (ethyne->x[3] - ethyne->x[1]);
  EXPECT_NEAR(cross, 0.0, 1e-3);
  for (CTBlk *ct : given) FreeCTBlk(ct);
  for (CTBlk *ct : written) FreeCTBlk(ct);
}

// Hydrogens count towards the 255 atoms of a record: an alkane of 84
// carbons with its 170 hydrogens (254 atoms) is laid out with every
// hydrogen at its carbon, one of 85 carbons (257 atoms) is refused by the
// reader as any record of more than 255 atoms, and the run goes on.
TEST(Hydrogens, RecordsAtTheAtomLimit)
{
  ScratchDir dir;
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  WriteFile(in, Alkane(84) + Alkane(85) + Alkane(3));
  snprintf(gJNIStr, sizeof gJNIStr, "%s", RUN_DONE_TEXT);
  EXPECT_EQ(RunMain({in, out}), RUN_ENTRIES_REPORTED);
  EXPECT_EQ(std::string(gJNIStr),
            "Error in Ormund: Can't read SDF entry no:      2\nNumber of atoms or bonds exceeds 255");
  std::vector<CTBlk *> written = ReadBack(out);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(std::string(written[0]->name), "C84");
  EXPECT_EQ(std::string(written[1]->name), "C3");
  for (const CTBlk *w : written) {
    SCOPED_TRACE(w->name);
    double closest = 1e9;
    for (int i = 1; i <= w->natoms; i++)
      for (int j = i + 1; j <= w->natoms; j++) closest = std::min(closest, Distance(w, i, j));
    EXPECT_GE(closest, 0.4);
    for (int b = 1; b <= w->nbonds; b++) EXPECT_NEAR(Distance(w, w->bondA[b], w->bondB[b]), 1.0, 1e-3) << "bond " << b;
  }
  for (CTBlk *ct : written) FreeCTBlk(ct);
}
