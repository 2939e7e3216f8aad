// Conformation generator: the ensembles of the best-first search against a
// brute-force enumeration of every combination of the units' candidates
// (applied in the tree's leaf order, side conditions scored on the whole
// ensemble); the effort limit, a large tree, the limits of a node's store,
// inconsistent partner marks, a torsion set twice, the mean of a torsion
// shared by two ring models, and the order of a node's store.
#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "Allocation.h"
#include "BuilderTestUtil.h"
#include "ChainTorsions.h"
#include "ConformationGenerator.h"
#include "LargeRings.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

// One torsion ensemble: its score and energy (with penalties), and what it
// sets: every torsion value and the inverted atoms.
struct Ensemble {
  int32_t score;
  int32_t energy;
  std::vector<int16_t> values;
  std::vector<int> inverted;
  bool operator<(const Ensemble &o) const
  {
    return std::tie(score, energy, values, inverted) < std::tie(o.score, o.energy, o.values, o.inverted);
  }
  bool operator==(const Ensemble &o) const
  {
    return std::tie(score, energy, values, inverted) == std::tie(o.score, o.energy, o.values, o.inverted);
  }
};

class GeneratorTest : public BuilderTest {
 protected:
  struct Leaf {
    int16_t kind, link;
  };

  // The units under a node, first child before second.
  void Leaves(int16_t link, int16_t kind, std::vector<Leaf> &out)
  {
    if (kind != CHILD_NODE) {
      out.push_back({kind, link});
      return;
    }
    const HORN &node = confo.horn[link / 2];
    Leaves(node.link1, node.kind1, out);
    Leaves(node.link2, node.kind2, out);
  }

  Ensemble Current()
  {
    Ensemble e{0, 0, {}, {}};
    for (int t = 0; t < frag.torsionCount; t++) e.values.push_back(tor[t].value);
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->flags & ATOM_MIRRORED) e.inverted.push_back(i);
    return e;
  }

  // Every consistent combination of the candidates, applied unit by unit
  // in leaf order, with its score, and its energy plus the penalties of
  // the side conditions owned by nodes; combinations a condition rejects
  // are left out.
  std::vector<Ensemble> BruteForce()
  {
    std::vector<Leaf> leaves;
    Leaves(static_cast<int16_t>(2 * (confo.nodeCount - 1)), CHILD_NODE, leaves);
    std::vector<Ensemble> all;
    std::vector<int16_t> choice(leaves.size(), 0);
    std::function<void(size_t)> walk = [&](size_t depth) {
      if (depth == leaves.size()) {
        ClearEnsemble(frag, tor);
        int32_t score = 0, energy = 0;
        for (size_t d = 0; d < leaves.size(); d++) {
          int16_t result;
          if (leaves[d].kind == CHILD_RCONF) {
            const RCONF &r = confo.rconf[leaves[d].link];
            result = ritest(choice[d], rings, tor, r);
            score += r.list[choice[d]].penalty;
            energy += r.list[choice[d]].energy;
          } else {
            const TCONF &t = confo.tconf[leaves[d].link];
            result = totest(choice[d], tor, t);
            score += t.list[choice[d]].cls;
            energy += t.list[choice[d]].weight;
          }
          if (result != 0) return;
        }
        FinishEnsemble(frag, tor);
        for (int e = 0; e < confo.nebenCount; e++) {
          const NEBEN &entry = confo.neben[e];
          if (entry.state != NEBEN_NODE) continue;
          int16_t result = entry.type <= NEBEN_HBOND_KETTE ? torkel(entry, frag, tor, energy)
                                                           : knuepf(entry, frag, rings, tor, energy);
          if (result != 0) return;
        }
        Ensemble e = Current();
        e.score = score;
        e.energy = energy;
        all.push_back(e);
        return;
      }
      const Leaf &leaf = leaves[depth];
      int16_t count = leaf.kind == CHILD_RCONF ? confo.rconf[leaf.link].count : confo.tconf[leaf.link].count;
      for (choice[depth] = 0; choice[depth] < count; choice[depth]++) walk(depth + 1);
    };
    walk(0);
    std::sort(all.begin(), all.end());
    return all;
  }

  // The generator's ensembles until it is exhausted, in order.
  std::vector<Ensemble> Generated()
  {
    std::vector<Ensemble> out;
    const HORN &root = confo.horn[confo.nodeCount - 1];
    for (;;) {
      int16_t status = nxtcon(frag, rings, tor, confo, 1000000);
      EXPECT_NE(status, 1) << reporter.status;
      if (status != 0) break;
      const SYPSE &entry = root.sypse[root.released - 1];
      Ensemble e = Current();
      e.score = entry.score;
      e.energy = entry.energy + entry.penalty;
      for (int t = 0; t < frag.torsionCount; t++) EXPECT_EQ(tor[t].mul, 1);
      out.push_back(e);
    }
    return out;
  }
};

