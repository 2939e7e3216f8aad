// 2D layout of ring-free molecules: fragments side by side, chains grown
// from their start atoms with bond length 1.0.
#include "OrmundTestUtil.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace ormund_test;

namespace {

// ASSERT_EQ leaves only this helper, not the test that called it, so after a failed read the test
// goes on with an incomplete table.
void Load(Table &t, const std::vector<AtomSpec> &atoms, const std::vector<BondSpec> &bonds)
{
  ASSERT_EQ(ReadText(MolText("m", atoms, bonds), t.ct), SDF_OK);
}

double Dist(const CTBlk *ct, int a, int b) { return std::hypot(ct->x[a] - ct->x[b], ct->y[a] - ct->y[b]); }

// A random tree of n atoms (n <= 255) whose atoms have at most maxDegree neighbours.
std::vector<BondSpec> RandomTree(std::mt19937 &rng, int n, int maxDegree)
{
  std::vector<int> degree(n + 1, 0);
  std::vector<BondSpec> bonds;
  for (int v = 2; v <= n; v++) {
    int u;
    // Linking each new atom to an earlier one gives n - 1 bonds without a ring. With maxDegree of
    // 2 or more a free atom can be found: the v - 1 atoms so far share v - 2 bonds, so one of them
    // still has room. Only neighbours are counted, so a double bond takes one place and valences
    // may be exceeded.
    do u = std::uniform_int_distribution<int>(1, v - 1)(rng);
    while (degree[u] >= maxDegree);
    degree[u]++;
    degree[v]++;
    int type = std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 2 : 1;
    bonds.push_back({u, v, type});
  }
  return bonds;
}

// Labels of connected fragments, computed independently of the layout:
// fragments are numbered in the order of their lowest atom.
std::vector<int> Fragments(const CTBlk *ct)
{
  std::vector<int> parent(ct->natoms + 1);
  for (int i = 0; i <= ct->natoms; i++) parent[i] = i;
  auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (int b = 1; b <= ct->nbonds; b++) parent[find(ct->bondA[b])] = find(ct->bondB[b]);
  std::vector<int> label(ct->natoms + 1, 0), rootLabel(ct->natoms + 1, 0);
  int next = 0;
  // Roots are numbered in the order in which rising atom numbers meet them; 0 means not numbered
  // yet. With bonds 1-3 and 2-4, atoms 1 to 4 get the labels 1, 2, 1, 2.
  for (int i = 1; i <= ct->natoms; i++) {
    int r = find(i);
    if (rootLabel[r] == 0) rootLabel[r] = ++next;
    label[i] = rootLabel[r];
  }
  return label;
}

}  // namespace

TEST(Layout, OneAndTwoAtomFragments)
{
  Table ethane;
  Load(ethane, Carbons(2), {{1, 2, 1}});
  ASSERT_EQ(coordi(ethane.ct), 0);
  // The first fragment starts 2.0 right of the origin and the bond adds 1.0. In the second case
  // the oxygen starts 2.0 right of the highest x of the first fragment, at 4.0.
  EXPECT_EQ(ethane->x[1], 2.0);
  EXPECT_EQ(ethane->y[1], 0.0);
  EXPECT_EQ(ethane->x[2], 3.0);
  EXPECT_EQ(ethane->y[2], 0.0);

  Table methaneWater;
  Load(methaneWater, {{"C"}, {"O"}}, {});
  ASSERT_EQ(coordi(methaneWater.ct), 0);
  EXPECT_EQ(methaneWater->nfrag, 2);
  EXPECT_EQ(methaneWater->x[1], 2.0);
  EXPECT_EQ(methaneWater->x[2], 4.0);
  EXPECT_EQ(methaneWater->y[2], 0.0);
}

