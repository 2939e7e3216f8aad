// Drawings of macrocycles, cages and a set of real molecules, judged on each
// layout by measures computed here, independently of the layout code: the
// spread of bond lengths, bonds that cross or touch, atoms and bonds drawn
// inside a small ring they are no part of, and atoms on top of each other.
// Every fixture is laid out as mode 0 lays it out, through the run driver
// (the layout, then the input's configurations drawn on it), and the
// written records are judged. The macrocycles are held against RDKit's
// drawing of them (the 2D fixture's own coordinates).
#include "OrmundTestUtil.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "RingRedraw.h"

using namespace ormund_test;

namespace {

struct Drawing {
  std::string name;
  int n = 0;
  std::vector<double> x, y; // 1-based
  std::vector<std::pair<int, int>> bonds;
  std::vector<std::string> symbol; // 1-based, of drawings read from a file
};

Drawing FromTable(const CTBlk *ct)
{
  Drawing d;
  d.name = ct->name;
  d.n = ct->natoms;
  d.x.assign(ct->x, ct->x + ct->natoms + 1);
  d.y.assign(ct->y, ct->y + ct->natoms + 1);
  for (int b = 1; b <= ct->nbonds; b++) d.bonds.push_back({ct->bondA[b], ct->bondB[b]});
  return d;
}

double BondLength(const Drawing &d, std::pair<int, int> b)
{
  return std::hypot(d.x[b.first] - d.x[b.second], d.y[b.first] - d.y[b.second]);
}

double MeanBond(const Drawing &d)
{
  double sum = 0.0;
  for (auto b : d.bonds) sum += BondLength(d, b);
  return d.bonds.empty() ? 1.0 : sum / d.bonds.size();
}

// Standard deviation of the bond lengths over their mean.
double Spread(const Drawing &d)
{
  double mean = MeanBond(d), var = 0.0;
  for (auto b : d.bonds) var += (BondLength(d, b) - mean) * (BondLength(d, b) - mean);
  return d.bonds.empty() ? 0.0 : std::sqrt(var / d.bonds.size()) / mean;
}

// Two segments meet: they cross, or an end of one lies within tol of the
// other (which also covers two segments overlapping on one line).
bool Meet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double tol)
{
  auto cross = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  auto toSegment = [](double px, double py, double sx, double sy, double ex, double ey) {
    double ux = ex - sx, uy = ey - sy, len2 = ux * ux + uy * uy;
    double t = len2 > 0.0 ? std::clamp(((px - sx) * ux + (py - sy) * uy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - sx - t * ux, py - sy - t * uy);
  };
  double d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
  double d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
  if (d1 * d2 < 0.0 && d3 * d4 < 0.0) return true;
  return toSegment(ax, ay, cx, cy, dx, dy) < tol || toSegment(bx, by, cx, cy, dx, dy) < tol ||
         toSegment(cx, cy, ax, ay, bx, by) < tol || toSegment(dx, dy, ax, ay, bx, by) < tol;
}

// Pairs of bonds without a common atom that meet.
int Crossings(const Drawing &d)
{
  double tol = 1e-4 * MeanBond(d);
  int count = 0;
  for (size_t i = 0; i < d.bonds.size(); i++)
    for (size_t j = i + 1; j < d.bonds.size(); j++) {
      auto [a, b] = d.bonds[i];
      auto [c, e] = d.bonds[j];
      if (a == c || a == e || b == c || b == e) continue;
      count += Meet(d.x[a], d.y[a], d.x[b], d.y[b], d.x[c], d.y[c], d.x[e], d.y[e], tol);
    }
  return count;
}

// Ring systems (atoms joined by bonds that lie in a cycle: a bond whose
// ends stay connected without it) and the small rings: every cycle of at
// most 8 atoms without a chord, found by plain enumeration.
struct RingSet {
  std::vector<int> system; // per atom, 0 for atoms in no ring
  std::vector<std::vector<int>> small;
};

RingSet FindRings(const Drawing &d)
{
  std::vector<std::vector<int>> adj(d.n + 1);
  for (auto [a, b] : d.bonds) adj[a].push_back(b), adj[b].push_back(a);
  auto connectedWithout = [&](int a, int b) {
    std::vector<bool> seen(d.n + 1, false);
    std::vector<int> stack = {a};
    seen[a] = true;
    while (!stack.empty()) {
      int u = stack.back();
      stack.pop_back();
      for (int v : adj[u]) {
        if ((u == a && v == b) || (u == b && v == a) || seen[v]) continue;
        if (v == b) return true;
        seen[v] = true;
        stack.push_back(v);
      }
    }
    return false;
  };
  RingSet r;
  r.system.assign(d.n + 1, 0);
  std::vector<int> parent(d.n + 1);
  for (int i = 0; i <= d.n; i++) parent[i] = i;
  std::function<int(int)> find = [&](int a) { return parent[a] == a ? a : parent[a] = find(parent[a]); };
  std::vector<bool> inRing(d.n + 1, false);
  for (auto [a, b] : d.bonds)
    if (connectedWithout(a, b)) parent[find(a)] = find(b), inRing[a] = inRing[b] = true;
  for (int i = 1; i <= d.n; i++)
    if (inRing[i]) r.system[i] = find(i);

  auto bonded = [&](int a, int b) { return std::find(adj[a].begin(), adj[a].end(), b) != adj[a].end(); };
  std::set<std::vector<int>> seen;
  std::vector<int> path;
  std::function<void(int, int)> walk = [&](int start, int u) {
    for (int v : adj[u]) {
      if (v == start && path.size() >= 3) {
        bool chordless = true;
        for (size_t i = 0; i < path.size() && chordless; i++)
          for (size_t j = i + 2; j < path.size() && chordless; j++)
            if (!(i == 0 && j == path.size() - 1) && bonded(path[i], path[j])) chordless = false;
        std::vector<int> key = path;
        std::sort(key.begin(), key.end());
        if (chordless && seen.insert(key).second) r.small.push_back(path);
        continue;
      }
      if (v <= start || path.size() >= 8 || std::find(path.begin(), path.end(), v) != path.end()) continue;
      path.push_back(v);
      walk(start, v);
      path.pop_back();
    }
  };
  for (int s = 1; s <= d.n; s++) {
    path = {s};
    walk(s, s);
  }
  return r;
}

// Strictly inside the polygon: inside by the crossing rule and not within
// margin of its boundary.
bool StrictlyInside(const Drawing &d, const std::vector<int> &ring, double px, double py, double margin)
{
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    double xi = d.x[ring[i]], yi = d.y[ring[i]], xj = d.x[ring[j]], yj = d.y[ring[j]];
    if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    double ex = xi - xj, ey = yi - yj, len2 = ex * ex + ey * ey;
    double t = len2 > 0.0 ? std::clamp(((px - xj) * ex + (py - yj) * ey) / len2, 0.0, 1.0) : 0.0;
    if (std::hypot(px - xj - t * ex, py - yj - t * ey) < margin) return false;
  }
  return inside;
}

