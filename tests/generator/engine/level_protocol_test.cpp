// The protocol a generation level runs for one proposed bond: the saturation
// test, then Check on every active constraint (Trigger on 2), then Update on
// the schedule from the front, and on a failed Update, Reset back to the
// front. Every later constraint relies on this order.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "TreeTestSupport.h"

namespace {

using treetest::Call;
using treetest::Names;
using treetest::Pos;
using treetest::Recorder;

using Log = std::vector<std::string>;

// A container constraint that records its own calls; its instances are
// recorders of their own.
class RecordingMultiple : public MultipleConstraint {
public:
    RecordingMultiple(std::string name, std::vector<Call>* log) : name(std::move(name)), log(log) {}
    void Initialize() override { bInitialized = true; }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom*, Atom*, int o, int k) override {
        Note("Check", o, k);
        return 2;
    }
    int Update(Atom*, Atom*, int o, int k) override {
        Note("Update", o, k);
        return 1;
    }
    void Reset(Atom*, Atom*, int o, int k) override { Note("Reset", o, k); }
    void Trigger(UpdateSchedule* level) override {
        Note("Trigger");
        MultipleConstraint::Trigger(level);
    }
    void UnTrigger() override {
        Note("UnTrigger");
        Constraint::UnTrigger();
    }

private:
    void Note(const char* op, int o = 0, int k = 0) { log->push_back({name + "." + op, 0, o, k}); }
    std::string name;
    std::vector<Call>* log;
};

// Four carbons without bonds between them: the first carries four
// hydrogens and is saturated, the other three are free. No input bonds, so
// level 0 is the current level after the set-up.
class LevelProtocolTest : public RunStateTest {
protected:
    void SetUp() override {
        RunStateTest::SetUp();
        std::string mol = treetest::WriteMolfile(treetest::TestDir() + "/frag.mol",
                                                 {{"C", 4}, {"C"}, {"C"}, {"C"}}, {});
        treetest::SetUpResult r = treetest::SetUp(mol, "", 2);
        ASSERT_EQ(r.result, 1) << r.out << r.err;
        // The protocol is asked of the test's constraints alone.
        ActiveConstraints.clear();
        level = QuorvaningTree->ppLevels[QuorvaningTree->CurrentLevel()].get();
    }

    Recorder* Add(const std::string& name, int check = 2, int update = 1) {
        auto* r = new Recorder(name, &log, check, update);
        AllConstraints.push_front(r);
        ActiveConstraints.push_back(r);
        return r;
    }

    // Writes the proposal of a new single bond between atoms i and j of the
    // fragments file into the current level.
    void Propose(int i, int j) {
        level->iAtomPos1 = Pos(i);
        level->iAtomPos2 = Pos(j);
        level->iOrderBefore = 0;
        level->iOrderStep = 1;
    }

    static bool NoneTriggered() {
        for (Constraint* c : AllConstraints)
            if (c->bTriggered) return false;
        return true;
    }

    std::vector<Call> log;
    GenTreeLevel* level = nullptr;
};

TEST_F(LevelProtocolTest, SaturatedAtomIsRefusedBeforeAnyCheck) {
    Add("A");
    Constraint* sentinel = AllConstraints.back();
    const struct {
        int i, j;
    } pairs[] = {{0, 1}, {2, 0}};
    for (auto p : pairs) {
        Propose(p.i, p.j);
        Constraint* failed = sentinel;
        EXPECT_EQ(level->CheckControllingConstraints(failed), 0);
        EXPECT_EQ(failed, sentinel);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(level->ScheduledConstraints.empty());
    }
}

TEST_F(LevelProtocolTest, ChecksThatPassWithoutAskingScheduleNothing) {
    Add("A", 1);
    Add("B", 1);
    Propose(1, 2);
    Constraint* failed = nullptr;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 1);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Names(log), (Log{"A.Check", "B.Check"}));
    EXPECT_TRUE(level->ScheduledConstraints.empty());
}

