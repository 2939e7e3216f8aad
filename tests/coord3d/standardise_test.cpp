// Standardisation: valences and hydrogens, the octet rule, pseudo-atoms, CTX
// charges, and the messages of the four standardisers.
#include <algorithm>

#include "BrctStandardiser.h"
#include "CtxStandardiser.h"
#include "MolfileStandardiser.h"
#include "RosdalStandardiser.h"
#include "Standardise.h"
#include "TavrelTestUtil.h"

using namespace tavrel;
using tavrel_test::AtomSpec;
using tavrel_test::Build;

namespace {

class StandardiseTest : public tavrel_test::TavrelTest {
 protected:
  void SetUp() override
  {
    TavrelTest::SetUp();
    ServerMode("");
  }
  std::string Message() const { return reporter.status; }
  std::vector<int> Elements() const
  {
    std::vector<int> e;
    for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) e.push_back(a->element);
    return e;
  }
};

int OrderSum(const ATOM *a)
{
  int s = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) s += h->order;
  return s;
}

TEST(ValenceTable, SortedAndComplete)
{
  EXPECT_EQ(ValenceOf(6, 0, 0), 4);
  EXPECT_EQ(ValenceOf(6, -1, 2), 3);
  EXPECT_EQ(ValenceOf(7, 1, 0), 4);
  EXPECT_EQ(ValenceOf(8, 1, 2), 3);
  EXPECT_EQ(ValenceOf(15, 1, 0), 4);
  EXPECT_EQ(ValenceOf(56, 2, 0), 0);
  EXPECT_EQ(ValenceOf(1, 0, 0), 1);
  EXPECT_EQ(ValenceOf(6, 2, 0), -1);
  EXPECT_EQ(ValenceOf(10, 0, 0), -1);
  EXPECT_EQ(ValenceOf(57, 0, 0), -1);
  int found = 0;
  for (int z = 0; z < 100; z++)
    for (int c = -5; c <= 5; c++)
      for (int f = 0; f < 10; f++) found += ValenceOf(z, c, f) >= 0;
  EXPECT_EQ(found, 84);  // every row can be found by bisection
  EXPECT_EQ(GroupOf(6), 4);
  EXPECT_EQ(GroupOf(53), 7);
  EXPECT_EQ(GroupOf(55), 1);
  EXPECT_EQ(GroupOf(10), 0);
  EXPECT_EQ(GroupOf(31), 0);
  EXPECT_EQ(GroupOf(56), 0);
}

