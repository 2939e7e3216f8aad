// Ring models and torsion candidates: the placements of ring models on small
// rings, their scoring and limits, the phase corrections at inverted atoms,
// and the angle candidates of torsions outside small rings.
#include <algorithm>
#include <set>

#include "BuilderTestUtil.h"
#include "ConformationGenerator.h"
#include "RingOptimisation.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class RingModelTest : public BuilderTest {
 protected:
  const RCONF &RingEntry(int ring)
  {
    for (int r = 0; r < confo.rconfCount; r++)
      if (confo.rconf[r].ring == ring) return confo.rconf[r];
    static RCONF none{};
    return none;
  }
};

TEST_F(RingModelTest, CyclopropaneHasOnlyThePlanarModel)
{
  ASSERT_TRUE(Build("C1CC1"));
  const RCONF &e = RingEntry(0);
  ASSERT_EQ(e.count, 1);
  EXPECT_EQ(e.list[0].offset, 0);
  // The model allows half a degree from planar; the ring's own window for
  // a three-membered ring is planar exactly.
  EXPECT_EQ(RingModelValue(3, 0, 0, 0, 1), -5);
  EXPECT_EQ(RingModelValue(3, 0, 0, 0, 2), 5);
  for (int k = 0; k < 3; k++) {
    const CURV &a = tor[rings.bonds[0][k]->torsion].weights[0];
    EXPECT_EQ(a.low, 0);
    EXPECT_EQ(a.high, 0);
  }
}

TEST_F(RingModelTest, CyclohexanePlacementsBestFirst)
{
  ASSERT_TRUE(Build("C1CCCCC1"));
  const RCONF &e = RingEntry(0);
  ASSERT_GT(e.count, 0);
  // Sorted by penalty, then energy; the chair (two rotations) comes first.
  for (int i = 1; i < e.count; i++) {
    const PTRN &a = e.list[i - 1], &b = e.list[i];
    EXPECT_TRUE(a.penalty < b.penalty || (a.penalty == b.penalty && a.energy <= b.energy));
  }
  EXPECT_EQ(e.list[0].offset, 0);
  EXPECT_EQ(e.list[1].offset, 0);
  std::set<std::pair<int, int>> placements;
  for (int i = 0; i < e.count; i++) placements.insert({e.list[i].offset, e.list[i].rotation});
  EXPECT_EQ(placements.size(), static_cast<size_t>(e.count));  // each placement once, at most 39
  EXPECT_LE(e.count, 39);
  // The planar model is penalised for tetrahedral ring atoms.
  for (int i = 0; i < e.count; i++)
    if (e.list[i].offset == 171) {
      EXPECT_GE(e.list[i].penalty, 5);
    }
}

TEST_F(RingModelTest, RingDoubleBondKeepsItsTorsionNearAMinimum)
{
  ASSERT_TRUE(Build("C1=CCCCC1")) << reporter.status;
  const RCONF &e = RingEntry(0);
  ASSERT_GT(e.count, 0);
  int n = rings.size[0];
  for (int i = 0; i < e.count; i++)
    for (int k = 0; k < n; k++) {
      const BOND *h = rings.bonds[0][k];
      const TORS &t = tor[h->torsion];
      if (t.type != TORSION_DOUBLE) continue;
      int value = RingModelValue(n, e.list[i].offset, e.list[i].rotation, k, 0) +
                  RingPhaseCorrection(rings, 0, static_cast<int16_t>(k), false, false);
      EXPECT_LE(std::abs(NormalAngle(value - t.weights[0].profile[0])), 50) << "placement " << i;
    }
}

// The models of (E)-cyclooctene and its mirror image (offsets 400 and 425)
// hold a trans double bond twisted by 45 degrees: they are placed on
// (E)-cyclooctene only, once each, with the double bond where they hold
// it; cyclooctane and (Z)-cyclooctene take none of them.
TEST_F(RingModelTest, OnlyATransDoubleBondTakesTheTransCycloocteneModels)
{
  auto transModels = [&](const RCONF &e) {
    std::vector<int> offsets;
    for (int i = 0; i < e.count; i++)
      if (e.list[i].offset == 400 || e.list[i].offset == 425) offsets.push_back(e.list[i].offset);
    std::sort(offsets.begin(), offsets.end());
    return offsets;
  };
  for (const char *text : {"C1CCCCCCC1", "C1=CCCCCCC1"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Build(text)) << reporter.status;
    EXPECT_EQ(transModels(RingEntry(0)), std::vector<int>{});
    delabo(mol);
  }
  std::string entry;
  for (const std::string &e : SplitEntries(ReadFile(DataPath("configurations/rings_3d.sdf"))))
    if (ReadRecords(e)[0].name == "(E)-cyclooctene") entry = e;
  ASSERT_TRUE(LoadMolfile(entry)) << reporter.status;
  ASSERT_EQ(Prepare(), 0) << reporter.status;
  const RCONF &e = RingEntry(0);
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(transModels(e), (std::vector<int>{400, 425}));
  for (int i = 0; i < e.count; i++)
    for (int k = 0; k < 8; k++) {
      const TORS &t = tor[rings.bonds[0][k]->torsion];
      if (t.type == TORSION_DOUBLE) {
        EXPECT_EQ(std::abs(RingModelValue(8, e.list[i].offset, e.list[i].rotation, k, 0)), 1350);
      }
    }
}

