// Stereo descriptors of the input: wedges at tetrahedral centres, parities,
// drawn double bonds, descriptor double bonds and Fischer centres become
// position codes. Drawings that differ only by a rotation must give the same
// configuration, mirror images the opposite one.
#include <algorithm>
#include <cmath>
#include <map>

#include "CtxStandardiser.h"
#include "MolfileStandardiser.h"
#include "RosdalStandardiser.h"
#include "TavrelTestUtil.h"

using namespace tavrel;
using tavrel_test::AtomSpec;
using tavrel_test::BondLine;
using tavrel_test::Build;

namespace {

class StereoTest : public tavrel_test::TavrelTest {
 protected:
  void SetUp() override
  {
    TavrelTest::SetUp();
    ServerMode("");
  }
  void Rebuild(const std::vector<AtomSpec> &atoms, const std::vector<BondLine> &bonds)
  {
    delabo(mol);
    Build(mol, atoms, bonds);
    reporter.status[0] = '\0';
    reporter.firstErr = 1;
  }
  std::string Message() const { return reporter.status; }
};

// Code of each half-edge of atom a, by the input number of its far atom
// (added atoms by 1000 + their place in the list).
std::map<int, int> Codes(const ATOM *a)
{
  std::map<int, int> codes;
  int added = 1000;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    codes[h->to->outNumber != 0 ? h->to->outNumber : added++] = h->upDown;
  return codes;
}

// Parity of the permutation that takes the code assignment `a` to `b` (the
// same neighbours); even means the same configuration.
bool SameConfiguration(const std::map<int, int> &a, const std::map<int, int> &b)
{
  std::vector<int> codesA, codesB;
  for (const auto &[n, c] : a) codesA.push_back(c), codesB.push_back(b.at(n));
  int inversions = 0;
  // codesB as a permutation of codesA: count inversions of the ranks.
  std::vector<int> rank;
  for (int c : codesB) rank.push_back(static_cast<int>(std::find(codesA.begin(), codesA.end(), c) - codesA.begin()));
  for (size_t i = 0; i < rank.size(); i++)
    for (size_t j = i + 1; j < rank.size(); j++) inversions += rank[i] > rank[j];
  return inversions % 2 == 0;
}

// CFClBrI drawn with its four halogens around the centre, turned by `turn`
// degrees, with a wedge (+2) or hash (-2) to fluorine.
std::vector<AtomSpec> Halomethane(double turn)
{
  std::vector<AtomSpec> atoms = {{6}};
  const int halogens[] = {9, 17, 35, 53};
  for (int k = 0; k < 4; k++) {
    double angle = (turn + 90.0 * k + 10.0) * M_PI / 180.0;
    atoms.push_back({halogens[k], 0, 0, 0, 0, std::cos(angle), std::sin(angle)});
  }
  return atoms;
}

TEST_F(StereoTest, WedgeAtATetrahedralCentreIsKeptAndCoded)
{
  Rebuild(Halomethane(0.0), {{1, 2, 1, 2}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  std::map<int, int> codes = Codes(mol.firstAtom);
  std::vector<int> sorted;
  for (const auto &[n, c] : codes) sorted.push_back(c);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, std::vector<int>({601, 602, 603, 604}));
  // The far end of the wedge (fluorine) does not qualify: its mark is dropped.
  EXPECT_EQ(tavrel_test::AtomAt(mol, 1)->firstBond->upDown, 0);
  EXPECT_EQ(Message(), "");
}

TEST_F(StereoTest, TurnedDrawingsKeepTheConfigurationAndMirrorsInvertIt)
{
  Rebuild(Halomethane(0.0), {{1, 2, 1, 2}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  ASSERT_EQ(normos(mol), 0);
  std::map<int, int> reference = Codes(mol.firstAtom);
  for (double turn = 0.0; turn < 360.0; turn += 25.0) {
    for (int mark : {2, -2}) {
      for (int marked = 2; marked <= 5; marked++) {
        std::vector<BondLine> bonds = {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}};
        // A hash on the opposite neighbour draws the same configuration as
        // the wedge; on a neighbour beside it, the mirror image.
        bonds[static_cast<size_t>(marked - 2)].stereo = mark;
        Rebuild(Halomethane(turn), bonds);
        ASSERT_EQ(normos(mol), 0) << Message();
        bool expectSame = (mark == 2) == (marked % 2 == 0);
        EXPECT_EQ(SameConfiguration(reference, Codes(mol.firstAtom)), expectSame)
            << "turn " << turn << " mark " << mark << " on " << marked;
      }
    }
  }
}

TEST_F(StereoTest, ParityCodesFollowTheInputNumbers)
{
  for (int parity : {-1, 1}) {
    std::vector<AtomSpec> atoms = Halomethane(0.0);
    atoms[0].stereo = parity;
    Rebuild(atoms, {{1, 3, 1}, {1, 5, 1}, {1, 2, 1}, {1, 4, 1}});
    ASSERT_EQ(normos(mol), 0) << Message();
    std::map<int, int> codes = Codes(mol.firstAtom);
    EXPECT_EQ(codes[2], 601);
    EXPECT_EQ(codes[3], parity == -1 ? 603 : 602);
    EXPECT_EQ(codes[4], parity == -1 ? 602 : 603);
    EXPECT_EQ(codes[5], 604);
  }
  // A centre with an implicit hydrogen: the added hydrogen sorts last.
  std::vector<AtomSpec> atoms = Halomethane(0.0);
  atoms.pop_back();
  atoms[0].stereo = 1;
  Rebuild(atoms, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 601}, {3, 602}, {4, 603}, {1000, 604}}));
  // A pyramidal nitrogen with a parity.
  Rebuild({{7, 0, 0, 0, -1}, {6, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, -1, 1}, {6, 0, 0, 0, 0, -1, -1}},
          {{1, 4, 1}, {1, 2, 1}, {1, 3, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 601}, {3, 602}, {4, 604}}));
}

