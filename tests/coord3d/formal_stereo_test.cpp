// Formal stereochemistry: place triples against the ideal polyhedra, codes
// of chains, rings and ring fusions (cis by the geometry of their codes),
// invertible fusion atoms, ring double bonds, codes of the input kept for
// both configurations, every message, and the mended faults: no double free
// of the chains, no endless loop at a fusion atom no triple fits.
#include <cmath>
#include <tuple>

#include "BuilderTestUtil.h"
#include "PerceptionTestUtil.h"

using namespace tavrel;
using tavrel_test::AtomLine;
using tavrel_test::BondLine;
using tavrel_test::Molfile;

namespace {

// Ideal directions of the geometry module: tetrahedral places 1 to 4 and
// trigonal-bipyramid places 1 to 5 (1 and 2 axial).
const double kTetrahedron[5][3] = {
    {0, 0, 0}, {-0.8164965, 0, 0.5773502}, {0.8164965, 0, 0.5773502}, {0, 0.8164965, -0.5773502},
    {0, -0.8164965, -0.5773502}};
const double kBipyramid[6][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-0.5, 0.8660254, 0}, {-0.5, -0.8660254, 0}};

const double *Direction(int code)
{
  if (code >= 601 && code <= 604) return kTetrahedron[code - 600];
  if (code >= 901 && code <= 905) return kBipyramid[code - 900];
  return nullptr;
}

double Det(const double *a, const double *b, const double *c)
{
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Handedness of three half-edges placed by their codes: +1 or -1, 0 when a
// code has no direction or the three are coplanar.
int Handedness(int a, int b, int c)
{
  if (Direction(a) == nullptr || Direction(b) == nullptr || Direction(c) == nullptr) return 0;
  double d = Det(Direction(a), Direction(b), Direction(c));
  return d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0;
}

// A fusion atom of two rings of the smallest set with its bond in the first
// ring only, in the second only and in both.
struct Fusion {
  ATOM *atom;
  BOND *first, *second, *shared;
};

std::vector<std::pair<Fusion, Fusion>> FusionPairs(const RINGS &r)
{
  std::vector<std::pair<Fusion, Fusion>> out;
  for (int i = 0; i < r.sssrCount; i++) {
    for (int j = i + 1; j < r.sssrCount; j++) {
      std::map<int, int> kind;
      for (int p = 0; p < r.size[i]; p++) kind[r.bonds[i][p]->bondNumber] |= 1;
      for (int p = 0; p < r.size[j]; p++) kind[r.bonds[j][p]->bondNumber] |= 2;
      std::vector<Fusion> found;
      for (int p = 0; p < r.size[i]; p++) {
        ATOM *atom = r.bonds[i][p]->from;
        BOND *slot[4] = {};
        int count[4] = {};
        for (BOND *h = atom->firstBond; h != nullptr; h = h->next) {
          int k = kind.count(h->bondNumber) ? kind[h->bondNumber] : 0;
          count[k]++;
          slot[k] = h;
        }
        if (count[1] == 1 && count[2] == 1 && count[3] == 1) found.push_back({atom, slot[1], slot[2], slot[3]});
      }
      if (found.size() == 2) out.push_back({found[0], found[1]});
    }
  }
  return out;
}

int FusionHandedness(const Fusion &f) { return Handedness(f.first->upDown, f.second->upDown, f.shared->upDown); }

std::vector<int> Codes(const ATOM *a)
{
  std::vector<int> codes;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next) codes.push_back(h->upDown);
  return codes;
}

class FormalStereoTest : public tavrel_test::PerceptionTest {
 protected:
  void Run(const std::string &text)
  {
    ASSERT_TRUE(Load(text)) << text << ": " << Message();
    ASSERT_EQ(Perceive(), 0) << text << ": " << Message();
  }
  ATOM *Atom(int out)
  {
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->outNumber == out) return frag.atoms[i];
    return nullptr;
  }
};

TEST_F(FormalStereoTest, TripleTablesMatchTheIdealPolyhedra)
{
  std::set<std::tuple<int, int, int>> seen;
  for (const Triple &t : TetrahedralTriples) {
    EXPECT_EQ(Handedness(600 + t.a, 600 + t.b, 600 + t.c), t.handedness) << int(t.a) << int(t.b) << int(t.c);
    seen.insert({t.a, t.b, t.c});
  }
  EXPECT_EQ(seen.size(), 24u);  // every ordered triple of distinct places once
  for (const Triple &t : BipyramidTriples)
    EXPECT_EQ(Handedness(900 + t.a, 900 + t.b, 900 + t.c), t.handedness) << int(t.a) << int(t.b) << int(t.c);
}