// The table holds no radicals: an unpaired electron takes the place of a
// bond of the atom type without it (with the pairs CTX and ROSDAL input
// count besides). The two electrons of an MDL singlet or triplet take two,
// where the table's row with two free electrons is an atom's lone pair.
TEST(ValenceTable, RadicalElectronsTakeThePlaceOfBonds)
{
  const FreeElectronCount mdl = FreeElectronCount::MdlRadical, pairs = FreeElectronCount::NonBonding;
  struct Case {
    int element, charge, freeElectrons;
    FreeElectronCount count;
    int valence;
  } cases[] = {
      {6, 0, 0, mdl, 4},   {6, 0, 1, mdl, 3},   {6, 0, 1, pairs, 3},  // methyl
      {8, 0, 1, mdl, 1},                                             // oxyl (TEMPO, phenoxyl)
      {7, 0, 1, mdl, 2},   {7, 1, 1, mdl, 3},                        // aminyl, Wurster's blue
      {17, 0, 1, mdl, 0},  {1, 1, 1, mdl, -1},  {6, 2, 1, mdl, -1},  // a chlorine atom; no such types
      {6, 0, 2, mdl, 2},   {6, 0, 2, pairs, 2},                      // carbene
      {7, 0, 2, mdl, 1},   {7, 0, 2, pairs, 3},                      // nitrene; an amine's lone pair
      {8, 0, 2, mdl, 0},   {9, 0, 2, mdl, -1},
      {8, 0, 4, pairs, 2}, {8, 0, 5, pairs, 1}, {7, 0, 3, pairs, 2}, {6, 0, 3, pairs, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AtomValence(c.element, c.charge, c.freeElectrons, c.count), c.valence)
        << c.element << " " << c.charge << " " << c.freeElectrons << " " << int(c.count);
}

TEST_F(StandardiseTest, RadicalsGetTheHydrogensTheirElectronsLeave)
{
  using Standardise = StepResult (*)(MOLECULE &);
  struct Case {
    Standardise standardise;
    std::vector<AtomSpec> atoms;
    std::vector<int> elements;  // of the molecule afterwards
  } cases[] = {
      {normos, {{6, 0, 1}}, {6, 1, 1, 1}},   // methyl radical
      {norros, {{6, 0, 1}}, {6, 1, 1, 1}},
      {norsdf, {{6, 0, 1}}, {6, 1, 1, 1}},
      {normosCtxhf, {{6, 0, 1}}, {6, 1, 1, 1}},
      {normos, {{8, 0, 1}}, {8, 1}},         // hydroxyl
      {normos, {{7, 0, 2}}, {7, 1}},         // nitrene NH
      {normosCtxhf, {{7, 0, 2}}, {7, 1, 1, 1}},  // ammonia with its lone pair given
  };
  for (const Case &c : cases) {
    delabo(mol);
    Build(mol, c.atoms, {});
    EXPECT_EQ(c.standardise(mol), 0) << Message();
    EXPECT_EQ(Elements(), c.elements);
  }
}

TEST_F(StandardiseTest, HydrogensAndPseudoAtoms)
{
  struct Case {
    std::vector<AtomSpec> atoms;
    std::vector<tavrel_test::BondLine> bonds;
    std::vector<int> elements;  // of the molecule afterwards
  } cases[] = {
      {{{6}}, {}, {6, 1, 1, 1, 1}},                        // methane: no pseudo-atom
      {{{8}}, {}, {8, 1, 1, 0}},                           // water: one pseudo-atom on O
      {{{6, 0, 0, 1}}, {}, {6, 1}},                        // the input's hydrogen count wins
      {{{7}, {6}}, {{1, 2, 3}}, {7, 6, 1, 0}},             // HCN: a pseudo-atom on C
      {{{17, -1}}, {}, {17}},                              // chloride
      {{{15}, {9}, {9}, {9}, {9}, {9}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}},
       {15, 9, 9, 9, 9, 9}},                               // PF5
      {{{6, 0, 2}}, {}, {6, 1, 1, 0}},                     // carbene: two hydrogens and a pseudo-atom
  };
  for (const Case &c : cases) {
    delabo(mol);
    Build(mol, c.atoms, c.bonds);
    EXPECT_EQ(normos(mol), 0) << Message();
    EXPECT_EQ(Elements(), c.elements);
  }
  // The pseudo-atom is bound with order 0 and was not numbered by the input.
  ATOM *pseudo = tavrel_test::AtomAt(mol, 0);
  delabo(mol);
  Build(mol, {{8}}, {});
  normos(mol);
  pseudo = tavrel_test::AtomAt(mol, 3);
  EXPECT_EQ(pseudo->outNumber, 0);
  EXPECT_EQ(pseudo->firstBond->order, 0);
  EXPECT_EQ(pseudo->firstBond->to, mol.firstAtom);
}

TEST_F(StandardiseTest, NitroGroupBecomesChargeSeparated)
{
  Build(mol, {{6, 0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 1, 0}, {8, 0, 0, 0, 0, 2, 0.8}, {8, 0, 0, 0, 0, 2, -0.8}},
        {{1, 2, 1}, {2, 3, 2}, {2, 4, 2}});
  ASSERT_EQ(normos(mol), 0) << Message();
  ATOM *n = tavrel_test::AtomAt(mol, 1);
  EXPECT_EQ(n->charge, 1);
  EXPECT_EQ(tavrel_test::NeighbourElements(n), std::vector<int>({8, 8, 6}));  // no hydrogen on N
  ATOM *o1 = tavrel_test::AtomAt(mol, 2), *o2 = tavrel_test::AtomAt(mol, 3);
  EXPECT_EQ(o1->charge + o2->charge, -1);
  EXPECT_EQ(OrderSum(o1) + OrderSum(o2), 3);
  EXPECT_EQ(OrderSum(n), 4);
}

