// Medium and large rings (8 to 18 atoms: cycloalkanes, ketones, lactones,
// lactams, crown ethers, cyclophanes, macrolide aglycones) drawn in 2D with
// wedges as a drawing program writes them (tests/data/coord3d/rings, with
// the MMFF94 geometry of each). Every entry is built at the default
// settings, and every written molecule is checked directly: bond lengths
// as the end radii give them (the rings closed), every angle between heavy
// atoms within 10 degrees of the force field's, no heavy atoms three or
// more bonds apart closer than 2.3 Angstrom and no atoms more than three
// bonds apart closer than the contact distance, and the configuration of
// every drawn centre and double bond kept.
#include <algorithm>
#include <cmath>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class RingPanelTest : public BuilderTest {};

TEST_F(RingPanelTest, MediumAndLargeRingsAreBuiltAsDrawn)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("rings/rings_2d.sdf")));
  std::vector<WrittenMolecule> reference = ReadRecords(ReadFile(DataPath("rings/rings_mmff.sdf")));
  ASSERT_EQ(entries.size(), reference.size());
  ASSERT_GE(entries.size(), 30u);
  StereoTally stereo;
  int ringAtoms = 0;
  for (size_t e = 0; e < entries.size(); e++) {
    WrittenMolecule drawn = ReadRecords(entries[e])[0];
    const WrittenMolecule &mmff = reference[e];
    SCOPED_TRACE(drawn.name);
    ASSERT_EQ(mmff.name, drawn.name);
    WrittenMolecule built;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entries[e], built));
    for (int16_t r = 0; r < rings.sssrCount; r++)
      if (rings.size[r] >= 8) ringAtoms += rings.size[r];

    std::vector<const ATOM *> written = WrittenAtoms(mol);
    ASSERT_EQ(written.size(), built.atoms.size());
    auto index = [&](const ATOM *a) {
      return static_cast<size_t>(std::find(written.begin(), written.end(), a) - written.begin());
    };
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, written, 0.05));
    // Angles between heavy atoms (the drawn ones, in the order of the
    // drawing and of the reference).
    size_t heavy = drawn.atoms.size();
    for (size_t c = 0; c < heavy; c++)
      for (const BOND *h = written[c]->firstBond; h != nullptr; h = h->next)
        for (const BOND *g = h->next; g != nullptr; g = g->next) {
          size_t i = index(h->to), j = index(g->to);
          if (i >= heavy || j >= heavy) continue;
          double angle = AngleDegrees(built.atoms[i], built.atoms[c], built.atoms[j]);
          double forceField = AngleDegrees(mmff.atoms[i], mmff.atoms[c], mmff.atoms[j]);
          EXPECT_LE(std::fabs(angle - forceField), 10.0)
              << "angle " << i + 1 << "-" << c + 1 << "-" << j + 1 << ": " << angle << ", force field " << forceField;
        }
    EXPECT_GE(ClosestHeavyPair(built), 2.3);
    EXPECT_GT(ClosestDistantPair(built), 1.5);
    CompareStereo(drawn, built, stereo);
    delabo(mol);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  // The panel exercises drawn centres and double bonds in its rings.
  EXPECT_GE(stereo.centres, 20);
  EXPECT_GE(stereo.doubles, 4);
  EXPECT_GE(ringAtoms, 400);
}

}  // namespace