TEST_F(FormalStereoTest, AtomsWithoutCodesTakeThePlacesInListOrder)
{
  Run("CC(C)CO");
  tavrel_test::ExpectCompleteCodes(frag);
  for (int i = 0; i < frag.atomCount; i++) {
    std::vector<int> codes = Codes(frag.atoms[i]);
    for (size_t k = 0; k < codes.size(); k++) EXPECT_EQ(codes[k], static_cast<int>(601 + k));
    EXPECT_TRUE(frag.atoms[i]->flags & ATOM_INVERTIBLE);
  }

  // Five half-edges: the bipyramid.
  delabo(mol);
  tavrel_test::BuildGraph(mol, 6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, 17);
  mol.firstAtom->element = 15;
  ASSERT_TRUE(NextFragmentOf());
  ASSERT_EQ(Perceive(), 0) << Message();
  EXPECT_EQ(Codes(frag.atoms[0]), std::vector<int>({901, 902, 903, 904, 905}));
}

TEST_F(FormalStereoTest, DecalinFusionAtoms)
{
  Run("C1CCC2CCCCC2C1");
  auto pairs = FusionPairs(rings);
  ASSERT_EQ(pairs.size(), 1u);
  const Fusion &first = pairs[0].first, &second = pairs[0].second;  // in the ring order of ring 0
  // The second fusion atom is placed first, then the first with the
  // opposite handedness; the hydrogens take the place left.
  EXPECT_EQ(std::vector<int>({second.first->upDown, second.second->upDown, second.shared->upDown}),
            std::vector<int>({601, 602, 603}));
  EXPECT_EQ(std::vector<int>({first.first->upDown, first.second->upDown, first.shared->upDown}),
            std::vector<int>({601, 603, 602}));
  for (const Fusion *f : {&first, &second}) {
    for (const BOND *h = f->atom->firstBond; h != nullptr; h = h->next)
      if (h->to->element == 1) {
        EXPECT_EQ(h->upDown, 604);
      }
    EXPECT_TRUE(f->atom->flags & ATOM_INVERTIBLE);
  }
  tavrel_test::ExpectCompleteCodes(frag);
}

TEST_F(FormalStereoTest, FusionsAreCisAndSmallOnesRigid)
{
  struct Case {
    const char *name;
    const char *text;
    size_t chains;
    bool invertible;  // the fusion atoms stay invertible
  } cases[] = {
      {"decalin", "C1CCC2CCCCC2C1", 1, true},
      {"bicyclo[5.4.0]undecane", "C1CCC2CCCCCC2C1", 1, true},
      {"hydrindane", "C1CCC2CCCC2C1", 1, false},
      {"pentalane", "C1CC2CCCC2C1", 1, false},
      {"norbornane", "C1CC2CCC1C2", 1, false},
      {"bicyclo[2.2.2]octane", "C1CC2CCC1CC2", 1, false},
      {"bicyclo[10.10.2]tetracosane", "C12CCCCCCCCCCC(CCCCCCCCCC1)CC2", 1, true},
      {"steroid core", "C1CCC2C(C1)CCC3C2CCC4CCCC34", 3, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.text);
    auto pairs = FusionPairs(rings);
    ASSERT_EQ(pairs.size(), c.chains);
    for (const auto &[a, b] : pairs) {
      // Opposite handedness of the two triples: the fusion is cis.
      EXPECT_NE(FusionHandedness(a), 0);
      EXPECT_EQ(FusionHandedness(a), -FusionHandedness(b));
    }
    // The steroid's C/D fusion (five-membered ring) is rigid, the others not.
    bool anyRigid = false, anyInvertible = false;
    for (const auto &[a, b] : pairs) {
      for (const Fusion *f : {&a, &b}) {
        (f->atom->flags & ATOM_INVERTIBLE ? anyInvertible : anyRigid) = true;
      }
    }
    if (std::string(c.name) == "steroid core") {
      EXPECT_TRUE(anyRigid);
      EXPECT_TRUE(anyInvertible);
    } else {
      EXPECT_EQ(anyInvertible, c.invertible);
      EXPECT_EQ(anyRigid, !c.invertible);
    }
    tavrel_test::ExpectCompleteCodes(frag);
  }
}

