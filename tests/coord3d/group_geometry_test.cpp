// Common groups of drug-like molecules (tests/data/coord3d/groups: drawn in
// 2D with wedges as a drawing program writes them, with the MMFF94
// geometry of each): every entry is built at the default settings and each
// group's angles and lengths are measured on the written molecule against
// the force field's - sulfonyl, sulfoxide and divalent sulfur angles,
// the Si-O-Si angle of siloxanes, carbonyl, N-O and amidine lengths, the
// nitrogen of a fused beta-lactam, of an aziridine, of a lactam of six or
// seven atoms and at the fusion of two five-membered rings, and every
// bond angle of the crowded molecules - and
// the drawn configuration of every centre, chiral sulfoxide sulfurs among
// them, is kept.
#include <cmath>
#include <map>
#include <string>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class GroupGeometryTest : public BuilderTest {};

struct Tally {
  int count = 0;
  double worst = 0.0;
};

// The groups of one drawn molecule, found on its graph (0-based atoms).
struct Groups {
  const WrittenMolecule &m;

  int Order(int a, int b) const
  {
    for (const WrittenMolecule::Bond &bond : m.bonds)
      if ((bond.a == a && bond.b == b) || (bond.a == b && bond.b == a)) return bond.order;
    return 0;
  }
  const std::vector<int> &Around(int a) const { return m.neighbours[static_cast<size_t>(a)]; }
  bool Is(int a, const char *symbol) const { return m.symbols[static_cast<size_t>(a)] == symbol; }
  int Doubles(int a) const
  {
    int n = 0;
    for (int b : Around(a)) n += Order(a, b) == 2;
    return n;
  }
  // In a ring of at most `size` atoms: a path of size - 1 bonds other than
  // the bond itself joins a and b.
  bool InRingUpTo(int a, int b, int size) const
  {
    std::vector<int> depth(m.atoms.size(), -1);
    std::vector<int> todo = {a};
    depth[static_cast<size_t>(a)] = 0;
    for (size_t k = 0; k < todo.size(); k++) {
      int x = todo[k];
      if (depth[static_cast<size_t>(x)] >= size - 1) continue;
      for (int y : Around(x)) {
        if (x == a && y == b) continue;
        if (y == b) return true;
        if (depth[static_cast<size_t>(y)] < 0) {
          depth[static_cast<size_t>(y)] = depth[static_cast<size_t>(x)] + 1;
          todo.push_back(y);
        }
      }
    }
    return false;
  }
};

