// Torsion weights: inversion alternatives, reference half-edges, profiles of
// double bonds and of rotatable bonds, torsion types, and the drawn
// configuration of a double bond next to a wedged stereocentre.
#include <algorithm>
#include <cmath>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class TorsionWeightTest : public BuilderTest {
 protected:
  TORS &TorsionOf(BOND *h) { return tor[h->torsion]; }

  // The (angle mod 3600, weight) pairs of a profile, sorted.
  std::vector<std::pair<int, int>> Pairs(const TORS &t, int alternative, bool negate = false)
  {
    std::vector<std::pair<int, int>> pairs;
    const int16_t *p = t.weights[alternative].profile;
    for (int k = 0; k + 1 < t.profileCount; k += 2) {
      int angle = ((negate ? -p[k] : p[k]) % 3600 + 3600) % 3600;
      pairs.push_back({angle, p[k + 1]});
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
};

TEST_F(TorsionWeightTest, AlternativesFollowTheInvertibleEnds)
{
  // Both nitrogens of hydrazine are pyramidal and stay invertible.
  ASSERT_TRUE(Build("NN"));
  TORS &t = TorsionOf(Between(1, 2));
  ASSERT_EQ(t.altCount, 4);
  const int flags[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(t.weights[k].invertStart, flags[k][0]);
    EXPECT_EQ(t.weights[k].invertEnd, flags[k][1]);
    EXPECT_EQ(t.weights[k].low, 0);
    EXPECT_EQ(t.weights[k].high, 3600);
  }
  // Mirroring both ends mirrors the whole bond: every angle of the profile
  // changes its sign (up to the rounding of bisected angles), the weights
  // stay.
  EXPECT_EQ(t.profileCount, 12);
  auto mirrored = Pairs(t, 3), negated = Pairs(t, 0, true);
  ASSERT_EQ(mirrored.size(), negated.size());
  for (size_t k = 0; k < mirrored.size(); k++) {
    EXPECT_NEAR(mirrored[k].first, negated[k].first, 2);
    EXPECT_EQ(mirrored[k].second, negated[k].second);
  }
  EXPECT_NE(Pairs(t, 1), Pairs(t, 0));
  delabo(mol);

  // Methylamine: only the nitrogen end is invertible.
  ASSERT_TRUE(Build("CN"));
  TORS &u = TorsionOf(Between(1, 2));
  ASSERT_EQ(u.altCount, 2);
  bool nitrogenStarts = u.bond->from->element == 7;
  EXPECT_EQ(u.weights[1].invertStart, nitrogenStarts ? 1 : 0);
  EXPECT_EQ(u.weights[1].invertEnd, nitrogenStarts ? 0 : 1);
  delabo(mol);

  ASSERT_TRUE(Build("CC"));
  EXPECT_EQ(TorsionOf(Between(1, 2)).altCount, 1);
}

TEST_F(TorsionWeightTest, ReferenceHalfEdges)
{
  // Small rings: a ring bond's torsion is measured between its neighbouring
  // ring bonds.
  ASSERT_TRUE(Build("C1CCCCC1"));
  for (int p = 0; p < 6; p++) {
    BOND *h = rings.bonds[0][p];
    EXPECT_EQ(h->reference, rings.bonds[0][(p + 5) % 6]->partner);
    EXPECT_EQ(h->partner->reference, rings.bonds[0][(p + 1) % 6]);
  }
  delabo(mol);
  // A pseudo-atom is the reference of every other half-edge of its atom.
  ASSERT_TRUE(Build("CC=NC"));
  ATOM *n = Numbered(3);
  BOND *pseudo = nullptr;
  for (BOND *h = n->firstBond; h != nullptr; h = h->next)
    if (h->to->element == 0) pseudo = h;
  ASSERT_NE(pseudo, nullptr);
  for (BOND *h = n->firstBond; h != nullptr; h = h->next)
    if (h != pseudo) {
      EXPECT_EQ(h->reference, pseudo);
    }
  delabo(mol);
  // Otherwise another half-edge of the atom, closest in direction.
  ASSERT_TRUE(Build("CC(C)CO"));
  auto dot = [](const BOND *a, const BOND *b) {
    return a->direction[0] * b->direction[0] + a->direction[1] * b->direction[1] + a->direction[2] * b->direction[2];
  };
  for (int i = 0; i < frag.atomCount; i++)
    for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
      bool withPseudo = false;
      for (BOND *g = h->from->firstBond; g != nullptr; g = g->next) withPseudo = withPseudo || g->to->element == 0;
      if (h->from->firstBond->next == nullptr || withPseudo) continue;  // terminal, or a pseudo-atom decides
      ASSERT_NE(h->reference, nullptr);
      EXPECT_NE(h->reference, h);
      EXPECT_EQ(h->reference->from, h->from);
      for (BOND *g = h->from->firstBond; g != nullptr; g = g->next)
        if (g != h) {
          EXPECT_LE(dot(h, g), dot(h, h->reference) + 1e-6);
        }
    }
}

