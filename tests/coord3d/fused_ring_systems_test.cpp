// Large rings fused with systems of small rings: the generator pairs the
// models of the large ring with the placements of the small rings, and
// drops the pairs that disagree on a shared torsion without counting them
// against the effort limit (up to a multiple of it). Eribulin (a 22-membered
// polyether ring fused with tetrahydrofurans and pyrans) and ivermectin (a
// 16-membered lactone fused with a hexahydrobenzofuran and a spiroketal),
// drawn by RDKit, were refused at the default settings with "Too much effort
// for computation of conformations.": the best models of the large ring
// disagree with the placements the fused small rings can take together,
// and a thousand disagreeing pairs came before the first that agreed.
#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class FusedRingSystemsTest : public BuilderTest {};

TEST_F(FusedRingSystemsTest, LargeRingsFusedWithSmallRingSystemsAreWritten)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("builder/fused_macrocycles_2d.sdf")));
  ASSERT_EQ(entries.size(), 2u);
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule one;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, one));
    ASSERT_GE(one.atoms.size(), drawn.atoms.size());
    EXPECT_GT(ClosestDistantPair(one), 1.5);
    EXPECT_GE(ClosestDistantHeavyPair(one), 2.3 - 1e-3);
    StereoTally stereo;
    CompareStereo(drawn, one, stereo);
    EXPECT_GT(stereo.centres, 15);
    EXPECT_EQ(stereo.centresKept, stereo.centres);
    for (const std::string &missed : stereo.missed) ADD_FAILURE() << missed;
    delabo(mol);
  }
}

}  // namespace
