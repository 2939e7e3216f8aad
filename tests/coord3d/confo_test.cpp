// Conformation data structure and HORN tree: the units of conformational
// choice, the side conditions and their owners, the tree that joins the
// units, and the limits of their tables.
#include <functional>
#include <set>

#include "BuilderTestUtil.h"
#include "RingSearch.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class ConfoTest : public BuilderTest {
 protected:
  // The leaves under a node, as (kind, link).
  void Leaves(int16_t link, int16_t kind, std::vector<std::pair<int, int>> &out)
  {
    if (kind == CHILD_NODE) {
      const HORN &n = confo.horn[link / 2];
      Leaves(n.link1, n.kind1, out);
      Leaves(n.link2, n.kind2, out);
    } else {
      out.push_back({kind, link});
    }
  }
};

TEST_F(ConfoTest, UnitsAndTree)
{
  struct Case {
    const char *text;
    int rconf, tconf;
  };
  // A ring of nine atoms has ring models of its own; one of sixty-six
  // atoms is left to its torsions and the large ring conditions.
  const std::string ring66 = "C1" + std::string(65, 'C') + "1";
  for (Case c : {Case{"CCCC", 0, 3}, Case{"C1CCCCC1", 1, 0}, Case{"CC1CCCCC1", 1, 1}, Case{"C1CCCCCCCC1", 1, 0},
                 Case{ring66.c_str(), 0, 66},
                 Case{"C1CCC2CCCCC2C1", 2, 0}, Case{"C1CC2CCC1C2", 2, 0}, Case{"OC1CCC(CC1)C1=CC=CC=C1", 2, 2}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    EXPECT_EQ(confo.rconfCount, c.rconf);
    EXPECT_EQ(confo.tconfCount, c.tconf);
    int units = c.rconf + c.tconf;
    EXPECT_EQ(confo.nodeCount, std::max(units - 1, 0));
    if (confo.nodeCount > 0) {
      // Every unit is a leaf of the root exactly once; children come
      // before their parents.
      std::vector<std::pair<int, int>> leaves;
      Leaves(static_cast<int16_t>(2 * (confo.nodeCount - 1)), CHILD_NODE, leaves);
      std::set<std::pair<int, int>> unique(leaves.begin(), leaves.end());
      EXPECT_EQ(leaves.size(), static_cast<size_t>(units));
      EXPECT_EQ(unique.size(), leaves.size());
      for (int i = 0; i < confo.nodeCount; i++) {
        const HORN &n = confo.horn[i];
        EXPECT_EQ(n.limit, 30000);
        EXPECT_TRUE(n.kind1 != CHILD_NODE || n.link1 / 2 < i);
        EXPECT_TRUE(n.kind2 != CHILD_NODE || n.link2 / 2 < i);
      }
    }
    delabo(mol);
  }
}

TEST_F(ConfoTest, JoinOrder)
{
  // Fused rings are joined ring with ring; so are the two rings of
  // norbornane (its extended ring is no unit).
  for (const char *text : {"C1CCC2CCCCC2C1", "C1CC2CCC1C2"}) {
    ASSERT_TRUE(Build(text));
    ASSERT_EQ(confo.nodeCount, 1);
    EXPECT_EQ(confo.horn[0].kind1, CHILD_RCONF);
    EXPECT_EQ(confo.horn[0].kind2, CHILD_RCONF);
    delabo(mol);
  }
  // Components with a single candidate (methyl rotors) are joined first.
  ASSERT_TRUE(Build("CC(C)CCCO"));
  const HORN &first = confo.horn[0];
  auto count = [this](int16_t link, int16_t kind) {
    return kind == CHILD_TCONF ? confo.tconf[link].count : kind == CHILD_RCONF ? confo.rconf[link].count : 0;
  };
  EXPECT_TRUE(count(first.link1, first.kind1) == 1 || count(first.link2, first.kind2) == 1);
}

TEST_F(ConfoTest, ContactAndHydrogenBondConditions)
{
  // Ethylene glycol: the hydroxyl hydrogen and the far oxygen.
  for (int16_t hbond : {0, 1}) {
    ASSERT_TRUE(Load("OCCO"));
    options.hbond = hbond;
    ASSERT_EQ(Prepare(), 0) << reporter.status;
    int hydrogenBonds = 0;
    for (int e = 0; e < confo.nebenCount; e++) {
      const NEBEN &n = confo.neben[e];
      if (n.type == NEBEN_HBOND_BANG || n.type == NEBEN_HBOND_KETTE) hydrogenBonds++;
      EXPECT_TRUE(n.type != NEBEN_HBOND_KETTE || frag.chains[n.reference].h3 == nullptr);
      // A condition over a freely rotating bond is excluded.
      EXPECT_TRUE(n.type != NEBEN_CONTACT_BANG || n.state == NEBEN_EXCLUDED);
      // No pair is both a contact and a hydrogen-bond pair.
      for (int f = 0; f < confo.nebenCount; f++) {
        const NEBEN &o = confo.neben[f];
        bool sameChain = f != e && o.reference == n.reference && (o.type & 1) == (n.type & 1);
        if (sameChain && o.type <= NEBEN_HBOND_KETTE && n.type <= NEBEN_HBOND_KETTE) {
          EXPECT_EQ(o.mask & n.mask, 0);
        }
      }
    }
    if (hbond)
      EXPECT_GT(hydrogenBonds, 0);
    else
      EXPECT_EQ(hydrogenBonds, 0);
    delabo(mol);
  }
  // Two bonds at one ring atom whose outer atoms are bonded (a three-ring)
  // give no condition.
  ASSERT_TRUE(Build("CC1CC1C"));
  for (int e = 0; e < confo.nebenCount; e++) {
    const NEBEN &n = confo.neben[e];
    if (n.type != NEBEN_CONTACT_BANG && n.type != NEBEN_HBOND_BANG) continue;
    const BANG &b = frag.angles[n.reference];
    EXPECT_EQ(fibond(b.first->to, b.second->to), nullptr);
  }
}

// A ring too large for ring models of its own is no unit: its torsions
// are, and stretches of the ring go to the nodes whose two subtrees each
// hold some of them.
TEST_F(ConfoTest, LargeRingStretchesGoToNodes)
{
  const int size = 66;
  ASSERT_TRUE(Build(("C1" + std::string(size - 1, 'C') + "1").c_str()));
  int stretches = 0;
  uint8_t marks[kMaxConfoTorsions];
  for (int e = 0; e < confo.nebenCount; e++) {
    const NEBEN &n = confo.neben[e];
    if (n.type != NEBEN_LARGE_RING) continue;
    stretches++;
    EXPECT_EQ(n.state, NEBEN_NODE);
    MarkNodeTorsions(confo, rings, n.owner, marks);
    uint8_t all = 0;
    for (int p = n.start, k = 0; k < size; p = (p + 1) % size, k++) {
      uint8_t m = marks[rings.bonds[n.reference][p]->torsion];
      EXPECT_NE(m, 0);
      all = static_cast<uint8_t>(all | m);
      if (p == n.end) break;
    }
    EXPECT_EQ(all & 3, 3);
  }
  EXPECT_GT(stretches, 0);
}

// The angles of a hydroxyl differ only in hydrogen positions. A polyol
// whose hydroxyls alone offer more than 729 combinations keeps the best
// angle of each without hydrogen-bond conditions, and all of them with;
// a diol keeps all of them either way.
TEST_F(ConfoTest, HydroxylsOfAPolyolKeepTheirBestAngle)
{
  struct Case {
    const char *text;
    int16_t hbond;
    bool single;
  };
  const char *heptitol = "OCC(O)C(O)C(O)C(O)C(O)CO";
  for (Case c : {Case{heptitol, 0, true}, Case{heptitol, 1, false}, Case{"OCCCCO", 0, false}}) {
    SCOPED_TRACE(std::string(c.text) + (c.hbond ? " with HBOND" : ""));
    options.hbond = c.hbond;
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    int hydroxyls = 0;
    for (int e = 0; e < confo.tconfCount; e++) {
      const TORS &t = tor[confo.tconf[e].torsion];
      bool hydroxyl = false;
      for (const BOND *end : {t.bond, t.bond->partner})
        if (end->to->element == 8) {
          int heavy = 0;
          for (const BOND *h = end->to->firstBond; h != nullptr; h = h->next) heavy += h->to->element > 1;
          hydroxyl = heavy == 1;
        }
      if (!hydroxyl) continue;
      hydroxyls++;
      if (c.single)
        EXPECT_EQ(confo.tconf[e].count, 1);
      else
        EXPECT_GT(confo.tconf[e].count, 1);
    }
    EXPECT_GE(hydroxyls, 2);
    delabo(mol);
  }
  options.hbond = 0;
}

TEST_F(ConfoTest, NebenGrowsInStepsOfFifty)
{
  CONFO c{};
  for (int k = 0; k < 120; k++) {
    ASSERT_EQ(GrowNeben(c), 0);
    EXPECT_EQ(c.neben[c.nebenCount].state, NEBEN_UNASSIGNED);
    c.nebenCount++;
    EXPECT_EQ(c.nebenCapacity, (k / 50 + 1) * 50);
  }
  FREE(c.neben);
  // A capacity that would pass the 16-bit count is refused.
  CONFO full{};
  full.nebenCapacity = full.nebenCount = 32750;
  EXPECT_EQ(GrowNeben(full), 1);
  EXPECT_STREQ(reporter.status, "Error while building CONFO data structure: Too many side conditions (NEBEN).");
  EXPECT_EQ(full.neben, nullptr);
}

// The per-torsion tables hold 256 torsions; a fragment with more is refused
// (a ladder of 256 atoms has 382 torsion bonds).
TEST_F(ConfoTest, MoreThan256TorsionsAreRefused)
{
  std::vector<std::pair<int, int>> ladder;
  for (int k = 0; k < 128; k++) {
    ladder.push_back({2 * k, 2 * k + 1});
    if (k > 0) ladder.push_back({2 * k - 2, 2 * k}), ladder.push_back({2 * k - 1, 2 * k + 1});
  }
  ASSERT_TRUE(LoadGraph(256, ladder));
  ASSERT_GT(frag.torsionCount, 256);
  EXPECT_EQ(BuildConfoTables(frag, rings, tor, confo), 1);
  EXPECT_STREQ(reporter.status, "Error while building CONFO data structure: Too many torsions (max. 256).");
}

TEST_F(ConfoTest, TreeErrors)
{
  // A unit without candidates.
  ASSERT_TRUE(Load("CCCC"));
  ASSERT_EQ(Geometry(), 0);
  ASSERT_EQ(gentor(frag, rings, pex, tor), 0);
  ASSERT_EQ(BuildConfoTables(frag, rings, tor, confo), 0);
  ASSERT_EQ(condrv(frag, rings, tor, confo), 0);
  confo.tconf[1].count = 0;
  EXPECT_EQ(wedder(frag, rings, tor, confo), 1);
  EXPECT_STREQ(reporter.status, "Error while building HORN data structure: anz == 0 in wedint ().");
  confo.tconf[1].count = 1;
  FREE(confo.horn);
  confo.horn = nullptr;
  confo.nodeCount = 0;
  // No pair of neighbouring components: the middle bond no longer joins
  // its neighbours.
  BOND *middle = Between(2, 3);
  int16_t saved = middle->torsion;
  middle->torsion = middle->partner->torsion = -1;
  EXPECT_EQ(wedder(frag, rings, tor, confo), 1);
  EXPECT_STREQ(reporter.status, "Error while building HORN data structure: Internal 'wedder'-error I.");
  middle->torsion = middle->partner->torsion = saved;
}

}  // namespace