// The first refusing Check ends the walk: the constraints scheduled so far
// are un-triggered, newest first, and nothing is updated or reset.
TEST_F(LevelProtocolTest, FailingCheckEmptiesTheScheduleWithoutUpdateOrReset) {
    for (int refusal : {0, -1, 3}) {
        log.clear();
        ActiveConstraints.clear();
        Add("A");
        Add("B", 1);
        Add("C");
        Recorder* d = Add("D", refusal);
        Add("E");
        Propose(1, 2);
        Constraint* failed = nullptr;
        EXPECT_EQ(level->CheckControllingConstraints(failed), refusal);
        EXPECT_EQ(failed, d);
        EXPECT_EQ(Names(log), (Log{"A.Check", "A.Trigger", "B.Check", "C.Check", "C.Trigger", "D.Check",
                                   "C.UnTrigger", "A.UnTrigger"}))
            << "refusal " << refusal;
        EXPECT_TRUE(level->ScheduledConstraints.empty());
        EXPECT_TRUE(NoneTriggered());
    }
}

// Updates run from the front of the schedule, so the constraint scheduled
// last is updated first. The second entry failing is reset, then the first,
// and the third is never touched but un-triggered with the rest.
TEST_F(LevelProtocolTest, FailedUpdateResetsItselfAndTheEntriesBeforeItInReverse) {
    for (int refusal : {0, -1}) {
        log.clear();
        ActiveConstraints.clear();
        Add("A");
        Recorder* b = Add("B", 2, refusal);
        Add("C");
        Propose(1, 2);
        Constraint* failed = nullptr;
        EXPECT_EQ(level->CheckControllingConstraints(failed), refusal);
        EXPECT_EQ(failed, b);
        EXPECT_EQ(Names(log), (Log{"A.Check", "A.Trigger", "B.Check", "B.Trigger", "C.Check", "C.Trigger",
                                   "C.Update", "C.UnTrigger", "B.Update", "B.UnTrigger", "B.Reset", "C.Reset",
                                   "C.UnTrigger", "B.UnTrigger", "A.UnTrigger"}))
            << "refusal " << refusal;
        EXPECT_TRUE(level->ScheduledConstraints.empty());
        EXPECT_TRUE(NoneTriggered());
    }
}

TEST_F(LevelProtocolTest, FirstUpdateFailingResetsOnlyItself) {
    Add("A");
    Recorder* b = Add("B", 2, 0);
    Propose(1, 2);
    Constraint* failed = nullptr;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 0);
    EXPECT_EQ(failed, b);
    EXPECT_EQ(Names(log), (Log{"A.Check", "A.Trigger", "B.Check", "B.Trigger", "B.Update", "B.UnTrigger", "B.Reset",
                               "B.UnTrigger", "A.UnTrigger"}));
    EXPECT_TRUE(level->ScheduledConstraints.empty());
}

// All updates pass: the schedule keeps its entries until the bond is taken
// back; then each is reset once, front to back, without UnTrigger.
TEST_F(LevelProtocolTest, AcceptedBondKeepsTheScheduleUntilItIsReset) {
    Recorder* a = Add("A");
    Add("B", 1);
    Recorder* c = Add("C");
    Propose(1, 2);
    Constraint* failed = nullptr;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 1);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Names(log), (Log{"A.Check", "A.Trigger", "B.Check", "C.Check", "C.Trigger", "C.Update", "C.UnTrigger",
                               "A.Update", "A.UnTrigger"}));
    EXPECT_EQ(level->ScheduledConstraints, (std::list<Constraint*>{c, a}));
    EXPECT_TRUE(NoneTriggered());
    for (const Call& call : log) {
        if (call.what.find("Check") == std::string::npos && call.what.find("Update") == std::string::npos) continue;
        EXPECT_EQ(call.o, 0);
        EXPECT_EQ(call.k, 1);
    }

    log.clear();
    level->ResetControllingConstraints();
    EXPECT_EQ(Names(log), (Log{"C.Reset", "A.Reset"}));
    EXPECT_TRUE(level->ScheduledConstraints.empty());
}

// A constraint scheduled twice is updated once and, since its second entry
// is dropped, reset once: Reset undoes exactly what Update did.
TEST_F(LevelProtocolTest, ConstraintScheduledTwiceIsUpdatedAndResetOnce) {
    Recorder* x = Add("X");
    Recorder* y = Add("Y");
    ActiveConstraints.push_back(x);
    Propose(1, 2);
    Constraint* failed = nullptr;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 1);
    EXPECT_EQ(Names(log), (Log{"X.Check", "X.Trigger", "Y.Check", "Y.Trigger", "X.Check", "X.Trigger", "X.Update",
                               "X.UnTrigger", "Y.Update", "Y.UnTrigger"}));
    EXPECT_EQ(level->ScheduledConstraints, (std::list<Constraint*>{x, y}));
    log.clear();
    level->ResetControllingConstraints();
    EXPECT_EQ(Names(log), (Log{"X.Reset", "Y.Reset"}));

    // The same when a later entry fails: X is reset once.
    log.clear();
    y->updateResult = 0;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 0);
    EXPECT_EQ(failed, y);
    int resets = 0;
    for (const Call& call : log) resets += call.what == "X.Reset";
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(level->ScheduledConstraints.empty());
    EXPECT_TRUE(NoneTriggered());
}