TEST_F(TorsionWeightTest, IsolatedDoubleBondByReferenceCodes)
{
  ASSERT_TRUE(Build("CC=CC"));
  BOND *db = Between(2, 3);
  TORS &t = TorsionOf(db);
  struct Case {
    int16_t first, second;
    int16_t profile[4];
  };
  const Case cases[] = {{301, 301, {1800, 0, 0, 30000}},
                        {301, 302, {0, 0, 1800, 30000}},
                        {302, 302, {1800, 0, 0, 30000}}};
  for (const Case &c : cases) {
    db->reference->upDown = c.first;
    db->partner->reference->upDown = c.second;
    t.profileCount = -1;
    ASSERT_EQ(DoubleBondChains(frag, rings, tor), 0);
    EXPECT_EQ(t.profileCount, 4);
    for (int k = 0; k < 4; k++) EXPECT_EQ(t.weights[0].profile[k], c.profile[k]) << c.first << " " << c.second;
  }
  // A reference code outside 301..304 at a double bond.
  db->reference->upDown = 601;
  t.profileCount = -1;
  EXPECT_EQ(DoubleBondChains(frag, rings, tor), 1);
  EXPECT_STREQ(reporter.status, "Error in module of torsion weights: H-bond stereo error at double bond.");
}

TEST_F(TorsionWeightTest, AlleneEndsArePerpendicular)
{
  ASSERT_TRUE(Build("CC=C=CC"));
  BOND *first = Between(2, 3), *last = Between(3, 4);
  TORS &t = TorsionOf(last);
  EXPECT_EQ(TorsionOf(first).weights[0].profile[0], 0);
  EXPECT_EQ(TorsionOf(first).weights[0].profile[3], 30000);
  for (int16_t codes : {301, 302}) {
    first->reference->upDown = 301;
    Between(4, 3)->reference->upDown = codes;
    TorsionOf(first).profileCount = -1;
    ASSERT_EQ(DoubleBondChains(frag, rings, tor), 0);
    EXPECT_EQ(std::abs(t.weights[0].profile[0]), 900);
    EXPECT_EQ(t.weights[0].profile[1], 0);
    EXPECT_EQ(t.weights[0].profile[3], 30000);
  }
}

TEST_F(TorsionWeightTest, LinearEndGivesNoProfile)
{
  ASSERT_TRUE(Build("CCC#CC"));
  EXPECT_EQ(TorsionOf(Between(2, 3)).profileCount, 0);
  EXPECT_EQ(TorsionOf(Between(1, 2)).profileCount, 12);
}

