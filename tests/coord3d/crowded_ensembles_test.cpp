// Crowded ensembles: a failed build's crowding is remembered by the torsions
// along the path between the two atoms (and the torsions of the rings the
// path runs through); ensembles that repeat them are passed over, others
// are not. Drug-like molecules whose best ensembles crowd the same atoms
// together (drawings of the 3D benchmark set, bench/data/coord3d) are
// written at the default settings: paclitaxel only after more than 20
// failed builds.
#include <algorithm>

#include "BuilderTestUtil.h"
#include "CrowdedEnsembles.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class CrowdedEnsemblesTest : public BuilderTest {
 protected:
  std::vector<int16_t> Values() const
  {
    std::vector<int16_t> v(static_cast<size_t>(frag.torsionCount));
    for (int t = 0; t < frag.torsionCount; t++) v[static_cast<size_t>(t)] = tor[t].value;
    return v;
  }
  // The heavy atoms of a chain in order, from one of its ends.
  std::vector<const ATOM *> Chain() const
  {
    auto heavy = [](const ATOM *a) {
      std::vector<const ATOM *> out;
      for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
        if (h->to->element > 1) out.push_back(h->to);
      return out;
    };
    const ATOM *start = nullptr;
    for (int i = 0; i < frag.atomCount && start == nullptr; i++)
      if (frag.atoms[i]->element == 6 && heavy(frag.atoms[i]).size() == 1) start = frag.atoms[i];
    std::vector<const ATOM *> chain{start};
    for (const ATOM *previous = nullptr, *a = start;;) {
      const ATOM *next = nullptr;
      for (const ATOM *b : heavy(a))
        if (b != previous) next = b;
      if (next == nullptr) return chain;
      chain.push_back(next);
      previous = a;
      a = next;
    }
  }
  int16_t TorsionOf(const ATOM *a, const ATOM *b) const { return fibond(a, b)->torsion; }
};

TEST_F(CrowdedEnsemblesTest, TorsionsOnThePathDecide)
{
  ASSERT_TRUE(Build("CCCCCCCC"));
  std::vector<const ATOM *> c = Chain();
  ASSERT_EQ(c.size(), 8u);
  for (int t = 0; t < frag.torsionCount; t++) tor[t].value = 1800, tor[t].mul = 1;
  CrowdedEnsembles crowded;
  EXPECT_FALSE(crowded.Repeats(tor));
  // Carbons 1 and 5 of the chain (0-based): the torsions of bonds 1-2 ..
  // 4-5 lie on their path, that of bond 6-7 does not.
  crowded.Remember(frag, rings, Values(), ClosePair{c[1]->number, c[5]->number});
  EXPECT_TRUE(crowded.Repeats(tor));
  tor[TorsionOf(c[6], c[7])].value = 600;
  EXPECT_TRUE(crowded.Repeats(tor));
  tor[TorsionOf(c[3], c[4])].value = 600;
  EXPECT_FALSE(crowded.Repeats(tor));
  tor[TorsionOf(c[3], c[4])].value = 1800;
  // A part of an ensemble (a node of the generator's tree) repeats it only
  // when it has set every torsion of the path.
  tor[TorsionOf(c[2], c[3])].mul = 0;
  EXPECT_FALSE(crowded.Repeats(tor));
  tor[TorsionOf(c[2], c[3])].mul = 1;
  EXPECT_TRUE(crowded.Repeats(tor));
  // The inversion of an atom of the path counts as well.
  frag.atoms[c[3]->number]->flags |= ATOM_MIRRORED;
  EXPECT_FALSE(crowded.Repeats(tor));
  delabo(mol);
}

TEST_F(CrowdedEnsemblesTest, RingsOnThePathCountWhole)
{
  // The methyl carbons of 1,2-dimethylcyclohexane: their path crosses one
  // ring bond, and another ring conformation is another crowding.
  ASSERT_TRUE(Build("CC1CCCCC1C"));
  ASSERT_EQ(rings.sssrCount, 1);
  for (int t = 0; t < frag.torsionCount; t++) tor[t].mul = 1;
  std::vector<const ATOM *> methyls;
  for (int i = 0; i < frag.atomCount; i++) {
    int heavy = 0;
    for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) heavy += h->to->element > 1;
    if (frag.atoms[i]->element == 6 && heavy == 1) methyls.push_back(frag.atoms[i]);
  }
  ASSERT_EQ(methyls.size(), 2u);
  CrowdedEnsembles crowded;
  crowded.Remember(frag, rings, Values(), ClosePair{methyls[0]->number, methyls[1]->number});
  EXPECT_TRUE(crowded.Repeats(tor));
  for (int k = 0; k < rings.size[0]; k++) {
    int16_t t = rings.bonds[0][k]->torsion;
    int16_t kept = tor[t].value;
    tor[t].value = static_cast<int16_t>(kept + 100);
    EXPECT_FALSE(crowded.Repeats(tor)) << "ring bond " << k;
    tor[t].value = kept;
  }
  delabo(mol);
}

TEST_F(CrowdedEnsemblesTest, DrugsWhoseBestEnsemblesCrowdAreWritten)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("builder/crowded_2d.sdf")));
  ASSERT_EQ(entries.size(), 4u);
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    WrittenMolecule one;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, one));
    EXPECT_GT(ClosestDistantPair(one), 1.5);
    EXPECT_GE(ClosestDistantHeavyPair(one), 2.3 - 1e-3);
    StereoTally stereo;
    CompareStereo(drawn, one, stereo);
    EXPECT_EQ(stereo.centresKept, stereo.centres);
    delabo(mol);
  }
}

}  // namespace