TEST_F(StereoTest, ImplicitHydrogenAtAWedgedCentreIsDrawn)
{
  std::vector<AtomSpec> atoms = Halomethane(0.0);
  atoms.pop_back();
  Rebuild(atoms, {{1, 2, 1, 2}, {1, 3, 1}, {1, 4, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Message(), "Warning: up/down at atom 1 added");
  ATOM *h = tavrel_test::AtomAt(mol, 4);
  ASSERT_EQ(h->element, 1);
  EXPECT_DOUBLE_EQ(h->x, atoms[1].x);  // the fluorine's drawing position
  EXPECT_DOUBLE_EQ(h->y, atoms[1].y);
  std::vector<int> sorted;
  for (const auto &[n, c] : Codes(mol.firstAtom)) sorted.push_back(c);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, std::vector<int>({601, 602, 603, 604}));
}

// Three drawn neighbours within half a turn, the wedged one between the two
// others (as drawing programs lay out a ring atom with a substituent): the
// implicit hydrogen lies opposite the wedged neighbour, in the open side of
// the drawing, and the centre reads as if that hydrogen had been drawn
// there. Under the wedged neighbour it would read mirrored.
TEST_F(StereoTest, ImplicitHydrogenOppositeAWedgeBetweenTheOtherNeighbours)
{
  auto at = [](int element, double degrees) {
    double a = degrees * M_PI / 180.0;
    return AtomSpec{element, 0, 0, 0, 0, std::cos(a), std::sin(a)};
  };
  for (double turn : {0.0, 75.0, 200.0}) {
    SCOPED_TRACE(turn);
    std::vector<AtomSpec> drawn = {{6}, at(9, turn + 90.0), at(17, turn + 31.0), at(35, turn - 29.0)};
    // The hydrogen drawn in the open side, every bond plain but the wedge.
    std::vector<AtomSpec> explicitH = drawn;
    explicitH.push_back(at(1, turn + 211.0));
    Rebuild(explicitH, {{1, 2, 1}, {1, 3, 1, 2}, {1, 4, 1}, {1, 5, 1}});
    ASSERT_EQ(normos(mol), 0) << Message();
    std::map<int, int> reference = Codes(mol.firstAtom);
    Rebuild(drawn, {{1, 2, 1}, {1, 3, 1, 2}, {1, 4, 1}});
    ASSERT_EQ(normos(mol), 0) << Message();
    EXPECT_EQ(Message(), "Warning: up/down at atom 1 added");
    std::map<int, int> codes = Codes(mol.firstAtom);
    ASSERT_EQ(codes.count(1000), 1u);
    codes[5] = codes[1000];
    codes.erase(1000);
    EXPECT_TRUE(SameConfiguration(reference, codes));
  }
}

// The same faulty drawings through the molfile and the ROSDAL standardiser.
TEST_F(StereoTest, MarksThatNoEndCanCarry)
{
  for (auto standardise : {normos, norros}) {
    // Propane with a wedge on a C-C bond: neither end has its neighbours drawn.
    Rebuild({{6, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 1, 0.5}, {6, 0, 0, 0, 0, 2, 0}}, {{1, 2, 1, 2}, {2, 3, 1}});
    EXPECT_EQ(standardise(mol), 1);
    EXPECT_EQ(Message(), "Error in standardisation of input data: Incomplete information of up/down bonds.\n"
                         "Occurred at atom 1");
    // Three up marks around a pyramidal centre, four around a tetrahedral one.
    Rebuild({{7}, {6, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, -1, 1}, {6, 0, 0, 0, 0, -1, -1}},
            {{1, 2, 1, 2}, {1, 3, 1, 2}, {1, 4, 1, -2}});
    EXPECT_EQ(standardise(mol), 1);
    EXPECT_EQ(Message(), "Error in standardisation of input data: Unallowed up/down combination (PYR).");
    Rebuild(Halomethane(0.0), {{1, 2, 1, 2}, {1, 3, 1, 2}, {1, 4, 1, 2}, {1, 5, 1, 2}});
    EXPECT_EQ(standardise(mol), 1);
    EXPECT_EQ(Message(), "Error in standardisation of input data: Unallowed up/down combination (TET).\n"
                         "Combination at atom 1 (0 : up, 1 : even, 2 : down)  0  0  0  0");
    // A wedged neighbour drawn on top of its centre.
    std::vector<AtomSpec> atoms = Halomethane(0.0);
    atoms[2].x = atoms[2].y = 0.0;
    Rebuild(atoms, {{1, 2, 1, 2}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
    EXPECT_EQ(standardise(mol), 1);
    EXPECT_EQ(Message(), "Error in standardisation of input data: Atoms neighbouring too close.");
    // PF5 with every bond wedged has no place in the bipyramid table.
    std::vector<AtomSpec> pf5 = {{15}};
    std::vector<BondLine> bonds;
    for (int k = 0; k < 5; k++) {
      pf5.push_back({9, 0, 0, 0, 0, std::cos(k * 1.2566), std::sin(k * 1.2566)});
      bonds.push_back({1, k + 2, 1, 2});
    }
    Rebuild(pf5, bonds);
    EXPECT_EQ(standardise(mol), 1);
    EXPECT_EQ(Message(), "Error in standardisation of input data: Unallowed up/down combination (TBP).");
    // In angle order down, up, plain, plain, plain: key 175 of the table.
    for (BondLine &b : bonds) b.stereo = 0;
    bonds[3].stereo = -2;
    bonds[4].stereo = 2;
    Rebuild(pf5, bonds);
    ASSERT_EQ(standardise(mol), 0) << Message();
    std::vector<int> sorted;
    for (const auto &[n, c] : Codes(mol.firstAtom)) sorted.push_back(c);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({901, 902, 903, 904, 905}));
  }
}

TEST_F(StereoTest, UndefinedParityIsWarnedAndDropped)
{
  std::vector<AtomSpec> atoms = Halomethane(0.0);
  atoms[0].stereo = 3;
  Rebuild(atoms, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  ASSERT_EQ(normos(mol), 0);
  EXPECT_EQ(Message(), "Warning: undefinded stereo center at atom 1");
  for (const auto &[n, c] : Codes(mol.firstAtom)) EXPECT_EQ(c, 0);
}

// 2-butene drawn cis or trans, turned by `turn` degrees.
std::vector<AtomSpec> Butene(bool cis, double turn)
{
  double points[4][2] = {{0, 0}, {1.3, 0}, {-0.6, 1.0}, {1.9, cis ? 1.0 : -1.0}};
  std::vector<AtomSpec> atoms;
  double c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
  for (auto &p : points) atoms.push_back({6, 0, 0, 0, 0, c * p[0] - s * p[1], s * p[0] + c * p[1]});
  return atoms;
}

TEST_F(StereoTest, DrawnDoubleBondsGiveCisAndTransCodes)
{
  for (bool cis : {true, false}) {
    for (double turn = 0.0; turn < 360.0; turn += 40.0) {
      Rebuild(Butene(cis, turn), {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}});
      ASSERT_EQ(normos(mol), 0) << Message();
      ATOM *c1 = mol.firstAtom, *c2 = tavrel_test::AtomAt(mol, 1);
      EXPECT_EQ(Codes(c1)[2], 399);
      EXPECT_EQ(Codes(c2)[1], 399);
      EXPECT_EQ(Codes(c1)[3], 301);  // the methyl turning counter-clockwise from the double bond
      EXPECT_EQ(Codes(c2)[4], cis ? 302 : 301) << turn;
      EXPECT_EQ(Codes(c1)[1000], 0);  // added hydrogens are left to formal stereochemistry
    }
  }
  // Two drawn substituents at one end: the first counter-clockwise gets 301.
  Rebuild({{6, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 1.3, 0}, {6, 0, 0, 0, 0, -0.6, 1.0}, {8, 0, 0, 0, 0, -0.6, -1.0}},
          {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 399}, {3, 301}, {4, 302}}));
}