// The search hands out every consistent combination once, best first,
// with the ensemble the combination sets: open chains with contact and
// hydrogen-bond conditions, an invertible nitrogen, a ring with a side
// chain, fused rings sharing a torsion.
TEST_F(GeneratorTest, EnsemblesAreThoseOfABruteForceEnumerationBestFirst)
{
  struct Case {
    const char *text;
    int16_t hbond;
  };
  for (Case c : {Case{"CCCCC", 0}, Case{"OCCCO", 1}, Case{"OCCCO", 0}, Case{"CC(=O)C(O)C", 1}, Case{"CCN(C)CC", 0},
                 Case{"CCC1CCCCC1", 0}, Case{"C1CCC2CCCCC2C1", 0}, Case{"CC(C)C(N)C(=O)O", 1}}) {
    SCOPED_TRACE(c.text);
    options.hbond = c.hbond;
    ASSERT_TRUE(Build(c.text)) << reporter.status;
    ASSERT_GT(confo.nodeCount, 0);
    std::vector<Ensemble> expected = BruteForce();
    std::vector<Ensemble> got = Generated();
    ASSERT_FALSE(got.empty());
    for (size_t k = 1; k < got.size(); k++)
      EXPECT_FALSE(std::tie(got[k].score, got[k].energy) < std::tie(got[k - 1].score, got[k - 1].energy)) << k;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    delabo(mol);
  }
}

// Once a combination of two torsions is known to fail, the entries that
// repeat it are dropped from the stores and those already handed on to a
// parent are marked, so that it pairs them no more: the ensembles still to
// come are those of the brute-force enumeration that were not handed out
// and do not repeat it, best first.
TEST_F(GeneratorTest, CombinationsKnownToFailAreNeitherStoredNorPaired)
{
  for (const char *text : {"CCCCCCC", "CC(C)CC1CCCCC1", "CC(C)C(N)C(=O)OCC"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Build(text)) << reporter.status;
    std::vector<Ensemble> expected = BruteForce();
    // The two torsion units under the first node that joins two of them.
    int16_t a = -1, b = -1;
    for (int n = 0; n < confo.nodeCount && a < 0; n++) {
      const HORN &node = confo.horn[n];
      if (node.kind1 == CHILD_TCONF && node.kind2 == CHILD_TCONF)
        a = confo.tconf[node.link1].torsion, b = confo.tconf[node.link2].torsion;
    }
    ASSERT_GE(a, 0);
    ASSERT_EQ(nxtcon(frag, rings, tor, confo, 1000000), 0) << reporter.status;
    Ensemble first = Current();
    int16_t va = tor[a].value, vb = tor[b].value;
    KnownFailure failure = [&](const TORS *t) {
      return t[a].mul > 0 && t[b].mul > 0 && t[a].value == va && t[b].value == vb;
    };
    DropKnownFailures(frag, rings, tor, confo, failure);
    int marked = 0;
    for (int n = 0; n + 1 < confo.nodeCount; n++)
      for (int k = 0; k < confo.horn[n].released; k++) marked += confo.horn[n].sypse[k].partner == kDeadEntry;
    EXPECT_GT(marked, 0);
    std::vector<Ensemble> rest;
    const HORN &root = confo.horn[confo.nodeCount - 1];
    for (;;) {
      int16_t status = nxtcon(frag, rings, tor, confo, 1000000, failure);
      ASSERT_NE(status, 1) << reporter.status;
      if (status != 0) break;
      const SYPSE &entry = root.sypse[root.released - 1];
      Ensemble e = Current();
      e.score = entry.score;
      e.energy = entry.energy + entry.penalty;
      rest.push_back(e);
    }
    for (size_t k = 1; k < rest.size(); k++)
      EXPECT_FALSE(std::tie(rest[k].score, rest[k].energy) < std::tie(rest[k - 1].score, rest[k - 1].energy)) << k;
    std::vector<Ensemble> left;
    for (const Ensemble &e : expected)
      if (e.values != first.values && !(e.values[static_cast<size_t>(a)] == va && e.values[static_cast<size_t>(b)] == vb))
        left.push_back(e);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest.size(), left.size());
    EXPECT_TRUE(rest == left);
    delabo(mol);
  }
}