TEST_F(FormalStereoTest, RingDoubleBondNeighboursAreCis)
{
  // Without drawing coordinates the standardiser codes only the double
  // bond itself; its ring neighbours get 301 at one end and 302 at the
  // other, the hydrogens the remaining place of each end.
  struct Case {
    const char *text;
    int end;  // output number of one end of the double bond
  } cases[] = {{"C1=CCCCC1", 1}, {"C1=CCC1", 1}, {"C1CC=CCCCC1", 3}, {"C1=CC2CCC1CC2", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Run(c.text);
    ATOM *a = Atom(c.end);
    BOND *d = a->firstBond;
    while (d->order != 2) d = d->next;
    ATOM *b = d->to;
    int ringNeighbour[2] = {0, 0}, hydrogen[2] = {0, 0};
    for (ATOM *end : {a, b}) {
      int side = end == a ? 0 : 1;
      for (const BOND *h = end->firstBond; h != nullptr; h = h->next) {
        EXPECT_EQ(h->upDown / 100, 3);
        if (h->order == 2) {
          EXPECT_EQ(h->upDown, 399);
        } else if (h->to->element == 1) {
          hydrogen[side] = h->upDown;
        } else if (h->ring >= 0) {
          ringNeighbour[side] = h->upDown;
        }
      }
    }
    EXPECT_NE(ringNeighbour[0], ringNeighbour[1]);  // cis about the double bond
    EXPECT_NE(hydrogen[0], hydrogen[1]);
    EXPECT_NE(ringNeighbour[0], hydrogen[0]);
    tavrel_test::ExpectCompleteCodes(frag);
  }
}

// ---- codes of the input -------------------------------------------------------

TEST_F(FormalStereoTest, ParityCodesStayForBothConfigurations)
{
  struct Case {
    const char *name;
    const char *text;
    int centre;  // output number of the atom with a parity
  } cases[] = {
      {"chain", "CC(O)CC", 2},
      {"ring", "CC1CCCCC1", 2},
      {"fusion atom", "C1CCC2CCCCC2C1", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> coded[2];
    for (int parity : {1, -1}) {
      delabo(mol);
      ASSERT_TRUE(tavrel_test::BuildMolecule(mol, c.text));
      tavrel_test::AtomAt(mol, c.centre - 1)->stereo = static_cast<int8_t>(parity);
      ASSERT_EQ(normos(mol), 0) << Message();
      ASSERT_TRUE(NextFragmentOf());
      std::vector<int> before = Codes(Atom(c.centre));
      ASSERT_EQ(Perceive(), 0) << Message();
      EXPECT_EQ(Codes(Atom(c.centre)), before);
      coded[parity > 0] = before;
      tavrel_test::ExpectCompleteCodes(frag);
      for (const auto &[a, b] : FusionPairs(rings)) EXPECT_EQ(FusionHandedness(a), -FusionHandedness(b));
    }
    // The two configurations are mirror images.
    ASSERT_EQ(coded[0].size(), 4u);
    EXPECT_EQ(Handedness(coded[0][0], coded[0][1], coded[0][2]), -Handedness(coded[1][0], coded[1][1], coded[1][2]));
  }
}

TEST_F(FormalStereoTest, WedgeCodesStayForBothConfigurations)
{
  // CHFClBr drawn with all four neighbours, the fluorine wedged or hashed.
  const std::vector<AtomLine> atoms = {{0, 0, "C"}, {1, 0, "F"}, {0, 1, "Cl"}, {-1, 0, "Br"}, {0, -1, "H"}};
  std::vector<int> coded[2];
  for (int stereo : {1, 6}) {
    ASSERT_TRUE(LoadMolfile(Molfile("m", atoms, {{1, 2, 1, stereo}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}})))
        << Message();
    ATOM *c = frag.atoms[0];
    std::vector<int> before = Codes(c);
    for (int code : before) EXPECT_GT(code, 600);
    ASSERT_EQ(Perceive(), 0) << Message();
    EXPECT_EQ(Codes(c), before);
    coded[stereo == 1] = before;
    tavrel_test::ExpectCompleteCodes(frag);
  }
  EXPECT_EQ(Handedness(coded[0][0], coded[0][1], coded[0][2]), -Handedness(coded[1][0], coded[1][1], coded[1][2]));
}

// Cis in the drawing (both substituents on one side of the double bond's
// line) must be codes 301 and 302; trans the same code at both ends.
TEST_F(FormalStereoTest, DrawnDoubleBondsKeepTheirConfiguration)
{
  struct Case {
    const char *name;
    std::vector<AtomLine> atoms;
    std::vector<BondLine> bonds;
    int a, b, subA, subB;  // double bond ends and one substituent of each (1-based)
  } cases[] = {
      {"cis-2-butene", {{0, 0, "C"}, {1.3, 0, "C"}, {-0.7, 1, "C"}, {2, 1, "C"}}, {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}}, 1, 2, 3, 4},
      {"trans-2-butene", {{0, 0, "C"}, {1.3, 0, "C"}, {-0.7, 1, "C"}, {2, -1, "C"}}, {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}}, 1, 2, 3, 4},
      {"cyclohexene",
       {{1, 0, "C"}, {0.5, 0.866, "C"}, {-0.5, 0.866, "C"}, {-1, 0, "C"}, {-0.5, -0.866, "C"}, {0.5, -0.866, "C"}},
       {{1, 2, 2}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}},
       1, 2, 6, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadMolfile(Molfile("m", c.atoms, c.bonds))) << Message();
    ATOM *a = Atom(c.a), *b = Atom(c.b);
    int before[2] = {fibond(a, Atom(c.subA))->upDown, fibond(b, Atom(c.subB))->upDown};
    ASSERT_EQ(Perceive(), 0) << Message();
    int after[2] = {fibond(a, Atom(c.subA))->upDown, fibond(b, Atom(c.subB))->upDown};
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    const AtomLine &pa = c.atoms[static_cast<size_t>(c.a - 1)], &pb = c.atoms[static_cast<size_t>(c.b - 1)];
    auto sideOf = [&](const AtomLine &s) {
      return (pb.x - pa.x) * (s.y - pa.y) - (pb.y - pa.y) * (s.x - pa.x) > 0;
    };
    bool cis = sideOf(c.atoms[static_cast<size_t>(c.subA - 1)]) == sideOf(c.atoms[static_cast<size_t>(c.subB - 1)]);
    EXPECT_EQ(after[0] != after[1], cis);
    tavrel_test::ExpectCompleteCodes(frag);
  }
}