TEST_F(StereoTest, UndrawnRecordsLeaveDoubleBondSubstituentsOpen)
{
  // Acetone as the generator writes it: every coordinate zero.
  Rebuild({{6}, {8}, {6}, {6}}, {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 399}, {3, 0}, {4, 0}}));
  // A drawn record whose double bond ends stand on one point is refused.
  Rebuild({{6, 0, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 1, 1}, {6, 0, 0, 0, 0, 1, -1}},
          {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}});
  EXPECT_EQ(normos(mol), 1);
  EXPECT_EQ(Message(), "Error in standardisation of input data: Atoms neighbouring too close.");
}

TEST_F(StereoTest, WedgesOnDoubleBondSubstituentsByFamily)
{
  std::vector<AtomSpec> atoms = {{6, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 1.3, 0}, {9, 0, 0, 0, 0, -0.6, 1.0},
                                 {17, 0, 0, 0, 0, -0.6, -1.0}, {1, 0, 0, 0, 0, 1.9, 1.0}, {1, 0, 0, 0, 0, 1.9, -1.0}};
  std::vector<BondLine> bonds = {{1, 2, 2}, {1, 3, 1, 2}, {1, 4, 1, -2}, {2, 5, 1}, {2, 6, 1}};
  // The halogens do not qualify as centres, so the marks stay at C1 only
  // when C1 qualifies: all its neighbours are drawn.
  Rebuild(atoms, bonds);
  ASSERT_EQ(normos(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 399}, {3, 304}, {4, 303}}));
  Rebuild(atoms, bonds);
  ASSERT_EQ(norros(mol), 0) << Message();
  EXPECT_EQ(Codes(mol.firstAtom), (std::map<int, int>{{2, 399}, {3, 303}, {4, 304}}));
}