// Atoms of another ring system (or of none) inside a small ring, and bonds
// not of the ring's system with a point inside it.
int ThroughRings(const Drawing &d, const RingSet &r)
{
  double margin = 1e-3 * MeanBond(d);
  int count = 0;
  for (const auto &ring : r.small) {
    int sys = r.system[ring[0]];
    for (int i = 1; i <= d.n; i++)
      if (r.system[i] != sys && StrictlyInside(d, ring, d.x[i], d.y[i], margin)) count++;
    for (auto [a, b] : d.bonds) {
      if (r.system[a] == sys && r.system[b] == sys) continue;
      for (int k = 1; k <= 9; k++) {
        double t = 0.1 * k;
        if (StrictlyInside(d, ring, d.x[a] + t * (d.x[b] - d.x[a]), d.y[a] + t * (d.y[b] - d.y[a]), margin)) {
          count++;
          break;
        }
      }
    }
  }
  return count;
}

// Shortest distance between two atoms, in units of the mean bond.
double Closest(const Drawing &d)
{
  double best = 1e9;
  for (int i = 1; i <= d.n; i++)
    for (int j = i + 1; j <= d.n; j++) best = std::min(best, std::hypot(d.x[i] - d.x[j], d.y[i] - d.y[j]));
  return best / MeanBond(d);
}

// The records of an SD file as drawings: title (or the name item), the
// comment line, coordinates and bonds.
struct Record {
  Drawing d;
  std::string comment;
};

std::vector<Record> ReadDrawings(const std::string &path)
{
  std::vector<Record> out;
  std::vector<std::string> lines = Lines(ReadFile(path));
  for (size_t i = 0; i + 3 < lines.size();) {
    Record r;
    r.d.name = lines[i];
    r.comment = lines[i + 2];
    int na = std::stoi(lines[i + 3].substr(0, 3)), nb = std::stoi(lines[i + 3].substr(3, 3));
    r.d.n = na;
    r.d.x.assign(1, 0.0), r.d.y.assign(1, 0.0);
    r.d.symbol.assign(1, "");
    for (int k = 0; k < na; k++) {
      const std::string &l = lines[i + 4 + k];
      r.d.x.push_back(std::stod(l.substr(0, 10)));
      r.d.y.push_back(std::stod(l.substr(10, 10)));
      std::istringstream symbol(l.substr(31, 3));
      r.d.symbol.emplace_back();
      symbol >> r.d.symbol.back();
    }
    for (int k = 0; k < nb; k++) {
      const std::string &l = lines[i + 4 + na + k];
      r.d.bonds.push_back({std::stoi(l.substr(0, 3)), std::stoi(l.substr(3, 3))});
    }
    for (i += 4 + na + nb; i < lines.size() && lines[i] != "$$$$"; i++)
      if (lines[i] == "> <name>" && i + 1 < lines.size()) r.d.name = lines[i + 1];
    i++;
    out.push_back(r);
  }
  return out;
}

