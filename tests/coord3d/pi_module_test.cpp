// Pi module: typing of pi atoms, averaged bond orders and charges of small
// systems worked out by hand from the table weights, aromaticity indices,
// systems of any size, the bound of the enumeration and allocation
// failures.
#include "PerceptionTestUtil.h"

using namespace tavrel;

namespace {

class PiTest : public tavrel_test::PerceptionTest {
 protected:
  // Loads, finds the rings and runs the pi module.
  void Run(const std::string &text)
  {
    ASSERT_TRUE(Load(text)) << text << ": " << Message();
    ASSERT_EQ(ring(frag, rings), 0);
    ASSERT_EQ(primus(frag, rings, pex), 0) << text << ": " << Message();
  }
  // The fragment atom with the given output number (1-based, as written).
  ATOM *Atom(int out)
  {
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->outNumber == out) return frag.atoms[i];
    return nullptr;
  }
  int Order(int a, int b) { return pex.order[fibond(Atom(a), Atom(b))->bondNumber]; }
  int Charge(int a) { return pex.charge[Atom(a)->number]; }
  // Indices of every bond of a ring given by output numbers in ring order.
  std::vector<int> RingValues(const std::vector<int> &atoms, const int16_t *values)
  {
    std::vector<int> out;
    for (size_t i = 0; i < atoms.size(); i++)
      out.push_back(values[fibond(Atom(atoms[i]), Atom(atoms[(i + 1) % atoms.size()]))->bondNumber]);
    return out;
  }
};

TEST_F(PiTest, PiAtomTypes)
{
  struct Case {
    const char *text;
    int atom;  // output number
    int group;
  } cases[] = {
      {"C1=CC=CC=C1", 1, 9},    // aromatic carbon
      {"CC", 1, -1},            // saturated carbon
      {"C#C", 1, 6},            // alkyne carbon
      {"C#N", 1, 6},            // nitrile carbon
      {"C#N", 2, 14},           // nitrile nitrogen
      {"C[N+]#[C-]", 3, 4},     // isonitrile carbon
      {"C[N+]#[C-]", 2, 17},    // isonitrile nitrogen
      {"C1=CC=NC=C1", 4, 17},   // pyridine nitrogen
      {"C1=CC=CN1", 5, 23},     // pyrrole nitrogen
      {"CN", 2, 23},            // amine nitrogen
      {"C[N+](=O)[O-]", 2, 23}, // nitro nitrogen
      {"C[N+](=O)[O-]", 3, 27}, // its oxygens
      {"C[N+](=O)[O-]", 4, 27},
      {"C=O", 2, 27},           // carbonyl oxygen
      {"C1=CC=CO1", 5, 29},     // furan oxygen
      {"C1=CC=CS1", 5, 46},     // thiophene sulfur
      {"CS(=O)(=O)C", 2, 52},   // sulfone sulfur
      {"CCl", 2, 58},           // chlorine
      {"C[Si](C)(C)C", 2, 34},   // silicon
      {"CP(C)(C)=O", 2, 39},    // phosphine oxide
      {"CB(C)C", 2, 0},         // borane
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Load(c.text)) << c.text;
    EXPECT_EQ(PiAtomType(Atom(c.atom)), c.group) << c.text << " atom " << c.atom;
  }
  ASSERT_TRUE(Load("C"  "C"  "C"));
  for (int i = 0; i < frag.atomCount; i++)
    if (frag.atoms[i]->element == 1) {
      EXPECT_EQ(PiAtomType(frag.atoms[i]), -1);  // hydrogen
    }
}

