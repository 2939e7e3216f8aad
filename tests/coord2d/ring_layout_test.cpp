// 2D layout of ring systems: perception against a brute-force cycle
// enumeration, polygon geometry, the orientation table, rigid moves, the
// layout codes of ring systems, the overlap repair and a set of real
// molecules.
#include "OrmundTestUtil.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

using namespace ormund_test;

namespace {

using Bonds = std::vector<std::pair<int, int>>;

// A table of n carbons with the given single bonds, neighbour lists filled.
void Build(Table &t, int n, const Bonds &bonds)
{
  t->natoms = n;
  t->nbonds = (int)bonds.size();
  int k = 0;
  for (auto [a, b] : bonds) {
    k++;
    t->bondA[k] = (int16_t)a, t->bondB[k] = (int16_t)b, t->bondType[k] = 1;
    t->nbr[a][++t->nbrCount[a]] = b;
    t->nbr[b][++t->nbrCount[b]] = a;
  }
}

double Dist(const CTBlk *ct, int a, int b) { return std::hypot(ct->x[a] - ct->x[b], ct->y[a] - ct->y[b]); }

Bonds Ring(int first, int n)
{
  Bonds b;
  for (int i = 0; i < n; i++) b.push_back({first + i, first + (i + 1) % n});
  return b;
}

// Every simple cycle as its atom set, by brute force; then the reduced set:
// cycles whose atoms hold no strictly smaller cycle's atoms.
std::set<std::set<int>> ReducedByBruteForce(int n, const Bonds &bonds)
{
  std::vector<std::vector<int>> adj(n + 1);
  for (auto [a, b] : bonds) adj[a].push_back(b), adj[b].push_back(a);
  std::set<std::set<int>> cycles;
  std::vector<int> path;
  std::vector<bool> on(n + 1, false);
  std::function<void(int, int)> walk = [&](int start, int u) {
    for (int v : adj[u]) {
      if (v == start && path.size() >= 3) cycles.insert(std::set<int>(path.begin(), path.end()));
      if (on[v] || v < start) continue;
      on[v] = true, path.push_back(v);
      walk(start, v);
      on[v] = false, path.pop_back();
    }
  };
  for (int s = 1; s <= n; s++) {
    on[s] = true, path = {s};
    walk(s, s);
    on[s] = false;
  }
  std::set<std::set<int>> reduced;
  for (const auto &c : cycles) {
    bool holdsSmaller = false;
    for (const auto &d : cycles)
      if (d.size() < c.size() && std::includes(c.begin(), c.end(), d.begin(), d.end())) holdsSmaller = true;
    if (!holdsSmaller) reduced.insert(c);
  }
  return reduced;
}

struct Shape {
  const char *what;
  int n;
  Bonds bonds;
};

Bonds Join(std::initializer_list<Bonds> parts)
{
  Bonds all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<Shape> &Shapes()
{
  static const std::vector<Shape> shapes = {
      {"benzene", 6, Ring(1, 6)},
      {"naphthalene", 10, Join({Ring(1, 6), {{6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 1}}})},
      {"indane", 9, Join({Ring(1, 6), {{6, 7}, {7, 8}, {8, 9}, {9, 1}}})},
      {"spiro[4.5]decane", 10, Join({Ring(1, 6), {{1, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 1}}})},
      {"cubane", 8, Join({Ring(1, 4), Ring(5, 4), {{1, 5}, {2, 6}, {3, 7}, {4, 8}}})},
      {"bicyclo[2.2.2]octane", 8, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 7}, {7, 8}, {8, 4}}},
      {"norbornane", 7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 7}, {7, 4}}},
      {"biphenyl", 12, Join({Ring(1, 6), Ring(7, 6), {{1, 7}}})},
      {"steroid frame", 17,
       Join({Ring(1, 6), {{5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}}, {{9, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 8}},
             {{13, 15}, {15, 16}, {16, 17}, {17, 14}}})},
      {"phenalene", 13,
       {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {3, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 4}, {10, 11}, {11, 12},
        {12, 13}, {13, 5}}},
  };
  return shapes;
}

}  // namespace