// A multiple constraint schedules its untriggered instances first and
// itself last, so it is updated before them and reset after them.
TEST_F(LevelProtocolTest, MultipleConstraintIsUpdatedBeforeItsInstancesAndResetAfterThem) {
    auto* m = new RecordingMultiple("M", &log);
    AllConstraints.push_front(m);
    auto* first = new Recorder("I1", &log, 1, 1);
    auto* second = new Recorder("I2", &log, 1, 0);
    AllConstraints.push_front(first);
    AllConstraints.push_front(second);
    m->AddNewInstance(first, true, false);
    m->AddNewInstance(second, true, false);
    ActiveConstraints.push_back(m);

    Propose(1, 2);
    Constraint* failed = nullptr;
    EXPECT_EQ(level->CheckControllingConstraints(failed), 0);
    EXPECT_EQ(failed, second);
    EXPECT_EQ(Names(log), (Log{"M.Check", "M.Trigger", "I2.Trigger", "I1.Trigger", "M.Update", "M.UnTrigger",
                               "I1.Update", "I1.UnTrigger", "I2.Update", "I2.UnTrigger", "I2.Reset", "I1.Reset",
                               "M.Reset", "M.UnTrigger", "I1.UnTrigger", "I2.UnTrigger"}));
    EXPECT_TRUE(NoneTriggered());
}

// Cleaning a level releases its status records and clears its bond data;
// only levels above 0 clear the candidates' status pointers for their number.
class LevelCleanTest : public RunStateTest {};

TEST_F(LevelCleanTest, CleanClearsStatusPointersAboveLevelZeroOnly) {
    std::string mol = treetest::WriteMolfile(treetest::TestDir() + "/frag.mol", {{"C"}, {"C"}, {"C"}}, {});
    treetest::SetUpResult r = treetest::SetUp(mol, "", 2);
    ASSERT_EQ(r.result, 1) << r.out << r.err;
    GenTree* tree = QuorvaningTree;
    ASSERT_EQ(tree->CreateLevel(), 1);
    ASSERT_EQ(tree->CurrentLevel(), 1);
    int n = tree->pWorkFragment->iAtomCount;
    auto pointers = [&](int lvl) {
        std::vector<GenStatus*> p;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) p.push_back(tree->Candidate(i, j)->ppStatus[lvl]);
        return p;
    };
    std::vector<GenStatus*> atZero = pointers(0);
    std::vector<GenStatus*> atOne = pointers(1);
    ASSERT_TRUE(std::any_of(atOne.begin(), atOne.end(), [](GenStatus* s) { return s != nullptr; }));

    GenTreeLevel* one = tree->ppLevels[1].get();
    one->Clean();
    EXPECT_EQ(pointers(1), std::vector<GenStatus*>(atOne.size(), nullptr));
    EXPECT_TRUE(one->StatusRecords.empty());
    EXPECT_EQ(one->iCapacity, 0);
    EXPECT_EQ(one->iAtomPos1, 0);
    EXPECT_EQ(one->iAtomPos2, 0);
    EXPECT_EQ(pointers(0), atZero);

    // Back at level 0 (its bond undone), cleaning it releases its records
    // and bond data but leaves its pointers as they were.
    tree->EleminateLevel();
    ASSERT_EQ(tree->CurrentLevel(), 0);
    GenTreeLevel* zero = tree->ppLevels[0].get();
    zero->Clean();
    EXPECT_EQ(pointers(0), atZero);
    EXPECT_TRUE(zero->StatusRecords.empty());
    EXPECT_EQ(zero->iCapacity, 0);
    EXPECT_EQ(zero->pMergedFragment1, nullptr);
    // Those pointers no longer lead to records: drop them before the tree goes.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) tree->Candidate(i, j)->ppStatus[0] = nullptr;
}

}  // namespace
