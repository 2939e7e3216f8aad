#include <gtest/gtest.h>

#include "TestMolecule.h"

namespace {

std::vector<std::pair<int, int>> Ranges(Fragment* f) {
    std::vector<std::pair<int, int>> out;
    if (f->ranges == nullptr) return out;
    for (MyList<EquiTopology*>* node = f->ranges->Next(); node != nullptr; node = node->Next())
        out.emplace_back(node->Value()->first, node->Value()->last);
    return out;
}

TEST(TopologyClasses, TwoBondedCarbonsStayTied) {
    TestMolecule m({"C", "C"}, {{0, 1, 1}});
    auto codes = CodeList({5, 1});
    EXPECT_EQ(m.fragment->SetTopology(codes.get(), 1), 1);
    EXPECT_EQ(m.fragment->iTiedClasses, 1);
    EXPECT_EQ(Ranges(m.fragment), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(m.Classes(), (std::vector<int>{0, 0}));
    EXPECT_EQ(iFragBoundaryReached, 1);
    EXPECT_EQ(m.fragment->bRefined, 1);
}

TEST(TopologyClasses, PropaneEndsBeforeMiddle) {
    // Built middle first so that the sort has to move it.
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    EXPECT_EQ(m.Classes(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(m.fragment->atoms[2], m.atoms[0]);
    EXPECT_EQ(m.fragment->iTiedClasses, 1);
    EXPECT_EQ(Ranges(m.fragment), (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST(TopologyClasses, DifferentElementsLeaveNoTie) {
    TestMolecule m({"O", "N", "C"}, {{0, 1, 1}, {1, 2, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    EXPECT_EQ(m.fragment->iTiedClasses, 0);
    EXPECT_TRUE(Ranges(m.fragment).empty());
    // Classes follow the element index order and are consecutive.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.fragment->atoms[i]->Value(1), i);
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_LT(m.fragment->atoms[i]->Value(5), m.fragment->atoms[i + 1]->Value(5));
}

TEST(TopologyClasses, CodesWithoutOneCompareNoSpheres) {
    // A chain of carbons: codes 5, 8, 7, 6 tell nothing apart, and no deeper
    // sphere than the first is built.
    TestMolecule m({"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
    auto codes = CodeList({5, 8, 7, 6});
    m.fragment->SetTopology(codes.get(), 1);
    EXPECT_EQ(m.fragment->iTiedClasses, 1);
    for (Atom* a : m.atoms) EXPECT_EQ(a->iSphereCount, 1);
}

TEST(TopologyClasses, ChainSplitsByDeeperSpheres) {
    // Hexane: ends, their neighbours and the middle pair need spheres 1 and 2.
    TestMolecule m({"C", "C", "C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    EXPECT_EQ(m.Classes(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(m.fragment->iTiedClasses, 3);
    EXPECT_EQ(Ranges(m.fragment), (std::vector<std::pair<int, int>>{{0, 2}, {2, 4}, {4, 6}}));
}

TEST(TopologyClasses, ResonanceIgnoresBondOrder) {
    // X=Y and X-Z with Y and Z in one class.
    TestMolecule m({"C", "C", "C"}, {{0, 1, 2}, {0, 2, 1}});
    Bond* dbl = m.atoms[0]->bonds[0];
    Bond* sgl = m.atoms[0]->bonds[1];
    iCurrentInvariant = 5;
    EXPECT_TRUE(Equal_Term(dbl, sgl));
    EXPECT_FALSE(Less_Term(sgl, dbl));
    EXPECT_FALSE(Equal_Frwd(dbl, sgl));
    EXPECT_TRUE(Less_Frwd(sgl, dbl));
    EXPECT_FALSE(Less_Frwd(dbl, sgl));
    EXPECT_TRUE(Greater_Frwd(dbl, sgl));
}

TEST(TopologyClasses, ResonanceModeWritesFreeValenceAndHighestOrder) {
    TestMolecule m({"C", "C", "O"}, {{0, 1, 2}, {1, 2, 1}});
    auto codes = CodeList({5, 11, 10, 9, 1, 4});
    iResonance = 1;
    m.fragment->SetTopology(codes.get(), 1);
    iResonance = 0;
    EXPECT_EQ(m.atoms[0]->Value(10), 2);
    EXPECT_EQ(m.atoms[0]->Value(11), 2);
    EXPECT_EQ(m.atoms[1]->Value(10), 1);
    EXPECT_EQ(m.atoms[2]->Value(10), 1);
    EXPECT_EQ(m.atoms[2]->Value(11), 1);
    EXPECT_EQ(m.fragment->iTiedClasses, 0);
}

TEST(TopologyClasses, RangeSplitIntoClassesOfOneThreeOneTwo) {
    TestMolecule m({"C", "C", "C", "C", "C", "C", "C", "C"}, {});
    Fragment* f = m.fragment;
    // Position 0 stands before the range; the range is [1, 8).
    f->ranges = new MyList<EquiTopology*>(new EquiTopology{0, 8});
    f->ranges->add(new EquiTopology{1, 8}, 1);
    f->iTiedClasses = 1;
    const int classes[8] = {0, 1, 2, 2, 2, 3, 4, 4};
    for (int i = 0; i < 8; ++i) f->atoms[i]->invariants[1]->value = classes[i];
    int pos = 1;
    EXPECT_TRUE(f->GetNewEquiTopologies(pos));
    EXPECT_EQ(Ranges(f), (std::vector<std::pair<int, int>>{{2, 5}, {6, 8}}));
    EXPECT_EQ(f->iTiedClasses, 2);
    EXPECT_EQ(pos, 3);
    // An unsplit range only moves the position on.
    pos = 2;
    EXPECT_FALSE(f->GetNewEquiTopologies(pos));
    EXPECT_EQ(pos, 3);
}

TEST(TopologyClasses, TopologyUpdateKeepsClassesConsecutive) {
    TestMolecule m({"C", "N", "C", "O", "O"}, {});
    Fragment* f = m.fragment;
    // Range positions 0..2 by code 5 (C, N, C unsorted is fine for the update:
    // it numbers consecutive pairs); the atoms behind it are shifted.
    Atom** a = f->atoms;
    std::swap(a[1], a[2]);  // C C N O O
    for (int i = 0; i < 5; ++i) a[i]->invariants[1]->value = i < 3 ? 0 : 1;
    f->TopologyUpdate(a, a + 2, a + 4, 5, Equal_Loc);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(a[i]->Value(1));
    EXPECT_EQ(got, (std::vector<int>{0, 0, 1, 2, 2}));
}

TEST(TopologyClasses, FreeMemoryDropsEverything) {
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    m.fragment->FreeMemory();
    EXPECT_EQ(m.fragment->ranges, nullptr);
    EXPECT_EQ(m.fragment->iTiedClasses, 0);
    for (Atom* a : m.atoms) {
        // No sphere and no refinement status stays in use; their storage is
        // kept for the next refinement.
        EXPECT_EQ(a->iSphereCount, 0);
        EXPECT_EQ(a->Sphere(1), nullptr);
        EXPECT_EQ(a->iExtTopIndex, -1);
    }
    // A second refinement starts afresh and gives the same classes.
    m.fragment->SetTopology(codes.get(), 1);
    EXPECT_EQ(m.Classes(), (std::vector<int>{0, 1, 0}));
}

}  // namespace
