// Indolocarbazoles whose two indole nitrogens are bridged into a
// seven-membered ring (tests/data/coord3d/indolocarbazoles): staurosporine,
// its ring system without the sugar's substituents, and a propano bridge,
// drawn in 2D with wedges by RDKit. The seven-membered ring is flat along
// its two nitrogen-carbon bonds in the pyrroles and the carbon-carbon bond
// between them; its other atoms are tetrahedral, and staurosporine's sugar
// ring shares two of its bonds. Every one is written, and checked directly:
// bond lengths as the end radii give them, no heavy atoms more than three
// bonds apart closer than 2.3 Angstrom, every drawn centre kept, and the
// seven-membered ring puckered: the bond angles at its tetrahedral atoms
// stay below 120 degrees (flat, the ring would open them to 125 to 129;
// MMFF94 gives 103 to 118).
#include <algorithm>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class IndolocarbazoleTest : public BuilderTest {};

TEST_F(IndolocarbazoleTest, BridgedIndolocarbazolesAreBuiltAsDrawn)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("indolocarbazoles/indolocarbazoles_2d.sdf")));
  ASSERT_EQ(entries.size(), 3u);
  StereoTally stereo;
  int sevenRings = 0, bridgeAngles = 0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule built;
    std::vector<const ATOM *> written;
    // Bond lengths as the end radii give them; a ring bond within 0.15
    // Angstrom: the fixed iterations of the ring optimisation leave this
    // strained fused system open by up to 0.14 (a bond of the
    // seven-membered ring or of the sugar next to it).
    ASSERT_NO_FATAL_FAILURE(BuildAndCheck(entry, 0.15, built, written, stereo));
    auto index = [&](const ATOM *a) {
      return static_cast<size_t>(std::find(written.begin(), written.end(), a) - written.begin());
    };
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      int n = rings.size[r];
      if (n != 7) continue;
      sevenRings++;
      for (int k = 0; k < n; k++) {
        const ATOM *a = rings.bonds[r][k]->from;
        if (a->polyhedron != POLY_TETRAHEDRAL) continue;
        const ATOM *before = rings.bonds[r][(k + n - 1) % n]->from;
        const ATOM *after = rings.bonds[r][k]->to;
        double angle = AngleDegrees(built.atoms[index(before)], built.atoms[index(a)], built.atoms[index(after)]);
        EXPECT_LT(angle, 120.0) << "at atom " << index(a) + 1;
        bridgeAngles++;
      }
    }
    delabo(mol);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  EXPECT_EQ(sevenRings, 3);
  EXPECT_EQ(bridgeAngles, 7);  // two in each sugar-bridged ring, three in the propano bridge
  EXPECT_EQ(stereo.centres, 6);
}

}  // namespace
