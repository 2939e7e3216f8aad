/*
 * Runs SetTopology and then UniqueNumbering on small molecules and checks the numbers, classes and
 * tied ranges they leave. The order matters, because the numbering starts from the classes that
 * SetTopology assigns. The cases go from no tie, through one tied pair, to a ring whose six atoms
 * all tie.
 */
#include <gtest/gtest.h>

#include "TestMolecule.h"

namespace {

// Starts at Next() because the head node carries no range. Each pair is half open: {0, 2} covers
// array positions 0 and 1.
std::vector<std::pair<int, int>> Ranges(Fragment* f) {
    std::vector<std::pair<int, int>> out;
    for (MyList<EquiTopology*>* node = f->ranges->Next(); node != nullptr; node = node->Next())
        out.emplace_back(node->Value()->first, node->Value()->last);
    return out;
}

TEST(CanonicalNumbering, NoTieKeepsArrayOrder) {
    TestMolecule m({"O", "N", "C"}, {{0, 1, 1}, {1, 2, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    // Kept to compare the pointer itself, so replacing the list with an equal one would also fail.
    MyList<EquiTopology*>* before = m.fragment->ranges;
    std::vector<Atom*> order(m.fragment->atoms, m.fragment->atoms + 3);
    m.fragment->UniqueNumbering();
    EXPECT_EQ(m.fragment->ranges, before);
    EXPECT_EQ(std::vector<Atom*>(m.fragment->atoms, m.fragment->atoms + 3), order);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.fragment->atoms[i]->iCanonicalNumber, i);
    EXPECT_EQ(m.fragment->bNumbered, 1);
    EXPECT_EQ(m.fragment->bTieBroken, 0);
}

TEST(CanonicalNumbering, TwoCarbonsNumberedInArrayOrderAndClassesRestored) {
    TestMolecule m({"C", "C"}, {{0, 1, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    m.fragment->UniqueNumbering();
    EXPECT_EQ(m.fragment->atoms[0]->iCanonicalNumber, 0);
    EXPECT_EQ(m.fragment->atoms[1]->iCanonicalNumber, 1);
    // The carbons carry numbers 0 and 1 yet share class 0 again; bTieBroken stays 1 to record that
    // a choice was made.
    EXPECT_EQ(m.Classes(), (std::vector<int>{0, 0}));
    EXPECT_EQ(m.fragment->iTiedClasses, 1);
    EXPECT_EQ(Ranges(m.fragment), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(m.fragment->bTieBroken, 1);
}

TEST(CanonicalNumbering, CyclohexaneNumbersAroundTheRing) {
    TestMolecule m({"C", "C", "C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}});
    auto codes = CodeList({5, 1});
    m.fragment->SetTopology(codes.get(), 1);
    ASSERT_EQ(m.fragment->iTiedClasses, 1);
    m.fragment->UniqueNumbering();
    // Every atom has its own number, classes are back to one class of six.
    std::vector<int> numbers;
    for (Atom* a : m.atoms) numbers.push_back(a->iCanonicalNumber);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.Classes(), (std::vector<int>(6, 0)));
    EXPECT_EQ(Ranges(m.fragment), (std::vector<std::pair<int, int>>{{0, 6}}));
    // Individualised last is number 5; its ring neighbours are the last pair
    // split, and the opposite atom comes first.
    Atom* last = m.fragment->atoms[5];
    Atom* first = m.fragment->atoms[0];
    int lastIndex = last->number;
    // Bonds join each ring index to the next modulo 6, so the opposite atom is three steps on:
    // index 4 gives 1.
    EXPECT_EQ(first->number, (lastIndex + 3) % 6);
    auto adjacent = [](Atom* a, Atom* b) {
        for (int e = 0; e < a->EntryCount(); ++e)
            if (a->bonds[e]->other == b) return true;
        return false;
    };
    // Which neighbour gets 3 and which gets 4 is left open.
    EXPECT_TRUE(adjacent(m.fragment->atoms[3], last));
    EXPECT_TRUE(adjacent(m.fragment->atoms[4], last));
}

}  // namespace
