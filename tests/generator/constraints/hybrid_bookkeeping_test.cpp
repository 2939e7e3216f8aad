// The sp / sp2 bond sets against a direct computation from the atoms after
// every step (new bonds and raised orders), and their undo newest first.
#include <gtest/gtest.h>

#include <random>

#include "../ModelState.h"
#include "Hybridization.h"
#include "rings_TestSupport.h"

namespace {
using namespace rings_test;

class HybridTest : public RunStateTest {
protected:
    void Build(int n) {
        std::vector<std::string> lines;
        std::istringstream text(AtomsMolfile(std::vector<std::string>(n, "C")));
        for (std::string l; std::getline(text, l);) lines.push_back(l);
        record = std::make_unique<RecordLines>(lines);
        new ZeroFragment(record->lines);
        sp1 = new Sp1_Hybridization;
        sp2 = new Sp2_Hybridization;
        AllConstraints.push_front(sp1);
        AllConstraints.push_front(sp2);
        sp1->Initialize();
        sp2->Initialize();
    }
    Atom* At(int i) { return ppFragments[0]->atoms[i]; }

    // The sets as they must be, from every bond of the atoms.
    static HybridInfo Direct(int watched) {
        HybridInfo h(0);
        Fragment* f = ppFragments[0];
        for (int i = 0; i < f->iAtomCount; ++i)
            for (int e = 0; e < f->atoms[i]->EntryCount(); ++e) {
                Bond* b = f->atoms[i]->bonds[e];
                bool x = b->atom->iSpState == watched, y = b->other->iSpState == watched;
                if (x || y) h.touching.set(b->info->serial);
                if (!(x && y)) h.notBoth.set(b->info->serial);
            }
        return h;
    }

    // One step as the tree makes it: checks, updates when asked, applies.
    void Step(Atom* a, Atom* b, int o, int k) {
        for (Hybridization* h : {static_cast<Hybridization*>(sp1), static_cast<Hybridization*>(sp2)}) {
            bool asked = h->Check(a, b, o, k) == 2;
            if (asked) {
                ASSERT_EQ(h->Update(a, b, o, k), 1);
            }
            updated.push_back(asked);
        }
        if (o == 0) {
            ConnectAtoms(a, b, k);
        } else {
            Raise(a, b, k);
        }
    }
    void Undo(Atom* a, Atom* b, int o, int k) {
        if (o == 0)
            DisconnectAtoms(a, b);
        else
            Raise(a, b, -k);
        for (Hybridization* h : {static_cast<Hybridization*>(sp2), static_cast<Hybridization*>(sp1)}) {
            if (updated.back()) h->Reset(a, b, o, k);
            updated.pop_back();
        }
    }
    static void Raise(Atom* a, Atom* b, int k) {
        for (int e = 0; e < a->EntryCount(); ++e)
            if (a->bonds[e]->other == b) a->bonds[e]->info->order += k;
        a->invariants[2]->NewValue(a->BondSum() + k);
        b->invariants[2]->NewValue(b->BondSum() + k);
        a->iSpState -= k;
        b->iSpState -= k;
    }
    void ExpectExact(const std::string& where) {
        HybridInfo d1 = Direct(1), d2 = Direct(2);
        BondSet made;
        for (int s = 0; s < iNumberOfBonds; ++s) made.set(s);
        EXPECT_EQ(sp1->current->touching, d1.touching) << where;
        EXPECT_EQ(sp1->current->notBoth & made, d1.notBoth) << where;
        EXPECT_EQ(sp2->current->touching, d2.touching) << where;
        EXPECT_EQ(sp2->current->notBoth & made, d2.notBoth) << where;
    }

    std::unique_ptr<RecordLines> record;
    Sp1_Hybridization* sp1 = nullptr;
    Sp2_Hybridization* sp2 = nullptr;
    std::vector<bool> updated;
};

TEST_F(HybridTest, SetsAreExactAfterEveryStepAndUndoRestoresThem) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 40; ++trial) {
        ResetRunState();
        updated.clear();
        int n = 4 + trial % 4;
        Build(n);
        std::vector<std::vector<int>> order(n, std::vector<int>(n, 0));
        struct Made {
            int a, b, o, k;
        };
        std::vector<Made> made;
        std::vector<std::pair<HybridInfo, HybridInfo>> before;
        for (int step = 0; step < 4 * n; ++step) {
            int a = random() % n, b = random() % n;
            if (a == b) continue;
            int freeA = At(a)->Valency() - At(a)->BondSum(), freeB = At(b)->Valency() - At(b)->BondSum();
            // New bonds of order 1 or, as input bonds are, 2; raises by one.
            int k = (order[a][b] == 0 && random() % 3 == 0) ? 2 : 1;
            if (freeA < k || freeB < k || order[a][b] + k > 3) continue;
            before.push_back({*sp1->current, *sp2->current});
            Step(At(a), At(b), order[a][b], k);
            made.push_back({a, b, order[a][b], k});
            order[a][b] = order[b][a] = order[a][b] + k;
            ExpectExact("trial " + std::to_string(trial) + " step " + std::to_string(made.size()));
        }
        while (!made.empty()) {
            Made m = made.back();
            Undo(At(m.a), At(m.b), m.o, m.k);
            order[m.a][m.b] = order[m.b][m.a] = m.o;
            EXPECT_EQ(sp1->current->touching, before.back().first.touching);
            EXPECT_EQ(sp1->current->notBoth, before.back().first.notBoth);
            EXPECT_EQ(sp2->current->touching, before.back().second.touching);
            EXPECT_EQ(sp2->current->notBoth, before.back().second.notBoth);
            before.pop_back();
            made.pop_back();
        }
        EXPECT_TRUE(sp1->saved.empty());
        EXPECT_TRUE(sp2->saved.empty());
    }
}

TEST_F(HybridTest, CheckAsksOnlyWhenAWatchedStateChanges) {
    Build(3);
    EXPECT_EQ(sp2->Check(At(0), At(1), 0, 1), 2);  // every new bond
    Step(At(0), At(1), 0, 1);
    Step(At(1), At(2), 0, 1);
    EXPECT_EQ(sp1->Check(At(0), At(1), 1, 1), 1);  // C-C to C=C makes no sp atom
    EXPECT_EQ(sp2->Check(At(0), At(1), 1, 1), 2);
    Step(At(0), At(1), 1, 1);
    EXPECT_EQ(sp1->Check(At(0), At(1), 2, 1), 2);
    EXPECT_EQ(sp2->Check(At(0), At(1), 2, 1), 2);
    ExpectExact("C=C-C");
    Undo(At(0), At(1), 1, 1);
    Undo(At(1), At(2), 0, 1);
    Undo(At(0), At(1), 0, 1);
}

}  // namespace
