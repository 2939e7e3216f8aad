// Ring optimisation and overlap relaxation: rings closed by small torsion
// and bending corrections, close contacts pushed apart, and the final
// distance control.
#include <cmath>
#include <functional>
#include <random>

#include "BuilderTestUtil.h"
#include "OverlapRelaxation.h"
#include "RingOptimisation.h"
#include "TorsionFlips.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

class RingClosureTest : public BuilderTest {
 protected:
  // The fragment's first ring model (or torsion candidate) applied, with
  // inverted atoms mirrored as the driver does.
  void FirstEnsemble()
  {
    ASSERT_EQ(confo.nodeCount, 0);
    ASSERT_EQ(FixedConformation(0, confo, rings, tor), 0);
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->flags & ATOM_MIRRORED)
        for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
          for (double &c : h->direction) c = -c;
  }

};

TEST_F(RingClosureTest, WithoutRingsNothingChanges)
{
  ASSERT_TRUE(Build("CCCC"));
  for (int t = 0; t < frag.torsionCount; t++) tor[t].value = static_cast<int16_t>(100 * t + 37);
  std::vector<double> before = LocalDirections();
  EXPECT_EQ(ringop(frag, rings, tor), 0);
  for (int t = 0; t < frag.torsionCount; t++) EXPECT_EQ(tor[t].value, 100 * t + 37);
  EXPECT_EQ(LocalDirections(), before);
}

TEST_F(RingClosureTest, ClosedRingKeepsItsTorsionsAndDirections)
{
  ASSERT_TRUE(Build("C1CCCCC1"));
  FirstEnsemble();
  ASSERT_LT(RingClosureGap(rings, tor, 0), 0.005);  // the chair closes exactly
  std::vector<int16_t> values;
  for (int t = 0; t < frag.torsionCount; t++) values.push_back(tor[t].value);
  std::vector<double> before = LocalDirections();
  EXPECT_EQ(ringop(frag, rings, tor), 0);
  for (int t = 0; t < frag.torsionCount; t++) EXPECT_EQ(tor[t].value, values[static_cast<size_t>(t)]);
  EXPECT_EQ(LocalDirections(), before);
}

// Rings whose torsions miss the closure (the ring models do not fit the
// bond lengths and polyhedra exactly, or are disturbed here) are closed.
TEST_F(RingClosureTest, DisturbedRingsAreClosed)
{
  std::mt19937 random(3);
  for (const char *text : {"C1CCCCC1", "C1CCCC1", "C1CCC1", "C1CCCCCC1", "C1CCNCC1", "C1CCOC1", "C1CCCCCCC1"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Build(text));
    FirstEnsemble();
    for (int t = 0; t < frag.torsionCount; t++)
      tor[t].value = static_cast<int16_t>(tor[t].value + std::uniform_int_distribution<int>(-60, 60)(random));
    double before = RingClosureGap(rings, tor, 0);
    ASSERT_EQ(ringop(frag, rings, tor), 0);
    double after = RingClosureGap(rings, tor, 0);
    EXPECT_LT(after, 0.005) << "before " << before;
    delabo(mol);
  }
}

// The torsion of a ring double bond is never changed; the bending at its
// atoms still is.
TEST_F(RingClosureTest, DoubleBondTorsionIsKept)
{
  ASSERT_TRUE(Build("C1=CCCCC1"));
  FirstEnsemble();
  for (int t = 0; t < frag.torsionCount; t++)
    if (tor[t].type != TORSION_DOUBLE) tor[t].value = static_cast<int16_t>(tor[t].value + 50);
  int16_t doubleBond = Between(1, 2)->torsion;
  int16_t value = tor[doubleBond].value;
  ASSERT_EQ(tor[doubleBond].type, TORSION_DOUBLE);
  ASSERT_EQ(ringop(frag, rings, tor), 0);
  EXPECT_EQ(tor[doubleBond].value, value);
  EXPECT_LT(RingClosureGap(rings, tor, 0), 0.005);
}

TEST_F(RingClosureTest, CollinearReferenceIsReported)
{
  ASSERT_TRUE(Build("C1CCCCC1"));
  FirstEnsemble();
  BOND *h = rings.bonds[0][2];
  h->reference = h;  // a reference along its own bond
  EXPECT_EQ(ringop(frag, rings, tor), 1);
  EXPECT_EQ(std::string(reporter.status), "Error during optimisation of rings: Bond angle unexpectedly 180\xC2\xB0.");
}

class OverlapTest : public BuilderTest {
 protected:
  void Placed(const std::string &text)
  {
    ASSERT_TRUE(Build(text));
    for (int t = 0; t < frag.torsionCount; t++) tor[t].value = 1800, tor[t].mul = 1;
    ASSERT_EQ(PlaceAtoms(frag, tor), 0);
  }

