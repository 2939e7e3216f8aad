// Ring perception against a brute-force count: random bond sequences on a
// few atoms; after every bond the ring count, the counts by size, the
// by-size lists and the rings through every atom equal those of an
// exhaustive search for simple cycles, and undoing the bonds newest first
// gives back every earlier state.
#include <gtest/gtest.h>

#include <random>

#include "../ModelState.h"
#include "Cycles.h"
#include "Strain.h"
#include "rings_TestSupport.h"

namespace {
using namespace rings_test;

class RingPerceptionTest : public RunStateTest {
protected:
    // Fragment 0 of n carbons and a Cycles with counters by size and a tag
    // on every atom; with bySizes a strain rule makes it keep the by-size
    // lists.
    void Build(int n, bool bySizes) {
        std::vector<std::string> lines;
        std::istringstream text(AtomsMolfile(std::vector<std::string>(n, "C")));
        for (std::string l; std::getline(text, l);) lines.push_back(l);
        record = std::make_unique<RecordLines>(lines);
        new ZeroFragment(record->lines);
        cycles = new Cycles;
        AllConstraints.push_front(cycles);
        auto add = [&](Constraint* c, bool retro) {
            AllConstraints.push_front(c);
            cycles->AddNewInstance(c, true, retro);
        };
        add(new CycleSizes(0, -1, -1, -1), true);
        for (int k = 0; k < n; ++k) add(new CycleAtomTag(k, 0, -1, -1, -1), true);
        if (bySizes) add(new Strain2, false);
        cycles->Initialize();
    }

    Atom* At(int i) { return ppFragments[0]->atoms[i]; }

    struct Snapshot {
        int rings;
        std::vector<int> sizes;
        std::vector<std::vector<int>> atoms;
        std::vector<size_t> listed;
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot Take() {
        Snapshot s{cycles->iRingCount, cycles->SizeCounters, {}, {}};
        for (int k = 0; k < ppFragments[0]->iAtomCount; ++k) s.atoms.push_back(cycles->AtomRingCounters[k]);
        for (auto& l : cycles->BySize) s.listed.push_back(l.size());
        return s;
    }

    // The same figures from the simple cycles of the bonds made so far.
    Snapshot Expected(const std::vector<std::vector<int>>& order, bool bySizes) {
        Snapshot s{0, std::vector<int>(cycles->SizeCounters.size(), 0), {}, {}};
        int n = static_cast<int>(order.size());
        s.atoms.assign(n, std::vector<int>(cycles->iLargestRingSize + 1, 0));
        s.listed.assign(Cycles::kListedSizes, 0);
        for (const Ring& r : SimpleCycles(order)) {
            int size = static_cast<int>(r.atoms.size());
            s.rings += 1;
            s.sizes[size] += 1;
            for (int a : r.atoms) s.atoms[a][size] += 1;
            if (bySizes && size < Cycles::kListedSizes) s.listed[size] += 1;
        }
        return s;
    }