TEST(Layout, PropaneStartsAtTheMiddleAtom)
{
  Table whole;
  Load(whole, Carbons(3), ChainBonds(3));
  ASSERT_EQ(drct(whole.ct), 0);  // the whole table is one fragment
  EXPECT_EQ(whole->startAtom, 2);
  EXPECT_EQ(whole->x[2], 0.0);
  EXPECT_EQ(whole->y[2], 0.0);
  // The neighbours lie at 30 and 150 degrees, 120 degrees apart. 0.866026 is cos 30 rounded to six
  // decimals, which makes this bond about 1.0000005 long, so the length checks below need a
  // tolerance such as 1e-5.
  EXPECT_DOUBLE_EQ(whole->x[1], 0.866026);
  EXPECT_DOUBLE_EQ(whole->y[1], 0.5);
  EXPECT_NEAR(whole->x[3], -0.866, 1e-3);
  EXPECT_NEAR(whole->y[3], 0.5, 1e-3);
  EXPECT_EQ(whole->busy, 0);

  Table laid;
  Load(laid, Carbons(3), ChainBonds(3));
  ASSERT_EQ(coordi(laid.ct), 0);
  // After drct startAtom held an atom number; after coordi it holds the number of fragments laid
  // out, and fragStart[f] the start atom of fragment f. For the two propanes further down these
  // are 2, then 2 and 5.
  EXPECT_EQ(laid->startAtom, 1) << "one laid-out fragment";
  EXPECT_EQ(laid->fragStart[1], 2);
  EXPECT_NEAR(laid->x[3], 2.0, 1e-6) << "the lowest x lies 2.0 right of the origin";
  double ylo = std::min({laid->y[1], laid->y[2], laid->y[3]});
  double yhi = std::max({laid->y[1], laid->y[2], laid->y[3]});
  EXPECT_NEAR(ylo + yhi, 0.0, 1e-12) << "centred on y = 0";
}

TEST(Layout, AlleneCarbonContinuesStraight)
{
  Table t;
  Load(t, Carbons(4), {{1, 2, 1}, {2, 3, 2}, {3, 4, 2}});  // but-1,2-diene: C3 is the allene carbon
  ASSERT_EQ(coordi(t.ct), 0);
  // C2, C3, C4 on one line: the angle at C3 is 180 degrees.
  double ax = t->x[2] - t->x[3], ay = t->y[2] - t->y[3];
  double bx = t->x[4] - t->x[3], by = t->y[4] - t->y[3];
  // The dot product over both lengths is the cosine of the angle at C3, and -1 means a straight
  // line. A bend of 120 degrees would give -0.5.
  EXPECT_NEAR((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by)), -1.0, 1e-6);
  EXPECT_EQ(t->bondSide[2], 1);
  EXPECT_EQ(t->bondSide[3], 1);
  EXPECT_EQ(t->bondSide[1], 0);
}

TEST(Layout, TripleBondContinuesStraightWithoutSideCodes)
{
  Table t;
  Load(t, Carbons(4), {{1, 2, 1}, {2, 3, 3}, {3, 4, 1}});  // but-2-yne
  ASSERT_EQ(coordi(t.ct), 0);
  // Four atoms in a straight line span three bonds. A bend of 120 degrees at one of the middle
  // atoms would bring the ends to about 2.65.
  EXPECT_NEAR(Dist(t.ct, 1, 4), 3.0, 1e-5);
  for (int b = 1; b <= 3; b++) EXPECT_EQ(t->bondSide[b], 0);
}

TEST(Layout, IdenticalFragmentsSideBySide)
{
  Table t;
  std::vector<BondSpec> bonds = {{1, 2, 1}, {2, 3, 1}, {4, 5, 1}, {5, 6, 1}};
  Load(t, Carbons(6), bonds);
  ASSERT_EQ(coordi(t.ct), 0);
  double hiFirst = std::max({t->x[1], t->x[2], t->x[3]});
  double loSecond = std::min({t->x[4], t->x[5], t->x[6]});
  EXPECT_NEAR(loSecond, hiFirst + 2.0, 1e-9);
  for (int i = 1; i <= 3; i++) {
    EXPECT_NEAR(t->x[i + 3] - t->x[i], loSecond - std::min({t->x[1], t->x[2], t->x[3]}), 1e-9);
    EXPECT_NEAR(t->y[i + 3], t->y[i], 1e-9);
  }
  EXPECT_EQ(t->startAtom, 2);
  EXPECT_EQ(t->fragStart[1], 2);
  EXPECT_EQ(t->fragStart[2], 5);
}