TEST(RingPerception, ReducedCyclesMatchBruteForce)
{
  for (const auto &s : Shapes()) {
    Table t;
    Build(t, s.n, s.bonds);
    Rings r{};
    ASSERT_EQ(drstup(t.ct, &r), 0) << s.what;
    std::set<std::set<int>> got;
    for (int c = 1; c <= t->nredcyc; c++) {
      int st = r.redStart[c];
      got.insert(std::set<int>(&r.store[st + 1], &r.store[st + 1] + r.store[st]));
    }
    EXPECT_EQ(got, ReducedByBruteForce(s.n, s.bonds)) << s.what;
    // Ring graph: exactly the bonds that lie in some reduced cycle, both ways.
    for (auto [a, b] : s.bonds) {
      bool inCycle = false;
      for (const auto &c : got) inCycle = inCycle || (c.count(a) && c.count(b));
      EXPECT_EQ(bdonsmct(t.ct, a, b), inCycle) << s.what << " " << a << "-" << b;
      EXPECT_EQ(bdonsmct(t.ct, b, a), inCycle) << s.what;
    }
  }
}

TEST(RingPerception, CodesAndExcess)
{
  struct Case {
    const char *what;
    int64_t code;
    int excess, systems, cycles;
  } cases[] = {
      {"benzene", 4687500, 0, 1, 1},       {"naphthalene", 13417476, 0, 1, 2}, {"indane", 12643038, 0, 1, 2},
      {"bicyclo[2.2.2]octane", -1, 1, 1, 3}, {"biphenyl", 4687500, 0, 2, 2},
      // Cubane: its six faces and the four six-rings round its middle, none
      // of which holds all atoms of a face (cycle rank 5).
      {"cubane", -1, 5, 1, 10},
      {"spiro[4.5]decane", -1, 0, 1, 2},
  };
  for (const auto &c : cases) {
    const Shape &s = *std::find_if(Shapes().begin(), Shapes().end(), [&](const Shape &x) { return std::string(x.what) == c.what; });
    Table t;
    Build(t, s.n, s.bonds);
    Rings r{};
    ASSERT_EQ(drstup(t.ct, &r), 0) << c.what;
    EXPECT_EQ(t->nringsys, c.systems) << c.what;
    EXPECT_EQ(t->nredcyc, c.cycles) << c.what;
    EXPECT_EQ(r.excess[1], c.excess) << c.what;
    if (c.code >= 0) {
      EXPECT_EQ(r.code[1], c.code) << c.what;
    }
  }
  for (int n = 3; n <= 9; n++) {
    Table t;
    Build(t, n, Ring(1, n));
    Rings r{};
    ASSERT_EQ(drstup(t.ct, &r), 0);
    EXPECT_EQ(r.code[1], n * 781250LL) << n;
  }
}

TEST(RingDrawing, PolygonsHaveUnitSidesOnTheirSide)
{
  for (int n = 3; n <= 9; n++) {
    double X[16], Y[16], D[16];
    fuse(1.0, 2.0, 1.6, 2.8, n, X, Y, D);
    EXPECT_NEAR(X[1], 1.6, 1e-9);
    EXPECT_NEAR(Y[1], 2.8, 1e-9);
    EXPECT_NEAR(X[n], 1.0, 1e-6);
    EXPECT_NEAR(Y[n], 2.0, 1e-6);
    double cx = 0, cy = 0;
    for (int k = 1; k <= n; k++) cx += X[k] / n, cy += Y[k] / n;
    EXPECT_LT(0.6 * (cy - 2.0) - 0.8 * (cx - 1.0), 0.0) << "centre on the right of A -> B";
    for (int k = 1; k <= n; k++) {
      EXPECT_NEAR(std::hypot(X[k] - X[k % n + 1], Y[k] - Y[k % n + 1]), 1.0, 1e-6) << n;
      EXPECT_NEAR(std::remainder(D[k] - std::atan2(Y[k] - cy, X[k] - cx), 2 * M_PI), 0.0, 1e-6);
    }
    spiro(0.3, 5.0, -1.0, 1.0, n, X, Y, D);
    EXPECT_NEAR(X[1], 5.0, 1e-9);
    EXPECT_NEAR(Y[1], -1.0, 1e-9);
    for (int k = 1; k <= n; k++) EXPECT_NEAR(std::hypot(X[k] - X[k % n + 1], Y[k] - Y[k % n + 1]), 1.0, 1e-6);
  }
}

