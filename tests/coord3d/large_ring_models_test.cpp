// Ring models generated for rings of nine to sixty-four atoms: which rings
// get them, that every model closes its ring (measured by the ring
// optimisation's own walk of the ring with the model's torsions), that the
// bonds a ring shares with a flat ring lie flat and those it shares with a
// small ring take the angles of a placement of that ring's models, that
// large rings sharing flexible bonds get their models together (model i of
// each from one closed system), that the models are distinct and sorted
// best first, that the atoms of such rings take the angles of medium and
// large rings, and that eight-membered rings are closed at them.
#include <cmath>
#include <set>

#include "BuilderTestUtil.h"
#include "GeneratedRingModels.h"
#include "RingOptimisation.h"
#include "RingWalk.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class LargeRingModelTest : public BuilderTest {
 protected:
  // The ring of the smallest set with n atoms, or -1.
  int16_t RingOfSize(int n) const
  {
    for (int16_t r = 0; r < rings.sssrCount; r++)
      if (rings.size[r] == n) return r;
    return -1;
  }
  const RCONF *Entry(int16_t ring) const
  {
    for (int r = 0; r < confo.rconfCount; r++)
      if (confo.rconf[r].ring == ring) return &confo.rconf[r];
    return nullptr;
  }
  // Puts model i of the ring's entry onto the ring's torsions, as the
  // generator places it (no inversions).
  void Place(const RCONF &entry, const PTRN &p)
  {
    int16_t ring = entry.ring;
    int n = rings.size[ring];
    for (int k = 0; k < n; k++) {
      TORS &t = tor[rings.bonds[ring][k]->torsion];
      t.value = static_cast<int16_t>(ModelValue(entry, n, p, k, 0) +
                                     RingPhaseCorrection(rings, ring, static_cast<int16_t>(k), false, false));
      t.mul = 1;
    }
  }
};

// Rings standing alone, sharing flat bonds (benzene, a double bond), bonds
// of a three-membered ring or flexible bonds of a small ring, and large
// rings bridged through flexible bonds, are units with models; a ring too
// large for models keeps the large ring conditions.
TEST_F(LargeRingModelTest, WhichRingsGetModels)
{
  struct Case {
    std::string text;
    int size;
    bool modelled;
  };
  const Case cases[] = {
      {"C1CCCCCCCC1", 9, true},
      {"O=C1CCCCCCCCCCCCCCO1", 16, true},
      {"C1=CC2=CC=C1CCCC1=CC=C(C=C1)CCC2", 14, true},  // [3.3]paracyclophane
      {"C1CCCC2OC2CCCCCCC1", 13, true},                // an epoxide on the ring
      {"C1CCCC2CCCCC(C1)CCC2", 10, true},              // bridged through flexible bonds
      {"O=C1CCCCCCCCCCC2CCCCC2O1", 14, true},          // fused with a cyclohexane
      {"C1" + std::string(47, 'C') + "1", 48, true},
      {"C1" + std::string(65, 'C') + "1", 66, false},  // too large
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    int16_t ring = RingOfSize(c.size);
    ASSERT_GE(ring, 0);
    const RCONF *e = Entry(ring);
    EXPECT_EQ(e != nullptr, c.modelled);
    if (e != nullptr) {
      EXPECT_NE(e->models, nullptr);
      EXPECT_GT(e->count, 0);
      EXPECT_LE(e->count, kMaxGeneratedModels);
    }
    if (!c.modelled) {
      // Its torsions are units of their own.
      int16_t t = rings.bonds[ring][0]->torsion;
      bool unit = false;
      for (int e = 0; e < confo.tconfCount; e++) unit = unit || confo.tconf[e].torsion == t;
      EXPECT_TRUE(unit);
    }
    delabo(mol);
  }
}

