// The drug-like panel (tests/data/coord3d/drugs): 356 well-known drugs
// drawn in 2D by RDKit, among them sulfonamides whose conjugated systems
// hold more than 35 atoms, a tetrasubstituted urea, and molecules with
// several tert-butyl groups. Every one is written at the default settings,
// and every written molecule is checked directly: bond lengths as the end
// radii give them (the rings closed), no atoms more than three bonds apart
// closer than the contact distance and no heavy atoms closer than 2.3
// Angstrom, and the configuration of every drawn centre and double bond
// kept, but for the known faults listed at the end.
#include <algorithm>
#include <cmath>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class DrugPanelTest : public BuilderTest {};

TEST_F(DrugPanelTest, EveryDrugIsBuiltAsDrawn)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("drugs/drugs_2d.sdf")));
  ASSERT_GE(entries.size(), 350u);
  StereoTally stereo;
  std::vector<std::string> openRings;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule built;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
    // Ring bonds within 0.08 Angstrom: the ring optimisation closes
    // bridged and fused systems in a fixed number of iterations.
    std::vector<std::string> off;
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, WrittenAtoms(mol), 0.08, &off));
    for (const std::string &bond : off) openRings.push_back(drawn.name + ": bond " + bond);
    EXPECT_GE(ClosestDistantPair(built), 1.5);
    EXPECT_GE(ClosestDistantHeavyPair(built), 2.3 - 1e-3);
    CompareStereo(drawn, built, stereo);
    delabo(mol);
  }
  // Known faults of the builder that the panel shows, none of them new:
  // the ring optimisation leaves a bond of norbornene's ring (biperiden)
  // 0.21 Angstrom short and one of nalbuphine's cyclobutane 0.13 long. Any
  // other fault fails the test, and so does the mending of these (then this
  // list is to shrink). Every drawn configuration is kept.
  EXPECT_EQ(openRings, (std::vector<std::string>{"nalbuphine: bond 23-24", "biperiden: bond 19-20"}));
  EXPECT_TRUE(stereo.missed.empty());
  EXPECT_GE(stereo.centres, 200);
  EXPECT_GE(stereo.doubles, 30);
}

}  // namespace