TEST(RingDrawing, FusedRingsNeedAdjacentSharedAtoms)
{
  int32_t store[8] = {0, 6, 11, 12, 13, 14, 15, 16};
  EXPECT_TRUE(AlignFused(store, 1, 14, 13));
  EXPECT_EQ(store[2], 14);
  EXPECT_EQ(store[3], 13);
  EXPECT_FALSE(AlignFused(store, 1, 11, 13)) << "not neighbours: refused after one turn each way";
  EXPECT_FALSE(AlignFused(store, 1, 11, 99));
}

TEST(RingLayout, BenzeneIsARegularHexagonFromX2)
{
  Table t;
  ASSERT_EQ(ReadText(ReadFile(DataPath("benzene.sdf")), t.ct), SDF_OK);
  ASSERT_EQ(coordi(t.ct), 0);
  double xlo = 1e9, ylo = 1e9, yhi = -1e9, cx = 0, cy = 0;
  for (int i = 1; i <= 6; i++) {
    xlo = std::min(xlo, t->x[i]), ylo = std::min(ylo, t->y[i]), yhi = std::max(yhi, t->y[i]);
    cx += t->x[i] / 6, cy += t->y[i] / 6;
    EXPECT_NEAR(Dist(t.ct, i, i % 6 + 1), 1.0, 1e-6);
  }
  for (int i = 1; i <= 6; i++) EXPECT_NEAR(std::hypot(t->x[i] - cx, t->y[i] - cy), 1.0, 1e-6);
  EXPECT_NEAR(xlo, 2.0, 1e-9);
  EXPECT_NEAR(ylo + yhi, 0.0, 1e-9);
  EXPECT_NEAR(Dist(t.ct, 1, 4), 2.0, 1e-6) << "opposite corners";
}

TEST(RingLayout, FusedSpiroAndBridgedShapesAreDrawn)
{
  for (const auto &s : Shapes()) {
    if (std::string(s.what) == "cubane") continue;
    Table t;
    Build(t, s.n, s.bonds);
    ASSERT_EQ(coordi(t.ct), 0) << s.what;
    for (int i = 1; i <= s.n; i++)
      for (int j = i + 1; j <= s.n; j++) EXPECT_GT(Dist(t.ct, i, j), 0.1) << s.what << " " << i << "," << j;
  }
  // Naphthalene and the steroid frame: every bond 1.0, no atom inside
  // another ring (no two atoms closer than a bond).
  for (const char *name : {"naphthalene", "steroid frame", "spiro[4.5]decane", "biphenyl"}) {
    const Shape &s = *std::find_if(Shapes().begin(), Shapes().end(), [&](const Shape &x) { return std::string(x.what) == name; });
    Table t;
    Build(t, s.n, s.bonds);
    ASSERT_EQ(coordi(t.ct), 0);
    for (int b = 1; b <= t->nbonds; b++) EXPECT_NEAR(Dist(t.ct, t->bondA[b], t->bondB[b]), 1.0, 1e-6) << name;
    for (int i = 1; i <= s.n; i++)
      for (int j = i + 1; j <= s.n; j++) EXPECT_GT(Dist(t.ct, i, j), 0.99) << name << " " << i << "," << j;
  }
}

TEST(RingLayout, NorbornaneCoreOnTheFixedFrame)
{
  Table t;
  Build(t, 7, Shapes()[6].bonds);
  Rings r{};
  ASSERT_EQ(drstup(t.ct, &r), 0);
  ASSERT_EQ(drsm(t.ct, &r), 0);
  // The bridgeheads (atoms 1 and 4) stand 1.0 apart at the fixed spots.
  std::vector<std::pair<double, double>> heads = {{t->x[1], t->y[1]}, {t->x[4], t->y[4]}};
  std::sort(heads.begin(), heads.end());
  EXPECT_NEAR(heads[0].first, 0.0, 1e-9);
  EXPECT_NEAR(heads[0].second, 0.0, 1e-9);
  EXPECT_NEAR(heads[1].first, 0.25882, 1e-9);
  EXPECT_NEAR(heads[1].second, 0.96593, 1e-9);
}

