// Geometry of molfile records, shared by the model builder tests and the
// 3D benchmark: records read back from SD text, distances and angles, and
// the configuration of drawn centres and double bonds compared with the
// built 3D molecule. Plain C++, no test framework.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel_test {

struct Point {
  double x, y, z;
};

inline Point Minus(const Point &a, const Point &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double DotP(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point CrossP(const Point &a, const Point &b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Distance(const Point &a, const Point &b) { return std::sqrt(DotP(Minus(a, b), Minus(a, b))); }
inline double AngleDegrees(const Point &a, const Point &centre, const Point &b)
{
  Point u = Minus(a, centre), w = Minus(b, centre);
  double c = DotP(u, w) / std::sqrt(DotP(u, u) * DotP(w, w));
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180.0 / M_PI;
}
// Signed dihedral a-b-c-d in degrees: positive when, seen along b to c, a
// turns clockwise onto d.
inline double DihedralDegrees(const Point &a, const Point &b, const Point &c, const Point &d)
{
  Point b1 = Minus(b, a), b2 = Minus(c, b), b3 = Minus(d, c);
  double y = std::sqrt(DotP(b2, b2)) * DotP(b1, CrossP(b2, b3));
  double x = DotP(CrossP(b1, b2), CrossP(b2, b3));
  return std::atan2(y, x) * 180.0 / M_PI;
}
inline double Volume(const Point &a, const Point &b, const Point &c, const Point &d)
{
  return DotP(Minus(b, a), CrossP(Minus(c, a), Minus(d, a)));
}

// One molecule of a molfile record: its name line, atoms and bonds.
struct WrittenMolecule {
  std::string name;
  std::vector<std::string> symbols;
  std::vector<Point> atoms;
  struct Bond {
    int a, b, order, stereo;
  };
  std::vector<Bond> bonds;
  std::vector<std::vector<int>> neighbours;  // 0-based
};

// The entries of an SD text, each with its "$$$$" line.
inline std::vector<std::string> SplitEntries(const std::string &text)
{
  std::vector<std::string> out;
  for (size_t at = 0, end; (end = text.find("$$$$\n", at)) != std::string::npos; at = end + 5)
    out.push_back(text.substr(at, end + 5 - at));
  return out;
}

// Every record of an SD text (counts line, atom and bond blocks; no
// validation beyond what the checks need).
inline std::vector<WrittenMolecule> ReadRecords(const std::string &text)
{
  std::vector<WrittenMolecule> out;
  for (const std::string &entry : SplitEntries(text)) {
    std::istringstream in(entry);
    std::string line;
    WrittenMolecule m;
    std::getline(in, m.name);
    for (int k = 0; k < 3; k++) std::getline(in, line);
    int na = std::atoi(line.substr(0, 3).c_str()), nb = std::atoi(line.substr(3, 3).c_str());
    for (int k = 0; k < na && std::getline(in, line); k++) {
      m.atoms.push_back({std::atof(line.substr(0, 10).c_str()), std::atof(line.substr(10, 10).c_str()),
                         std::atof(line.substr(20, 10).c_str())});
      std::string symbol = line.substr(31, 3);
      symbol.erase(symbol.find_last_not_of(' ') + 1);
      m.symbols.push_back(symbol);
    }
    m.neighbours.assign(m.atoms.size(), {});
    for (int k = 0; k < nb && std::getline(in, line); k++) {
      WrittenMolecule::Bond b{std::atoi(line.substr(0, 3).c_str()) - 1, std::atoi(line.substr(3, 3).c_str()) - 1,
                              std::atoi(line.substr(6, 3).c_str()),
                              line.size() >= 12 ? std::atoi(line.substr(9, 3).c_str()) : 0};
      m.bonds.push_back(b);
      m.neighbours[static_cast<size_t>(b.a)].push_back(b.b);
      m.neighbours[static_cast<size_t>(b.b)].push_back(b.a);
    }
    out.push_back(m);
  }
  return out;
}

// Bond distances from one atom (breadth-first), -1 where unreached.
inline std::vector<int> BondDistancesFrom(const WrittenMolecule &m, int start)
{
  std::vector<int> depth(m.atoms.size(), -1);
  std::queue<int> todo;
  todo.push(start);
  depth[static_cast<size_t>(start)] = 0;
  while (!todo.empty()) {
    int a = todo.front();
    todo.pop();
    for (int b : m.neighbours[static_cast<size_t>(a)])
      if (depth[static_cast<size_t>(b)] < 0) {
        depth[static_cast<size_t>(b)] = depth[static_cast<size_t>(a)] + 1;
        todo.push(b);
      }
  }
  return depth;
}

// The closest pair of atoms more than three bonds apart.
inline double ClosestDistantPair(const WrittenMolecule &m)
{
  double best = 1e9;
  for (size_t i = 0; i < m.atoms.size(); i++) {
    std::vector<int> depth = BondDistancesFrom(m, static_cast<int>(i));
    for (size_t j = i + 1; j < m.atoms.size(); j++)
      if (depth[j] > 3) best = std::min(best, Distance(m.atoms[i], m.atoms[j]));
  }
  return best;
}

// The closest pair of heavy atoms more than three bonds apart.
inline double ClosestDistantHeavyPair(const WrittenMolecule &m)
{
  double best = 1e9;
  for (size_t i = 0; i < m.atoms.size(); i++) {
    if (m.symbols[i] == "H") continue;
    std::vector<int> depth = BondDistancesFrom(m, static_cast<int>(i));
    for (size_t j = i + 1; j < m.atoms.size(); j++)
      if (m.symbols[j] != "H" && depth[j] > 3) best = std::min(best, Distance(m.atoms[i], m.atoms[j]));
  }
  return best;
}

// The closest pair of heavy atoms at least three bonds apart (1,4 or
// further).
inline double ClosestHeavyPair(const WrittenMolecule &m)
{
  double best = 1e9;
  for (size_t i = 0; i < m.atoms.size(); i++) {
    if (m.symbols[i] == "H") continue;
    std::vector<int> depth = BondDistancesFrom(m, static_cast<int>(i));
    for (size_t j = i + 1; j < m.atoms.size(); j++)
      if (m.symbols[j] != "H" && depth[j] >= 3) best = std::min(best, Distance(m.atoms[i], m.atoms[j]));
  }
  return best;
}

// The largest difference of an angle between heavy atoms of the built
// molecule from the same angle of a reference geometry of its heavy atoms
// (both in the order of the drawing), in degrees; `where` names it.
inline double WorstAngleDeviation(const WrittenMolecule &built, const WrittenMolecule &reference,
                                  std::string *where = nullptr)
{
  double worst = 0.0;
  for (size_t c = 0; c < reference.atoms.size(); c++) {
    const std::vector<int> &n = reference.neighbours[c];
    for (size_t x = 0; x < n.size(); x++)
      for (size_t y = x + 1; y < n.size(); y++) {
        size_t i = static_cast<size_t>(n[x]), j = static_cast<size_t>(n[y]);
        double d = std::fabs(AngleDegrees(built.atoms[i], built.atoms[c], built.atoms[j]) -
                             AngleDegrees(reference.atoms[i], reference.atoms[c], reference.atoms[j]));
        if (d > worst) {
          worst = d;
          if (where != nullptr) *where = std::to_string(i + 1) + "-" + std::to_string(c + 1) + "-" + std::to_string(j + 1);
        }
      }
  }
  return worst;
}

// A path of at most six bonds other than the bond itself joins a and b.
inline bool InSmallRing(const WrittenMolecule &m, int a, int b)
{
  std::vector<int> depth(m.atoms.size(), -1);
  std::queue<int> todo;
  todo.push(a);
  depth[static_cast<size_t>(a)] = 0;
  while (!todo.empty()) {
    int x = todo.front();
    todo.pop();
    if (depth[static_cast<size_t>(x)] >= 6) continue;
    for (int y : m.neighbours[static_cast<size_t>(x)]) {
      if (x == a && y == b) continue;
      if (y == b) return true;
      if (depth[static_cast<size_t>(y)] < 0) {
        depth[static_cast<size_t>(y)] = depth[static_cast<size_t>(x)] + 1;
        todo.push(y);
      }
    }
  }
  return false;
}

// Drawn configurations against the built molecule (whose first atoms are
// the drawn ones, in their order).
struct StereoTally {
  int centres = 0, centresKept = 0, doubles = 0, doublesKept = 0;
  std::vector<std::string> missed;
};

inline void CompareStereo(const WrittenMolecule &drawn, const WrittenMolecule &built, StereoTally &tally)
{
  // Wedged centres: the neighbours in input order (a centre with three
  // drawn neighbours counts itself as the fourth point, for its hydrogen).
  // The drawing is read by the directions of the bonds from the centre, of
  // unit length, the wedged one lifted: the drawn positions themselves can
  // put three neighbours of a crowded bridged drawing nearly on one line.
  for (const WrittenMolecule::Bond &b : drawn.bonds) {
    if (b.stereo != 1 && b.stereo != 6) continue;
    std::vector<int> around = drawn.neighbours[static_cast<size_t>(b.a)];
    std::sort(around.begin(), around.end());
    if (around.size() != 3 && around.size() != 4) continue;
    const Point &centre = drawn.atoms[static_cast<size_t>(b.a)];
    std::vector<Point> flat, space;
    for (int x : around) {
      Point d = Minus(drawn.atoms[static_cast<size_t>(x)], centre);
      double length = std::sqrt(d.x * d.x + d.y * d.y);
      Point p{length > 0.0 ? d.x / length : 0.0, length > 0.0 ? d.y / length : 0.0, 0.0};
      p.z = x == b.b ? (b.stereo == 1 ? 1.0 : -1.0) : 0.0;
      flat.push_back(p);
      space.push_back(built.atoms[static_cast<size_t>(x)]);
    }
    if (around.size() == 3) {
      flat.push_back(Point{0.0, 0.0, 0.0});
      space.push_back(built.atoms[static_cast<size_t>(b.a)]);
    }
    // A centre built flat (its neighbours and itself in one plane) keeps
    // no configuration, whatever the sign of its tiny volume.
    double volume = Volume(space[0], space[1], space[2], space[3]);
    tally.centres++;
    if (std::fabs(volume) > 0.1 && Volume(flat[0], flat[1], flat[2], flat[3]) * volume > 0)
      tally.centresKept++;
    else
      tally.missed.push_back(drawn.name + ": centre " + std::to_string(b.a + 1));
  }
  // Double bonds outside rings of up to seven atoms: cis or trans as drawn,
  // judged on the lowest-numbered substituent of each end.
  for (const WrittenMolecule::Bond &b : drawn.bonds) {
    if (b.order != 2 || InSmallRing(drawn, b.a, b.b)) continue;
    int x = -1, y = -1;
    for (int n : drawn.neighbours[static_cast<size_t>(b.a)])
      if (n != b.b && (x < 0 || n < x)) x = n;
    for (int n : drawn.neighbours[static_cast<size_t>(b.b)])
      if (n != b.a && (y < 0 || n < y)) y = n;
    if (x < 0 || y < 0) continue;
    auto side = [&](int atom) {
      const Point &p = drawn.atoms[static_cast<size_t>(b.a)], &q = drawn.atoms[static_cast<size_t>(b.b)];
      const Point &r = drawn.atoms[static_cast<size_t>(atom)];
      return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    bool cis = side(x) * side(y) > 0;
    double dihedral = DihedralDegrees(built.atoms[static_cast<size_t>(x)], built.atoms[static_cast<size_t>(b.a)],
                                      built.atoms[static_cast<size_t>(b.b)], built.atoms[static_cast<size_t>(y)]);
    tally.doubles++;
    if (cis == (std::fabs(dihedral) < 90.0))
      tally.doublesKept++;
    else
      tally.missed.push_back(drawn.name + ": double bond " + std::to_string(b.a + 1) + "=" + std::to_string(b.b + 1));
  }
}

}  // namespace tavrel_test