// Every bond 1.0 long (or stretched by the repair), z = 0, fragments in the order of their lowest atom,
// each 2.0 right of the one before and centred on y = 0. Checked on random
// ring-free molecules. (Large random trees can fold back onto themselves;
// the overlap repair then moves branches apart.)
TEST(Layout, RandomTreesAndFragments)
{
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 300; trial++) {
    int maxDegree = trial % 3 == 0 ? 6 : 4;
    std::vector<BondSpec> bonds;
    int natoms = 0;
    int nfrag = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int f = 0; f < nfrag; f++) {
      // At most 4 fragments of 60 atoms give 240, within the reader's limit of 255. In the same
      // way a maxDegree of 6 stays below its limit of 7 neighbours.
      int size = std::uniform_int_distribution<int>(1, trial % 10 == 0 ? 60 : 20)(rng);
      for (auto b : RandomTree(rng, size, maxDegree)) bonds.push_back({b.a + natoms, b.b + natoms, b.type});
      natoms += size;
    }
    // Shuffle atom numbers so fragments interleave.
    std::vector<int> perm(natoms + 1);
    for (int i = 0; i <= natoms; i++) perm[i] = i;
    std::shuffle(perm.begin() + 1, perm.end(), rng);
    for (auto &b : bonds) b = {perm[b.a], perm[b.b], b.type};

    Table t;
    Load(t, Carbons(natoms), bonds);
    ASSERT_EQ(coordi(t.ct), 0) << "trial " << trial;
    ASSERT_EQ(CheckCoordi(t.ct), 0) << "trial " << trial;
    // A bond is 1.0 long unless the overlap repair stretched it, by 1.18 each time.
    for (int b = 1; b <= t->nbonds; b++) {
      // Counts the stretches: a bond of 1.0 gives 0, one of 2.18 gives 1 and one of 3.36 gives 2.
      // A value that is not whole means a length that neither the growth nor the repair produces.
      double stretched = (Dist(t.ct, t->bondA[b], t->bondB[b]) - 1.0) / 1.18;
      EXPECT_NEAR(stretched, std::round(stretched), 1e-5) << "trial " << trial << " bond " << b;
      EXPECT_GT(stretched, -1e-5) << "trial " << trial << " bond " << b;
    }
    for (int i = 1; i <= natoms; i++) EXPECT_EQ(t->z[i], 0.0);
    std::vector<int> label = Fragments(t.ct);
    int count = *std::max_element(label.begin(), label.end());
    ASSERT_EQ(t->nfrag, count);
    double previousHigh = 0.0;
    for (int f = 1; f <= count; f++) {
      double xlo = 1e9, xhi = -1e9, ylo = 1e9, yhi = -1e9;
      for (int i = 1; i <= natoms; i++) {
        if (label[i] != f) continue;
        xlo = std::min(xlo, t->x[i]), xhi = std::max(xhi, t->x[i]);
        ylo = std::min(ylo, t->y[i]), yhi = std::max(yhi, t->y[i]);
      }
      // previousHigh starts at 0.0, so the first fragment is held to the same gap of 2.0, measured
      // from the origin.
      EXPECT_NEAR(xlo, previousHigh + 2.0, 1e-9) << "trial " << trial << " fragment " << f;
      EXPECT_NEAR(ylo + yhi, 0.0, 1e-9) << "trial " << trial << " fragment " << f;
      previousHigh = xhi;
    }
  }
}

// Well-known ring-free molecules: bonds 1.0 long, no two atoms closer than
// a bond, and every fixture entry laid out.
TEST(Layout, KnownMoleculesHaveNoClashes)
{
  struct Case {
    const char *what;
    int natoms;
    std::vector<BondSpec> bonds;
  } cases[] = {
      {"dodecane", 12, ChainBonds(12)},
      {"C60 chain", 60, ChainBonds(60)},
      {"2,2,3,3-tetramethylbutane", 8, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}}},
      {"2,2,4-trimethylpentane", 8, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {5, 6, 1}, {6, 7, 1}, {6, 8, 1}}},
      {"3-ethyl-3-methylheptane", 10,
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {3, 8, 1}, {8, 9, 1}, {3, 10, 1}}},
      {"squalane backbone", 30, [] {
         // Atoms 1 to 24 are the chain and the six methyls get 25 to 30, which makes up natoms. In
         // each case the bonds must number natoms - 1 for the molecule to be one tree.
         auto b = ChainBonds(24);
         int extra = 25;
         for (int at : {2, 6, 10, 15, 19, 23}) b.push_back({at, extra++, 1});
         return b;
       }()},
      {"sulfur hexafluoride-like hub", 7, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}}},
  };
  for (const auto &c : cases) {
    Table t;
    Load(t, Carbons(c.natoms), c.bonds);
    ASSERT_EQ(coordi(t.ct), 0) << c.what;
    // No multiple of 1.18 is accepted here: these molecules must come out without a stretched
    // bond.
    for (int b = 1; b <= t->nbonds; b++) EXPECT_NEAR(Dist(t.ct, t->bondA[b], t->bondB[b]), 1.0, 1e-5) << c.what;
    for (int i = 1; i <= t->natoms; i++)
      for (int j = i + 1; j <= t->natoms; j++) EXPECT_GT(Dist(t.ct, i, j), 0.99) << c.what << " " << i << "," << j;
  }

  FILE *fp = fopen(DataPath("trees.sdf").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  int entries = 0;
  for (;;) {
    Table t;
    // Any code but SDF_OK ends the loop, a damaged entry as well as the end of the file, so the
    // count of 8 below is what shows that the whole file was read.
    uint8_t code = ReadSDF(fp, t.ct, 0);
    if (code != SDF_OK) break;
    entries++;
    ASSERT_EQ(coordi(t.ct), 0) << t->name;
    for (int i = 1; i <= t->natoms; i++)
      for (int j = i + 1; j <= t->natoms; j++) EXPECT_GT(Dist(t.ct, i, j), 0.99) << t->name;
  }
  fclose(fp);
  EXPECT_EQ(entries, 8);
}