TEST(RingMoves, OrientationTableHas86Entries)
{
  int hv[HASHTABLESIZE], ov[ORTHOGONALSIZE];
  InitHashtable(hv);
  InitOrthogonal(ov);
  int entries = 0;
  for (int s = 1; s < HASHTABLESIZE; s++)
    for (int rec = hv[s]; rec != 0; rec = ov[rec + 3]) {
      entries++;
      EXPECT_EQ(ov[rec] % HASHCHAINS + 1, s) << "record in its code's chain";
    }
  EXPECT_EQ(entries, 86);
  struct Case {
    int64_t code;
    bool found;
    int mirror, degrees;
  } cases[] = {{4687500, true, 1, 0},   {13417476, true, 1, 240}, {3125000, true, 0, 90}, {57255082, true, 0, 90},
               {2343750, true, 0, 90},  {10059458, true, 0, 360}, {1562500, false, 0, 0}, {4687501, false, 0, 0},
               {5000000000LL, false, 0, 0}};
  for (const auto &c : cases) {
    int mirror = -1, degrees = -1;
    EXPECT_EQ(LookupOrientation(hv, ov, c.code, &mirror, &degrees), c.found) << c.code;
    if (c.found) {
      EXPECT_EQ(mirror, c.mirror) << c.code;
      EXPECT_EQ(degrees, c.degrees) << c.code;
    }
  }
}

TEST(RingMoves, FlipTurnAndTranslate)
{
  Table t;
  Build(t, 6, Ring(1, 6));
  int32_t sys[256] = {0};
  for (int i = 1; i <= 6; i++) {
    sys[i] = 1;
    t->x[i] = std::cos(i), t->y[i] = std::sin(2.0 * i), t->dir[i] = 0.4 * i;
  }
  std::vector<double> x(t->x + 1, t->x + 7), y(t->y + 1, t->y + 7);
  turn(t.ct, sys, 2, 2 * LAYOUT_PI);
  for (int i = 1; i <= 6; i++) {
    EXPECT_NEAR(t->x[i], x[i - 1], 1e-6);
    EXPECT_NEAR(t->y[i], y[i - 1], 1e-6);
    if (i != 2) {
      EXPECT_NEAR(t->dir[i], std::remainder(0.4 * i, 2 * M_PI), 1e-6) << "into (-pi, pi]";
    }
  }
  flip(t.ct, sys, 1);
  for (int i = 1; i <= 6; i++) EXPECT_NEAR(t->y[i], -y[i - 1], 1e-6);
  EXPECT_NEAR(t->dir[1], -0.4, 1e-6);
  smtran(t.ct, sys, 3, 10.0, 20.0);
  EXPECT_NEAR(t->x[3], 10.0, 1e-12);
  EXPECT_NEAR(t->y[3], 20.0, 1e-12);
  EXPECT_NEAR(t->x[1] - t->x[3], x[0] - x[2], 1e-6);
  EXPECT_EQ(bmat(sys, 6, 1), 1);
}