// ---- messages and mended faults --------------------------------------------------

TEST_F(FormalStereoTest, InvalidCodesAreReported)
{
  struct Case {
    std::vector<int> codes;  // for the first carbon's half-edges, in list order
    const char *message;
  } cases[] = {
      {{601, 601, 0, 0}, "Double occurrence of H-bond stereo descriptor."},
      {{601, 901, 0, 0}, "Inconsistent H-bond stereo descriptors."},
      {{607, 0, 0, 0}, "Illegal H-bond stereo descriptor."},
      {{399, 399, 0, 0}, "Double occurrence of H-bond stereo descriptor."},
      {{-2, 0, 0, 0}, "Illegal H-bond stereo descriptor."},
      {{501, 0, 0, 0}, "Illegal H-bond stereo descriptor."},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Load("CCO"));
    ASSERT_EQ(ring(frag, rings), 0);
    ASSERT_EQ(primus(frag, rings, pex), 0);
    size_t k = 0;
    for (BOND *h = frag.atoms[0]->firstBond; h != nullptr; h = h->next) h->upDown = static_cast<int16_t>(c.codes[k++]);
    reporter.status[0] = '\0';
    EXPECT_EQ(brhead(frag, rings), 1);
    EXPECT_EQ(Message(), std::string("Error in formal stereo chemistry: ") + c.message);
  }
}

TEST_F(FormalStereoTest, AnAtomWithMoreHalfEdgesThanPlacesIsReported)
{
  // Five half-edges, four of them with tetrahedral codes: the fifth has no
  // tetrahedral place left (605 would name no direction of the geometry).
  delabo(mol);
  tavrel_test::BuildGraph(mol, 6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, 17);
  mol.firstAtom->element = 15;
  ASSERT_TRUE(NextFragmentOf());
  ASSERT_EQ(ring(frag, rings), 0);
  ASSERT_EQ(primus(frag, rings, pex), 0);
  int16_t code = 601;
  for (BOND *h = frag.atoms[0]->firstBond; h->next != nullptr; h = h->next) h->upDown = code++;
  EXPECT_EQ(brhead(frag, rings), 1);
  EXPECT_EQ(Message(), "Error in formal stereo chemistry: Illegal H-bond stereo descriptor.");
}

