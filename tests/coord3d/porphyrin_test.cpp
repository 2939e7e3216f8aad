// Porphyrins (tests/data/coord3d/porphyrins): flat conjugated macrocycles
// whose 16-membered inner ring of trigonal atoms has pyrroles and other
// rings fused to it (a benzoporphyrin's cyclohexadiene with a quaternary
// carbon, verteporfin, porfimer's two porphyrins joined by an ether), drawn
// in 2D with wedges by RDKit. Every one is written, and checked directly:
// bond lengths as the end radii give them (the rings closed), no heavy
// atoms more than three bonds apart closer than 2.3 Angstrom, every drawn
// centre kept, and the inner ring of a porphyrin whose five rings are all
// aromatic flat.
#include <algorithm>
#include <cmath>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class PorphyrinTest : public BuilderTest {};

// The largest distance of a ring's atoms (in ring order) from their mean
// plane, whose normal is Newell's: the sum of the cross products of
// consecutive atoms about the centre.
double Puckering(const std::vector<Point> &ring)
{
  Point centre{0, 0, 0};
  for (const Point &p : ring) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
  double n = static_cast<double>(ring.size());
  centre = {centre.x / n, centre.y / n, centre.z / n};
  Point normal{0, 0, 0};
  for (size_t k = 0; k < ring.size(); k++) {
    Point c = CrossP(Minus(ring[k], centre), Minus(ring[(k + 1) % ring.size()], centre));
    normal = {normal.x + c.x, normal.y + c.y, normal.z + c.z};
  }
  double length = std::sqrt(DotP(normal, normal));
  double worst = 0.0;
  for (const Point &p : ring) worst = std::max(worst, std::fabs(DotP(Minus(p, centre), normal)) / length);
  return worst;
}

TEST_F(PorphyrinTest, ConjugatedMacrocyclesAreBuiltAsDrawn)
{
  // The porphyrins whose inner ring is checked for flatness: those whose
  // rings are all aromatic (a fused ring with an sp3 carbon, or crowding
  // substituents, may bend the ring somewhat).
  const std::vector<std::string> flat = {"porphine", "hematoporphyrin"};
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("porphyrins/porphyrins_2d.sdf")));
  ASSERT_EQ(entries.size(), 6u);
  StereoTally stereo;
  int innerRings = 0, flatChecked = 0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule built;
    std::vector<const ATOM *> written;
    // Bond lengths as the end radii give them; a ring bond within 0.1
    // Angstrom: the fixed iterations of the ring optimisation close these
    // fused systems (the inner ring, its pyrroles and the rings beyond the
    // smallest set) to within 0.085.
    ASSERT_NO_FATAL_FAILURE(BuildAndCheck(entry, 0.1, built, written, stereo));
    auto index = [&](const ATOM *a) {
      return static_cast<size_t>(std::find(written.begin(), written.end(), a) - written.begin());
    };
    bool checkFlat = std::find(flat.begin(), flat.end(), drawn.name) != flat.end();
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      if (rings.size[r] != 16) continue;
      innerRings++;
      if (!checkFlat) continue;
      std::vector<Point> ring;
      for (int k = 0; k < rings.size[r]; k++) ring.push_back(built.atoms[index(rings.bonds[r][k]->from)]);
      EXPECT_LT(Puckering(ring), 0.25);
      flatChecked++;
    }
    delabo(mol);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  EXPECT_EQ(innerRings, 8);  // porfimer and the ether have two
  EXPECT_EQ(flatChecked, 2);
  EXPECT_EQ(stereo.centres, 4);
}

// Porphine and an amino analogue drawn by the 2D layout
// (perception/real_molecules_2d.sdf, MOLFILE dialect): its atom order and
// drawing lead the generator to turn single bonds of the inner ring to
// their other open-chain minimum unless the ring's closure is checked with
// its real trigonal geometry. Built with the rings closed and flat, like
// the same molecules drawn by RDKit.
TEST_F(PorphyrinTest, PorphyrinsDrawnByTheLayoutAreFlat)
{
  const std::vector<std::string> names = {"porphine", "porphine analogue"};
  int checked = 0;
  for (const std::string &entry : SplitEntries(ReadFile(DataPath("perception/real_molecules_2d.sdf")))) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    if (std::find(names.begin(), names.end(), drawn.name) == names.end()) continue;
    SCOPED_TRACE(drawn.name);
    WrittenMolecule built;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
    std::vector<const ATOM *> written = WrittenAtoms(mol);
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, written, 0.1));
    EXPECT_GE(ClosestDistantHeavyPair(built), 2.3 - 1e-3);
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      if (rings.size[r] != 16) continue;
      std::vector<Point> ring;
      for (int k = 0; k < rings.size[r]; k++) {
        size_t i = static_cast<size_t>(std::find(written.begin(), written.end(), rings.bonds[r][k]->from) - written.begin());
        ring.push_back(built.atoms[i]);
      }
      EXPECT_LT(Puckering(ring), 0.25);
      checked++;
    }
    delabo(mol);
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