// Every model closes its ring to within the ring optimisation's tolerance
// (its torsions are rounded to tenths of a degree), the models are sorted
// best first and no two are the same.
TEST_F(LargeRingModelTest, ModelsCloseTheirRings)
{
  for (const char *text : {"C1CCCCCCCC1", "C1CCCCCCCCCCCCCCCCC1", "C1COCCOCCOCCOCCOCCO1", "O=C1CCCCCCCCCCCN1",
                           "C1=CC2=CC=C1CCCC1=CC=C(C=C1)CCC2", "CC1CCCC(=O)OC(C)CCCCC1",
                           "O=C1CCCCCCCCCCC2CCCCC2O1"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Build(text)) << reporter.status;
    int16_t ring = -1;
    for (int16_t r = 0; r < rings.sssrCount; r++)
      if (rings.size[r] > 8) ring = r;
    ASSERT_GE(ring, 0);
    const RCONF *e = Entry(ring);
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->count, 0);
    std::set<std::vector<int>> seen;
    for (int i = 0; i < e->count; i++) {
      const PTRN &p = e->list[i];
      if (i > 0) {
        const PTRN &q = e->list[i - 1];
        EXPECT_TRUE(q.penalty < p.penalty || (q.penalty == p.penalty && q.energy <= p.energy));
      }
      Place(*e, p);
      EXPECT_LT(RingClosureGap(rings, tor, ring), 0.005) << "model " << i;
      std::vector<int> values;
      for (int k = 0; k < rings.size[ring]; k++) values.push_back(tor[rings.bonds[ring][k]->torsion].value);
      EXPECT_TRUE(seen.insert(values).second) << "model " << i;
    }
    delabo(mol);
  }
}

// The bonds [3.3]paracyclophane's ring shares with its benzene rings lie
// flat in every model: the benzene's own dihedral about them is 0.
TEST_F(LargeRingModelTest, SharedAromaticBondsLieFlat)
{
  ASSERT_TRUE(Build("C1=CC2=CC=C1CCCC1=CC=C(C=C1)CCC2"));
  int16_t large = RingOfSize(14);
  ASSERT_GE(large, 0);
  const RCONF *e = Entry(large);
  ASSERT_NE(e, nullptr);
  int shared = 0;
  for (int i = 0; i < e->count; i++) {
    Place(*e, e->list[i]);
    for (int k = 0; k < 14; k++) {
      const BOND *h = rings.bonds[large][k];
      int16_t benzene = -1, position = 0;
      for (int16_t r = 0; r < rings.sssrCount; r++)
        for (int q = 0; q < rings.size[r] && r != large; q++)
          if (rings.bonds[r][q]->bondNumber == h->bondNumber) benzene = r, position = static_cast<int16_t>(q);
      if (benzene < 0) continue;
      shared++;
      int dihedral = NormalAngle(tor[h->torsion].value - RingPhaseCorrection(rings, benzene, position, false, false));
      EXPECT_LE(std::abs(dihedral), 1) << "model " << i << " bond " << k;
    }
  }
  EXPECT_GT(shared, 0);
  delabo(mol);
}

// A bond a large ring shares with a cyclohexane takes, in every model,
// nearly the angle that a placement of the table's models puts on the
// cyclohexane there (within the little the closure may turn it).
TEST_F(LargeRingModelTest, BondsSharedWithSmallRingsTakeTheirAngles)
{
  ASSERT_TRUE(Build("O=C1CCCCCCCCCCC2CCCCC2O1"));
  int16_t large = RingOfSize(14), small = RingOfSize(6);
  ASSERT_GE(large, 0);
  ASSERT_GE(small, 0);
  const RCONF *e = Entry(large);
  ASSERT_NE(e, nullptr);
  // The ideal angles of the six-ring models of the table.
  std::vector<int> table;
  for (int16_t offset = 0; rtab[3][offset] != 0; offset = static_cast<int16_t>(offset + 19))
    for (int k = 0; k < 6; k++) table.push_back(RingModelValue(6, offset, 0, k, 0));
  int shared = 0;
  for (int i = 0; i < e->count; i++) {
    Place(*e, e->list[i]);
    for (int q = 0; q < 6; q++) {
      const BOND *h = rings.bonds[small][q];
      bool inLarge = false;
      for (int k = 0; k < 14; k++) inLarge = inLarge || rings.bonds[large][k]->bondNumber == h->bondNumber;
      if (!inLarge) continue;
      shared++;
      int dihedral = NormalAngle(tor[h->torsion].value - RingPhaseCorrection(rings, small, static_cast<int16_t>(q), false, false));
      int nearest = 3600;
      for (int v : table) nearest = std::min(nearest, std::abs(NormalAngle(dihedral - v)));
      EXPECT_LE(nearest, 101) << "model " << i << " dihedral " << dihedral;
    }
  }
  EXPECT_GT(shared, 0);
  delabo(mol);
}