TEST_F(FormalStereoTest, AnErrorAfterTheChainsWereFreedFreesNothingTwice)
{
  // Decalin builds a fusion chain; an illegal code at the end is reported
  // after the chains were freed. The sanitizer build catches a second free.
  ASSERT_TRUE(Load("C1CCC2CCCCC2C1"));
  ASSERT_EQ(ring(frag, rings), 0);
  ASSERT_EQ(primus(frag, rings, pex), 0);
  for (BOND *h = frag.atoms[frag.atomCount - 1]->firstBond; h != nullptr; h = h->next) h->upDown = 607;
  EXPECT_EQ(brhead(frag, rings), 1);
  EXPECT_EQ(Message(), "Error in formal stereo chemistry: Illegal H-bond stereo descriptor.");
}

// 53 six-membered rings fused in a row: 52 fusion chains, one more than
// the 51 the chain table holds.
TEST_F(FormalStereoTest, ChainOverflowAndAllocationFailure)
{
  std::vector<std::pair<int, int>> edges;
  const int rows = 53;
  // Each ring adds two atoms on either side of the last shared bond and
  // closes with the next shared bond.
  int atoms = 0;
  int left[2] = {atoms++, atoms++};  // the first shared bond
  edges.push_back({left[0], left[1]});
  for (int r = 0; r < rows; r++) {
    int a = atoms++, b = atoms++, c = atoms++, d = atoms++;
    edges.push_back({left[0], a});
    edges.push_back({a, b});
    edges.push_back({left[1], d});
    edges.push_back({d, c});
    edges.push_back({b, c});  // the next shared bond
    left[0] = b;
    left[1] = c;
  }
  ASSERT_TRUE(LoadGraph(atoms, edges));
  ASSERT_EQ(ring(frag, rings), 0) << Message();
  ASSERT_EQ(rings.sssrCount, rows);
  ASSERT_EQ(primus(frag, rings, pex), 0);
  EXPECT_EQ(brhead(frag, rings), 1);
  EXPECT_EQ(Message(), "Error in formal stereo chemistry: Overflow of nket.");

  ASSERT_TRUE(Load("C1CCC2CCCCC2C1"));
  ASSERT_EQ(ring(frag, rings), 0);
  ASSERT_EQ(primus(frag, rings, pex), 0);
  SetAllocationFailure(0);
  EXPECT_EQ(brhead(frag, rings), 1);
  EXPECT_EQ(Message(), "Error in formal stereo chemistry: Can't allocate ketten[i].");
}

TEST_F(FormalStereoTest, FusionAtomNoTripleFitsDoesNotLoop)
{
  // A decalin skeleton whose fusion atom is five-coordinate, with both of
  // its ring-only bonds axial: no bipyramid triple fits, and the other
  // fusion atom must still be placed (instead of taking this one up again
  // and again).
  std::vector<std::pair<int, int>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0},
                                            {3, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 4}, {4, 10}, {4, 11}};
  delabo(mol);
  tavrel_test::BuildGraph(mol, 12, edges);
  tavrel_test::AtomAt(mol, 4)->element = 15;
  ASSERT_TRUE(NextFragmentOf());
  ASSERT_EQ(ring(frag, rings), 0);
  ASSERT_EQ(primus(frag, rings, pex), 0);
  auto pairs = FusionPairs(rings);
  ASSERT_EQ(pairs.size(), 1u);
  Fusion five = pairs[0].first.atom->element == 15 ? pairs[0].first : pairs[0].second;
  Fusion other = pairs[0].first.atom->element == 15 ? pairs[0].second : pairs[0].first;
  five.first->upDown = 901;
  five.second->upDown = 902;
  five.shared->upDown = 903;
  int next = 904;
  for (BOND *h = five.atom->firstBond; h != nullptr; h = h->next)
    if (h->upDown == 0) h->upDown = static_cast<int16_t>(next++);
  EXPECT_EQ(brhead(frag, rings), 0) << Message();
  EXPECT_EQ(std::vector<int>({five.first->upDown, five.second->upDown, five.shared->upDown}),
            std::vector<int>({901, 902, 903}));
  EXPECT_NE(FusionHandedness(other), 0);
  tavrel_test::ExpectCompleteCodes(frag);
}