// Every entry of a fixture: the drawing as given and Ormund's (empty when
// the layout refused it, with the reason in 'reason').
struct Laid {
  Drawing given, drawn;
  std::string reason;
};

std::vector<Laid> LayOutPath(const std::string &path)
{
  ScratchDir dir;
  std::string out = dir.File("out.sdf");
  RunMain({path, out});
  std::vector<Record> given = ReadDrawings(path), written = ReadDrawings(out);
  EXPECT_EQ(given.size(), written.size()) << path;
  std::vector<Laid> laid;
  for (size_t k = 0; k < given.size() && k < written.size(); k++) {
    Laid l;
    l.given = given[k].d;
    l.reason = written[k].comment;
    if (l.reason.empty()) l.drawn = written[k].d;
    laid.push_back(l);
  }
  return laid;
}

std::vector<Laid> LayOutFile(const std::string &file) { return LayOutPath(DataPath(file)); }

bool IsHydrogen(const std::string &symbol) { return symbol == "H" || symbol == "D" || symbol == "T"; }

// The heavy atoms of a drawing read from a file and the bonds between them;
// index receives each atom's number in it (0 for hydrogens).
Drawing Skeleton(const Drawing &d, std::vector<int> &index)
{
  Drawing s;
  s.name = d.name;
  s.x.assign(1, 0.0), s.y.assign(1, 0.0), s.symbol.assign(1, "");
  index.assign(d.n + 1, 0);
  for (int i = 1; i <= d.n; i++) {
    if (IsHydrogen(d.symbol[i])) continue;
    index[i] = ++s.n;
    s.x.push_back(d.x[i]), s.y.push_back(d.y[i]), s.symbol.push_back(d.symbol[i]);
  }
  for (auto [a, b] : d.bonds)
    if (index[a] != 0 && index[b] != 0) s.bonds.push_back({index[a], index[b]});
  return s;
}

// The longest bond over the median bond.
double LongestOverMedian(const Drawing &d)
{
  std::vector<double> lengths;
  for (auto b : d.bonds) lengths.push_back(BondLength(d, b));
  if (lengths.empty()) return 1.0;
  std::sort(lengths.begin(), lengths.end());
  return lengths.back() / lengths[lengths.size() / 2];
}