TEST_F(RingModelTest, NoFittingModelIsReported)
{
  ASSERT_TRUE(Load("C1CCCCC1"));
  ASSERT_EQ(Geometry(), 0);
  ASSERT_EQ(gentor(frag, rings, pex, tor), 0);
  ASSERT_EQ(BuildConfoTables(frag, rings, tor, confo), 0);
  // A torsion window far from every model of the ring.
  TORS &t = tor[rings.bonds[0][0]->torsion];
  t.windowMin = 1700;
  t.windowMax = 1800;
  EXPECT_EQ(condrv(frag, rings, tor, confo), 1);
  EXPECT_STREQ(reporter.status, "Error in module of RCONF/TCONF entries: Found no valid ring model.");
  EXPECT_EQ(confo.rconf[0].list, nullptr);
}

TEST_F(RingModelTest, EmptyRingWindowIsReported)
{
  ASSERT_TRUE(Load("C1CCCCC1"));
  ASSERT_EQ(Geometry(), 0);
  ASSERT_EQ(gentor(frag, rings, pex, tor), 0);
  CURV &a = tor[rings.bonds[0][0]->torsion].weights[0];
  a.low = 1500;
  a.high = 1600;
  EXPECT_EQ(RingTorsionWindows(frag, rings, tor), 1);
  EXPECT_STREQ(reporter.status, "Error in module of RCONF/TCONF entries: Stereo chemistry error in condensed ring system.");
}

// An eight-membered ring with four pyramidal nitrogens: every inversion
// mask times every model gives more placements than the 520 slots hold.
// The 520th accepted one is refused, never written past the slots.
TEST_F(RingModelTest, PlacementSlotsAreNeverOverrun)
{
  ASSERT_TRUE(Load("N1CNCNCNC1"));
  ASSERT_EQ(Geometry(), 0);
  ASSERT_EQ(gentor(frag, rings, pex, tor), 0);
  EXPECT_EQ(contur(frag, rings, tor, 0, confo), 1);
  EXPECT_STREQ(reporter.status, "Error in module of RCONF/TCONF entries: Overflow of MAXPAT");
}

TEST_F(RingModelTest, InterpolateProfile)
{
  const int16_t profile[12] = {600, 30, 1200, 600, 1800, 30, 2400, 600, 3000, 30, 0, 600};
  struct Case {
    int angle, weight;
  };
  for (Case c : {Case{600, 30}, Case{900, 315}, Case{1200, 600}, Case{1500, 315}, Case{3300, 315}, Case{-300, 315},
                 Case{3600, 600}, Case{300, 315}, Case{4200, 30}}) {
    EXPECT_EQ(InterpolateProfile(c.angle, 12, profile), c.weight) << c.angle;
  }
  // A double bond's profile: two points half a turn apart. Both halves of
  // the turn interpolate between them; nothing is extrapolated.
  const int16_t two[4] = {0, 0, 1800, 30000};
  for (Case c : {Case{900, 15000}, Case{-900, 15000}, Case{2700, 15000}, Case{-50, 834}, Case{50, 833},
                 Case{1750, 29166}, Case{1850, 29167}}) {
    EXPECT_EQ(InterpolateProfile(c.angle, 4, two), c.weight) << c.angle;
  }
  EXPECT_EQ(InterpolateProfile(900, 0, two), 0);
}