// Large rings that share flexible bonds (a bridged bicyclic) get their
// models together: as many for each ring, model i of each closing its ring
// with the same angle at every bond they share.
TEST_F(LargeRingModelTest, CoupledRingsCloseTogether)
{
  ASSERT_TRUE(Build("C1CCCC2CCCCC(C1)CCC2"));
  int16_t a = RingOfSize(10), b = RingOfSize(9);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const RCONF *ea = Entry(a), *eb = Entry(b);
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(eb, nullptr);
  ASSERT_EQ(ea->count, eb->count);
  ASSERT_GT(ea->count, 0);
  for (int i = 0; i < ea->count; i++) {
    Place(*ea, ea->list[i]);
    std::vector<int16_t> values(static_cast<size_t>(frag.torsionCount));
    for (int t = 0; t < frag.torsionCount; t++) values[static_cast<size_t>(t)] = tor[t].value;
    Place(*eb, eb->list[i]);
    EXPECT_LT(RingClosureGap(rings, tor, b), 0.005) << "model " << i;
    int sharedBonds = 0;
    for (int k = 0; k < rings.size[b]; k++)
      for (int q = 0; q < rings.size[a]; q++)
        if (rings.bonds[b][k]->bondNumber == rings.bonds[a][q]->bondNumber) {
          int16_t t = rings.bonds[b][k]->torsion;
          EXPECT_LE(std::abs(NormalAngle(tor[t].value - values[static_cast<size_t>(t)])), 1) << "model " << i;
          sharedBonds++;
        }
    EXPECT_GT(sharedBonds, 0);
    Place(*ea, ea->list[i]);
    EXPECT_LT(RingClosureGap(rings, tor, a), 0.005) << "model " << i;
  }
  delabo(mol);
}

// The atoms of a ring of eight atoms that stands alone, and of a larger
// ring with models of its own, take the ring angles of medium and large
// rings: tetrahedral atoms 116 degrees in eight-membered rings, 117 in
// rings of nine to eleven atoms, 114 beyond, 4 more at the fusion with a
// cyclobutane, 113 next to a ring double bond (115 in rings of eight); the
// carbons of a Z ring double bond 127, 125 with a substituent; a ring
// carbonyl carbon 111 next to oxygen and 114 next to nitrogen. A ketone,
// an aromatic carbon, the atoms of smaller rings, of an eight-membered
// ring fused through a flexible bond and of a ring of more than sixty-four
// atoms keep the angles of their polyhedra. (The angles at E bonds:
// input_configurations_test.cpp.)
TEST_F(LargeRingModelTest, RingAnglesOpen)
{
  struct Case {
    std::string text;
    int before, atom, after;  // output numbers of the angle's atoms
    double angle;
  };
  auto ring = [](int n) { return "C1" + std::string(static_cast<size_t>(n - 1), 'C') + "1"; };
  const Case cases[] = {
      {ring(7), 7, 1, 2, 109.47},
      {ring(8), 8, 1, 2, 116.0},
      {ring(9), 9, 1, 2, 117.0},
      {ring(14), 14, 1, 2, 114.0},
      {ring(48), 48, 1, 2, 114.0},
      {ring(66), 66, 1, 2, 109.47},
      {"O=C1CCCCCCCCCCC2CCCCC2O1", 4, 5, 6, 114.0},      // a 14-membered lactone fused with a cyclohexane
      {"O=C1CCCCCCCCCCC2CCCCC2O1", 14, 15, 16, 109.47},  // an atom of the cyclohexane only
      {"C1=CCCCCCC1", 8, 1, 2, 127.0},                   // (Z)-cyclooctene
      {"C1=CCCC=CCC1", 8, 1, 2, 127.0},                  // cycloocta-1,5-diene
      {"C1=CCCCCCCCCCC1", 12, 1, 2, 127.0},              // cyclododecene
      {"C1=CCCCCCCCCCC1", 2, 3, 4, 113.0},               // next to its double bond
      {"C1=CCCC=CCC1", 2, 3, 4, 115.0},                  // next to a double bond of an eight-membered ring
      {"CC1=CCCCCCCC1", 10, 2, 3, 125.0},                // 1-methylcyclononene
      {"C12CCCCCCCC1CC2", 2, 1, 9, 121.0},               // bicyclo[7.2.0]undecane at the fusion
      {"O=C1CCCCCCCCCO1", 3, 2, 12, 111.0},              // undecan-11-olide
      {"O=C1CCCCCCCN1", 3, 2, 10, 114.0},                // caprylolactam
      {"O=C1CCCCCCCC1", 3, 2, 10, 120.0},                // cyclononanone
      {"C12CCCCCCC1CCCC2", 3, 4, 5, 109.47},             // bicyclo[6.4.0]dodecane
      {"C1=CC2=CC=C1CCCC1=CC=C(C=C1)CCC2", 18, 3, 4, 120.0},  // [3.3]paracyclophane
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    const ATOM *centre = nullptr;
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->outNumber == c.atom) centre = frag.atoms[i];
    ASSERT_NE(centre, nullptr);
    const BOND *in = nullptr, *out = nullptr;
    for (const BOND *h = centre->firstBond; h != nullptr; h = h->next) {
      if (h->to->outNumber == c.before) in = h;
      if (h->to->outNumber == c.after) out = h;
    }
    ASSERT_TRUE(in != nullptr && out != nullptr);
    double dot = in->direction[0] * out->direction[0] + in->direction[1] * out->direction[1] +
                 in->direction[2] * out->direction[2];
    EXPECT_NEAR(std::acos(dot) * 180.0 / M_PI, c.angle, 0.6);
    delabo(mol);
  }
}