TEST_F(TorsionWeightTest, StaggeredEthane)
{
  ASSERT_TRUE(Build("CC"));
  TORS &t = TorsionOf(Between(1, 2));
  ASSERT_EQ(t.profileCount, 12);
  const int16_t *p = t.weights[0].profile;
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(p[4 * k + 1], 30);    // minimum: 5 x 6 hydrogen pairs
    EXPECT_EQ(p[4 * k + 3], 600);   // maximum
    // Minima 120 degrees apart, each maximum 60 degrees after its minimum.
    EXPECT_EQ(((p[4 * k + 2] - p[4 * k]) % 3600 + 3600) % 3600, 600);
    EXPECT_EQ(((p[(4 * k + 4) % 12] - p[4 * k]) % 3600 + 3600) % 3600, 1200);
  }
}

TEST_F(TorsionWeightTest, TrigonalEndsWithBothSubstituentsOnOneSideAreRefused)
{
  EndSlots first, second;
  first.slot[0] = Slot{100, 3, 3};
  first.slot[1] = Slot{200, 3, 3};
  first.slot[2] = Slot{1900, 1, 2};
  second = first;
  int16_t out[12];
  EXPECT_EQ(ProfileTrigTrig(first, second, out), -1);
  EXPECT_STREQ(reporter.status, "Error in module of torsion weights: Internal overflow.");
}

TEST_F(TorsionWeightTest, TorsionTypes)
{
  ASSERT_TRUE(Build("CC=CC"));
  BOND *h = Between(2, 3);
  int k = h->bondNumber;
  struct Case {
    uint8_t order;
    int16_t pexOrder, aromatic, antiaromatic;
    int type;
  };
  const Case cases[] = {
      {1, 14900, 3001, 0, TORSION_AROMATIC},  {2, 14900, 3001, 0, TORSION_AROMATIC},
      {1, 14900, 3000, -8660, TORSION_ANTIAROMATIC}, {2, 14900, 0, -8660, TORSION_DOUBLE},
      {2, 20000, 0, 0, TORSION_DOUBLE},       {1, 10000, 0, 0, TORSION_FREE},
      {0, 10000, 0, 0, TORSION_OTHER},        {1, 11000, 0, 0, TORSION_PARTIAL},
      {1, 11001, 0, 0, TORSION_PI},
  };
  for (const Case &c : cases) {
    h->order = h->partner->order = c.order;
    pex.order[k] = c.pexOrder;
    pex.aromaticity[k] = c.aromatic;
    pex.antiaromaticity[k] = c.antiaromatic;
    ClassifyTorsions(frag, pex, tor);
    EXPECT_EQ(TorsionOf(h).type, c.type) << int(c.order) << " " << c.pexOrder << " " << c.aromatic << " " << c.antiaromatic;
  }
}

// Between two centres that each carry three tert-butyl groups every
// substituent is of size class 9; the eclipsed weights would pass 32767 and
// turn negative (favourable) in 16 bits. They stop at the top instead.
TEST_F(TorsionWeightTest, LargeWeightsStopAtTheTopOfTheirRange)
{
  const std::string tbu = "C(C)(C)C";
  ASSERT_TRUE(Build("C(" + tbu + ")(" + tbu + ")(" + tbu + ")C(" + tbu + ")(" + tbu + ")" + tbu));
  TORS &t = TorsionOf(Between(1, 14));
  ASSERT_EQ(t.profileCount, 12);
  for (int k = 0; k < 12; k += 2) {
    int16_t w = t.weights[0].profile[k + 1];
    EXPECT_GE(w, 0);
    EXPECT_EQ(w, k % 4 == 0 ? 2430 : 32767);  // minimum 5 x 6 x 81; maximum 48600 at most 32767
  }
}

// A chain of cumulated double bonds that closes on itself (possible only
// with damaged bond data) ends with a message instead of running on.
TEST_F(TorsionWeightTest, ClosedCumuleneWalkIsRefused)
{
  // A=B, B=C, C=D, D=B: B, C and D marked as cumulene centres.
  ASSERT_TRUE(LoadGraph(5, {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {0, 4}}));
  for (auto [a, b] : {std::pair<int, int>{1, 2}, {2, 3}, {3, 4}, {4, 2}}) Between(a, b)->order = Between(a, b)->partner->order = 2;
  Numbered(1)->polyhedron = POLY_TRIGONAL;
  for (int a : {2, 3, 4}) Numbered(a)->polyhedron = POLY_CUMULENE;
  EXPECT_EQ(DoubleBondChains(frag, rings, tor), 1);
  EXPECT_STREQ(reporter.status, "Error in module of torsion weights: Inconsistent double bond chain.");
}

