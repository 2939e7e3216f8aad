// Heptacyclic cages: brucine and strychnine drawn by RDKit
// (builder/cages_2d.sdf) and by the 2D layout (perception/
// real_molecules_2d.sdf, with their analogues). Their fused and bridged
// rings start far from closed, and the ring optimisation does not always
// close them. A conformation whose bonds stay more than 0.3 Angstrom off the
// lengths the end radii give them fails the final distance control: either
// a conformation is written with its bonds within that and every drawn
// centre kept, or the fragment is refused with the final control's error.
#include <algorithm>
#include <cmath>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class CageTest : public BuilderTest {};

TEST_F(CageTest, NoCageIsWrittenOpen)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("builder/cages_2d.sdf")));
  ASSERT_EQ(entries.size(), 2u);
  const std::vector<std::string> drawnByLayout = {"brucine", "brucine analogue", "strychnine", "strychnine analogue"};
  for (const std::string &entry : SplitEntries(ReadFile(DataPath("perception/real_molecules_2d.sdf"))))
    if (std::find(drawnByLayout.begin(), drawnByLayout.end(), ReadRecords(entry)[0].name) != drawnByLayout.end())
      entries.push_back(entry);
  ASSERT_EQ(entries.size(), 6u);
  StereoTally stereo;
  int written = 0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    ASSERT_TRUE(LoadMolfile(entry)) << reporter.status;
    ASSERT_EQ(Prepare(), 0) << reporter.status;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(1, status);
    if (out.empty()) {
      EXPECT_EQ(status, STEP_DISTANCE_ERROR);
      EXPECT_NE(std::string(reporter.status).find("Distance error during final control."), std::string::npos)
          << reporter.status;
    } else {
      ASSERT_EQ(status, 0) << reporter.status;
      ASSERT_EQ(out.size(), 1u);
      ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(out[0], WrittenAtoms(mol), 0.3));
      EXPECT_GE(ClosestDistantHeavyPair(out[0]), 2.3 - 1e-3);
      CompareStereo(drawn, out[0], stereo);
      written++;
    }
    delabo(mol);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  // Strychnine and its analogue close; brucine does not (it is refused).
  EXPECT_GE(written, 2);
}

}  // namespace