// What a hydrogen of atom a drawn at (px, py) comes too near to: its bond
// meets another bond, or another atom lies on its bond (within 0.25) or
// within 'clear' of it, or it lies within 'touch' of a bond not at a.
bool HydrogenFault(const Drawing &d, int h, int a, double px, double py, double clear, double touch)
{
  auto toSegment = [](double qx, double qy, double sx, double sy, double ex, double ey) {
    double ux = ex - sx, uy = ey - sy, len2 = ux * ux + uy * uy;
    double t = len2 > 0.0 ? std::clamp(((qx - sx) * ux + (qy - sy) * uy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(qx - sx - t * ux, qy - sy - t * uy);
  };
  for (int j = 1; j <= d.n; j++) {
    if (j == h || j == a) continue;
    if (std::hypot(d.x[j] - px, d.y[j] - py) < clear) return true;
    if (toSegment(d.x[j], d.y[j], d.x[a], d.y[a], px, py) < 0.25) return true;
  }
  for (auto [c, e] : d.bonds) {
    if (c == h || e == h || c == a || e == a) continue;
    if (Meet(d.x[a], d.y[a], px, py, d.x[c], d.y[c], d.x[e], d.y[e], 1e-4)) return true;
    if (toSegment(px, py, d.x[c], d.y[c], d.x[e], d.y[e]) < touch) return true;
  }
  return false;
}

// Judges the terminal hydrogens of a drawing as a reader sees them. Each
// lies 0.5 to 1.0 from its atom, at least 25 degrees from the atom's other
// bonds and at least 0.4 from every other atom. It is drawn short only
// where its bond at full length would meet a bond, have an atom on it, or
// come within 0.5 of an atom or 0.25 of a bond. Its bond meets another
// bond only where no place round its atom (every degree, bonds of 0.5 to
// 1.0, 25 degrees from the atom's other bonds) keeps its bond clear of
// bonds and atoms and itself 0.4 from every atom: where the skeleton
// leaves no room. Returns the number of hydrogen bonds that meet a bond.
int JudgeHydrogens(const Drawing &d)
{
  const double pi = std::acos(-1.0), tol = 2e-3; // the written coordinates have four decimals
  std::vector<std::vector<int>> nbrs(d.n + 1);
  for (auto [a, b] : d.bonds) nbrs[a].push_back(b), nbrs[b].push_back(a);
  int meeting = 0;
  for (int h = 1; h <= d.n; h++) {
    if (!IsHydrogen(d.symbol[h]) || nbrs[h].size() != 1 || IsHydrogen(d.symbol[nbrs[h][0]])) continue;
    int a = nbrs[h][0];
    SCOPED_TRACE("hydrogen " + std::to_string(h) + " of atom " + std::to_string(a));
    double len = std::hypot(d.x[h] - d.x[a], d.y[h] - d.y[a]), angle = std::atan2(d.y[h] - d.y[a], d.x[h] - d.x[a]);
    EXPECT_GE(len, 0.5 - tol);
    EXPECT_LE(len, 1.0 + tol);
    std::vector<double> bondAngles;
    for (int o : nbrs[a])
      if (o != h) bondAngles.push_back(std::atan2(d.y[o] - d.y[a], d.x[o] - d.x[a]));
    for (double o : bondAngles) EXPECT_GE(std::fabs(std::remainder(angle - o, 2.0 * pi)), 25.0 * pi / 180.0 - tol);
    for (int j = 1; j <= d.n; j++) {
      if (j == h) continue;
      EXPECT_GE(std::hypot(d.x[h] - d.x[j], d.y[h] - d.y[j]), 0.4 - tol) << "atom " << j;
    }
    if (len < 1.0 - tol) {
      EXPECT_TRUE(HydrogenFault(d, h, a, d.x[a] + std::cos(angle), d.y[a] + std::sin(angle), 0.5 + tol, 0.25 + tol))
          << "drawn " << len << " long with room at full length";
    }
    bool meets = false;
    for (auto [c, e] : d.bonds)
      if (c != h && e != h && c != a && e != a)
        meets = meets || Meet(d.x[h], d.y[h], d.x[a], d.y[a], d.x[c], d.y[c], d.x[e], d.y[e], 1e-4);
    if (!meets) continue;
    meeting++;
    for (int k = 0; k <= 5; k++)
      for (int degree = 0; degree < 360; degree++) {
        double l = 1.0 - 0.1 * k, t = degree * pi / 180.0;
        bool away = std::all_of(bondAngles.begin(), bondAngles.end(), [&](double o) {
          return std::fabs(std::remainder(t - o, 2.0 * pi)) >= 25.0 * pi / 180.0;
        });
        if (away && !HydrogenFault(d, h, a, d.x[a] + l * std::cos(t), d.y[a] + l * std::sin(t), 0.4 + tol, 0.0)) {
          ADD_FAILURE() << "its bond meets a bond, with room at " << degree << " degrees, " << l << " long";
          k = 6;
          break;
        }
      }
  }
  return meeting;
}

double Percentile95(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  double pos = 0.95 * (v.size() - 1);
  size_t lo = (size_t)pos;
  return lo + 1 < v.size() ? v[lo] + (pos - lo) * (v[lo + 1] - v[lo]) : v[lo];
}

} // namespace

// The measures themselves, on drawings whose answer is known.
TEST(Depiction, MeasuresOnKnownDrawings)
{
  Drawing square;
  square.n = 5;
  square.x = {0, 0, 1, 1, 0, 0.5};
  square.y = {0, 0, 0, 1, 1, 0.5};
  square.bonds = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  RingSet r = FindRings(square);
  ASSERT_EQ(r.small.size(), 1u);
  EXPECT_EQ(ThroughRings(square, r), 1) << "atom 5 sits inside the ring";
  EXPECT_EQ(Crossings(square), 0);
  EXPECT_NEAR(Spread(square), 0.0, 1e-12);
  square.bonds.push_back({1, 3});
  square.bonds.push_back({2, 4});
  EXPECT_EQ(Crossings(square), 1) << "the two diagonals";
  // An atom on another bond touches it.
  Drawing touch;
  touch.n = 4;
  touch.x = {0, 0, 2, 1, 1};
  touch.y = {0, 0, 0, 0, 1};
  touch.bonds = {{1, 2}, {3, 4}};
  EXPECT_EQ(Crossings(touch), 1);
}

// Arcs of given chords between two points: the chords keep their lengths,
// the arc ends on the second point and bulges to the side asked for.
TEST(Depiction, ArcsOfGivenChordsJoinTheirEnds)
{
  struct Case {
    double d;
    std::vector<double> chords;
  } cases[] = {{1.0, {1, 1, 1, 1, 1}}, {1.7320508, {1, 1, 1, 1}}, {2.5, {1, 1.7320508, 1, 1, 1, 1, 1}},
               {6.0, {1, 1, 1, 1, 1, 1, 1}}, {0.5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}};
  for (const auto &c : cases)
    for (int side : {1, -1}) {
      std::vector<double> X(c.chords.size() + 1), Y(c.chords.size() + 1);
      double cx, cy;
      ASSERT_TRUE(PlaceArc(0.0, 0.0, c.d, 0.0, c.chords.data(), (int32_t)c.chords.size(), side, 0.0, X.data(), Y.data(),
                           &cx, &cy))
          << c.d;
      for (size_t i = 0; i < c.chords.size(); i++)
        EXPECT_NEAR(std::hypot(X[i + 1] - X[i], Y[i + 1] - Y[i]), c.chords[i], 1e-6) << c.d << " chord " << i;
      for (size_t i = 1; i < c.chords.size(); i++) EXPECT_GT(side * Y[i], 0.0) << c.d << " vertex " << i;
    }
  // A closed circle round its first point; chords too short for the span.
  double chord[6] = {1, 1, 1, 1, 1, 1}, X[7], Y[7], cx, cy;
  ASSERT_TRUE(PlaceArc(0.0, 0.0, 0.0, 0.0, chord, 6, 1, 0.0, X, Y, &cx, &cy));
  EXPECT_NEAR(std::hypot(X[6] - X[0], Y[6] - Y[0]), 0.0, 1e-6) << "a hexagon closes";
  EXPECT_NEAR(cx, 1.0, 1e-6);
  EXPECT_FALSE(PlaceArc(0.0, 0.0, 3.0, 0.0, chord, 3, 1, 0.0, X, Y, &cx, &cy));
}

// Paths whose turns at some vertices are fixed (a trans double bond's
// zigzag): the other turns close them with the chords' lengths kept, and
// the fixed turns stay as they were.
TEST(Depiction, TurnedPathsCloseKeepingTheirFixedTurns)
{
  const double kPi = 3.14159265358979;
  auto turnAt = [](const std::vector<double> &X, const std::vector<double> &Y, int i, int n) {
    int a = (i + n - 1) % n, c = (i + 1) % n;
    double ux = X[i] - X[a], uy = Y[i] - Y[a], vx = X[c] - X[i], vy = Y[c] - Y[i];
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  // Closed: rings of 8 to 14 atoms with one trans double bond at vertices 0 and 1.
  for (int n = 8; n <= 14; n++) {
    std::vector<double> chord(n, 1.0), turn(n), X(n + 1), Y(n + 1);
    std::vector<uint8_t> fixed(n, 0);
    turn[0] = kPi / 3, turn[1] = -kPi / 3, fixed[0] = fixed[1] = 1;
    for (int k = 2; k < n; k++) turn[k] = 2 * kPi / (n - 2);
    ASSERT_TRUE(TurnedPath(0, 0, 0, 0, chord.data(), n, true, 1, 0.0, turn.data(), fixed.data(), X.data(), Y.data()))
        << n;
    EXPECT_NEAR(X[n], X[0], 1e-6) << n;
    EXPECT_NEAR(Y[n], Y[0], 1e-6) << n;
    for (int k = 0; k < n; k++) {
      EXPECT_NEAR(std::hypot(X[k + 1] - X[k], Y[k + 1] - Y[k]), 1.0, 1e-9) << n;
      double t = turnAt(X, Y, k, n);
      if (fixed[k]) {
        EXPECT_NEAR(t, turn[k], 1e-6) << n << " vertex " << k;
      }
      EXPECT_LE(std::fabs(t), 1.92 + 1e-9) << n << " vertex " << k;
    }
    // Vertices 7 and 2, before and after the double bond 0=1, lie on either side of it.
    double before = Y[n - 1] - Y[0], after = Y[2] - Y[1];
    EXPECT_LT(before * after, 0.0) << n;
  }
  // Open: a run of 9 unit chords between two points 4 apart, a zigzag fixed at vertices 3 to 6.
  std::vector<double> chord(9, 1.0), X(10), Y(10), turn(9, 0.2);
  std::vector<uint8_t> fixed(9, 0);
  for (int k = 3; k <= 6; k++) turn[k] = (k % 2 == 1 ? 1 : -1) * kPi / 3, fixed[k] = 1;
  for (int k = 0; k <= 9; k++) X[k] = 0.4 * k, Y[k] = k == 0 || k == 9 ? 0.0 : 1.0;
  ASSERT_TRUE(TurnedPath(0, 0, 4, 0, chord.data(), 9, false, 1, 0.0, turn.data(), fixed.data(), X.data(), Y.data()));
  EXPECT_NEAR(X[9], 4.0, 1e-6);
  EXPECT_NEAR(Y[9], 0.0, 1e-6);
  for (int k = 0; k < 9; k++) EXPECT_NEAR(std::hypot(X[k + 1] - X[k], Y[k + 1] - Y[k]), 1.0, 1e-9);
  // Chords that cannot reach: three unit chords between points 5 apart.
  std::vector<double> c3(3, 1.0), X3(4, 0.0), Y3(4, 0.0), t3(3, 0.0);
  std::vector<uint8_t> f3(3, 0);
  X3[1] = 1, X3[2] = 2, X3[3] = 3;
  EXPECT_FALSE(TurnedPath(0, 0, 5, 0, c3.data(), 3, false, 1, 0.0, t3.data(), f3.data(), X3.data(), Y3.data()));
}

// The macrocycle panel, drawn and at its MMFF94 geometry (whose ring
// double bonds are drawn in their configuration): every drawing as tight as
// RDKit's or tighter, with no more crossing bonds than RDKit's drawing of
// the same molecule, nothing inside a small ring and no atoms on top of
// each other.
TEST(Depiction, MacrocyclesAgainstRdkit)
{
  std::vector<Laid> rdkit = LayOutFile("../macrocycles/macrocycles_2d.sdf");
  ASSERT_EQ(rdkit.size(), 17u);
  for (const char *file : {"../macrocycles/macrocycles_2d.sdf", "../macrocycles/macrocycles_mmff.sdf"}) {
    SCOPED_TRACE(file);
    std::vector<Laid> all = LayOutFile(file);
    ASSERT_EQ(all.size(), 17u);
    std::vector<double> spreads;
    for (size_t k = 0; k < all.size(); k++) {
      const Laid &l = all[k];
      ASSERT_EQ(l.reason, "") << l.given.name;
      const Drawing &d = l.drawn, &theirs = rdkit[k].given;
      double spread = Spread(d);
      int crossings = Crossings(d), rdkitCrossings = Crossings(theirs), through = ThroughRings(d, FindRings(d));
      printf("  %-22s spread %.3f (RDKit %.3f), crossings %d (RDKit %d), inside rings %d, closest %.2f\n",
             d.name.c_str(), spread, Spread(theirs), crossings, rdkitCrossings, through, Closest(d));
      spreads.push_back(spread);
      EXPECT_LE(spread, 0.05) << d.name;
      EXPECT_LE(crossings, rdkitCrossings) << d.name;
      EXPECT_EQ(through, 0) << d.name;
      EXPECT_GE(Closest(d), 0.5) << d.name;
    }
    EXPECT_LE(Percentile95(spreads), 0.10);
  }
}

// Cages and bridged systems drawn by a drawing program: laid out with bonds
// near 1.0, at most one crossing (a cage such as adamantane is drawn in
// perspective), every substituent outside the rings (the amide C=O of the
// adamantane does not run through the cage) and no atoms on top of each
// other. Cubane cannot be reduced to a drawable system and is refused.
TEST(Depiction, CagesAndBridgedSystems)
{
  std::vector<Laid> all = LayOutFile("cages.sdf");
  ASSERT_EQ(all.size(), 22u);
  for (const auto &l : all) {
    if (l.given.name.rfind("cubane", 0) == 0) {
      EXPECT_EQ(l.reason, "Can't simplify complex ring system") << l.given.name;
      continue;
    }
    ASSERT_EQ(l.reason, "") << l.given.name;
    const Drawing &d = l.drawn;
    EXPECT_LE(Spread(d), 0.10) << d.name;
    EXPECT_LE(Crossings(d), 1) << d.name;
    EXPECT_EQ(ThroughRings(d, FindRings(d)), 0) << d.name;
    EXPECT_GE(Closest(d), 0.5) << d.name;
  }
}

// The set of real molecules: nothing drawn inside a small ring, no atoms
// on top of each other, and the bond lengths of nearly all tight.
TEST(Depiction, RealMolecules)
{
  std::vector<Laid> all = LayOutFile("real_molecules.sdf");
  ASSERT_GE(all.size(), 600u);
  std::vector<double> spreads;
  int crossings = 0;
  for (const auto &l : all) {
    if (!l.reason.empty()) continue;
    const Drawing &d = l.drawn;
    if (d.bonds.empty()) continue;
    spreads.push_back(Spread(d));
    crossings += Crossings(d);
    EXPECT_EQ(ThroughRings(d, FindRings(d)), 0) << d.name;
    EXPECT_GE(Closest(d), 0.25) << d.name;
  }
  double p95 = Percentile95(spreads);
  printf("  real molecules: %zu laid out, spread of bond lengths at the 95th percentile %.3f, %d crossings\n",
         spreads.size(), p95, crossings);
  EXPECT_LE(p95, 0.10);
}

// The clean-up after the overlap repair: a bond the repair stretched is
// brought back to 1.0 when that brings no atoms too close, and two bonds
// that cross are parted by turning a branch.
TEST(Depiction, CleanUpShortensStretchedBondsAndPartsCrossings)
{
  // A chain 1-2-3-4 whose bond 2-3 is 2.18 long, nothing nearby.
  Table chain;
  ASSERT_EQ(ReadText(MolText("chain", Carbons(4), ChainBonds(4)), chain.ct), SDF_OK);
  const double c = std::sqrt(3.0) / 2.0;
  double pos[][2] = {{0, 0}, {c, 0.5}, {c + 2.18, 0.5}, {2 * c + 2.18, 0}};
  for (int i = 1; i <= 4; i++) chain->x[i] = pos[i - 1][0], chain->y[i] = pos[i - 1][1];
  Rings none{};
  chain->nredcyc = 0;
  CleanUpLayout(chain.ct, &none, nullptr, nullptr);
  for (int b = 1; b <= 3; b++)
    EXPECT_NEAR(std::hypot(chain->x[chain->bondA[b]] - chain->x[chain->bondB[b]],
                           chain->y[chain->bondA[b]] - chain->y[chain->bondB[b]]),
                1.0, 1e-9)
        << "bond " << b;

  // A chain of six turning by 80 degrees at each atom, so that its first
  // and last bonds cross.
  Table folded;
  ASSERT_EQ(ReadText(MolText("folded", Carbons(6), ChainBonds(6)), folded.ct), SDF_OK);
  double fold[][2] = {{0, 0}, {1, 0}, {1.1736, 0.9848}, {0.2340, 1.3268}, {-0.2660, 0.4608}, {0.5000, -0.1820}};
  for (int i = 1; i <= 6; i++) folded->x[i] = fold[i - 1][0], folded->y[i] = fold[i - 1][1];
  folded->nredcyc = 0;
  Drawing before = FromTable(folded.ct);
  ASSERT_GT(Crossings(before), 0);
  CleanUpLayout(folded.ct, &none, nullptr, nullptr);
  Drawing after = FromTable(folded.ct);
  EXPECT_EQ(Crossings(after), 0);
  for (size_t b = 0; b < after.bonds.size(); b++)
    EXPECT_NEAR(BondLength(after, after.bonds[b]), BondLength(before, before.bonds[b]), 1e-9) << "moves are rigid";
}

// Explicit hydrogens as toolkits write them (tests/data/coord2d/hydrogens:
// drawn by RDKit, one ETKDG conformation, and the 3D builder's output with
// its hydrogens filled in), among them molecules whose skeleton leaves
// hydrogens little room (bridged rings drawn flat, a skeleton's own
// crossing, crowded methyls). Each is held against the same molecule drawn
// without hydrogens: its skeleton drawn as evenly, with nothing more
// inside its rings, and the whole drawing, hydrogens and all, with no
// crossing the drawing without hydrogens does not have. Every hydrogen is
// judged as a reader sees it (JudgeHydrogens); every atom and bond is
// written, in the input's order.
TEST(Depiction, ExplicitHydrogensDrawnAsTheMoleculeWithout)
{
  std::map<std::string, Drawing> without;
  for (const auto &l : LayOutFile("hydrogens/hydrogens_plain.sdf")) {
    ASSERT_EQ(l.reason, "") << l.given.name;
    without[l.given.name] = l.drawn;
  }
  ASSERT_EQ(without.size(), 25u);
  for (const char *file :
       {"hydrogens/hydrogens_2d.sdf", "hydrogens/hydrogens_3d.sdf", "hydrogens/hydrogens_tavrel.sdf"}) {
    for (const auto &l : LayOutFile(file)) {
      SCOPED_TRACE(std::string(file) + " " + l.given.name);
      ASSERT_EQ(l.reason, "");
      const Drawing &d = l.drawn;
      ASSERT_EQ(d.n, l.given.n);
      EXPECT_EQ(d.symbol, l.given.symbol);
      std::set<std::pair<int, int>> givenBonds(l.given.bonds.begin(), l.given.bonds.end());
      for (auto b : d.bonds) EXPECT_TRUE(givenBonds.count(b) || givenBonds.count({b.second, b.first}));

      std::vector<int> index, plainIndex;
      Drawing skeleton = Skeleton(d, index);
      // The molecule without hydrogens, when it is the same (the 3D
      // builder writes each fragment of an entry as an entry of its own).
      auto plain = without.find(d.name);
      if (plain != without.end() && Skeleton(plain->second, plainIndex).n == skeleton.n) {
        const Drawing &p = plain->second;
        EXPECT_LE(Spread(skeleton), Spread(p) + 0.005);
        EXPECT_LE(LongestOverMedian(skeleton), std::max(1.3, LongestOverMedian(p) + 1e-3));
        EXPECT_LE(ThroughRings(skeleton, FindRings(skeleton)), ThroughRings(p, FindRings(p)));
        EXPECT_LE(Crossings(d), Crossings(p));
      }
      EXPECT_EQ(JudgeHydrogens(d), 0);
    }
  }
}

// Small crowded skeletons, written without coordinates as the structure
// generator writes them, once with every hydrogen explicit and once
// without: cages and bridged rings drawn flat leave hydrogens inside them
// little room, quaternary carbons crowd their methyls. The drawing with
// hydrogens has no crossing the one without does not have, and its
// hydrogens pass JudgeHydrogens.
TEST(Depiction, HydrogensOfCrowdedSkeletons)
{
  struct Case {
    std::string name;
    int carbons;
    std::vector<BondSpec> bonds;
  } cases[] = {
      {"bicyclo[1.1.1]pentane", 5, {{1, 2, 1}, {2, 3, 1}, {1, 4, 1}, {4, 3, 1}, {1, 5, 1}, {5, 3, 1}}},
      {"norbornane", 7, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {7, 4, 1}}},
      {"bicyclo[2.2.2]octane",
       8,
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {7, 8, 1}, {8, 4, 1}}},
      {"adamantane",
       10,
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {7, 8, 1}, {8, 5, 1}, {3, 9, 1},
        {9, 8, 1}, {8, 10, 1}}},
      {"1,7,7-trimethylnorbornane",
       10,
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {7, 4, 1}, {1, 8, 1}, {7, 9, 1},
        {7, 10, 1}}},
      {"2,2,3,3-tetramethylbutane", 8, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {2, 5, 1}, {2, 6, 1}, {3, 7, 1}, {3, 8, 1}}},
      {"spiropentane", 5, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 4, 1}, {4, 5, 1}, {5, 1, 1}}},
  };
  ScratchDir dir;
  std::string bare, full;
  for (const auto &c : cases) {
    std::vector<AtomSpec> atoms = Carbons(c.carbons);
    std::vector<BondSpec> bonds = c.bonds;
    bare += MolText(c.name, atoms, bonds);
    std::vector<int> used(c.carbons + 1, 0);
    for (const auto &b : c.bonds) used[b.a] += b.type, used[b.b] += b.type;
    for (int a = 1; a <= c.carbons; a++)
      for (int k = used[a]; k < 4; k++) {
        atoms.push_back({"H"});
        bonds.push_back({a, (int)atoms.size(), 1});
      }
    full += MolText(c.name, atoms, bonds);
  }
  WriteFile(dir.File("bare.sdf"), bare);
  WriteFile(dir.File("full.sdf"), full);
  std::vector<Laid> without = LayOutPath(dir.File("bare.sdf")), with = LayOutPath(dir.File("full.sdf"));
  ASSERT_EQ(with.size(), std::size(cases));
  ASSERT_EQ(without.size(), std::size(cases));
  for (size_t k = 0; k < with.size(); k++) {
    SCOPED_TRACE(cases[k].name);
    ASSERT_EQ(with[k].reason, "");
    ASSERT_EQ(without[k].reason, "");
    EXPECT_LE(Crossings(with[k].drawn), Crossings(without[k].drawn));
    EXPECT_EQ(JudgeHydrogens(with[k].drawn), 0);
  }
}