// Systems without rings, worked out from the table weights:
// formaldehyde: C=O (1.2 x 1.2) and C+ O- (0.1 x 0.5); order 2.93 / 1.49.
// allyl cation: C=C C+ twice (1.2 x 1.2 x 0.1) and + + - three times
// (0.1 cubed): end charges 0.145 / 0.291, orders 0.435 / 0.291.
// acetate: C=O O- twice (1.2 x 1.2 x 0.5) and C+ O- O- (0.1 x 0.5 x 0.5).
// nitromethane: N+ =O O- twice (1.0 x 1.2 x 0.5); N O- O- is barred by
// the net charge.
TEST_F(PiTest, ResonanceAveragesOfSmallSystems)
{
  struct Pair {
    int a, b, order;
  };
  struct Charged {
    int atom, charge;
  };
  struct Case {
    const char *name;
    const char *text;
    std::vector<Pair> orders;
    std::vector<Charged> charges;
  } cases[] = {
      {"formaldehyde", "C=O", {{1, 2, 19664}}, {{1, 335}, {2, -335}}},
      {"allyl cation", "C=C[C+]", {{1, 2, 14948}, {2, 3, 14948}}, {{1, 4982}, {2, 34}, {3, 4982}}},
      {"acetate", "CC(=O)[O-]", {{1, 2, 10000}, {2, 3, 14915}, {2, 4, 14915}}, {{1, 0}, {2, 170}, {3, -5085}, {4, -5085}}},
      {"nitromethane", "C[N+](=O)[O-]", {{2, 3, 15000}, {2, 4, 15000}}, {{2, 10000}, {3, -5000}, {4, -5000}}},
      {"propane", "CCC", {{1, 2, 10000}, {2, 3, 10000}}, {{1, 0}, {2, 0}, {3, 0}}},
      {"isolated cation", "CC[N+](C)(C)C", {{2, 3, 10000}}, {{3, 10000}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.text);
    for (const Pair &p : c.orders) EXPECT_EQ(Order(p.a, p.b), p.order) << p.a << "-" << p.b;
    for (const Charged &q : c.charges) EXPECT_EQ(Charge(q.atom), q.charge) << q.atom;
    for (int i = 0; i < frag.atomCount; i++) {
      for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
        EXPECT_EQ(pex.aromaticity[h->bondNumber], 0);
        EXPECT_EQ(pex.antiaromaticity[h->bondNumber], 0);
        if (h->to->element == 1) {
          EXPECT_EQ(pex.order[h->bondNumber], 10000);
        }
      }
    }
  }
}

TEST_F(PiTest, BenzeneAndCyclobutadiene)
{
  Run("C1=CC=CC=C1");
  const std::vector<int> six = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(RingValues(six, pex.order), std::vector<int>(6, 14902));
  EXPECT_EQ(RingValues(six, pex.aromaticity), std::vector<int>(6, 10000));
  EXPECT_EQ(RingValues(six, pex.antiaromaticity), std::vector<int>(6, 0));
  for (int a : six) EXPECT_EQ(Charge(a), 0);
  for (int i = 0; i < frag.atomCount; i++)
    for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
      if (h->to->element == 1) {
        EXPECT_EQ(pex.order[h->bondNumber], 10000);
      }

  Run("C1=CC=C1");
  const std::vector<int> four = {1, 2, 3, 4};
  EXPECT_EQ(RingValues(four, pex.order), std::vector<int>(4, 14932));
  EXPECT_EQ(RingValues(four, pex.antiaromaticity), std::vector<int>(4, -8660));
  EXPECT_EQ(RingValues(four, pex.aromaticity), std::vector<int>(4, 0));
}

TEST_F(PiTest, AromaticRingsAgainstNonAromaticOnes)
{
  struct Case {
    const char *name;
    const char *text;
    std::vector<int> ringAtoms;
    bool aromatic;
    bool antiaromatic;
  } cases[] = {
      {"benzene", "C1=CC=CC=C1", {1, 2, 3, 4, 5, 6}, true, false},
      {"pyridine", "C1=CC=NC=C1", {1, 2, 3, 4, 5, 6}, true, false},
      {"pyrrole", "C1=CC=CN1", {1, 2, 3, 4, 5}, true, false},
      {"furan", "C1=CC=CO1", {1, 2, 3, 4, 5}, true, false},
      {"thiophene", "C1=CC=CS1", {1, 2, 3, 4, 5}, true, false},
      {"naphthalene", "C1=CC=C2C=CC=CC2=C1", {1, 2, 3, 4, 9, 10}, true, false},
      {"cyclohexene", "C1=CCCCC1", {1, 2, 3, 4, 5, 6}, false, false},
      {"cyclohexa-1,3-diene", "C1=CC=CCC1", {1, 2, 3, 4, 5, 6}, false, false},
      {"cyclopentadiene", "C1=CC=CC1", {1, 2, 3, 4, 5}, false, false},
      {"cyclohexane", "C1CCCCC1", {1, 2, 3, 4, 5, 6}, false, false},
      {"cyclobutadiene", "C1=CC=C1", {1, 2, 3, 4}, false, true},
      {"cyclooctatetraene", "C1=CC=CC=CC=C1", {1, 2, 3, 4, 5, 6, 7, 8}, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.text);
    std::vector<int> arom = RingValues(c.ringAtoms, pex.aromaticity);
    std::vector<int> anti = RingValues(c.ringAtoms, pex.antiaromaticity);
    for (size_t i = 0; i < arom.size(); i++) {
      // Above 3000 the torsion weights treat a bond as aromatic (a fusion
      // bond of naphthalene sums the indices of both rings).
      if (c.aromatic) {
        EXPECT_GT(arom[i], 3000);
      } else {
        EXPECT_EQ(arom[i], 0);
      }
      if (c.antiaromatic) {
        EXPECT_LT(anti[i], -3000);
      } else {
        EXPECT_EQ(anti[i], 0);
      }
    }
  }
}