// Every layout code a ring system can raise, from a fragment that raises it.
TEST(RingLayout, LayoutCodesOfRingSystems)
{
  auto diamonds = [](int k) {
    Bonds b;
    int n = 1, prev = 1;
    for (int i = 0; i < k; i++) {
      int u = ++n, v = ++n, w = ++n;
      b.insert(b.end(), {{prev, u}, {prev, v}, {u, w}, {v, w}});
      prev = w;
    }
    b.push_back({prev, 1});
    return std::make_pair(n, b);
  };
  auto complete = [](int m) {
    Bonds b;
    for (int i = 1; i <= m; i++)
      for (int j = i + 1; j <= m; j++) b.push_back({i, j});
    return std::make_pair(m, b);
  };
  auto chainOfTriangles = [](int count, bool spiro) {
    Bonds b;
    int n = 0, prev = 0;
    for (int r = 0; r < count; r++) {
      int a = spiro && prev ? prev : ++n, c = ++n, d = ++n;
      b.insert(b.end(), {{a, c}, {c, d}, {d, a}});
      if (!spiro && prev) b.push_back({prev, a});
      prev = d;
    }
    return std::make_pair(n, b);
  };
  auto k4s = [](int count) {  // K4 blocks in a row: four triangles each
    Bonds b;
    for (int r = 0; r < count; r++) {
      int o = 4 * r;
      b.insert(b.end(), {{o + 1, o + 2}, {o + 1, o + 3}, {o + 1, o + 4}, {o + 2, o + 3}, {o + 2, o + 4}, {o + 3, o + 4}});
      if (r) b.push_back({o, o + 1});
    }
    return std::make_pair(4 * count, b);
  };
  auto ringWithSpiros = [](int count) {
    int n = 2 * count;
    Bonds b = Ring(1, n);
    for (int i = 1; i <= count; i++) {
      int u = ++n, v = ++n;
      b.insert(b.end(), {{2 * i - 1, u}, {2 * i - 1, v}, {u, v}});
    }
    return std::make_pair(n, b);
  };
  auto closures96 = [] {
    Bonds b;
    for (int i = 1; i < 100; i++) b.push_back({i, i + 1});
    for (int i = 1; i <= 96; i++) b.push_back({i, i + 2});
    return std::make_pair(100, b);
  };
  struct Case {
    const char *what;
    std::pair<int, Bonds> shape;
    int code;
    const char *message;
  } cases[] = {
      {"cubane", {8, Shapes()[4].bonds}, 2, "Can't simplify complex ring system"},
      {"K7", complete(7), 3, "Number of cycles exceeds 199"},
      {"96 ring closures", closures96(), 4, "Number of ring bonds exceeds 95"},
      {"48 ring systems", chainOfTriangles(48, false), 5, "Too complex ring system (>47)"},
      {"30 K4 blocks", k4s(30), 6, "Number of reduced cycles exceeds 111"},
      {"16 spiro rings on one ring", ringWithSpiros(16), 7, "Number of attached cycles exceeds 15"},
      {"25 spiro triangles", chainOfTriangles(25, true), 8, "Number of spanning cycles exceeds 23"},
      {"8 diamonds in a ring", diamonds(8), 9, "Too much cycle information (>1999)"},
      {"15 spiro rings on one ring", ringWithSpiros(15), 0, ""},
      {"47 ring systems", chainOfTriangles(47, false), 0, ""},
  };
  for (const auto &c : cases) {
    Table t;
    Build(t, c.shape.first, c.shape.second);
    EXPECT_EQ(coordi(t.ct), c.code) << c.what;
    char msg[MSGSIZE];
    GetCoordiErrStr((uint8_t)c.code, msg, sizeof msg);
    if (c.code != 0) {
      EXPECT_STREQ(msg, c.message) << c.what;
    }
  }
}

// The same fragment gives the same layout whatever came before it.
TEST(RingLayout, FragmentsDoNotInheritEarlierFragments)
{
  Bonds steroid = Shapes()[8].bonds, both;
  for (auto b : Shapes()[1].bonds) both.push_back(b);  // naphthalene first
  for (auto [a, b] : steroid) both.push_back({a + 10, b + 10});
  both.push_back({27, 28});  // a chain fragment behind
  both.push_back({28, 29});
  Table alone, after;
  Build(alone, 17, steroid);
  Build(after, 29, both);
  ASSERT_EQ(coordi(alone.ct), 0);
  ASSERT_EQ(coordi(after.ct), 0);
  for (int i = 2; i <= 17; i++) {
    EXPECT_NEAR(after->x[i + 10] - after->x[11], alone->x[i] - alone->x[1], 1e-9);
    EXPECT_NEAR(after->y[i + 10] - after->y[11], alone->y[i] - alone->y[1], 1e-9);
  }
}

