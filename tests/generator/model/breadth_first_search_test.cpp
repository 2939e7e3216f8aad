#include <gtest/gtest.h>

#include <set>

#include "BreadthFirstSearch.h"
#include "TestMolecule.h"

namespace {

// Visits every atom not yet labelled; optionally reports one atom.
class VisitAll : public AtomCenteredBFS {
public:
    VisitAll(Atom* centre_, Atom* report_ = nullptr, bool complete_ = false)
        : AtomCenteredBFS(centre_), report(report_), declareComplete(complete_) {
        labelled.insert(centre_);
    }
    int CheckLabel(Atom*, Atom* atom, int) override {
        if (atom == report && !reported) {
            reported = true;
            return 2;
        }
        return labelled.count(atom) ? 1 : 0;
    }
    int Label(Atom*, Atom* atom, int) override {
        labelled.insert(atom);
        order.push_back(atom);
        return 1;
    }
    bool CheckCompleteness() override { return declareComplete; }
    size_t Queued() const { return queue.size(); }

    Atom* report;
    bool declareComplete;
    bool reported = false;
    std::set<Atom*> labelled;
    std::vector<Atom*> order;
};

TEST(BreadthFirstSearch, CentreWithoutBonds) {
    TestMolecule m({"C"}, {});
    Atom* found = m.atoms[0];
    VisitAll walk(m.atoms[0]);
    EXPECT_EQ(walk.Search(found), 1);
    EXPECT_EQ(found, nullptr);
    VisitAll complete(m.atoms[0], nullptr, true);
    EXPECT_EQ(complete.Search(found), 2);
}

TEST(BreadthFirstSearch, ChainIsLabelledInOrder) {
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
    VisitAll walk(m.atoms[0]);
    Atom* found = nullptr;
    EXPECT_EQ(walk.Search(found), 1);
    EXPECT_EQ(walk.order, (std::vector<Atom*>{m.atoms[1], m.atoms[2]}));
}

TEST(BreadthFirstSearch, AtomsAreExpandedInTheOrderTheyEntered) {
    // A star around 0 whose arms continue: 0-1, 0-2, 1-3, 2-4.
    TestMolecule m({"C", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {2, 4, 1}});
    VisitAll walk(m.atoms[0]);
    Atom* found = nullptr;
    walk.Search(found);
    EXPECT_EQ(walk.order, (std::vector<Atom*>{m.atoms[1], m.atoms[2], m.atoms[3], m.atoms[4]}));
}

TEST(BreadthFirstSearch, ReportAndResume) {
    // a-b-c with c reached from b as b's last neighbour: b leaves the queue.
    TestMolecule m({"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 3, 1}});
    VisitAll walk(m.atoms[0], m.atoms[2]);
    Atom* found = nullptr;
    EXPECT_EQ(walk.Search(found), 0);
    EXPECT_EQ(found, m.atoms[2]);
    // Atom 3 is still queued; b is gone.
    EXPECT_EQ(walk.Queued(), 1u);
    EXPECT_EQ(walk.Search(found), 1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(walk.labelled.count(m.atoms[2]), 0u);  // reported, never labelled
}

TEST(BreadthFirstSearch, InterruptedAtomIsExpandedAgain) {
    // The centre's first neighbour is reported; the centre stays queued and
    // is expanded again from its first neighbour at the next call.
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}});
    VisitAll walk(m.atoms[0], m.atoms[1]);
    Atom* found = nullptr;
    EXPECT_EQ(walk.Search(found), 0);
    EXPECT_EQ(found, m.atoms[1]);
    EXPECT_EQ(walk.Queued(), 1u);
    EXPECT_EQ(walk.Search(found), 1);
    EXPECT_EQ(walk.order, (std::vector<Atom*>{m.atoms[1], m.atoms[2]}));
}

TEST(BreadthFirstSearch, PushAndSearchLabelsTheAtom) {
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
    VisitAll walk(m.atoms[0]);
    Atom* found = nullptr;
    EXPECT_EQ(walk.PushAndSearch(m.atoms[2], found), 1);
    EXPECT_EQ(walk.order.front(), m.atoms[2]);
    EXPECT_EQ(walk.labelled.size(), 3u);
}

}  // namespace
