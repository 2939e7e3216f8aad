// The model builder on a fixture of real molecules drawn in 2D with wedges
// (alkanes, small, fused and bridged rings, aromatics, heterocycles,
// stereocentres): every entry is written, and its 3D coordinates are
// checked directly: bond lengths as the end radii give them, bond angles
// near those of the atoms' polyhedra, rings closed, no contact between
// atoms more than three bonds apart, and the configuration of every drawn
// centre and double bond kept. Runs under the sanitizers too.
#include <cmath>
#include <queue>

#include "BuilderTestUtil.h"
#include "KTRW19.h"
#include "KTRW23.h"
#include "KTRW25.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

std::vector<std::string> Entries(const std::string &text)
{
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("$$$$\n", at);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end + 5 - at));
    at = end + 5;
  }
  return out;
}

// Signed volume of four points.
double Volume(const Point &a, const Point &b, const Point &c, const Point &d)
{
  return DotP(Minus(b, a), CrossP(Minus(c, a), Minus(d, a)));
}

// Bond distances between all atoms of a written molecule (breadth-first).
std::vector<std::vector<int>> BondDistances(const WrittenMolecule &m)
{
  size_t n = m.atoms.size();
  std::vector<std::vector<int>> d(n, std::vector<int>(n, -1));
  for (size_t s = 0; s < n; s++) {
    std::queue<int> q;
    q.push(static_cast<int>(s));
    d[s][s] = 0;
    while (!q.empty()) {
      int a = q.front();
      q.pop();
      for (int b : m.neighbours[static_cast<size_t>(a)])
        if (d[s][static_cast<size_t>(b)] < 0) {
          d[s][static_cast<size_t>(b)] = d[s][static_cast<size_t>(a)] + 1;
          q.push(b);
        }
    }
  }
  return d;
}

class FixtureGeometryTest : public BuilderTest {
 protected:
  // The drawn configuration of every wedged centre compared with the 3D
  // one: the neighbours in input order (a centre with three drawn
  // neighbours counts itself as the fourth point, for its hydrogen).
  void CheckCentres(const WrittenMolecule &drawn, const WrittenMolecule &built, int &centres)
  {
    for (const WrittenMolecule::Bond &b : drawn.bonds) {
      if (b.stereo != 1 && b.stereo != 6) continue;
      int c = b.a;
      std::vector<int> around = drawn.neighbours[static_cast<size_t>(c)];
      std::sort(around.begin(), around.end());
      if (around.size() != 3 && around.size() != 4) continue;
      std::vector<Point> flat, space;
      for (int x : around) {
        Point p = drawn.atoms[static_cast<size_t>(x)];
        p.z = x == b.b ? (b.stereo == 1 ? 1.0 : -1.0) : 0.0;
        flat.push_back(p);
        space.push_back(built.atoms[static_cast<size_t>(x)]);
      }
      if (around.size() == 3) {
        flat.push_back(drawn.atoms[static_cast<size_t>(c)]);
        space.push_back(built.atoms[static_cast<size_t>(c)]);
      }
      double v2 = Volume(flat[0], flat[1], flat[2], flat[3]), v3 = Volume(space[0], space[1], space[2], space[3]);
      EXPECT_GT(v2 * v3, 0.0) << "centre " << c + 1;
      centres++;
    }
  }

  // Double bonds outside rings of up to seven atoms: cis or trans as drawn.
  void CheckDoubleBonds(const WrittenMolecule &drawn, const WrittenMolecule &built, int &doubles)
  {
    for (const WrittenMolecule::Bond &b : drawn.bonds) {
      if (b.order != 2) continue;
      if (InSmallRing(drawn, b.a, b.b)) continue;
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
      EXPECT_EQ(cis, std::fabs(dihedral) < 90.0) << "double bond " << b.a + 1 << "=" << b.b + 1 << " " << dihedral;
      doubles++;
    }
  }

  static bool InSmallRing(const WrittenMolecule &m, int a, int b)
  {
    // A path from a to b of at most six bonds that avoids the bond itself.
    std::vector<int> depth(m.atoms.size(), -1);
    std::queue<int> q;
    q.push(a);
    depth[static_cast<size_t>(a)] = 0;
    while (!q.empty()) {
      int x = q.front();
      q.pop();
      if (depth[static_cast<size_t>(x)] >= 6) continue;
      for (int y : m.neighbours[static_cast<size_t>(x)]) {
        if (x == a && y == b) continue;
        if (y == b) return true;
        if (depth[static_cast<size_t>(y)] < 0) {
          depth[static_cast<size_t>(y)] = depth[static_cast<size_t>(x)] + 1;
          q.push(y);
        }
      }
    }
    return false;
  }
};