// A bridgehead nitrogen at the wide end of its neighbour's wedge: read
// from that end, half of the drawings would imply the pyramid its cage
// cannot take. A wedge says nothing of its wide end: the nitrogen's
// configuration is the cage's (opposite handedness to the other
// bridgehead), and the molecule is built with both drawn centres kept. 2-Methylquinuclidine,
// the methyl-bearing carbon and the other bridgehead wedged or hashed.
class DrawnCentreTest : public tavrel_test::BuilderTest {
 protected:
  // One conformation of the prepared molecule; the drawn centres of `text`
  // it keeps are tallied.
  void BuildAndTally(const std::string &text, tavrel_test::StereoTally &stereo)
  {
    int16_t status;
    std::vector<tavrel_test::WrittenMolecule> out = Conformations(1, status);
    ASSERT_EQ(status, 0) << Message();
    ASSERT_EQ(out.size(), 1u);
    tavrel_test::CompareStereo(tavrel_test::ReadRecords(text)[0], out[0], stereo);
  }
};

TEST_F(DrawnCentreTest, BridgeheadNitrogenTakesTheConfigurationOfItsCage)
{
  const std::vector<AtomLine> atoms = {{-0.48, -1.28, "N"}, {1.02, -1.36, "C"}, {1.84, -0.11, "C"},
                                       {1.16, 1.23, "C"},   {-0.34, 1.31, "C"}, {-1.16, 0.06, "C"},
                                       {0.67, 0.57, "C"},   {-0.07, -0.56, "C"}, {-2.65, 0.14, "C"}};
  tavrel_test::StereoTally stereo;
  for (int atMethyl : {1, 6})
    for (int atBridgehead : {1, 6}) {
      SCOPED_TRACE(testing::Message() << "marks " << atMethyl << " " << atBridgehead);
      std::string text = Molfile("methylquinuclidine", atoms,
                                 {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1, atBridgehead}, {5, 6, 1}, {4, 7, 1},
                                  {7, 8, 1}, {8, 9, 1}, {6, 1, 1}, {8, 1, 1, atMethyl}});
      ASSERT_TRUE(LoadMolfile(text)) << Message();
      ATOM *nitrogen = frag.atoms[0]->element == 7 ? frag.atoms[0] : nullptr;
      for (int i = 0; nitrogen == nullptr && i < frag.atomCount; i++)
        if (frag.atoms[i]->element == 7) nitrogen = frag.atoms[i];
      ASSERT_NE(nitrogen, nullptr);
      // The wedge's wide end says nothing of the nitrogen: it keeps no mark.
      for (const BOND *h = nitrogen->firstBond; h != nullptr; h = h->next) EXPECT_EQ(std::abs(h->upDown), 0);
      ASSERT_EQ(Prepare(), 0) << Message();
      auto pairs = FusionPairs(rings);
      ASSERT_FALSE(pairs.empty());
      for (const auto &[a, b] : pairs) EXPECT_EQ(FusionHandedness(a), -FusionHandedness(b));
      BuildAndTally(text, stereo);
      delabo(mol);
    }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  EXPECT_EQ(stereo.centres, 8);
}

// Drawings of fused rings put the wide end of one centre's wedge at the
// next centre, which has a wedge of its own (steroids as RDKit draws them).
// A wedge gives the configuration of its narrow end only: both centres of
// 2-methylcyclohexanol are built as drawn, for wedges and hashes, with the
// wide end's bond before or after the centre's own in the bond block.
TEST_F(DrawnCentreTest, WideEndAtTheNextCentreIsNotReadThere)
{
  const std::vector<AtomLine> atoms = {{0.0, 1.0, "C"},     {0.866, 0.5, "C"},  {0.866, -0.5, "C"}, {0.0, -1.0, "C"},
                                       {-0.866, -0.5, "C"}, {-0.866, 0.5, "C"}, {0.0, 2.0, "O"},    {1.732, 1.0, "C"}};
  tavrel_test::StereoTally stereo;
  for (int atMethyl : {1, 6})
    for (int atHydroxyl : {1, 6})
      for (bool wideEndFirst : {true, false}) {
        SCOPED_TRACE(testing::Message() << "marks " << atMethyl << " " << atHydroxyl << (wideEndFirst ? " wide end first" : ""));
        std::vector<BondLine> bonds = {{2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {2, 8, 1}};
        BondLine wideEnd{2, 1, 1, atMethyl}, own{1, 7, 1, atHydroxyl};
        bonds.insert(bonds.begin(), wideEndFirst ? own : wideEnd);
        bonds.insert(bonds.begin(), wideEndFirst ? wideEnd : own);
        std::string text = Molfile("methylcyclohexanol", atoms, bonds);
        ASSERT_TRUE(LoadMolfile(text)) << Message();
        ASSERT_EQ(Prepare(), 0) << Message();
        BuildAndTally(text, stereo);
        delabo(mol);
      }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  EXPECT_EQ(stereo.centres, 16);
}

}  // namespace