TEST_F(StereoTest, FischerCentre)
{
  std::vector<AtomSpec> atoms = {{6, 0, 0, 0, -10}, {8, 0, 0, 0, 0, 0, 1},  {9, 0, 0, 0, 0, 0, -1},
                                 {17, 0, 0, 0, 0, -1, 0.2}, {35, 0, 0, 0, 0, 1, -0.1}};
  Rebuild(atoms, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  ASSERT_EQ(norros(mol), 0) << Message();
  std::map<int, int> codes = Codes(mol.firstAtom);
  EXPECT_EQ(codes[2], 601);  // top
  EXPECT_EQ(codes[3], 602);  // bottom
  EXPECT_EQ(codes[4], 603);  // left
  EXPECT_EQ(codes[5], 604);  // right
  atoms[4].x = -1.0;         // two neighbours to the left: no codes
  Rebuild(atoms, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  ASSERT_EQ(norros(mol), 0) << Message();
  for (const auto &[n, c] : Codes(mol.firstAtom)) EXPECT_EQ(c, 0);
}

// CTX allene H2C=C=CH2 with descriptors at both ends: the even-chain rule.
TEST_F(StereoTest, DescriptorsOfAnAlleneAndADoubleBond)
{
  std::map<int, int> ends[2];
  for (int d : {2, -2}) {
    Rebuild({{6, 0, 0, 0, d}, {6}, {6, 0, 0, 0, d}, {1}, {1}, {1}, {1}},
            {{1, 2, 2}, {2, 3, 2}, {1, 4, 1}, {1, 5, 1}, {3, 6, 1}, {3, 7, 1}});
    ASSERT_EQ(norctx(mol), 0) << Message();
    std::map<int, int> a = Codes(mol.firstAtom), e = Codes(tavrel_test::AtomAt(mol, 2));
    EXPECT_EQ(a[2], 399);
    EXPECT_EQ(e[2], 399);
    // Both ends carry the descriptor and both are coded in list order, so
    // the pass from the far end (k1 = 7, k2 = 4, k3 = 5: index 8 - 2d, the
    // near end taking codes i + 2, i + 3) gives the final codes.
    EXPECT_EQ(e, (std::map<int, int>{{2, 399}, {6, 302}, {7, 301}}));
    if (d == 2)
      EXPECT_EQ(a, (std::map<int, int>{{2, 399}, {4, 304}, {5, 303}}));
    else
      EXPECT_EQ(a, (std::map<int, int>{{2, 399}, {4, 303}, {5, 304}}));
    ends[d > 0] = a;
  }
  EXPECT_FALSE(SameConfiguration(ends[0], ends[1]));
  // A double bond (c = 1) in ROSDAL: index 4 - 2d.
  for (int d : {2, -2}) {
    Rebuild({{6, 0, 0, 0, d}, {6, 0, 0, 0, d}, {9}, {17}, {35}, {53}},
            {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}});
    ASSERT_EQ(norros(mol), 0) << Message();
    std::map<int, int> a = Codes(mol.firstAtom);
    EXPECT_EQ(a[2], 399);
    // k1 = 4 < k3 = 6: A takes codes i + 2, i + 3 of the ROSDAL table.
    EXPECT_EQ(a[3], d == 2 ? 301 : 302);
    EXPECT_EQ(a[4], d == 2 ? 302 : 301);
  }
}

}  // namespace
