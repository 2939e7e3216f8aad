// The managing-constraint container: the manager in charge is the one of
// highest priority that will manage; managers that decline are set aside
// for the depth at which they declined and come back when the search
// leaves it; the default manager takes over when the queue is empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagingConstrContainer.h"
#include "TreeTestSupport.h"

namespace {

// A manager whose willingness the test sets; it counts the questions it
// gets and the resets the container sends it.
class TestManager : public Constraint {
public:
    TestManager(int priority, ManagingConstrContainer* box, bool managing = true)
        : priority(priority), box(box), managing(managing) {}
    void Initialize() override {}
    void Uninitialize() override {}
    int Check(Atom*, Atom*, int, int) override { return 1; }
    int Update(Atom*, Atom*, int, int) override { return 1; }
    void Reset(Atom* a, Atom* b, int o, int k) override {
        if (a == nullptr && b == nullptr && o == 0 && k == 0) ++resets;
    }
    int RetroCheck() override { return 1; }
    bool IsManaging() override { return managing; }
    bool WillManage() override {
        ++asked;
        return willing;
    }
    int WhatPriority() override { return priority; }
    void Dismiss() override {
        if (dismissTakesItOff) box->DismissIfTop(this);
    }

    int priority;
    ManagingConstrContainer* box;
    bool managing;
    bool willing = true;
    bool dismissTakesItOff = true;
    int asked = 0;
    int resets = 0;
};

// The container locates the depth through the generation tree, so a small
// run is set up; the test moves the tree's level stack by hand and puts it
// back before the run is released.
class ManagersTest : public RunStateTest {
protected:
    void SetUp() override {
        RunStateTest::SetUp();
        std::string mol = treetest::WriteMolfile(treetest::TestDir() + "/frag.mol", {{"C"}, {"C"}, {"C"}}, {});
        treetest::SetUpResult r = treetest::SetUp(mol, "", 4);
        ASSERT_EQ(r.result, 1) << r.out << r.err;
        box = new ManagingConstrContainer;
    }
    void TearDown() override {
        delete box;
        for (TestManager* m : made) delete m;
        if (QuorvaningTree != nullptr) QuorvaningTree->LevelStack = {0};
        RunStateTest::TearDown();
    }
    TestManager* Make(int priority, bool managing = true) {
        made.push_back(new TestManager(priority, box, managing));
        return made.back();
    }
    static void Stand(std::list<int> stack) { QuorvaningTree->LevelStack = std::move(stack); }

    ManagingConstrContainer* box = nullptr;
    std::vector<TestManager*> made;
};

TEST_F(ManagersTest, EmptyQueueAlwaysGivesTheDefaultManager) {
    EXPECT_EQ(box->WhatCurrentManager(), nullptr);
    TestManager* standard = Make(1);
    box->SetDefaultManager(standard);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box->WhatCurrentManager(), standard);
    // The default manager is never asked whether it will manage.
    EXPECT_EQ(standard->asked, 0);
}

TEST_F(ManagersTest, OnlyAManagingConstraintBecomesTheDefault) {
    TestManager* notManaging = Make(1, false);
    box->SetDefaultManager(notManaging);
    EXPECT_EQ(box->pDefaultManager, nullptr);
    TestManager* standard = Make(1);
    box->SetDefaultManager(standard);
    box->SetDefaultManager(notManaging);
    EXPECT_EQ(box->pDefaultManager, standard);
}

TEST_F(ManagersTest, HighestPriorityThatWillManageIsInCharge) {
    TestManager* standard = Make(1);
    box->SetDefaultManager(standard);
    TestManager* low = Make(2);
    TestManager* high = Make(7);
    TestManager* mid = Make(4);
    for (TestManager* m : {low, high, mid}) box->Push(m);
    Stand({2, 1, 0});
    EXPECT_EQ(box->WhatCurrentManager(), high);
    high->willing = false;
    EXPECT_EQ(box->WhatCurrentManager(), mid);
    mid->willing = false;
    low->willing = false;
    EXPECT_EQ(box->WhatCurrentManager(), standard);
    EXPECT_TRUE(box->queue.empty());
}