TEST_F(PiTest, ChargesOfAPiSystemSumToItsInputCharge)
{
  // The weighted mean charges keep the system's net charge (within the
  // cut toward zero of every atom).
  const char *cases[] = {"C=C[C+]", "CC(=O)[O-]", "C1=CC=[N+]C=C1", "C=CC=CC=O", "NC=O", "C=CC#N",
                         "[O-][N+](=O)C1=CC=CC=C1"};
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    Run(text);
    int input = 0, sum = 0, atoms = 0;
    for (int i = 0; i < frag.atomCount; i++) {
      input += frag.atoms[i]->charge;
      sum += pex.charge[i];
      atoms++;
    }
    EXPECT_NEAR(sum, 10000 * input, atoms);
  }
}

TEST_F(PiTest, SystemsOfMoreThan35AtomsAreEnumerated)
{
  // A polyene of 80 conjugated carbons: the terminal bonds stay double,
  // the bonds between the units single, however long the chain.
  std::string polyene;
  for (int i = 0; i < 40; i++) polyene += "C=C";
  Run(polyene);
  EXPECT_GT(Order(1, 2), 15000);
  EXPECT_LT(Order(2, 3), 15000);
  EXPECT_GT(Order(79, 80), 15000);

  // Clazosentan, a sulfonamide of 41 heavy atoms whose aryl rings, ethers
  // and sulfonamide form one system of 36 pi atoms: each of its five
  // aromatic rings is found aromatic on every ring bond, and the mean
  // charges keep the molecule neutral.
  Run("COC1=CC=CC=C1OC1=C(OCCO)N=C(C2=CC=NC(C3=NNN=N3)=C2)N=C1NS(=O)(=O)C1=CC=C(C)C=N1");
  int aromaticBonds = 0;
  for (int32_t b = 0; b < frag.halfEdgeCount / 2; b++)
    if (pex.aromaticity[b] > 5000) aromaticBonds++;
  EXPECT_EQ(aromaticBonds, 6 + 6 + 6 + 5 + 6);
  int sum = 0;
  for (int i = 0; i < frag.atomCount; i++) sum += pex.charge[i];
  EXPECT_NEAR(sum, 0, frag.atomCount);
}

TEST_F(PiTest, SystemsWithTooManyResonanceStructuresAreRefused)
{
  // Buckminsterfullerene: 60 pi atoms whose resonance structures run into
  // the hundreds of millions of steps; the module stops at its bound.
  ASSERT_TRUE(Load("C12=C3C4=C5C6=C1C1=C7C2=C2C8=C3C3=C9C%10=C8C8=C2C2=C%11C%12=C8C8=C%10C%10=C%13C%14=C%15C%16=C%17"
                   "C%18=C(C6=C6C1=C1C(=C72)C%11=C2C7=C(C%16=C%18C6=C17)C1=C2C%12=C8C%13=C1%15)C5=C1C(=C43)"
                   "C(=C9%10)C%14=C1%17"));
  ASSERT_EQ(frag.atomCount, 60);
  ASSERT_EQ(ring(frag, rings), 0);
  EXPECT_EQ(primus(frag, rings, pex), 1);
  EXPECT_EQ(Message(), "Error in Pi-module: Overflow of Pi-atom data (MXPIA).\n"
                       "A system of 60 pi atoms has too many resonance structures");
}

TEST_F(PiTest, AllocationFailuresAreReported)
{
  ASSERT_TRUE(Load("C=CC=O"));
  ASSERT_EQ(ring(frag, rings), 0);
  struct Case {
    int32_t successes;
    const char *message;
  } cases[] = {
      {0, "Error in Pi-module: Error during allocation of AMOVE."},
      {7, "Error in Pi-module: Error during allocation of AMOVE."},
      {8, "Error in Pi-module: Error during allocation of pex."},
      {11, "Error in Pi-module: Error during allocation of pex."},
  };
  for (const Case &c : cases) {
    reporter.status[0] = '\0';
    SetAllocationFailure(c.successes);
    EXPECT_EQ(primus(frag, rings, pex), 1) << c.successes;
    EXPECT_EQ(Message(), c.message) << c.successes;
    SetAllocationFailure(-1);
    ReleaseFragment(*this);  // what the failed call left
    ASSERT_TRUE(Load("C=CC=O"));
    ASSERT_EQ(ring(frag, rings), 0);
  }
  EXPECT_EQ(primus(frag, rings, pex), 0);
}

}  // namespace
