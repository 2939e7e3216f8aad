/*
 * Checks single atoms and the bonds between them: how construction sets valence and element index,
 * how connecting and disconnecting move the counters, and how invariants answer new values. Atoms
 * and bonds change shared global state, namely the element table, the bond count and NewElements.
 * The expected indexes and counts hold only if each test starts with an empty element table. Bonds
 * are undone in the reverse of the order they were made.
 */
#include <gtest/gtest.h>

#include "../ModelState.h"
#include "Atom.h"
#include "ConstrLess.h"
#include "Exceptions.h"

namespace {

using AtomTest = RunStateTest;

// A valence of 0 asks the constructor to find it from the symbol; a nonzero one takes precedence,
// so N given 4 has valence 4.
struct AtomCase {
    const char* symbol;
    int valence;
    int expectValence;
    int expectSp;
};

TEST_F(AtomTest, ConstructionTakesValenceFromSymbolOrArgument) {
    const AtomCase cases[] = {{"C", 0, 4, 3}, {"S", 6, 6, 5}, {"N", 4, 4, 3}, {"O", 0, 2, 3}, {"Cl", 0, 1, 3}};
    for (const auto& c : cases) {
        Atom a(0, HeapSymbol(c.symbol), c.valence);
        EXPECT_EQ(a.Valency(), c.expectValence) << c.symbol;
        EXPECT_EQ(a.iSpState, c.expectSp) << c.symbol;
        EXPECT_STREQ(a.Symbol(), c.symbol);
        // Code 5 is left out because it is the element's index, which rises with each new symbol
        // in the loop. Code 6 is left out too; it gives 4 for a bare carbon in the last test.
        for (int code : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}) EXPECT_EQ(a.Value(code), 0) << code;
        EXPECT_EQ(a.position, -1);
        EXPECT_EQ(a.iSearchMark, -2);
        EXPECT_EQ(a.iExtTopIndex, -1);
    }
}

TEST_F(AtomTest, ElementTableGivesFirstIndexAndFreesDuplicates) {
    Atom c1(0, HeapSymbol("C"), 0);
    Atom o(1, HeapSymbol("O"), 0);
    Atom c2(2, HeapSymbol("C"), 0);
    EXPECT_EQ(c1.Value(5), 0);
    EXPECT_EQ(o.Value(5), 1);
    // The second carbon reuses index 0, so three atoms leave only two elements in the table.
    EXPECT_EQ(c2.Value(5), 0);
    EXPECT_EQ(iNumberOfElements, 2);
}

TEST_F(AtomTest, NewElementsGiveValenceButNotForBuiltIns) {
    // Both entries must be in place before the atoms are built. The one for C is ignored, and
    // carbon keeps 4.
    NewElements["P"] = 5;
    NewElements["C"] = 2;
    Atom p(0, HeapSymbol("P"), 0);
    Atom c(1, HeapSymbol("C"), 0);
    EXPECT_EQ(p.Valency(), 5);
    EXPECT_EQ(c.Valency(), 4);
}

// A symbol without a valence is the reader's to report: the atom throws and
// leaves nothing behind (the sanitizer build checks for leaks).
TEST_F(AtomTest, UnknownValenceThrows) {
    try {
        Atom a(0, HeapSymbol("cl"), 0);
        ADD_FAILURE() << "no exception";
    } catch (Out_of_range& e) {
        EXPECT_STREQ(e.what(), "Valence of cl is not predefined!");
    }
    // The failed construction must not leave its symbol counted as an element.
    EXPECT_EQ(iNumberOfElements, 0);
}

TEST_F(AtomTest, ConnectAndDisconnectKeepCountersConsistent) {
    Atom a(0, HeapSymbol("C"), 0);
    Atom b(1, HeapSymbol("C"), 0);
    // A nonzero start shows that the serial is the count before the increment: the bond gets 7 and
    // the count becomes 8.
    iNumberOfBonds = 7;
    ConnectAtoms(&a, &b, 2);
    ASSERT_EQ(iNumberOfBonds, 8);
    // Both ends share one info object, so order and serial agree from either side.
    EXPECT_EQ(a.bonds[0]->info, b.bonds[0]->info);
    EXPECT_EQ(a.bonds[0]->info->serial, 7);
    EXPECT_EQ(a.bonds[0]->info->order, 2);
    EXPECT_EQ(a.bonds[0]->other, &b);
    EXPECT_EQ(b.bonds[0]->other, &a);
    for (Atom* x : {&a, &b}) {
        EXPECT_EQ(x->BondSum(), 2);
        EXPECT_EQ(x->EntryCount(), 1);
        // A bond lowers the state by its order minus one, here 3 - 1 = 2.
        EXPECT_EQ(x->iSpState, 2);
    }
    DisconnectAtoms(&a, &b);
    EXPECT_EQ(iNumberOfBonds, 7);
    for (Atom* x : {&a, &b}) {
        EXPECT_EQ(x->BondSum(), 0);
        EXPECT_EQ(x->EntryCount(), 0);
        EXPECT_EQ(x->iSpState, 3);
    }
}

TEST_F(AtomTest, BondsAreRemovedNewestFirst) {
    Atom a(0, HeapSymbol("C"), 0), b(1, HeapSymbol("C"), 0), c(2, HeapSymbol("C"), 0), d(3, HeapSymbol("O"), 0);
    struct Snapshot {
        int sum, entries, sp, bonds;
    };
    auto snap = [&] { return Snapshot{a.BondSum(), a.EntryCount(), a.iSpState, iNumberOfBonds}; };
    std::vector<Snapshot> before;
    Atom* others[] = {&b, &c, &d};
    int orders[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        before.push_back(snap());
        ConnectAtoms(&a, others[i], orders[i]);
    }
    EXPECT_EQ(a.BondSum(), 6);
    // The single bond takes nothing, the triple 2 and the double 1, which leaves 0.
    EXPECT_EQ(a.iSpState, 3 - 2 - 1);
    // before[i] was taken just before bond i was made, so removing the double bond must bring back
    // sum 4, two entries and state 1.
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(a.bonds[a.EntryCount() - 1]->other, others[i]);
        DisconnectAtoms(&a, others[i]);
        Snapshot s = snap();
        EXPECT_EQ(s.sum, before[i].sum);
        EXPECT_EQ(s.entries, before[i].entries);
        EXPECT_EQ(s.sp, before[i].sp);
        EXPECT_EQ(s.bonds, before[i].bonds);
    }
}

TEST_F(AtomTest, AtomsWithoutTagsCompareEqual) {
    Atom a(0, HeapSymbol("C"), 0), b(1, HeapSymbol("C"), 0);
    EXPECT_EQ(CompTaggingConstraints(&a, &b), 1);
}

TEST_F(AtomTest, InvariantsRefuseOrAcceptNewValuesWithTheirMessages) {
    Atom a(0, HeapSymbol("C"), 0);
    testing::internal::CaptureStdout();
    // NewValue returns 0 when it refuses and the old value stays; 1 means the value was stored.
    EXPECT_EQ(a.invariants[5]->NewValue(7), 0);
    EXPECT_EQ(a.Value(5), 0);
    EXPECT_EQ(a.invariants[2]->NewValue(7), 1);
    EXPECT_EQ(a.Value(2), 7);
    a.invariants[6]->OutDate();
    EXPECT_EQ(a.invariants[6]->GetValue(0, 0), 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "\n**Error** Can't update constant invariant"
              "\n**Error** Can't update constant invariant using fragment"
              "\n**Error** Can't update atomic invariant using fragment");
}

}  // namespace