    std::unique_ptr<RecordLines> record;
    Cycles* cycles = nullptr;
};

TEST_F(RingPerceptionTest, CountsMatchBruteForceAfterEveryBondAndUndoRestoresThem) {
    std::mt19937 random(7);
    int largest = 0;
    for (int trial = 0; trial < 60; ++trial) {
        bool bySizes = trial % 2 == 1;
        int n = 4 + trial % 4;
        ResetRunState();
        Build(n, bySizes);
        std::vector<std::vector<int>> order(n, std::vector<int>(n, 0));
        std::vector<std::pair<int, int>> made;
        std::vector<Snapshot> before;
        for (int step = 0; step < 3 * n; ++step) {
            int a = random() % n, b = random() % n;
            if (a == b || order[a][b] != 0 || At(a)->IsSaturated() || At(b)->IsSaturated()) continue;
            before.push_back(Take());
            // Every pair goes through the update, also one that closes no ring.
            ASSERT_EQ(cycles->Update(At(a), At(b), 0, 1), 1);
            ConnectAtoms(At(a), At(b), 1);
            order[a][b] = order[b][a] = 1;
            made.push_back({a, b});
            ASSERT_EQ(Take(), Expected(order, bySizes)) << "trial " << trial << " bond " << made.size();
            largest = std::max(largest, cycles->iRingCount);
            for (int s = 3; s < Cycles::kListedSizes && bySizes; ++s)
                for (Cycle* c : cycles->BySize[s]) ASSERT_EQ(c->Size(), s);
        }
        while (!made.empty()) {
            auto [a, b] = made.back();
            DisconnectAtoms(At(a), At(b));
            cycles->Reset(At(a), At(b), 0, 1);
            order[a][b] = order[b][a] = 0;
            made.pop_back();
            ASSERT_EQ(Take(), before.back()) << "trial " << trial << " undo to " << made.size();
            before.pop_back();
        }
        EXPECT_TRUE(cycles->RingSystems.empty());
        EXPECT_TRUE(cycles->Groups.empty());
    }
    // The sequences reach dense graphs with many rings.
    EXPECT_GE(largest, 20);
}

// A bond whose atoms are not joined closes no ring; taking it back must not
// take away a ring system that an earlier bond made.
TEST_F(RingPerceptionTest, UndoOfAGroupWithoutRingKeepsTheOtherSystems) {
    Build(7, true);
    int ring[][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (auto& p : ring) {
        cycles->Update(At(p[0]), At(p[1]), 0, 1);
        ConnectAtoms(At(p[0]), At(p[1]), 1);
    }
    ASSERT_EQ(cycles->RingSystems.size(), 1u);
    cycles->Update(At(4), At(5), 0, 1);  // no path between them: no ring
    EXPECT_EQ(cycles->HowmanyNewCyclesOfSize(3), 0);
    cycles->Reset(At(4), At(5), 0, 1);
    EXPECT_EQ(cycles->RingSystems.size(), 1u);
    // A ring fused to the first one still finds it: 3 + 3 and their 4.
    for (auto& p : {std::pair{2, 3}, std::pair{3, 0}}) {
        cycles->Update(At(p.first), At(p.second), 0, 1);
        ConnectAtoms(At(p.first), At(p.second), 1);
    }
    EXPECT_EQ(cycles->iRingCount, 3);
    EXPECT_EQ(cycles->SizeCounters[3], 2);
    EXPECT_EQ(cycles->SizeCounters[4], 1);
    EXPECT_EQ(cycles->HowmanyNewCyclesOfSize(3), 1);
    EXPECT_EQ(cycles->HowmanyNewCyclesOfSize(4), 1);
    int undo[][2] = {{3, 0}, {2, 3}, {2, 0}, {1, 2}, {0, 1}};
    for (auto& p : undo) {
        DisconnectAtoms(At(p[0]), At(p[1]));
        cycles->Reset(At(p[0]), At(p[1]), 0, 1);
    }
    EXPECT_EQ(cycles->iRingCount, 0);
    EXPECT_TRUE(cycles->RingSystems.empty());
}

// Naphthalene skeleton: two six-membered rings fused through one bond give
// three rings, 6, 6 and 10; a spiro pair of rings keeps its sum as no ring.
TEST_F(RingPerceptionTest, FusedAndSpiroRings) {
    Build(10, true);
    auto bond = [&](int a, int b) {
        cycles->Update(At(a), At(b), 0, 1);
        ConnectAtoms(At(a), At(b), 1);
    };
    for (int i = 0; i < 6; ++i) bond(i, (i + 1) % 6);
    for (auto p : {std::pair{0, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 1}}) bond(p.first, p.second);
    EXPECT_EQ(cycles->iRingCount, 3);
    EXPECT_EQ(cycles->SizeCounters[6], 2);
    EXPECT_EQ(cycles->SizeCounters[10], 1);
    EXPECT_EQ(cycles->BySize[10].size(), 1u);
    EXPECT_EQ(cycles->BySize[6].size(), 2u);
    for (auto p : {std::pair{9, 1}, {8, 9}, {7, 8}, {6, 7}, {0, 6}}) {
        DisconnectAtoms(At(p.first), At(p.second));
        cycles->Reset(At(p.first), At(p.second), 0, 1);
    }
    EXPECT_EQ(cycles->iRingCount, 1);
    EXPECT_EQ(cycles->SizeCounters[10], 0);
    EXPECT_TRUE(cycles->BySize[10].empty());
    for (int i = 5; i >= 0; --i) {
        DisconnectAtoms(At(i), At((i + 1) % 6));
        cycles->Reset(At(i), At((i + 1) % 6), 0, 1);
    }
    ResetRunState();
    Build(5, true);
    for (auto p : {std::pair{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}) bond(p.first, p.second);
    EXPECT_EQ(cycles->iRingCount, 2);
    EXPECT_EQ(cycles->SizeCounters[3], 2);
    EXPECT_EQ(cycles->RingSystems.size(), 2u);
    for (auto p : {std::pair{4, 0}, {3, 4}, {0, 3}, {2, 0}, {1, 2}, {0, 1}}) {
        DisconnectAtoms(At(p.first), At(p.second));
        cycles->Reset(At(p.first), At(p.second), 0, 1);
    }
}

TEST(RingPerceptionPrint, BondSetAndCycle) {
    BondSet s;
    std::ostringstream empty;
    empty << s;
    EXPECT_EQ(empty.str(), "");
    s.set(0);
    s.set(3);
    Cycle c(s, true);
    std::ostringstream out;
    out << c;
    EXPECT_EQ(out.str(), " Bonds:1001 Valid:1");
}

}  // namespace