  // The closest pair of atoms more than three bonds apart.
  // Bond distances from atom i by breadth-first search, independent of
  // nachat.
  std::vector<int> BondDepths(int i) const
  {
    std::vector<int> depth(static_cast<size_t>(frag.atomCount), -1);
    std::vector<const ATOM *> queue{frag.atoms[i]};
    depth[static_cast<size_t>(i)] = 0;
    for (size_t k = 0; k < queue.size(); k++)
      for (const BOND *h = queue[k]->firstBond; h != nullptr; h = h->next)
        if (depth[static_cast<size_t>(h->to->number)] < 0) {
          depth[static_cast<size_t>(h->to->number)] = depth[static_cast<size_t>(queue[k]->number)] + 1;
          queue.push_back(h->to);
        }
    return depth;
  }

  double Closest()
  {
    double best = 1e9;
    for (int i = 0; i < frag.atomCount; i++) {
      std::vector<int> depth = BondDepths(i);
      for (int j = 0; j < frag.atomCount; j++)
        if (depth[static_cast<size_t>(j)] > 3 && frag.atoms[i]->element != 0 && frag.atoms[j]->element != 0)
          best = std::min(best, Distance(At(frag.atoms[i]), At(frag.atoms[j])));
    }
    return best;
  }

  // Moves atom b along the bond from a to the given distance.
  void Stretch(ATOM *a, ATOM *b, double distance)
  {
    double d = Distance(At(a), At(b));
    b->x = a->x + (b->x - a->x) * distance / d;
    b->y = a->y + (b->y - a->y) * distance / d;
    b->z = a->z + (b->z - a->z) * distance / d;
  }
  // The hexane skeleton placed with the first values of its three inner
  // torsions (in steps of 10 degrees) whose placement `wanted` accepts
  // (each placement from the local directions, as the driver keeps them).
  bool PlacedHexane(const std::function<bool()> &wanted)
  {
    PreparedSkeleton(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    std::vector<double> local = LocalDirections();
    for (int16_t a = -1800; a < 1800; a += 100)
      for (int16_t b = -1800; b < 1800; b += 100)
        for (int16_t c = -1800; c < 1800; c += 100) {
          tor[0].value = a, tor[1].value = b, tor[2].value = c;
          for (int t = 0; t < frag.torsionCount; t++) tor[t].mul = 1;
          RestoreDirections(local);
          if (PlaceAtoms(frag, tor) != 0) return false;
          if (wanted()) return true;
        }
    return false;
  }
};

TEST_F(OverlapTest, WellSpacedConformationPassesAtOnce)
{
  Placed("CCCCC");
  EXPECT_EQ(uelapp(frag, rings, tor, 2.25), 0);
  EXPECT_STREQ(reporter.status, "");
}

TEST_F(OverlapTest, DistanceLimits)
{
  struct Case {
    int a, b;        // output numbers of the pair (b moved along the bond from a)
    double distance;
    const char *detail;
  };
  // A C-H bond of 0.89, a C-C bond of 1.10 Angstrom: too close; a C-C bond
  // of 2.6: too distant.
  for (Case c : {Case{1, 0, 0.89, "too close"}, Case{2, 3, 1.10, "too close"}, Case{2, 3, 2.6, "too distant"}}) {
    SCOPED_TRACE(c.distance);
    Placed("CCCC");
    ATOM *a = Numbered(c.a);
    ATOM *b = c.b == 0 ? nullptr : Numbered(c.b);
    if (b == nullptr)
      for (BOND *h = a->firstBond; h != nullptr && b == nullptr; h = h->next)
        if (h->to->element == 1) b = h->to;
    if (c.distance > 2.0) {
      // Move the whole far side, so only this bond changes.
      double dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z, d = std::sqrt(dx * dx + dy * dy + dz * dz);
      for (int i = 0; i < frag.atomCount; i++) {
        ATOM *x = frag.atoms[i];
        if (x == a || x->number == Numbered(1)->number) continue;
        bool farSide = x == b || x == Numbered(4) || (x->firstBond->to == b) || (x->firstBond->to == Numbered(4));
        if (!farSide) continue;
        x->x += dx / d * (c.distance - d), x->y += dy / d * (c.distance - d), x->z += dz / d * (c.distance - d);
      }
    } else {
      Stretch(a, b, c.distance);
    }
    reporter.status[0] = '\0';
    reporter.firstErr = 1;
    EXPECT_EQ(uelapp(frag, rings, tor, 2.25), 2);
    std::string status = reporter.status;
    EXPECT_EQ(status.rfind("Error in overlap relaxation: Distance error during final control.\nAtoms ", 0), 0u) << status;
    EXPECT_NE(status.find(c.detail), std::string::npos) << status;
    delabo(mol);
  }
}

// The angle at every atom between every two of its neighbours, in order.
std::vector<double> AllAngles(const FRAG &frag)
{
  std::vector<double> out;
  for (int i = 0; i < frag.atomCount; i++)
    for (const BOND *f = frag.atoms[i]->firstBond; f != nullptr; f = f->next)
      for (const BOND *g = f->next; g != nullptr; g = g->next)
        out.push_back(AngleDegrees(At(f->to), At(frag.atoms[i]), At(g->to)));
  return out;
}

// A carbon skeleton whose ends (five bonds apart) meet: moved apart by
// rotations about the inner bonds and bendings at the inner atoms, to the
// wider distance of heavy atoms, and no bend takes an angle further than
// kBendLimit from its value as placed.
TEST_F(OverlapTest, CloseEndsOfAChainAreMovedApart)
{
  // Torsion values that bring the ends within 1.2 Angstrom.
  ASSERT_TRUE(PlacedHexane([this] {
    double ends = Distance(At(Numbered(1)), At(Numbered(6)));
    ClosePair pairs[kMaxClosePairs];
    int16_t count;
    return ends > 1.0 && ends < 1.3 && FindCloseContacts(frag, pairs, count, 2.25) == 2;
  }));
  std::vector<double> placed = AllAngles(frag);
  reporter.status[0] = '\0';
  EXPECT_EQ(uelapp(frag, rings, tor, 2.25), 0) << reporter.status;
  EXPECT_GT(Closest(), 2.3);
  EXPECT_GT(Distance(At(Numbered(1)), At(Numbered(6))), 2.3);
  // Bonds keep their lengths, angles stay near theirs.
  for (int i = 0; i < frag.atomCount; i++)
    for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
      EXPECT_NEAR(Distance(At(h->from), At(h->to)), h->length * 0.0001, 1e-9);
  std::vector<double> relaxed = AllAngles(frag);
  for (size_t k = 0; k < placed.size(); k++) EXPECT_NEAR(relaxed[k], placed[k], kBendLimit + 1e-6) << k;
}

// Heavy atoms more than three bonds apart are a close pair below 2.3
// Angstrom at the default contact distance, a hydrogen and a heavy atom
// only below the contact distance itself; CONTACT scales both.
TEST_F(OverlapTest, HeavyAtomsKeepAWiderDistance)
{
  // The ends the only pair closer than 2.3 (1-5 pairs are the others more
  // than three bonds apart).
  ASSERT_TRUE(PlacedHexane([this] {
    double ends = Distance(At(Numbered(1)), At(Numbered(6)));
    return ends > 1.9 && ends < 2.2 && Distance(At(Numbered(1)), At(Numbered(5))) > 2.4 &&
           Distance(At(Numbered(2)), At(Numbered(6))) > 2.4;
  }));
  struct Case {
    uint8_t end;      // element of the last atom
    double contact;   // CONTACT, square Angstrom
    int16_t listed;   // the ends a close pair
  };
  for (Case c : {Case{6, 2.25, 1}, Case{1, 2.25, 0}, Case{6, 1.44, 0}, Case{6, 0.0, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.end) << " " << c.contact);
    Numbered(6)->element = c.end;
    ClosePair pairs[kMaxClosePairs];
    int16_t count = -1;
    EXPECT_EQ(FindCloseContacts(frag, pairs, count, c.contact), c.listed ? CONTACTS_LISTED : CONTACTS_NONE);
    EXPECT_EQ(count, c.listed);
  }
  Numbered(6)->element = 6;
}

// Two carbons of heptane brought together by its torsions are parted by
// turning one bond between them to another minimum of its profile: bond
// lengths and angles stay, every torsion stays or sits at a minimum of its
// profile after it, and the summed squares by which pairs of atoms more
// than three bonds apart fall short of their contact distances shrink.
TEST_F(OverlapTest, CrowdedHeavyAtomsAreFlippedApart)
{
  ASSERT_TRUE(Build("CCCCCCC"));
  std::vector<double> local = LocalDirections();
  auto far = [&](int i, int j) { return BondDepths(i)[static_cast<size_t>(j)] > 3; };
  auto crowding = [&]() {
    double sum = 0.0;
    for (int i = 0; i < frag.atomCount; i++)
      for (int j = i + 1; j < frag.atomCount; j++) {
        if (!far(i, j)) continue;
        bool heavy = frag.atoms[i]->element > 1 && frag.atoms[j]->element > 1;
        double gap = (heavy ? 2.3 : 1.5) - Distance(At(frag.atoms[i]), At(frag.atoms[j]));
        if (gap > 0) sum += gap * gap;
      }
    return sum;
  };
  auto dihedral = [&](const TORS &t) {
    const BOND *b = t.bond;
    return DihedralDegrees(At(b->reference->to), At(b->from), At(b->to), At(b->partner->reference->to));
  };
  std::mt19937 random(11);
  int flipped = 0;
  for (int attempt = 0; attempt < 2000 && flipped == 0; attempt++) {
    RandomEnsemble(random, [](const ATOM *) { return false; });
    RestoreDirections(local);
    ASSERT_EQ(PlaceAtoms(frag, tor), 0);
    ClosePair pairs[kMaxClosePairs];
    int16_t count;
    if (FindCloseContacts(frag, pairs, count, 2.25) != CONTACTS_LISTED) continue;
    bool heavyPair = false;
    for (int k = 0; k < count; k++)
      heavyPair |= frag.atoms[pairs[k].first]->element > 1 && frag.atoms[pairs[k].second]->element > 1;
    if (!heavyPair) continue;
    std::vector<double> angles = AllAngles(frag), before(static_cast<size_t>(frag.torsionCount));
    for (int t = 0; t < frag.torsionCount; t++) before[static_cast<size_t>(t)] = dihedral(tor[t]);
    double crowded = crowding();
    flipped = FlipCrowdedTorsions(frag, tor, pairs, count, 2.25);
    if (flipped == 0) continue;
    EXPECT_LT(crowding(), crowded);
    std::vector<double> after = AllAngles(frag);
    for (size_t k = 0; k < angles.size(); k++) EXPECT_NEAR(after[k], angles[k], 1e-6);
    for (int i = 0; i < frag.atomCount; i++)
      for (const BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
        EXPECT_NEAR(Distance(At(h->from), At(h->to)), h->length * 0.0001, 1e-9);
    int turned = 0;
    for (int t = 0; t < frag.torsionCount; t++) {
      double now = dihedral(tor[t]), then = before[static_cast<size_t>(t)];
      if (std::fabs(std::remainder(now - then, 360.0)) < 1e-6) continue;
      turned++;
      double nearest = 360.0;
      for (int j = 0; j < tor[t].profileCount / 2; j += 2)
        nearest = std::min(nearest, std::fabs(std::remainder(now - tor[t].weights[0].profile[2 * j] / 10.0, 360.0)));
      EXPECT_LT(nearest, 1e-6) << "torsion " << t << " at " << now;
    }
    EXPECT_EQ(turned, flipped);
  }
  EXPECT_GT(flipped, 0);
}

// A tetrasubstituted urea: its methyl groups and the ring next to them
// crowd each other while both partial double bonds stay planar, and turning
// the methyls only trades one hydrogen contact for another. The stiff axes
// part them: the urea twists about both of its C-N bonds, as such ureas do
// (MMFF94 twists this one by 11 and 44 degrees), and every pair of atoms
// more than three bonds apart ends at least 1.5 Angstrom apart.
TEST_F(OverlapTest, TetrasubstitutedUreaTwistsItsPartialDoubleBonds)
{
  ASSERT_TRUE(Build("CN(C)C(=O)N1CCC(C(=O)NCC2=CC=CS2)CC1")) << reporter.status;
  std::snprintf(mol.rid, sizeof mol.rid, "urea");
  int16_t status;
  std::vector<WrittenMolecule> out = Conformations(1, status);
  ASSERT_EQ(status, 0) << reporter.status;
  ASSERT_EQ(out.size(), 1u);
  const WrittenMolecule &m = out[0];
  EXPECT_GE(ClosestDistantPair(m), 1.5);
  // Atoms in input order: C0 N1 C2 C3(=O4) N5, ring atoms C6 and C19 on N5.
  auto twist = [&](int a, int b, int c, int d) {
    double t = std::fabs(DihedralDegrees(m.atoms[a], m.atoms[b], m.atoms[c], m.atoms[d]));
    return std::min(t, 180.0 - t);  // away from the plane, either way
  };
  EXPECT_GT(twist(4, 3, 1, 0), 10.0);
  EXPECT_GT(twist(4, 3, 5, 6), 10.0);
  EXPECT_LT(twist(4, 3, 1, 0), 60.0);
  EXPECT_LT(twist(4, 3, 5, 6), 60.0);
  delabo(mol);
}

TEST_F(OverlapTest, ContactZeroLeavesOnlyTheDistanceControl)
{
  Placed("CCCCCC");
  Stretch(Numbered(1), Numbered(1)->firstBond->to, 1.0);  // a C-H bond of 1.0: within its limits
  ClosePair pairs[kMaxClosePairs];
  int16_t count = -1;
  EXPECT_EQ(FindCloseContacts(frag, pairs, count, 0.0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(uelapp(frag, rings, tor, 0.0), 0);
}

}  // namespace