// Eight-membered rings take their conformations from the model table, whose
// torsions fit tetrahedral angles: they are closed by turning their
// torsions, so that the built ring keeps the opened angles.
TEST_F(LargeRingModelTest, EightMemberedRingsKeepTheirAngles)
{
  struct Case {
    std::string text;
    std::vector<double> angles;  // ring angles at atoms 1 .. 8
  };
  const Case cases[] = {
      {"C1CCCCCCC1", {116, 116, 116, 116, 116, 116, 116, 116}},
      {"C1=CCCC=CCC1", {127, 127, 115, 115, 127, 127, 115, 115}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(1, status);
    ASSERT_EQ(status, 0) << reporter.status;
    ASSERT_EQ(out.size(), 1u);
    const std::vector<Point> &p = out[0].atoms;  // the ring atoms come first
    for (size_t k = 0; k < 8; k++)
      EXPECT_NEAR(AngleDegrees(p[(k + 7) % 8], p[k], p[(k + 1) % 8]), c.angles[k], 1.0) << k + 1;
    delabo(mol);
  }
}

// The closure turns torsions only within their windows; a ring it cannot
// close so keeps its torsions.
TEST_F(LargeRingModelTest, ClosureKeepsTorsionWindows)
{
  ASSERT_TRUE(Build("C1CCCCCCC1"));
  ASSERT_EQ(rings.sssrCount, 1);
  // The chair-like model of the table, which does not close at 116 degrees.
  const int16_t model[8] = {750, -1100, 450, 750, -750, -450, 1100, -750};
  auto place = [&]() {
    for (int k = 0; k < 8; k++) {
      TORS &t = tor[rings.bonds[0][k]->torsion];
      t.value = static_cast<int16_t>(model[k] + RingPhaseCorrection(rings, 0, static_cast<int16_t>(k), false, false));
      t.mul = 1;
    }
  };
  place();
  std::vector<int16_t> start;
  for (int k = 0; k < 8; k++) start.push_back(tor[rings.bonds[0][k]->torsion].value);
  EXPECT_TRUE(largering::CloseRingTorsions(rings, tor, 0));
  int moved = 0;
  for (int k = 0; k < 8; k++) moved += tor[rings.bonds[0][k]->torsion].value != start[static_cast<size_t>(k)];
  EXPECT_GT(moved, 0);
  // A window of one degree around the start of the first torsion.
  place();
  TORS &first = tor[rings.bonds[0][0]->torsion];
  first.windowMin = static_cast<int16_t>(start[0] - 5);
  first.windowMax = static_cast<int16_t>(start[0] + 5);
  EXPECT_FALSE(largering::CloseRingTorsions(rings, tor, 0));
  for (int k = 0; k < 8; k++) EXPECT_EQ(tor[rings.bonds[0][k]->torsion].value, start[static_cast<size_t>(k)]) << k;
  delabo(mol);
}

}  // namespace