TEST(OverlapRepair, ClashesAndTheirLimits)
{
  // Energy of a layout directly.
  double x[] = {0, 0, 0.5, 20}, y[] = {0, 0, 0, 0};
  EXPECT_NEAR(energy(x, y, 3), 1 / 0.25 + 1 / 400.0 + 5.0 + 1 / 380.25 + 4.5, 1e-9);

  // A chain folded so that its ends lie 0.6 apart clashes; 0.61 does not.
  for (double gap : {0.6, 0.61}) {
    Table t;
    Build(t, 4, {{1, 2}, {2, 3}, {3, 4}});
    double pos[][2] = {{0, 0}, {0, 1}, {gap, 1}, {gap, 0}};
    for (int i = 1; i <= 4; i++) t->x[i] = pos[i - 1][0], t->y[i] = pos[i - 1][1];
    t->startAtom = 1;
    modify(t.ct);
    bool moved = false;
    for (int i = 1; i <= 4; i++) moved = moved || t->x[i] != pos[i - 1][0] || t->y[i] != pos[i - 1][1];
    EXPECT_EQ(moved, gap == 0.6) << gap;
    EXPECT_EQ(t->x[1], 0.0) << "the start atom's side stays";
    EXPECT_EQ(t->y[2], 1.0);
    if (gap == 0.6) {
      EXPECT_GT(Dist(t.ct, 1, 4), 0.61);
    }
  }

  // A clash inside a ring system: every path bond is a ring bond, nothing moves.
  Table ring;
  Build(ring, 6, Ring(1, 6));
  Rings r{};
  ASSERT_EQ(drstup(ring.ct, &r), 0);
  for (int i = 1; i <= 6; i++) ring->x[i] = 0.1 * i, ring->y[i] = 0.0;
  ring->startAtom = 1;
  modify(ring.ct);
  for (int i = 1; i <= 6; i++) EXPECT_EQ(ring->x[i], 0.1 * i);

  // Every atom of a star on one spot: the repair ends (its passes are capped).
  Table star;
  Bonds spokes;
  for (int i = 2; i <= 7; i++) spokes.push_back({1, i});
  for (int i = 8; i <= 60; i++) spokes.push_back({i - 6, i});
  Build(star, 60, spokes);
  star->startAtom = 1;
  modify(star.ct);
  for (int i = 1; i <= 60; i++) EXPECT_TRUE(std::isfinite(star->x[i]) && std::isfinite(star->y[i]));
}

// Well-known drug-like and natural-product-like molecules (fixture written
// from line notations by make_molecules.py): every entry is laid out or
// refused with a layout code; no two atoms of a laid-out entry coincide and
// its bonds stay near 1.0 (fused, spiro and chain bonds 1.0; bridged cores,
// whose fixed frame leaves bonds off length, are drawn again with bonds
// near 1.0; a bond the repair stretches by 1.18 is shortened again when
// that brings nothing too close).
TEST(RingLayout, RealMolecules)
{
  FILE *fp = fopen(DataPath("real_molecules.sdf").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  int entries = 0, laid = 0, repaired = 0, nearUnit = 0, bonds = 0;
  std::map<int, int> refused;
  for (;;) {
    Table t;
    if (ReadSDF(fp, t.ct, 0) != SDF_OK) break;
    entries++;
    int before = RepairedLayouts();
    int code = coordi(t.ct);
    if (code == 0) code = CheckCoordi(t.ct);
    if (code != 0) {
      EXPECT_TRUE(code >= 2 && code <= 11) << t->name << " code " << code;
      refused[code]++;
      continue;
    }
    laid++;
    repaired += RepairedLayouts() != before;
    for (int i = 1; i <= t->natoms; i++)
      for (int j = i + 1; j <= t->natoms; j++) EXPECT_GT(Dist(t.ct, i, j), 0.1) << t->name << " " << i << "," << j;
    for (int b = 1; b <= t->nbonds; b++) {
      double d = Dist(t.ct, t->bondA[b], t->bondB[b]);
      EXPECT_GT(d, 0.4) << t->name << " bond " << b;
      EXPECT_LT(d, 8.0) << t->name << " bond " << b;
      bonds++;
      nearUnit += std::fabs(d - 1.0) < 0.01;
    }
  }
  fclose(fp);
  int refusedCount = entries - laid;
  printf("real molecules: %d entries, %d laid out, %d repaired, %d refused", entries, laid, repaired, refusedCount);
  for (auto [code, n] : refused) printf(" (code %d: %d)", code, n);
  printf("; %.1f%% of bonds within 0.01 of 1.0\n", 100.0 * nearUnit / bonds);
  EXPECT_GE(entries, 300);
  EXPECT_GT(laid, entries * 9 / 10);
  EXPECT_GT(nearUnit, bonds * 9 / 10);
}