TEST_F(GroupGeometryTest, GroupsTakeTheirOwnAnglesAndLengths)
{
  std::vector<std::string> entries = SplitEntries(ReadFile(DataPath("groups/groups_2d.sdf")));
  std::vector<WrittenMolecule> reference = ReadRecords(ReadFile(DataPath("groups/groups_mmff.sdf")));
  ASSERT_EQ(entries.size(), reference.size());
  ASSERT_GE(entries.size(), 50u);
  std::map<std::string, Tally> tally;
  StereoTally stereo;
  int sulfoxideCentres = 0;
  for (size_t e = 0; e < entries.size(); e++) {
    WrittenMolecule drawn = ReadRecords(entries[e])[0];
    const WrittenMolecule &mmff = reference[e];
    SCOPED_TRACE(drawn.name);
    ASSERT_EQ(mmff.name, drawn.name);
    WrittenMolecule built;
    ASSERT_NO_FATAL_FAILURE(BuildOne(entries[e], built));
    delabo(mol);
    ASSERT_GE(built.atoms.size(), drawn.atoms.size());
    Groups g{drawn};
    auto at = [](const WrittenMolecule &w, int a) { return w.atoms[static_cast<size_t>(a)]; };
    auto angle = [&](const char *group, int a, int c, int b, double tolerance) {
      double mine = AngleDegrees(at(built, a), at(built, c), at(built, b));
      double theirs = AngleDegrees(at(mmff, a), at(mmff, c), at(mmff, b));
      Tally &t = tally[group];
      t.count++;
      t.worst = std::max(t.worst, std::fabs(mine - theirs));
      EXPECT_NEAR(mine, theirs, tolerance) << group << " " << a + 1 << "-" << c + 1 << "-" << b + 1;
    };
    auto length = [&](const char *group, int a, int b, double tolerance) {
      double mine = Distance(at(built, a), at(built, b)), theirs = Distance(at(mmff, a), at(mmff, b));
      Tally &t = tally[group];
      t.count++;
      t.worst = std::max(t.worst, std::fabs(mine - theirs));
      EXPECT_NEAR(mine, theirs, tolerance) << group << " " << a + 1 << "-" << b + 1;
    };
    for (int c = 0; c < static_cast<int>(drawn.atoms.size()); c++) {
      const std::vector<int> &n = g.Around(c);
      if (g.Is(c, "S") && n.size() == 4 && g.Doubles(c) == 2) {
        for (size_t x = 0; x < n.size(); x++)
          for (size_t y = x + 1; y < n.size(); y++) {
            int doubles = (g.Order(c, n[x]) == 2) + (g.Order(c, n[y]) == 2);
            bool ring = g.InRingUpTo(c, n[x], 5) && g.InRingUpTo(c, n[y], 5);
            if (doubles == 2) angle("O=S=O", n[x], c, n[y], 3.0);
            if (doubles == 1) angle("O=S-X", n[x], c, n[y], 4.0);
            if (doubles == 0 && !ring) angle("X-S-Y sulfonyl", n[x], c, n[y], 6.0);
          }
      }
      if (g.Is(c, "S") && n.size() == 3 && g.Doubles(c) == 1) {
        double sum = 0.0, sumMmff = 0.0;
        for (size_t x = 0; x < 3; x++) {
          int p = n[x], q = n[(x + 1) % 3];
          angle(g.Order(c, p) == 2 || g.Order(c, q) == 2 ? "O=S-C sulfoxide" : "C-S-C sulfoxide", p, c, q, 4.0);
          sum += AngleDegrees(at(built, p), at(built, c), at(built, q));
          sumMmff += AngleDegrees(at(mmff, p), at(mmff, c), at(mmff, q));
        }
        // A pyramid, as the force field's, not a plane.
        EXPECT_NEAR(sum, sumMmff, 5.0) << "angle sum at sulfoxide sulfur " << c + 1;
        EXPECT_LT(sum, 330.0);
      }
      if (g.Is(c, "S") && n.size() == 2 && g.Doubles(c) == 0 && !g.InRingUpTo(c, n[0], 7))
        angle("C-S-C open chain", n[0], c, n[1], 4.0);
      if (g.Is(c, "O") && n.size() == 1 && g.Is(n[0], "C") && g.Order(c, n[0]) == 2)
        length("C=O", c, n[0], 0.03);
      // An amidine or guanidine carbon whose C=N lies in no ring of up to
      // six atoms (those may be aromatic): the double bond stays where it
      // is drawn.
      if (g.Is(c, "C") && n.size() == 3 && g.Doubles(c) == 1) {
        int imine = -1, amines = 0;
        for (int x : n) {
          if (g.Order(c, x) == 2 && g.Is(x, "N")) imine = x;
          if (g.Order(c, x) == 1 && g.Is(x, "N")) amines++;
        }
        if (imine >= 0 && amines > 0 && !g.InRingUpTo(c, imine, 6))
          for (int x : n)
            if (g.Is(x, "N")) length(x == imine ? "C=N of an amidine" : "C-N of an amidine", c, x, 0.05);
      }
      if (g.Is(c, "O") && n.size() == 2)
        for (int x : n)
          if (g.Is(x, "N") && g.Order(c, x) == 1) length("N-O", c, x, 0.05);
      // The nitrogen of a fused beta-lactam: a four-membered ring fused
      // with one of five (penam, penem, carbapenem) or six atoms (cephem,
      // oxacephem). A pyramid, as the force field's, not a plane (whose
      // third angle opens to 145 to 167 degrees).
      if (g.Is(c, "N") && n.size() == 3 && g.InRingUpTo(c, n[0], 4) + g.InRingUpTo(c, n[1], 4) +
                                                   g.InRingUpTo(c, n[2], 4) >= 2 &&
          g.InRingUpTo(c, n[0], 6) && g.InRingUpTo(c, n[1], 6) && g.InRingUpTo(c, n[2], 6)) {
        bool five = g.InRingUpTo(c, n[0], 5) && g.InRingUpTo(c, n[1], 5) && g.InRingUpTo(c, n[2], 5);
        double sum = 0.0;
        for (size_t x = 0; x < 3; x++) {
          angle(five ? "at a penam or carbapenem nitrogen" : "at a cephem nitrogen", n[x], c, n[(x + 1) % 3],
                five ? 8.0 : 16.0);
          sum += AngleDegrees(at(built, n[x]), at(built, c), at(built, n[(x + 1) % 3]));
        }
        EXPECT_LT(sum, five ? 335.0 : 356.0) << "angle sum at beta-lactam nitrogen " << c + 1;
      }
      // An aziridine nitrogen with a conjugating third neighbour stays a
      // pyramid.
      if (g.Is(c, "N") && n.size() == 3 && g.InRingUpTo(c, n[0], 3) + g.InRingUpTo(c, n[1], 3) +
                                                   g.InRingUpTo(c, n[2], 3) == 2)
        for (size_t x = 0; x < 3; x++) angle("at an aziridine nitrogen", n[x], c, n[(x + 1) % 3], 10.0);
      // A siloxane oxygen outside rings opens its Si-O-Si angle.
      if (g.Is(c, "O") && n.size() == 2 && g.Is(n[0], "Si") && g.Is(n[1], "Si") && !g.InRingUpTo(c, n[0], 12))
        angle("Si-O-Si", n[0], c, n[1], 6.0);
      // The nitrogen of a lactam of six or seven atoms is planar, its ring
      // angle as wide as the force field's (a seven-membered lactam fused
      // to two aromatic rings among them).
      if (g.Is(c, "N") && n.size() >= 2 && g.Doubles(c) == 0) {
        int carbonyl = -1;
        for (int x : n)
          if (g.Is(x, "C") && g.InRingUpTo(c, x, 7) && !g.InRingUpTo(c, x, 5))
            for (int o : g.Around(x))
              if (g.Is(o, "O") && g.Order(x, o) == 2 && g.Around(o).size() == 1) carbonyl = x;
        for (int x : n)
          if (carbonyl >= 0 && x != carbonyl && g.InRingUpTo(c, x, 7) && g.InRingUpTo(x, c, 7) &&
              !g.InRingUpTo(c, x, 5))
            angle("ring angle at a lactam nitrogen", carbonyl, c, x, 9.0);
      }
      // A neutral nitrogen at the fusion of two five-membered rings, none
      // aromatic (mitomycin's): a pyramid, not a plane whose third angle
      // opens to 147 degrees.
      if (g.Is(c, "N") && n.size() == 3 && g.InRingUpTo(c, n[0], 5) && g.InRingUpTo(c, n[1], 5) &&
          g.InRingUpTo(c, n[2], 5) && !g.InRingUpTo(c, n[0], 4) && !g.InRingUpTo(c, n[1], 4) &&
          !g.InRingUpTo(c, n[2], 4)) {
        double sum = 0.0;
        for (size_t x = 0; x < 3; x++) {
          angle("at a nitrogen fusing two five-membered rings", n[x], c, n[(x + 1) % 3], 8.0);
          sum += AngleDegrees(at(built, n[x]), at(built, c), at(built, n[(x + 1) % 3]));
        }
        EXPECT_LT(sum, 350.0) << "angle sum at the fusion nitrogen " << c + 1;
      }
      // No bond angle far from the force field's: the overlap relaxation
      // bends an atom little before it bends it far.
      for (size_t x = 0; x < n.size(); x++)
        for (size_t y = x + 1; y < n.size(); y++) angle("every bond angle", n[x], c, n[y], 21.0);
    }
    for (const WrittenMolecule::Bond &b : drawn.bonds)
      if (b.stereo == 1 || b.stereo == 6) sulfoxideCentres += g.Is(b.a, "S") && g.Around(b.a).size() == 3;
    CompareStereo(drawn, built, stereo);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  // The panel holds each group more than once.
  EXPECT_GE(tally["O=S=O"].count, 10);
  EXPECT_GE(tally["C-S-C sulfoxide"].count, 4);
  EXPECT_GE(tally["C-S-C open chain"].count, 6);
  EXPECT_GE(tally["C=O"].count, 40);
  EXPECT_GE(tally["N-O"].count, 5);
  EXPECT_GE(tally["at a penam or carbapenem nitrogen"].count, 12);
  EXPECT_GE(tally["at a cephem nitrogen"].count, 6);
  EXPECT_GE(tally["at an aziridine nitrogen"].count, 9);
  EXPECT_GE(tally["C=N of an amidine"].count, 2);
  EXPECT_GE(tally["C-N of an amidine"].count, 3);
  EXPECT_GE(tally["Si-O-Si"].count, 2);
  EXPECT_GE(tally["ring angle at a lactam nitrogen"].count, 15);
  EXPECT_EQ(tally["at a nitrogen fusing two five-membered rings"].count, 3);
  EXPECT_GE(sulfoxideCentres, 3);
  EXPECT_GE(stereo.centres, 15);
}

}  // namespace
