// The generation tree: input bonds applied through the constraints as the
// first levels, bond units placed and taken back in place, fragments merged
// and split in step with the bonds, refusals and tried marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintClassName.h"
#include "Fragment.h"
#include "TreeTestSupport.h"

namespace {

using treetest::Call;
using treetest::FileActive;
using treetest::MolAtom;
using treetest::MolBond;
using treetest::Names;
using treetest::Pos;
using treetest::Recorder;

using Log = std::vector<std::string>;

// Everything a bond step changes in the working structure, taken apart from
// the tree so that an undo can be compared with the state before the step.
struct Snapshot {
    std::vector<int> pairOrders;
    std::vector<int> bondSums, entryCounts, spStates;
    std::vector<Fragment*> owners;
    std::vector<int> ownerAtoms, ownerBonds;
    std::vector<std::vector<std::pair<Atom*, int>>> bonds;
    int canonBonds = 0;
    int unitsLeft = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(GenTree* tree) {
    Snapshot s;
    Fragment* work = tree->pWorkFragment.get();
    int n = work->iAtomCount;
    for (int i = 0; i < n; ++i) {
        Atom* a = work->atoms[i];
        for (int j = 0; j < i; ++j) s.pairOrders.push_back(tree->Candidate(i, j)->iOrder);
        s.bondSums.push_back(a->BondSum());
        s.entryCounts.push_back(a->EntryCount());
        s.spStates.push_back(a->iSpState);
        s.owners.push_back(a->fragment);
        s.ownerAtoms.push_back(a->fragment->iAtomCount);
        s.ownerBonds.push_back(a->fragment->iBondCount);
        std::vector<std::pair<Atom*, int>> entries;
        for (int e = 0; e < a->EntryCount(); ++e) entries.emplace_back(a->bonds[e]->other, a->bonds[e]->info->order);
        std::sort(entries.begin(), entries.end());
        s.bonds.push_back(entries);
    }
    s.canonBonds = tree->pCanonFragment->iBondCount;
    s.unitsLeft = tree->iBondUnitsLeft;
    return s;
}

// The order of the bond between two atoms as their bond entries give it.
int EntryOrder(Atom* a, Atom* b) {
    for (int e = 0; e < a->EntryCount(); ++e)
        if (a->bonds[e]->other == b) return a->bonds[e]->info->order;
    return 0;
}

Atom* InputAtom(int i) { return ppFragments[0]->atoms[i]; }

class GenTreeTest : public RunStateTest {
protected:
    void TearDown() override {
        treetest::DropHooks();
        RunStateTest::TearDown();
    }
    // Ends one case of a table: the run goes before the case's locals do.
    static void EndCase() {
        treetest::DropHooks();
        ResetRunState();
    }
    std::string Mol(const std::vector<MolAtom>& atoms, const std::vector<MolBond>& bonds) {
        return treetest::WriteMolfile(treetest::TestDir() + "/frag.mol", atoms, bonds);
    }
    std::vector<Call> log;
};

// An input double bond takes two level numbers: the next input bond is
// judged two levels higher. Each input bond joins two fragments.
TEST_F(GenTreeTest, InputDoubleBondTakesTwoLevelsAndMergesFragments) {
    std::string mol = Mol({{"C"}, {"C"}, {"C"}}, {{0, 1, 2}, {1, 2, 1}});
    Recorder* rec = FileActive(new Recorder("R", &log));
    treetest::SetUpResult r = treetest::SetUp(mol, "", 0);
    ASSERT_EQ(r.result, 1) << r.out << r.err;
    GenTree* tree = QuorvaningTree;

    std::vector<std::tuple<std::string, int, int, int>> calls;
    for (const Call& c : log)
        if (c.what == "R.Check" || c.what == "R.Update") calls.emplace_back(c.what, c.level, c.o, c.k);
    EXPECT_EQ(calls, (std::vector<std::tuple<std::string, int, int, int>>{
                         {"R.Check", 0, 0, 2}, {"R.Update", 0, 0, 2}, {"R.Check", 2, 0, 1}, {"R.Update", 2, 0, 1}}));
    EXPECT_EQ(rec->stepVisible, 0);
    EXPECT_EQ(tree->LevelStack, (std::list<int>{3, 2, 0}));
    EXPECT_EQ(tree->iFirstFreeLevel, 3);
    EXPECT_TRUE(tree->bInputApplied);

    Atom *a0 = InputAtom(0), *a1 = InputAtom(1), *a2 = InputAtom(2);
    EXPECT_EQ(tree->ppLevels[0]->pMergedFragment1, a0->inputPart);
    EXPECT_EQ(tree->ppLevels[0]->pMergedFragment2, a1->inputPart);
    EXPECT_EQ(tree->ppLevels[2]->pMergedFragment2, a2->inputPart);
    EXPECT_NE(tree->ppLevels[2]->pMergedFragment1, nullptr);
    EXPECT_EQ(a0->fragment, a1->fragment);
    EXPECT_EQ(a1->fragment, a2->fragment);
    EXPECT_EQ(a0->fragment->iAtomCount, 3);
    EXPECT_EQ(a0->fragment->iBondCount, 2);
    EXPECT_EQ(tree->pCanonFragment->iBondCount, 2);
    EXPECT_EQ(EntryOrder(a0, a1), 2);
    EXPECT_EQ(EntryOrder(a2, a1), 1);
    EXPECT_EQ(a1->BondSum(), 3);
    EXPECT_EQ(tree->iBondUnitsLeft, 0);
    // Each input level's schedule holds the constraint it updated.
    EXPECT_EQ(tree->ppLevels[0]->ScheduledConstraints.front(), rec);
    EXPECT_EQ(tree->ppLevels[2]->ScheduledConstraints.front(), rec);
}

TEST_F(GenTreeTest, WithoutInputBondsLevelZeroIsPreparedAndDeferredConstraintsInitialised) {
    std::string mol = Mol({{"C"}, {"C"}, {"O"}}, {});
    treetest::SetUpResult r = treetest::SetUp(mol, "", 2);
    ASSERT_EQ(r.result, 1) << r.out << r.err;
    GenTree* tree = QuorvaningTree;
    EXPECT_EQ(tree->iFirstFreeLevel, 0);
    EXPECT_EQ(tree->LevelStack, (std::list<int>{0}));
    EXPECT_TRUE(tree->bInputApplied);
    for (Constraint* c : ConstraintsToInitialize) EXPECT_TRUE(c->bInitialized) << ConstraintClassName(c);
    // Capacity: what the untried candidates can take, the smaller free
    // valence of each pair: C-C 4, C-O 2 twice.
    EXPECT_EQ(tree->ppLevels[0]->iCapacity, 8);
    EXPECT_EQ(tree->iBondUnitsLeft, 2);
}

// A constraint refusing the last input bond: every input step is undone
// newest first, each Reset seeing the structure without its step. The ring
// closure merged nothing, so undoing it only lowers its fragment's bonds;
// the bonds before it split the fragments back into the input parts.
TEST_F(GenTreeTest, RefusedInputBondUndoesEveryInputStepAndNamesTheConstraint) {
    std::string mol = Mol({{"C"}, {"C"}, {"C"}, {"C"}}, {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {2, 3, 1}});
    Recorder* rec = FileActive(new Recorder("R", &log));
    std::vector<Fragment*> mergedAtCheck;
    rec->checkHook = [&](Atom* a, Atom* b, int, int) {
        if (a != InputAtom(3) && b != InputAtom(3)) return 2;
        for (int l = 0; l < 3; ++l) mergedAtCheck.push_back(QuorvaningTree->ppLevels[l]->pMergedFragment1);
        return 0;
    };
    struct SeenAtReset {
        int level;
        bool sameFragment;
        int atoms, bonds;
    };
    std::vector<SeenAtReset> resets;
    rec->resetHook = [&](Atom* a, Atom* b, int, int) {
        resets.push_back({QuorvaningTree->CurrentLevel(), a->fragment == b->fragment, a->fragment->iAtomCount,
                          a->fragment->iBondCount});
    };
    treetest::SetUpResult r = treetest::SetUp(mol, "", 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "**Error** Fragments are not compatible with given constraints!\n");
    EXPECT_EQ(r.out, "Constraint " + ConstraintClassName(rec) + " did not allow to create initial fragments.\n");

    ASSERT_EQ(mergedAtCheck.size(), 3u);
    EXPECT_NE(mergedAtCheck[0], nullptr);
    EXPECT_NE(mergedAtCheck[1], nullptr);
    EXPECT_EQ(mergedAtCheck[2], nullptr) << "a ring closure merges no fragments";

    Log steps;
    for (const std::string& s : Names(log))
        if (s == "R.Update" || s == "R.Reset" || s == "R.Check") steps.push_back(s);
    EXPECT_EQ(steps, (Log{"R.Check", "R.Update", "R.Check", "R.Update", "R.Check", "R.Update", "R.Check", "R.Reset",
                          "R.Reset", "R.Reset"}));
    ASSERT_EQ(resets.size(), 3u);
    // Ring bond undone: one fragment of three atoms, two bonds left.
    EXPECT_EQ(resets[0].level, 2);
    EXPECT_TRUE(resets[0].sameFragment);
    EXPECT_EQ(resets[0].atoms, 3);
    EXPECT_EQ(resets[0].bonds, 2);
    // Chain bond undone: the merge of level 1 is split back.
    EXPECT_EQ(resets[1].level, 1);
    EXPECT_FALSE(resets[1].sameFragment);
    EXPECT_EQ(resets[1].atoms, 2);
    EXPECT_EQ(resets[1].bonds, 1);
    EXPECT_EQ(resets[2].level, 0);
    EXPECT_FALSE(resets[2].sameFragment);
    EXPECT_EQ(resets[2].atoms, 1);
    EXPECT_EQ(resets[2].bonds, 0);
    EXPECT_EQ(rec->stepVisible, 0);

    GenTree* tree = QuorvaningTree;
    EXPECT_EQ(tree->LevelStack, (std::list<int>{0}));
    EXPECT_EQ(tree->iBondUnitsLeft, iMaxLevelNumber - 1);
    EXPECT_EQ(tree->pCanonFragment->iBondCount, 0);
    for (int i = 0; i < 4; ++i) {
        Atom* a = InputAtom(i);
        EXPECT_EQ(a->fragment, a->inputPart) << i;
        EXPECT_EQ(a->fragment->iBondCount, 0) << i;
        EXPECT_EQ(a->fragment->iAtomCount, 1) << i;
        EXPECT_EQ(a->BondSum(), 0) << i;
        EXPECT_EQ(a->EntryCount(), 0) << i;
    }
    for (int l = 0; l <= tree->iNumberOfLevels; ++l) EXPECT_TRUE(tree->ppLevels[l]->ScheduledConstraints.empty()) << l;
}

// Input bonds that no constraint refuses but that cannot be made: the
// refusal names what went wrong, not a constraint (there is none).
TEST_F(GenTreeTest, InputBondRefusedWithoutAConstraintIsNamedPlainly) {
    const struct {
        const char* label;
        std::vector<MolAtom> atoms;
        std::vector<MolBond> bonds;
        int result;
        const char* out;
    } cases[] = {
        {"same two atoms twice", {{"C"}, {"C"}}, {{0, 1, 1}, {1, 0, 1}}, 0,
         "Two bonds of the fragments file join the same two atoms: cannot create initial fragments.\n"},
        {"valence just fits", {{"C", 2}, {"C"}, {"C"}}, {{0, 1, 1}, {0, 2, 1}}, 1, ""},
    };
    for (const auto& c : cases) {
        ResetRunState();
        std::string dir = treetest::TestDir();
        std::string mol = treetest::WriteMolfile(dir + "/frag.mol", c.atoms, c.bonds);
        std::string data = dir + "/run.dat";
        std::ofstream(data) << "Number of single bonds to add: 0\nFragments: " << mol << "\n";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int result = InitializeQuorvane(data);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.label;
        EXPECT_EQ(out, c.out) << c.label;
        EXPECT_EQ(err, c.result == 1 ? "" : "**Error** Fragments are not compatible with given constraints!\n")
            << c.label;
        if (c.result == 0) {
            // Every input bond is undone: only the hydrogens stay bonded.
            EXPECT_EQ(InputAtom(0)->BondSum(), c.atoms[0].hydrogens) << c.label;
            EXPECT_EQ(QuorvaningTree->pCanonFragment->iBondCount, 0) << c.label;
            EXPECT_EQ(QuorvaningTree->LevelStack, (std::list<int>{0})) << c.label;
        }
    }
}

// One more unit on an existing bond: the order, the bond-order sums and the
// sp states change, no bond count does; the undo restores them all and
// marks the candidate tried at its level.
TEST_F(GenTreeTest, RaisingABondOrderAndTakingItBack) {
    std::string mol = Mol({{"C"}, {"C"}}, {{0, 1, 1}});
    Recorder* rec = FileActive(new Recorder("R", &log));
    treetest::SetUpResult r = treetest::SetUp(mol, "", 1);
    ASSERT_EQ(r.result, 1) << r.out << r.err;
    GenTree* tree = QuorvaningTree;
    ASSERT_EQ(tree->CurrentLevel(), 1);
    Atom *a = InputAtom(0), *b = InputAtom(1);
    Snapshot before = Take(tree);
    GenTreeLevel* one = tree->ppLevels[1].get();
    int capacity = one->iCapacity;
    int spA = a->iSpState, spB = b->iSpState;

    log.clear();
    ASSERT_EQ(tree->CreateLevel(), 1);
    EXPECT_EQ(tree->CurrentLevel(), 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().what, "R.Check");
    EXPECT_EQ(log.front().level, 1);
    EXPECT_EQ(log.front().o, 1);
    EXPECT_EQ(log.front().k, 1);
    PossibleBond* pb = tree->Candidate(a->position, b->position);
    EXPECT_EQ(pb->iOrder, 2);
    EXPECT_EQ(EntryOrder(a, b), 2);
    EXPECT_EQ(EntryOrder(b, a), 2);
    EXPECT_EQ(a->BondSum(), 2);
    EXPECT_EQ(b->BondSum(), 2);
    EXPECT_EQ(a->iSpState, spA - 1);
    EXPECT_EQ(b->iSpState, spB - 1);
    EXPECT_EQ(tree->pCanonFragment->iBondCount, 1);
    EXPECT_EQ(a->fragment->iBondCount, 1);
    EXPECT_EQ(one->pMergedFragment1, nullptr);
    EXPECT_EQ(tree->iBondUnitsLeft, 0);

    log.clear();
    tree->EleminateLevel();
    EXPECT_EQ(tree->CurrentLevel(), 1);
    EXPECT_EQ(Take(tree), before);
    EXPECT_EQ(Names(log), (Log{"R.Reset"}));
    EXPECT_EQ(log.front().o, 1);
    EXPECT_EQ(rec->stepVisible, 0);
    ASSERT_NE(pb->ppStatus[1], nullptr);
    EXPECT_EQ(pb->ppStatus[1]->bTried, 1);
    EXPECT_EQ(one->iCapacity, capacity - pb->ppStatus[1]->iMultiplicity);
    // The only candidate is spent: the level opens nothing more.
    EXPECT_EQ(tree->CreateLevel(), 0);
}

// A candidate refused with -1 only lowers the capacity by one and stays
// available, also to the next level; one refused with 0 is marked tried
// at its level, loses its whole multiplicity, and the mark is carried into
// the next level.
TEST_F(GenTreeTest, RefusalsWithMinusOneAndZero) {
    for (int refusal : {-1, 0}) {
        ResetRunState();
        log.clear();
        std::string mol = Mol({{"C"}, {"C"}, {"O"}}, {});
        Recorder* rec = FileActive(new Recorder("R", &log));
        treetest::SetUpResult r = treetest::SetUp(mol, "", 2);
        ASSERT_EQ(r.result, 1) << r.out << r.err;
        GenTree* tree = QuorvaningTree;
        GenTreeLevel* zero = tree->ppLevels[0].get();
        PossibleBond* refused = nullptr;
        int multiplicity = 0;
        rec->checkHook = [&](Atom* a, Atom* b, int, int) {
            if (refused != nullptr) return 2;
            refused = tree->Candidate(a->position, b->position);
            multiplicity = refused->ppStatus[0]->iMultiplicity;
            return refusal;
        };
        int capacity = zero->iCapacity;
        ASSERT_EQ(tree->CreateLevel(), 1) << refusal;
        ASSERT_NE(refused, nullptr);
        ASSERT_EQ(tree->CurrentLevel(), 1);
        PossibleBond* accepted = tree->Candidate(zero->iAtomPos1, zero->iAtomPos2);
        EXPECT_NE(accepted, refused);
        if (refusal == -1) {
            EXPECT_EQ(zero->iCapacity, capacity - 1);
            EXPECT_EQ(refused->ppStatus[0]->bTried, 0);
            ASSERT_NE(refused->ppStatus[1], nullptr);
            EXPECT_EQ(refused->ppStatus[1]->bTried, 0);
        } else {
            EXPECT_EQ(zero->iCapacity, capacity - multiplicity);
            EXPECT_EQ(refused->ppStatus[0]->bTried, 1);
            ASSERT_NE(refused->ppStatus[1], nullptr);
            EXPECT_EQ(refused->ppStatus[1]->bTried, 1);
        }
        // Only the accepted bond was updated; the refused one never was.
        int updates = 0;
        for (const Call& c : log) updates += c.what == "R.Update";
        EXPECT_EQ(updates, 1);
        EndCase();
    }
}

// A whole search driven as the generation run drives it, with a constraint
// that asks for every update. At every step: each Check, Update and Reset
// sees the structure without its step; every Reset undoes the newest
// Update not yet undone, with the same arguments; no candidate tried at a
// level, or carried as tried from the level below, is proposed again; the
// bond that opened an exhausted subtree is marked tried; between calls no
// constraint is triggered and only levels holding an accepted bond keep a
// schedule; and every step is undone in place to the exact state before it.
struct SearchCase {
    const char* label;
    std::vector<MolAtom> atoms;
    std::vector<MolBond> bonds;
    const char* formula;
};

TEST_F(GenTreeTest, WholeSearchUndoesEveryStepInPlace) {
    const SearchCase cases[] = {
        {"four carbons, C4H6", {{"C"}, {"C"}, {"C"}, {"C"}}, {}, "C4H6"},
        {"input bond, C3H6O", {{"C"}, {"C"}, {"C"}, {"O"}}, {{0, 1, 1}}, "C3H6O"},
        {"input double bond, C4H6", {{"C"}, {"C"}, {"C"}, {"C"}}, {{0, 1, 2}}, "C4H6"},
        {"hydrogens given, C4H8", {{"C", 3}, {"C"}, {"C"}, {"C"}}, {}, "C4H8"},
    };
    for (const SearchCase& c : cases) {
        ResetRunState();
        log.clear();
        std::string mol = Mol(c.atoms, c.bonds);
        Recorder* rec = FileActive(new Recorder("R", &log));
        struct Step {
            Atom *a, *b;
            int o, k;
        };
        std::vector<Step> updated;
        int mismatchedResets = 0, triedProposals = 0;
        rec->checkHook = [&](Atom* a, Atom* b, int, int) {
            GenTree* tree = QuorvaningTree;
            if (tree == nullptr || !tree->bInputApplied) return 2;
            int L = tree->CurrentLevel();
            PossibleBond* pb = tree->Candidate(a->position, b->position);
            if (pb->ppStatus[L] == nullptr || pb->ppStatus[L]->bTried) ++triedProposals;
            if (tree->LevelStack.size() > 1) {
                int P = *std::next(tree->LevelStack.begin());
                if (P >= tree->iFirstFreeLevel && pb->ppStatus[P] != nullptr && pb->ppStatus[P]->bTried)
                    ++triedProposals;
            }
            return 2;
        };
        rec->updateHook = [&](Atom* a, Atom* b, int o, int k) {
            updated.push_back({a, b, o, k});
            return 1;
        };
        rec->resetHook = [&](Atom* a, Atom* b, int o, int k) {
            if (updated.empty()) {
                ++mismatchedResets;
                return;
            }
            Step s = updated.back();
            updated.pop_back();
            if (s.a != a || s.b != b || s.o != o || s.k != k) ++mismatchedResets;
        };
        treetest::SetUpResult r = treetest::SetUp(mol, c.formula);
        ASSERT_EQ(r.result, 1) << c.label << r.out << r.err;
        GenTree* tree = QuorvaningTree;
        EXPECT_EQ(updated.size(), c.bonds.size()) << c.label;

        int betweenCallFaults = 0, untriedAfterExhaustion = 0, unrestored = 0;
        auto checkBetweenCalls = [&]() {
            for (Constraint* k : AllConstraints) betweenCallFaults += k->bTriggered;
            std::vector<bool> holding(tree->iNumberOfLevels + 1, false);
            for (auto it = std::next(tree->LevelStack.begin()); it != tree->LevelStack.end(); ++it) holding[*it] = true;
            for (int l = 0; l <= tree->iNumberOfLevels; ++l) {
                const auto& s = tree->ppLevels[l]->ScheduledConstraints;
                bool holdsRec = std::find(s.begin(), s.end(), rec) != s.end();
                if (holding[l] != holdsRec || (!holding[l] && !s.empty())) ++betweenCallFaults;
            }
        };

        Snapshot start = Take(tree);
        std::map<size_t, Snapshot> before;
        bool allFixed = tree->iFirstFreeLevel + 1 == tree->iNumberOfLevels;
        long complete = 0;
        for (;;) {
            for (;;) {
                before[tree->LevelStack.size()] = Take(tree);
                checkBetweenCalls();
                if (tree->CreateLevel() == 0) break;
            }
            checkBetweenCalls();
            int L = tree->CurrentLevel();
            if (L == tree->iFirstFreeLevel && !allFixed) break;
            if (tree->iBondUnitsLeft == 0 && tree->pWorkFragment->atoms[0]->fragment->iAtomCount == iNumOfActiveAtoms)
                ++complete;
            if (allFixed) break;
            tree->EleminateLevel();
            if (!(Take(tree) == before[tree->LevelStack.size()])) ++unrestored;
            GenTreeLevel* lv = tree->ppLevels[tree->CurrentLevel()].get();
            GenStatus* s = tree->Candidate(lv->iAtomPos1, lv->iAtomPos2)->ppStatus[tree->CurrentLevel()];
            if (s == nullptr || s->bTried != 1) ++untriedAfterExhaustion;
        }
        EXPECT_GT(complete, 0) << c.label;
        EXPECT_EQ(rec->stepVisible, 0) << c.label;
        EXPECT_EQ(mismatchedResets, 0) << c.label;
        EXPECT_EQ(triedProposals, 0) << c.label;
        EXPECT_EQ(betweenCallFaults, 0) << c.label;
        EXPECT_EQ(untriedAfterExhaustion, 0) << c.label;
        EXPECT_EQ(unrestored, 0) << c.label;
        EXPECT_TRUE(Take(tree) == start) << c.label;
        // Only the input bonds stay updated once the search is over.
        EXPECT_EQ(updated.size(), c.bonds.size()) << c.label;
        EndCase();
    }
}

}  // namespace