TEST(Layout, CheckCoordiRefusesFarAtoms)
{
  struct Case {
    double x, y;
    uint8_t code;
  } cases[] = {{999.999, 0, 0}, {1000.0, 0, COORDI_OVERFLOW}, {0, -1000.0, COORDI_OVERFLOW}, {-999.9, 999.9, 0}};
  for (const auto &c : cases) {
    Table t;
    Load(t, Carbons(2), {{1, 2, 1}});
    // Atom 1 is well within range by itself. Its x must still become 0, since one atom at 1000 or
    // beyond on either axis clears x and y of the whole table.
    t->x[1] = 1.5;
    t->x[2] = c.x;
    t->y[2] = c.y;
    t->z[2] = 4.0;
    EXPECT_EQ(CheckCoordi(t.ct), c.code) << c.x << "," << c.y;
    if (c.code != 0) {
      EXPECT_EQ(t->x[1], 0.0);
      EXPECT_EQ(t->x[2], 0.0);
      EXPECT_EQ(t->y[2], 0.0);
      EXPECT_EQ(t->z[2], 4.0) << "z is not touched";
    }
  }
}

TEST(Layout, DbSortOrdersKeysAndCarriesItems)
{
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; trial++) {
    int n = std::uniform_int_distribution<int>(0, 40)(rng);
    std::vector<int64_t> keys(n + 1);
    std::vector<int32_t> items(n + 1);
    std::vector<std::pair<int64_t, int32_t>> expect;
    for (int i = 1; i <= n; i++) {
      // Eleven possible values give many equal keys, and 5000000000 does not fit 32 bits.
      keys[i] = std::uniform_int_distribution<int64_t>(-5, 5)(rng) * 1000000000LL;
      items[i] = i;
      expect.push_back({keys[i], i});
    }
    db_sort(keys.data(), items.data(), n);
    std::vector<std::pair<int64_t, int32_t>> got;
    for (int i = 1; i <= n; i++) got.push_back({keys[i], items[i]});
    EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end()));
    // The order among equal keys is left open here, so both lists are sorted before they are
    // compared. The match shows that each item stayed with its key and none was lost.
    std::sort(got.begin(), got.end());
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(got, expect);
  }
  // Equal keys: the procedure fixes their order (never swapped directly).
  int64_t keys[] = {0, 5, 5, 1};
  int32_t items[] = {0, 1, 2, 3};
  // Exchanging the ends of 5, 5, 1 gives 1, 5, 5 with the items 3, 2, 1. A stable sort would give
  // 3, 1, 2.
  db_sort(keys, items, 3);
  EXPECT_EQ(keys[1], 1);
  EXPECT_EQ(items[1], 3);
  EXPECT_EQ(items[2], 2);
  EXPECT_EQ(items[3], 1);
}

TEST(Layout, RankAndCrowdingEnergy)
{
  Table t;
  Load(t, Carbons(5), {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {4, 5, 1}});  // isopentane
  int32_t rk[256];
  rank(t.ct, rk);
  EXPECT_EQ(rk[1], rk[3]) << "equivalent methyls";
  EXPECT_GT(rk[2], rk[4]);
  EXPECT_GT(rk[4], rk[5]);

  double x[] = {0, 0, 3, 0}, y[] = {0, 0, 0, 0.005};
  int32_t flags[] = {0, 1, 1, 1};
  double w[] = {0, 1, 2, 1};
  // Pairs: (1,2) 2/9, (1,3) 1/0.0001 (closer than the floor), (2,3) 2/(9+0.000025).
  EXPECT_NEAR(smen(x, y, 3, flags, w), 2.0 / 9 + 10000.0 + 2.0 / 9.000025, 1e-9);
  flags[3] = 0;
  // A flag of 0 takes atom 3 out of both its pairs, so only (1,2) remains.
  EXPECT_NEAR(smen(x, y, 3, flags, w), 2.0 / 9, 1e-12);
}