// A wedge from a stereocentre to a carbon of a double bond marks the centre
// only; the alkene carbon at its wide end takes no mark from it. The drawn
// configuration decides cis and trans: an E and a Z alkene next to the same
// wedged centre.
TEST_F(TorsionWeightTest, DrawnConfigurationWinsOverAWedgeAtTheDoubleBond)
{
  for (bool trans : {true, false}) {
    SCOPED_TRACE(trans ? "E" : "Z");
    std::vector<AtomLine> atoms = {{-1.3, -0.75, "C"}, {0.0, 0.0, "C"},  {1.3, -0.75, "C"}, {2.6, 0.0, "C"},
                                   trans ? AtomLine{3.9, -0.75, "C"} : AtomLine{2.6, 1.5, "C"},
                                   {1.3, -2.25, "C"}, {0.0, 1.5, "O"}};
    // The wedge comes last, so it heads C3's list and becomes the reference
    // of the double bond there.
    std::vector<BondLine> bonds = {{1, 2, 1}, {3, 4, 2}, {4, 5, 1}, {3, 6, 1}, {2, 7, 1}, {2, 3, 1, 1}};
    ASSERT_TRUE(LoadMolfile(Molfile("pentenol", atoms, bonds)));
    ASSERT_EQ(Prepare(), 0) << reporter.status;
    ASSERT_EQ(Between(3, 4)->reference, Between(3, 2));
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(1, status);
    ASSERT_EQ(status, 0) << reporter.status;
    ASSERT_EQ(out.size(), 1u);
    const std::vector<Point> &p = out[0].atoms;
    double dihedral = DihedralDegrees(p[1], p[2], p[3], p[4]);
    if (trans)
      EXPECT_GT(std::fabs(dihedral), 170.0);
    else
      EXPECT_LT(std::fabs(dihedral), 10.0);
    // The wedged centre keeps its drawn configuration: C3 above the plane
    // of the drawing, seen from C2.
    auto volume = [](Point c, Point a, Point b, Point d) { return DotP(Minus(a, c), CrossP(Minus(b, c), Minus(d, c))); };
    double drawn = volume({0, 0, 0}, {-1.3, -0.75, 0}, {1.3, -0.75, 1}, {0, 1.5, 0});
    EXPECT_GT(drawn * volume(p[1], p[0], p[2], p[6]), 0.0);
    delabo(mol);
  }
}

// A double bond in a ring of at most seven atoms is cis in the ring, even
// where a drawing (a crowded layout of a bridged system) puts the ring
// bonds on opposite sides of it; read as drawn, no ring model would fit.
TEST_F(TorsionWeightTest, SmallRingDoubleBondIsCisWhateverTheDrawing)
{
  std::vector<AtomLine> atoms = {{0.0, 0.0, "C"},  {1.0, 0.0, "C"},   {1.5, -0.87, "C"},
                                 {1.0, -1.8, "C"}, {-0.3, -1.5, "C"}, {-0.5, 0.87, "C"}};
  std::vector<BondLine> bonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}};
  ASSERT_TRUE(LoadMolfile(Molfile("cyclohexene", atoms, bonds)));
  ASSERT_EQ(Prepare(), 0) << reporter.status;
  int16_t status;
  std::vector<WrittenMolecule> out = Conformations(1, status);
  ASSERT_EQ(status, 0) << reporter.status;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(std::fabs(DihedralDegrees(out[0].atoms[5], out[0].atoms[0], out[0].atoms[1], out[0].atoms[2])), 10.0);
}

}  // namespace
