/*
 * Builds molecule records in memory and checks how Disjoint splits them into the global
 * ppFragments, how fragments are united, and what FreeMemory does without a refinement.
 * ZeroFragment reads the record first, and the parts and unions then point to its atoms instead of
 * copying them.
 */
#include <gtest/gtest.h>

#include "../ModelState.h"

namespace {

using FragmentTest = RunStateTest;

// A record: atoms given as (symbol, hydrogen count field), bonds as (a, b, order).
RecordLines Molfile(const std::vector<std::pair<std::string, int>>& atoms,
                    const std::vector<std::tuple<int, int, int>>& bonds) {
    std::vector<std::string> t = {"name", "  program", ""};
    char buf[100];
    // The record has fixed columns, so each count is padded to three characters and must stay
    // below 1000.
    std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", atoms.size(), bonds.size());
    t.push_back(buf);
    for (auto& [sym, h] : atoms) {
        std::snprintf(buf, sizeof buf, "    0.0000    0.0000    0.0000 %-3s 0  0  0%3d  0  0  0  0  0  0  0  0",
                      sym.c_str(), h);
        t.push_back(buf);
    }
    for (auto& [a, b, o] : bonds) {
        std::snprintf(buf, sizeof buf, "%3d%3d%3d  0", a, b, o);
        t.push_back(buf);
    }
    t.push_back("M  END");
    return RecordLines(t);
}

TEST_F(FragmentTest, DisjointMakesOnePartPerHeavyAtomWithHydrogenCounts) {
    RecordLines r = Molfile({{"C", 4}, {"O", 2}}, {{1, 2, 1}});
    ZeroFragment* z = new ZeroFragment(r.lines);
    z->Disjoint();
    // Index 0 is counted too, so two atoms give 3 and the parts sit at 1 and 2. Record atoms count
    // from 1, number from 0. The hydrogen field holds the count plus one: 4 becomes 3.
    ASSERT_EQ(iNumberOfFragments, 3);
    EXPECT_EQ(iNumOfActiveAtoms, 2);
    EXPECT_EQ(ppFragments[1]->iAtomCount, 1);
    EXPECT_EQ(ppFragments[1]->atoms[0]->number, 0);
    EXPECT_EQ(ppFragments[1]->atoms[0]->Value(8), 3);
    EXPECT_EQ(ppFragments[2]->atoms[0]->number, 1);
    EXPECT_EQ(ppFragments[2]->atoms[0]->Value(8), 1);
    EXPECT_EQ(ppFragments[1]->iBondCount, 0);
}

TEST_F(FragmentTest, AtomsBondedBeforeTheSplitShareOnePart) {
    RecordLines r = Molfile({{"C", 0}, {"C", 0}, {"O", 0}}, {});
    ZeroFragment* z = new ZeroFragment(r.lines);
    // The bond must exist before Disjoint, which groups by it: atoms 0 and 2 form part 1, and atom
    // 1, though between them, becomes part 2.
    ConnectAtoms(z->atoms[0], z->atoms[2], 1);
    z->Disjoint();
    ASSERT_EQ(iNumberOfFragments, 3);
    EXPECT_EQ(ppFragments[1]->iAtomCount, 2);
    EXPECT_EQ(ppFragments[1]->iBondCount, 1);
    EXPECT_EQ(ppFragments[2]->iAtomCount, 1);
    EXPECT_EQ(z->atoms[0]->bonds[0]->info->fragment, ppFragments[1]);
    DisconnectAtoms(z->atoms[0], z->atoms[2]);
}

TEST_F(FragmentTest, UnionsShareAtomsAndLeaveOperandsIntact) {
    RecordLines r = Molfile({{"C", 0}, {"C", 0}, {"C", 0}, {"C", 0}, {"C", 0}, {"C", 0}}, {});
    ZeroFragment* z = new ZeroFragment(r.lines);
    Fragment a(1), b(2), c(3);
    a.atoms[0] = z->atoms[0];
    b.atoms[0] = z->atoms[1];
    b.atoms[1] = z->atoms[2];
    for (int i = 0; i < 3; ++i) c.atoms[i] = z->atoms[3 + i];
    // No bonds stand behind these counts; they only show that the union adds them, 1 + 2 + 3 = 6.
    // They go back to 0 before the fragments are destroyed.
    a.iBondCount = 1;
    b.iBondCount = 2;
    c.iBondCount = 3;
    Fragment* parts[] = {&a, &b, &c};
    Fragment* sum = new Fragment(0);
    FragSummation(sum, parts, parts + 3);
    ASSERT_EQ(sum->iAtomCount, 6);
    EXPECT_EQ(sum->iBondCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sum->atoms[i], z->atoms[i]);

    Fragment* joined = &a;
    // The operator works on the pointer and redirects it to a new Fragment, so a keeps its single
    // atom and joined needs its own delete.
    joined += b;
    EXPECT_NE(joined, &a);
    EXPECT_EQ(joined->iAtomCount, 3);
    EXPECT_EQ(a.iAtomCount, 1);
    joined->iBondCount = 0;
    delete joined;
    sum->iBondCount = 0;
    delete sum;
    for (Fragment* f : parts) f->iBondCount = 0;
    // The atom was also in the deleted sum, so deleting a union must leave its atoms alive.
    EXPECT_STREQ(z->atoms[5]->Symbol(), "C");
}

// Without SetTopology, ranges is null, and FreeMemory must cope with that.
TEST_F(FragmentTest, FreeMemoryOnAnUnrefinedFragmentChangesNothing) {
    Fragment f(0);
    f.FreeMemory();
    EXPECT_EQ(f.iTiedClasses, 0);
    EXPECT_EQ(f.ranges, nullptr);
}

}  // namespace
