// The model builder on a fixture of real molecules drawn in 2D with wedges
// (alkanes, small, fused and bridged rings, aromatics, heterocycles,
// stereocentres): every entry is written, and its 3D coordinates are
// checked directly: bond lengths as the end radii give them, bond angles
// near those of the atoms' polyhedra, rings closed, no contact between
// atoms more than three bonds apart, and the configuration of every drawn
// centre and double bond kept. Runs under the sanitizers too.
#include <cmath>

#include "BuilderTestUtil.h"
#include "ConformationGenerator.h"
#include "RingOptimisation.h"
#include "TorsionCorrection.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class FixtureGeometryTest : public BuilderTest {};

TEST_F(FixtureGeometryTest, RealMoleculesAreBuiltAsDrawn)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("builder/molecules_2d.sdf")));
  ASSERT_GE(entries.size(), 30u);
  StereoTally stereo;
  int ringsChecked = 0, angles = 0;
  double deviation = 0.0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule built;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
    ASSERT_GE(built.atoms.size(), drawn.atoms.size());

    // Bond lengths: those of the end radii, in the written molecule (the
    // closing bond of a ring within 0.05 Angstrom, of a bridged system,
    // which the ring optimisation closes more slowly, within 0.08), and
    // bond angles within 25 degrees of those between the atom's local
    // directions.
    double ringTolerance = rings.count > rings.sssrCount ? 0.08 : 0.05;
    std::vector<const ATOM *> written = WrittenAtoms(mol);
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, written, ringTolerance));
    for (size_t c = 0; c < written.size(); c++)
      for (const BOND *h = written[c]->firstBond; h != nullptr; h = h->next)
        for (const BOND *g = h->next; g != nullptr; g = g->next) {
          if (h->to->element == 0 || g->to->element == 0) continue;
          auto index = [&](const ATOM *a) { return std::find(written.begin(), written.end(), a) - written.begin(); };
          double local = std::acos(std::fmax(-1.0, std::fmin(1.0, h->direction[0] * g->direction[0] +
                                                                      h->direction[1] * g->direction[1] +
                                                                      h->direction[2] * g->direction[2]))) *
                         180.0 / M_PI;
          double angle = AngleDegrees(built.atoms[static_cast<size_t>(index(h->to))], built.atoms[c],
                                      built.atoms[static_cast<size_t>(index(g->to))]);
          // Ring closure and the relaxation of contacts bend some angles.
          EXPECT_NEAR(angle, local, 25.0) << "angle at " << c + 1;
          deviation += std::fabs(angle - local);
          angles++;
        }

    // No contact between atoms more than three bonds apart.
    EXPECT_GT(ClosestDistantPair(built), 1.5);
    CompareStereo(drawn, built, stereo);
    ringsChecked += rings.sssrCount;
    delabo(mol);
  }
  EXPECT_LT(deviation / angles, 2.0);  // on average the angles are those of the polyhedra
  // Every drawn configuration is kept, and the fixture exercises them.
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  EXPECT_GE(stereo.centres, 30);
  EXPECT_GE(stereo.doubles, 3);
  EXPECT_GE(ringsChecked, 40);
}

// After the ring optimisation every ring of the smallest set closes within
// the tolerance of its iterations: the second lap of the ring built from the
// corrected torsions misses the first by a squared sum of at most 0.005.
TEST_F(FixtureGeometryTest, RingsCloseAfterTheRingOptimisation)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("builder/molecules_2d.sdf")));
  int checked = 0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    ASSERT_TRUE(LoadMolfile(entry));
    ASSERT_EQ(Prepare(), 0) << reporter.status;
    if (rings.sssrCount == 0) {
      delabo(mol);
      continue;
    }
    int16_t status = confo.nodeCount == 0 ? FixedConformation(0, confo, rings, tor)
                                          : nxtcon(frag, rings, tor, confo, options.limit);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->flags & ATOM_MIRRORED)
        for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
          for (double &c : h->direction) c = -c;
    verbug(frag, tor);
    ASSERT_EQ(ringop(frag, rings, tor), 0);
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      // Bridged systems (with rings beyond the smallest set) close more
      // slowly in the fixed iterations.
      EXPECT_LT(RingClosureGap(rings, tor, r), rings.count > rings.sssrCount ? 0.05 : 0.005)
          << "ring " << r << " of " << rings.size[r];
      checked++;
    }
    delabo(mol);
  }
  EXPECT_GE(checked, 40);
}

}  // namespace