// LIMIT counts the pairs formed in one call: with none allowed the call
// fails with the effort message; through the driver the conformations
// written before the limit is met stay written.
TEST_F(GeneratorTest, EffortLimit)
{
  ASSERT_TRUE(Build("CCCCCCC"));
  EXPECT_EQ(nxtcon(frag, rings, tor, confo, 0), 1);
  EXPECT_STREQ(reporter.status, "Error in conformation generator: Too much effort for computation of conformations.");
  delabo(mol);

  // A ring with side chains, whose second ensemble takes more pairs than
  // its first.
  bool met = false;
  for (int32_t limit = 1; limit < 200 && !met; limit++) {
    ASSERT_TRUE(Build("CC(C)CC1CCC(CO)CC1"));
    std::snprintf(mol.rid, sizeof mol.rid, "m");
    options.limit = limit;
    reporter.status[0] = '\0';
    reporter.firstErr = 1;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(10, status);
    if (status == 1 && !out.empty()) {
      met = true;
      EXPECT_STREQ(reporter.status, "Error in conformation generator: Too much effort for computation of conformations.");
      EXPECT_EQ(out.back().name, Format("m  # %zu/10", out.size()));
    }
    delabo(mol);
  }
  EXPECT_TRUE(met);
}

// When the effort runs out after the root has stored combinations, the best
// of them is handed out instead of the effort message: probucol's four
// tert-butyl groups under contact penalties need about five times the
// default effort before its best combination can be released. The one
// handed out is a whole, consistent ensemble, it scores as well as the best
// one that a search without limit finds, and its energy is not below that
// one's.
TEST_F(GeneratorTest, OutOfEffortTheRootHandsOutItsBestCombination)
{
  const char *probucol = "CC(C)(C)C1=CC(SC(C)(C)SC2=CC(C(C)(C)C)=C(O)C(C(C)(C)C)=C2)=CC(C(C)(C)C)=C1O";
  struct Found {
    int16_t status;
    int32_t score, energy;
  };
  auto first = [&](int32_t limit) {
    EXPECT_TRUE(Build(probucol)) << reporter.status;
    reporter.status[0] = '\0';
    Found f{nxtcon(frag, rings, tor, confo, limit), 0, 0};
    if (f.status == 0) {
      const SYPSE &e = confo.horn[confo.nodeCount - 1].sypse[confo.horn[confo.nodeCount - 1].released - 1];
      f.score = e.score;
      f.energy = e.energy + e.penalty;
      for (int t = 0; t < frag.torsionCount; t++) EXPECT_EQ(tor[t].mul, 1) << t;
    }
    delabo(mol);
    return f;
  };
  Found unlimited = first(1000000);
  ASSERT_EQ(unlimited.status, 0) << reporter.status;
  Found limited = first(2000);
  ASSERT_EQ(limited.status, 0) << reporter.status;
  EXPECT_STREQ(reporter.status, "");
  EXPECT_EQ(limited.score, unlimited.score);
  EXPECT_GE(limited.energy, unlimited.energy);
  // With no effort at all nothing is stored, and the message stays.
  EXPECT_EQ(first(0).status, 1);
  EXPECT_STREQ(reporter.status, "Error in conformation generator: Too much effort for computation of conformations.");
}

// A fragment of many torsions (a long alkane) is searched with node stacks
// as deep as its tree.
TEST_F(GeneratorTest, LargeTree)
{
  ASSERT_TRUE(Build(std::string(60, 'C')));
  ASSERT_GE(confo.nodeCount, 50);
  for (int k = 0; k < 5; k++) ASSERT_EQ(nxtcon(frag, rings, tor, confo, 100000), 0) << reporter.status;
}

// A node's store holds at most 32767 entries, and a store that cannot grow
// is reported; an entry that would come before released ones is stored
// behind them, so the parent's indexes stay valid, and sorted as if it came
// no earlier than the last of them (its penalty raised), so that the
// released entries stay in order for the parent's pair search.
TEST_F(GeneratorTest, NodeStore)
{
  HORN node{0, 0, 0, kScoreLimitBuilt, 0, 0, CHILD_TCONF, 0, CHILD_TCONF, nullptr};
  auto entry = [](int16_t score, int32_t energy, int32_t penalty) { return SYPSE{0, 0, -1, energy, penalty, score}; };
  ASSERT_EQ(AddSypse(entry(0, 50, 0), node), 0);
  ASSERT_EQ(AddSypse(entry(0, 10, 0), node), 0);   // before the first
  ASSERT_EQ(AddSypse(entry(0, 30, 30), node), 0);  // 60 sorts behind 50
  ASSERT_EQ(AddSypse(entry(1, 5, 0), node), 0);    // a higher score stays behind
  std::vector<int32_t> order;
  for (int k = 0; k < node.stored; k++) order.push_back(node.sypse[k].energy + node.sypse[k].penalty);
  EXPECT_EQ(order, (std::vector<int32_t>{10, 50, 60, 5}));
  node.released = 2;
  ASSERT_EQ(AddSypse(entry(0, 1, 0), node), 0);
  EXPECT_EQ(node.sypse[0].energy, 10);
  EXPECT_EQ(node.sypse[1].energy, 50);
  int at = -1;
  for (int k = 2; k < node.stored; k++)
    if (node.sypse[k].energy == 1) at = k;
  ASSERT_GE(at, 2);
  EXPECT_EQ(node.sypse[at].energy + node.sypse[at].penalty, 50);

  SetAllocationFailure(0);
  EXPECT_EQ(AddSypse(entry(0, 1, 0), node), 1);
  SetAllocationFailure(-1);
  EXPECT_STREQ(reporter.status, "Error in conformation generator: Error during (re)allocation of SYPSE (Confirmations).");
  EXPECT_EQ(node.stored, 5);
  int16_t stored = node.stored;
  node.stored = INT16_MAX;
  reporter.status[0] = '\0';
  EXPECT_EQ(AddSypse(entry(0, 1, 0), node), 1);
  EXPECT_STREQ(reporter.status,
               "Error in conformation generator: Error during (re)allocation of SYPSE (Confirmations).\n"
               "The store of one node is full (32767 combinations)");
  EXPECT_EQ(node.stored, INT16_MAX);
  node.stored = stored;
  FREE(node.sypse);
}