TEST_F(RingModelTest, TorsionCandidates)
{
  // Butane: the middle bond has three minima and three maxima, minima first.
  ASSERT_TRUE(Build("CCCC"));
  const TCONF *middle = nullptr;
  for (int e = 0; e < confo.tconfCount; e++)
    if (confo.tconf[e].torsion == Between(2, 3)->torsion) middle = &confo.tconf[e];
  ASSERT_NE(middle, nullptr);
  ASSERT_EQ(middle->count, 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(middle->list[i].cls, i < 3 ? 0 : 1);
    EXPECT_EQ(middle->list[i].partner, -1);
  }
  EXPECT_LE(middle->list[0].weight, middle->list[1].weight);
  // A methyl rotor: its first minimum only.
  for (int e = 0; e < confo.tconfCount; e++)
    if (confo.tconf[e].torsion == Between(1, 2)->torsion) {
      EXPECT_EQ(confo.tconf[e].count, 1);
    }
  delabo(mol);

  // A bond to a linear atom has no profile: one candidate per alternative
  // at the middle of the torsion's window.
  ASSERT_TRUE(Build("NCC#CC"));
  for (int e = 0; e < confo.tconfCount; e++) {
    const TCONF &entry = confo.tconf[e];
    const TORS &t = tor[entry.torsion];
    if (t.profileCount != 0) continue;
    ASSERT_EQ(entry.count, t.altCount);
    for (int i = 0; i < entry.count; i++) {
      EXPECT_EQ(entry.list[i].angle, (t.windowMin + t.windowMax) / 2);
      EXPECT_EQ(entry.list[i].weight, 0);
    }
  }
}

// The phase corrections of a ring torsion go with the atoms at which the
// phases are measured: the from-atom of the ring bond (side 0) and its
// to-atom (side 1). In quinolizidine the nitrogen, invertible, sits at the
// fusion; in the second ring the fusion bond runs against its torsion's
// half-edge and carries non-zero phases. Every placement is scored with the
// values that are later applied, and with the nitrogen inverted or not the
// best models close both rings.
TEST_F(RingModelTest, PhaseCorrectionsFollowTheInvertedAtom)
{
  ASSERT_TRUE(Build("C1CCN2CCCCC2C1"));
  ATOM *nitrogen = Numbered(4);
  ASSERT_TRUE(nitrogen->flags & ATOM_INVERTIBLE);
  bool againstWithPhase = false;
  for (int r = 0; r < confo.rconfCount; r++) {
    const RCONF &e = confo.rconf[r];
    int n = rings.size[e.ring];
    for (int k = 0; k < n; k++) {
      const BOND *h = rings.bonds[e.ring][k];
      if (tor[h->torsion].bond != h && (ringdb(e.ring, k, 0, rings) != 0 || ringdb(e.ring, k, 1, rings) != 0))
        againstWithPhase = true;
    }
    // Each placement's energy recomputed from the torsion values that ritest
    // applies, with the alternative of the placement's inversions.
    for (int i = 0; i < e.count; i++) {
      ClearEnsemble(frag, tor);
      ASSERT_EQ(ritest(static_cast<int16_t>(i), rings, tor, e), 0);
      const PTRN &p = e.list[i];
      int32_t energy = 0;
      for (int k = 0; k < n; k++) {
        const BOND *h = rings.bonds[e.ring][k];
        const TORS &t = tor[h->torsion];
        bool fromBit = (p.mask >> k) & 1, toBit = (p.mask >> ((k + 1) % n)) & 1;
        bool start = t.bond == h ? fromBit : toBit, end = t.bond == h ? toBit : fromBit;
        for (int a = 0; a < t.altCount; a++)
          if (t.weights[a].invertStart == start && t.weights[a].invertEnd == end)
            energy += InterpolateProfile(t.value, t.profileCount, t.weights[a].profile) / SmallRingCount(h, rings);
      }
      EXPECT_EQ(energy, p.energy) << "ring " << e.ring << " placement " << i << " mask " << p.mask;
    }
  }
  EXPECT_TRUE(againstWithPhase);
  // The chair-chair combinations, with and without the nitrogen inverted.
  bool seen[2] = {false, false};
  for (int a = 0; a < confo.rconf[0].count; a++)
    for (int b = 0; b < confo.rconf[1].count; b++) {
      if (confo.rconf[0].list[a].offset != 0 || confo.rconf[1].list[b].offset != 0) continue;
      ClearEnsemble(frag, tor);
      if (ritest(static_cast<int16_t>(a), rings, tor, confo.rconf[0]) != 0 ||
          ritest(static_cast<int16_t>(b), rings, tor, confo.rconf[1]) != 0)
        continue;
      FinishEnsemble(frag, tor);
      bool inverted = nitrogen->flags & ATOM_MIRRORED;
      for (BOND *h = nitrogen->firstBond; inverted && h != nullptr; h = h->next)
        for (double &c : h->direction) c = -c;
      EXPECT_LT(RingClosureGap(rings, tor, 0), 0.1);
      EXPECT_LT(RingClosureGap(rings, tor, 1), 0.1);
      for (BOND *h = nitrogen->firstBond; inverted && h != nullptr; h = h->next)
        for (double &c : h->direction) c = -c;
      seen[inverted] = true;
    }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[1]);
}

}  // namespace