// The redraw and the choice between its alternatives skip work that cannot
// change the drawing: layouts whose ring systems alone show they cannot be
// preferred, growths measured no further than it takes to see they cannot
// be kept. The plain search, which skips nothing, is the reference: every
// fixture comes out the same, byte for byte (but for the date), whole
// files run through the program as the host runs them.
TEST(Depiction, SearchShortcutsDrawAsThePlainSearch)
{
  struct PlainOff {
    ~PlainOff() { SetPlainSearch(false); }
  } restore;
  auto run = [](const std::string &file, bool plain) {
    SetPlainSearch(plain);
    ScratchDir dir;
    std::string out = dir.File("out.sdf");
    RunMain({DataPath(file), out});
    std::string text = ReadFile(out), undated;
    for (const std::string &line : Lines(text))
      undated += (line.rfind("Qz Ormund   ", 0) == 0 ? line.substr(0, 12) + line.substr(22) : line) + "\n";
    return undated;
  };
  for (const char *file : {"real_molecules.sdf", "cages.sdf", "../macrocycles/macrocycles_2d.sdf",
                           "../macrocycles/macrocycles_mmff.sdf", "stereo/stereo_2d.sdf", "stereo/stereo_3d.sdf",
                           "hydrogens/hydrogens_2d.sdf", "hydrogens/hydrogens_3d.sdf", "hydrogens/hydrogens_tavrel.sdf",
                           "toolkit_records.sdf"}) {
    std::string shortcuts = run(file, false), plain = run(file, true);
    EXPECT_GT(shortcuts.size(), 1000u) << file;
    EXPECT_TRUE(shortcuts == plain) << file;
  }
}