// A partner mark beyond the pair being formed, and a torsion that two
// units both set, are internal errors with their messages.
TEST_F(GeneratorTest, InternalErrors)
{
  ASSERT_TRUE(Build("CCCC"));
  ASSERT_EQ(confo.nodeCount, 2);
  // Node 0 joins two units with one candidate each; the second's mark
  // claims a partner beyond the first's only candidate.
  HORN &node = confo.horn[0];
  ASSERT_NE(node.kind1, CHILD_NODE);
  ASSERT_NE(node.kind2, CHILD_NODE);
  int16_t &mark = node.kind2 == CHILD_TCONF ? confo.tconf[node.link2].list[0].partner : confo.rconf[node.link2].list[0].partner;
  mark = 1;
  SYPSE pair{};
  int16_t &first = node.kind1 == CHILD_TCONF ? confo.tconf[node.link1].list[0].partner : confo.rconf[node.link1].list[0].partner;
  first = -1;
  EXPECT_EQ(formal(0, confo, pair), 1);
  EXPECT_STREQ(reporter.status, "Error in conformation generator: grz - Inconsistency in formal ().");

  HORN twice = node;
  twice.kind2 = twice.kind1;
  twice.link2 = twice.link1;
  HORN saved = node;
  node = twice;
  reporter.status[0] = '\0';
  EXPECT_EQ(ApplyAlternative(0, frag, rings, tor, SYPSE{0, 0, -1, 0, 0, 0}, confo), 1);
  EXPECT_STREQ(reporter.status, "Error in conformation generator: Intern error in totest ().");
  node = saved;
}

// Decalin: the torsion of the shared bond gets the mean of the two ring
// models' values, each taken with its phase corrections.
TEST_F(GeneratorTest, SharedRingTorsionIsTheMeanOfBothModels)
{
  ASSERT_TRUE(Build("C1CCC2CCCCC2C1"));
  ASSERT_EQ(confo.rconfCount, 2);
  const RCONF &a = confo.rconf[0], &b = confo.rconf[1];
  int checked = 0;
  for (int16_t i = 0; i < a.count; i++)
    for (int16_t j = 0; j < b.count; j++) {
      ClearEnsemble(frag, tor);
      if (ritest(i, rings, tor, a) != 0 || ritest(j, rings, tor, b) != 0) continue;
      // The shared bond and its value in each ring.
      int32_t values[2] = {0, 0};
      int16_t shared = -1;
      for (int r = 0; r < 2; r++) {
        const RCONF &unit = r == 0 ? a : b;
        const PTRN &p = unit.list[r == 0 ? i : j];
        int n = rings.size[unit.ring];
        for (int k = 0; k < n; k++) {
          BOND *h = rings.bonds[unit.ring][k];
          if (tor[h->torsion].mul != 2) continue;
          shared = h->torsion;
          values[r] = RingModelValue(n, p.offset, p.rotation, k, 0) +
                      RingPhaseCorrection(rings, unit.ring, static_cast<int16_t>(k), (p.mask >> k) & 1,
                                          (p.mask >> ((k + 1) % n)) & 1);
        }
      }
      ASSERT_GE(shared, 0);
      while (values[1] > values[0] + 1800) values[1] -= 3600;
      while (values[1] < values[0] - 1800) values[1] += 3600;
      FinishEnsemble(frag, tor);
      EXPECT_EQ(tor[shared].value, (values[0] + values[1]) / 2);
      checked++;
    }
  EXPECT_GT(checked, 10);
}

}  // namespace