// After standardisation every atom has exactly the bonds of its table valence.
TEST_F(StandardiseTest, EveryAtomEndsAtItsTableValence)
{
  std::vector<AtomSpec> atoms = {{6}, {6}, {8}, {7, 1}, {8, -1}, {16}, {6, -1}, {5, -1}};
  for (size_t i = 0; i < atoms.size(); i++) atoms[i].x = double(i), atoms[i].y = 0.7 * double(i % 2);
  Build(mol, atoms, {{1, 2, 2}, {2, 3, 1}, {1, 4, 1}, {4, 5, 1}, {2, 6, 1}, {6, 7, 1}, {7, 8, 1}});
  ASSERT_EQ(normos(mol), 0) << Message();
  for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next)
    if (a->element != 0) {
      EXPECT_EQ(OrderSum(a), ValenceOf(a->element, a->charge, a->freeElectrons)) << a->outNumber;
    }
}

TEST_F(StandardiseTest, CtxChargesFromValenceElectrons)
{
  Build(mol, {{6}, {1}, {1}, {1}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  ASSERT_EQ(norctx(mol), 0) << Message();
  EXPECT_EQ(mol.firstAtom->charge, 1);
  EXPECT_EQ(tavrel_test::AtomCount(mol), 4);  // no hydrogens are added
  delabo(mol);
  // Nitro group with its free electron pairs given: N+ and O- appear.
  Build(mol, {{6, 0, 0}, {7}, {8, 0, 4}, {8, 0, 4}, {1}, {1}, {1}},
        {{1, 2, 1}, {2, 3, 2}, {2, 4, 2}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}});
  ASSERT_EQ(norctx(mol), 0) << Message();
  ATOM *o1 = tavrel_test::AtomAt(mol, 2), *o2 = tavrel_test::AtomAt(mol, 3);
  EXPECT_EQ(tavrel_test::AtomAt(mol, 1)->charge, 1);
  EXPECT_EQ(std::min(o1->charge, o2->charge), -1);
  EXPECT_EQ(std::max(o1->charge, o2->charge), 0);
  EXPECT_EQ(std::max(o1->freeElectrons, o2->freeElectrons), 6);
}

TEST_F(StandardiseTest, BrctRefusesAFlaggedRecord)
{
  Build(mol, {{6}}, {});
  mol.unassigned = 1;
  EXPECT_EQ(norsdf(mol), 1);
  EXPECT_EQ(Message(), "Error in standardisation of input data: Fragment charged, radical or unstructured.");
}

TEST_F(StandardiseTest, EveryStandardiserReportsWithItsOwnTexts)
{
  using Standardise = StepResult (*)(MOLECULE &);
  struct Case {
    Standardise standardise;
    std::vector<AtomSpec> atoms;
    std::vector<tavrel_test::BondLine> bonds;
    std::string message;
  };
  const std::vector<AtomSpec> sf5 = {{16}, {9}, {9}, {9}, {9}, {9}};
  const std::vector<tavrel_test::BondLine> five = {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}};
  const std::vector<AtomSpec> allene = {{6, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, 2, 0},
                                         {1, 0, 0, 0, 0, -1, 1}, {1, 0, 0, 0, 0, -1, -1},
                                         {1, 0, 0, 0, 0, 3, 1},  {1, 0, 0, 0, 0, 3, -1}};
  const std::vector<tavrel_test::BondLine> cumulated = {{1, 2, 2}, {2, 3, 2}, {1, 4, 1}, {1, 5, 1}, {3, 6, 1}, {3, 7, 1}};
  Case cases[] = {
      {normos, {{6, 2}}, {},
       "Atom type not allowed.\nOccurred at atom = 1 (oz = 6, charge = 2, free electrones = 0)"},
      {norros, {{6, 2}}, {}, "Atom type not allowed.\nOccurred at atom 1 (oz = 6, charge = 2, free electrones = 0"},
      {norsdf, {{6, 2}}, {}, "Atom type not allowed.\nOccurred at atom 1 (oz = 6, charge = 2, free electrons = 0)"},
      {norctx, {{10}}, {}, "Atom type not allowed.\nOccurred at atom 1 (oz = 10, charge = 0, free electrones = 0"},
      {norctx, {{56}}, {}, "Atom type not allowed.\nOccurred at atom 1 (oz = 56, charge = 0, free electrones = 0"},
      {normos, sf5, five, "Valence type not allowed.\n5 valences at atom 1 (oz = 16)"},
      {norros, sf5, five, "Valence type not allowed.\n5 valences at atom 1 (oz = 16)"},
      {norsdf, sf5, five, "Valence type not allowed.\n5 valences at atom 1 ( oz = 16)"},
      {norctx, sf5, five, "Valence type not allowed.\nOccurred at atom 1"},
      {normos, {{34}, {6}, {6}, {6}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}},
       "Valence type not allowed.\n3 valences at atom 1 (oz = 34)"},
      {norctx, {{34, 0, 2}, {6}, {6}, {6}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}},
       "Valence type not allowed.\nOccurred at atom 1 (oz = 34)"},
      // Octet rule: three double bonds at one carbon.
      {normos, {{6}, {6}, {6}, {6}}, {{1, 2, 2}, {1, 3, 2}, {1, 4, 2}},
       "Valence type not allowed.\nOccurred at atom 1 (oz = 6, charge = 1, free electrones = 0"},
      {norros, {{6}, {6}, {6}, {6}}, {{1, 2, 2}, {1, 3, 2}, {1, 4, 2}},
       "Valence type not allowed.\nOccurred at atom 1 (oz = 6)"},
      {norsdf, {{6}, {6}, {6}, {6}}, {{1, 2, 2}, {1, 3, 2}, {1, 4, 2}},
       "Valence type not allowed.\nOccurred at atom 1 (oz = 6, charge = 1, free electrons = 0)"},
      // Double-bond descriptors that do not describe a double bond.
      {norsdf, {{6, 0, 0, 0, 3}, {6}}, {{1, 2, 2}}, "Cumulene system (in brctbs) not allowed."},
      {norsdf, {{6, 0, 0, 0, 2}, {8}}, {{1, 2, 2}}, "Error in double bond descriptor."},
      {norros, {{6, 0, 0, 0, 2}, {8}}, {{1, 2, 2}}, "Error in stereo descriptor of double bonds."},
      {norctx, {{6, 0, 0, 0, 2}, {6, 0, 0, 0, -2}, {1}, {1}, {1}, {1}},
       {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}}, "Error in stereo descriptor of double bonds."},
      {norros, allene, cumulated, ""},
  };
  for (Case &c : cases) {
    delabo(mol);
    Build(mol, c.atoms, c.bonds);
    reporter.status[0] = '\0';
    if (c.message.empty()) {
      EXPECT_EQ(c.standardise(mol), 0) << Message();
    } else {
      EXPECT_EQ(c.standardise(mol), 1) << c.message;
      EXPECT_EQ(Message(), "Error in standardisation of input data: " + c.message);
    }
    EXPECT_STREQ(reporter.detail, "");
  }
}

TEST_F(StandardiseTest, AllocationFailuresAreReported)
{
  using Standardise = StepResult (*)(MOLECULE &);
  for (Standardise standardise : {normos, norros, norsdf}) {
    for (int successes : {0, 1}) {
      delabo(mol);
      Build(mol, {{6}}, {});
      SetAllocationFailure(successes);  // the first hydrogen atom, then its first half-edge
      EXPECT_EQ(standardise(mol), 1);
      SetAllocationFailure(-1);
      EXPECT_EQ(Message(), std::string("Error in standardisation of input data: Allocation of ") +
                               (successes == 0 ? "atoms" : "bonds") + " failed.");
    }
  }
  for (int successes : {0, 1}) {
    delabo(mol);
    Build(mol, {{8, 0, 4}, {1}, {1}}, {{1, 2, 1}, {1, 3, 1}});
    SetAllocationFailure(successes);  // the pseudo-atom, then its half-edge
    EXPECT_EQ(norctx(mol), 1);
    SetAllocationFailure(-1);
    EXPECT_EQ(Message(), std::string("Error in standardisation of input data: Allocation of ") +
                             (successes == 0 ? "atoms" : "bonds") + " failed.");
  }
}

}  // namespace