// A manager that declines is set aside once, for the level below the
// current one; leaving that depth brings it back, and it is asked first
// again. Leaving another depth does not.
TEST_F(ManagersTest, DeclinedManagerComesBackWhenItsDepthIsLeft) {
    TestManager* standard = Make(1);
    box->SetDefaultManager(standard);
    TestManager* high = Make(5);
    TestManager* low = Make(3);
    box->Push(high);
    box->Push(low);

    Stand({3, 2, 1, 0});
    high->willing = false;
    EXPECT_EQ(box->WhatCurrentManager(), low);
    EXPECT_EQ(box->WhatCurrentManager(), low);
    EXPECT_EQ(high->asked, 1) << "set aside, it is not asked again at this depth";
    EXPECT_EQ(box->setAside[2].managers.size(), 1u);

    // A deeper level is left: the managers set aside at depth 2 stay aside.
    Stand({4, 3, 2, 1, 0});
    box->Reset();
    EXPECT_EQ(standard->resets, 1);
    EXPECT_EQ(box->queue.size(), 1u);

    // The level above 2 is left: the manager is back and asked first.
    Stand({3, 2, 1, 0});
    box->Reset();
    EXPECT_EQ(standard->resets, 2);
    EXPECT_TRUE(box->setAside[2].managers.empty());
    high->willing = true;
    EXPECT_EQ(box->WhatCurrentManager(), high);
    EXPECT_EQ(high->asked, 2);
}

TEST_F(ManagersTest, WithASingleLevelOnTheStackTheDepthIsThatLevel) {
    TestManager* high = Make(5);
    box->Push(high);
    Stand({0});
    high->willing = false;
    EXPECT_EQ(box->WhatCurrentManager(), nullptr);
    EXPECT_EQ(box->setAside[0].managers.size(), 1u);
    box->Reset();
    EXPECT_EQ(box->queue.size(), 1u);
}

TEST_F(ManagersTest, DismissingAManagerThatIsNotOnTopChangesNothing) {
    TestManager* high = Make(5);
    TestManager* low = Make(3);
    TestManager* outside = Make(9);
    box->Push(high);
    box->Push(low);
    Stand({2, 1, 0});
    box->DismissIfTop(low);
    box->DismissIfTop(outside);
    EXPECT_EQ(box->queue.size(), 2u);
    EXPECT_EQ(box->queue.top(), high);
    for (size_t l = 0; l < box->setAside.size(); ++l) EXPECT_TRUE(box->setAside[l].managers.empty()) << l;
    box->DismissIfTop(high);
    EXPECT_EQ(box->queue.top(), low);
    EXPECT_EQ(box->setAside[1].managers.size(), 1u);
}

// A declining manager whose Dismiss does not take it off the queue must not
// be asked for ever: the search would hang.
TEST_F(ManagersTest, DecliningManagerThatStaysOnTheQueueDoesNotHang) {
    TestManager* standard = Make(1);
    box->SetDefaultManager(standard);
    TestManager* stubborn = Make(5);
    stubborn->willing = false;
    stubborn->dismissTakesItOff = false;
    box->Push(stubborn);
    Stand({2, 1, 0});
    EXPECT_EQ(box->WhatCurrentManager(), standard);
    EXPECT_EQ(stubborn->asked, 1);
}

// The run's own container: the bonding manager is in charge while the
// structure is in pieces, the default manager once it is whole.
TEST_F(ManagersTest, RunContainerHandsOverToTheDefaultManagerOnceTheStructureIsWhole) {
    Constraint* bonding = nullptr;
    for (Constraint* c : AllConstraints)
        if (c->type == kBondingFragmentType) bonding = c;
    ASSERT_NE(bonding, nullptr);
    EXPECT_EQ(ManagingConstraints->WhatCurrentManager(), bonding);
    EXPECT_EQ(ManagingConstraints->pDefaultManager->type, kDefaultManagConstrType);
    GenTree* tree = QuorvaningTree;
    ASSERT_EQ(tree->CreateLevel(), 1);
    ASSERT_EQ(tree->CreateLevel(), 1);
    // Three carbons, two bonds: whole, and the bonding manager declines.
    EXPECT_EQ(ManagingConstraints->WhatCurrentManager(), ManagingConstraints->pDefaultManager);
    // Backing out of the level at which it declined brings it back.
    tree->EleminateLevel();
    EXPECT_EQ(ManagingConstraints->WhatCurrentManager(), bonding);
    tree->EleminateLevel();
}

}  // namespace