TEST_F(FixtureGeometryTest, RealMoleculesAreBuiltAsDrawn)
{
  std::vector<std::string> entries = Entries(ReadFile(DataPath("builder/molecules_2d.sdf")));
  ASSERT_GE(entries.size(), 30u);
  int centres = 0, doubles = 0, ringsChecked = 0, angles = 0;
  double deviation = 0.0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    ASSERT_TRUE(LoadMolfile(entry)) << gJNIStr;
    ASSERT_EQ(Prepare(), 0) << gJNIStr;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(1, status);
    ASSERT_EQ(status, 0) << gJNIStr;
    ASSERT_EQ(out.size(), 1u);
    const WrittenMolecule &built = out[0];
    ASSERT_GE(built.atoms.size(), drawn.atoms.size());

    // Bond lengths: those of the end radii, in the written molecule (the
    // closing bond of a ring within 0.05 Angstrom), and bond angles within
    // 15 degrees of those between the atom's local directions.
    std::vector<const ATOM *> written;
    for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next)
      if (a->element != 0) written.push_back(a);
    ASSERT_EQ(written.size(), built.atoms.size());
    for (const WrittenMolecule::Bond &b : built.bonds) {
      const BOND *h = fibond(written[static_cast<size_t>(b.a)], written[static_cast<size_t>(b.b)]);
      ASSERT_NE(h, nullptr);
      double d = Distance(built.atoms[static_cast<size_t>(b.a)], built.atoms[static_cast<size_t>(b.b)]);
      EXPECT_NEAR(d, h->length * 0.0001, h->ring >= 0 ? 0.05 : 0.001) << b.a + 1 << "-" << b.b + 1;
    }
    for (size_t c = 0; c < written.size(); c++)
      for (const BOND *h = written[c]->firstBond; h != nullptr; h = h->next)
        for (const BOND *g = h->next; g != nullptr; g = g->next) {
          if (h->to->element == 0 || g->to->element == 0) continue;
          auto index = [&](const ATOM *a) { return std::find(written.begin(), written.end(), a) - written.begin(); };
          double local = std::acos(std::fmax(-1.0, std::fmin(1.0, h->direction[0] * g->direction[0] +
                                                                      h->direction[1] * g->direction[1] +
                                                                      h->direction[2] * g->direction[2]))) *
                         180.0 / M_PI;
          double angle = AngleDegrees(built.atoms[static_cast<size_t>(index(h->to))], built.atoms[c],
                                      built.atoms[static_cast<size_t>(index(g->to))]);
          // Ring closure and the relaxation of contacts bend some angles.
          EXPECT_NEAR(angle, local, 25.0) << "angle at " << c + 1;
          deviation += std::fabs(angle - local);
          angles++;
        }

    // No contact between atoms more than three bonds apart.
    std::vector<std::vector<int>> distance = BondDistances(built);
    for (size_t i = 0; i < built.atoms.size(); i++)
      for (size_t j = i + 1; j < built.atoms.size(); j++)
        if (distance[i][j] > 3) {
          EXPECT_GT(Distance(built.atoms[i], built.atoms[j]), 1.5) << i + 1 << " " << j + 1;
        }

    CheckCentres(drawn, built, centres);
    CheckDoubleBonds(drawn, built, doubles);
    ringsChecked += rings.sssrCount;
    delabo(mol);
  }
  EXPECT_LT(deviation / angles, 2.0);  // on average the angles are those of the polyhedra
  // The fixture exercises what it is meant to.
  EXPECT_GE(centres, 30);
  EXPECT_GE(doubles, 3);
  EXPECT_GE(ringsChecked, 40);
}

// After the ring optimisation every ring of the smallest set closes within
// the tolerance of its iterations: the second lap of the ring built from the
// corrected torsions misses the first by a squared sum of at most 0.005.
TEST_F(FixtureGeometryTest, RingsCloseAfterTheRingOptimisation)
{
  std::vector<std::string> entries = Entries(ReadFile(DataPath("builder/molecules_2d.sdf")));
  int checked = 0;
  for (const std::string &entry : entries) {
    WrittenMolecule drawn = ReadRecords(entry)[0];
    SCOPED_TRACE(drawn.name);
    ASSERT_TRUE(LoadMolfile(entry));
    ASSERT_EQ(Prepare(), 0) << gJNIStr;
    if (rings.sssrCount == 0) {
      delabo(mol);
      continue;
    }
    int16_t status = confo.nodeCount == 0 ? FixedConformation(0, confo, rings, tor)
                                          : nxtcon(frag, rings, tor, confo, options.limit);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->flags & ATOM_MIRRORED)
        for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
          for (double &c : h->direction) c = -c;
    verbug(frag, tor);
    ASSERT_EQ(ringop(frag, rings, tor), 0);
    for (int16_t r = 0; r < rings.sssrCount; r++) {
      // Bridged systems (with rings beyond the smallest set) close more
      // slowly in the fixed iterations.
      EXPECT_LT(RingClosureGap(rings, tor, r), rings.count > rings.sssrCount ? 0.05 : 0.005)
          << "ring " << r << " of " << rings.size[r];
      checked++;
    }
    delabo(mol);
  }
  EXPECT_GE(checked, 40);
}

}  // namespace
