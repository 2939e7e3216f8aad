#include <gtest/gtest.h>

#include <set>

#include "TestMolecule.h"

namespace {

// Classes as the generation leaves them before the magnetic step.
void Classify(TestMolecule& m) {
    auto codes = CodeList({5, 11, 10, 9, 1, 4});
    iResonance = 1;
    m.fragment->SetTopology(codes.get(), 1);
    iResonance = 0;
}

int ClassCount(TestMolecule& m, const std::vector<int>& atoms) {
    std::set<int> classes;
    for (int i : atoms) classes.insert(m.atoms[i]->Value(1));
    return static_cast<int>(classes.size());
}

void ExpectConsecutive(TestMolecule& m) {
    Fragment* f = m.fragment;
    ASSERT_EQ(f->atoms[0]->Value(1), 0);
    for (int i = 1; i < f->iAtomCount; ++i) {
        const int step = f->atoms[i]->Value(1) - f->atoms[i - 1]->Value(1);
        EXPECT_TRUE(step == 0 || step == 1) << "at position " << i;
    }
    for (int i = 0; i < f->iAtomCount; ++i) EXPECT_EQ(f->atoms[i]->iCanonicalNumber, i);
}

struct Case {
    const char* name;
    std::vector<std::string> elements;
    std::vector<TestBond> bonds;
    std::vector<int> methyls;  // the methyl carbons whose classes are counted
    int before;                // their classes after the topology step
    int after;                 // and after the magnetic step
    bool hydrogensOutside = false;
};

TEST(MagneticEquivalence, MethylPairsAndGroups) {
    const std::vector<Case> cases = {
        // Isobutane: the methyls sit on CH, no double bond, no stereo centre.
        {"isobutane", {"C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, {1, 2, 3}, 1, 1},
        // (CH3)2C=CH2: both slots empty.
        {"isobutene", {"C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}}, {1, 2}, 1, 1},
        // (CH3)2C=CH-CH3: hydrogen and methyl at the far end.
        {"2-methylbut-2-ene", {"C", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}}, {1, 2}, 1, 2},
        // (CH3)2C=CH-C(CH3)3: the far substituent is of class 0 and still
        // differs from the hydrogen.
        {"tBu on the far end",
         {"C", "C", "C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}, {4, 5, 1}, {4, 6, 1}, {4, 7, 1}},
         {1, 2}, 1, 2},
        // (CH3)2C=C(CH3)2: two equivalent substituents at the far end.
        {"tetramethylethene", {"C", "C", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}, {3, 5, 1}},
         {1, 2, 4, 5}, 1, 1},
        // (CH3)2C=O and (CH3)2C=N-CH3: no carbon at the far end.
        {"acetone", {"C", "C", "C", "O"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}}, {1, 2}, 1, 1},
        {"imine", {"C", "C", "C", "N", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}}, {1, 2}, 1, 1},
        // CH3-CH(OH)-CH(CH3)2: isopropyl on a stereo centre.
        {"isopropyl on a stereo centre", {"C", "C", "O", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}}, {4, 5}, 1, 2},
        // CH3-CH(OH)-CH2-CH2-CH(CH3)2: methyls four bonds away.
        {"four bonds away", {"C", "C", "O", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {5, 7, 1}}, {6, 7}, 1, 2},
        // One CH2 more: five bonds away.
        {"five bonds away", {"C", "C", "O", "C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {4, 8, 1}, {8, 5, 1}, {5, 6, 1}, {5, 7, 1}}, {6, 7}, 1, 1},
        // CH3-CH(OH)-C(CH3)3: tert-butyl on a stereo centre.
        {"tert-butyl on a stereo centre", {"C", "C", "O", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}, {3, 6, 1}}, {4, 5, 6}, 1, 3},
        // (CH3)2CH-CH(OH)-CH(Cl)-CH3: two stereo centres near one pair.
        {"two stereo centres", {"C", "C", "C", "C", "O", "C", "Cl", "C"},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {3, 4, 1}, {3, 5, 1}, {5, 6, 1}, {5, 7, 1}}, {1, 2}, 1, 2},
        // CH3-C(H)(OH)-CH(CH3)2 with the hydrogen of the centre given as an
        // atom: four neighbours of four classes.
        {"explicit hydrogen on the centre", {"C", "C", "O", "C", "C", "C", "H"},
         {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}, {1, 6, 1}}, {4, 5}, 1, 2, true},
        // Isobutane with its CH hydrogen given as an atom: still no centre.
        {"explicit hydrogen, no centre", {"C", "C", "C", "C", "H"},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, {1, 2, 3}, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMolecule m(c.elements, c.bonds, c.hydrogensOutside);
        Classify(m);
        EXPECT_EQ(ClassCount(m, c.methyls), c.before);
        m.fragment->GetMagneticEquivalence();
        EXPECT_EQ(ClassCount(m, c.methyls), c.after);
        ExpectConsecutive(m);
    }
}

TEST(MagneticEquivalence, OtherClassesKeepTheirMembers) {
    // 2-methylbut-2-ene: only the methyl pair changes; every other pair of
    // atoms keeps whether it shares a class.
    TestMolecule m({"C", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}});
    Classify(m);
    std::vector<int> before = m.Classes();
    m.fragment->GetMagneticEquivalence();
    std::vector<int> after = m.Classes();
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t j = 0; j < before.size(); ++j) {
            bool methylPair = (i == 1 && j == 2) || (i == 2 && j == 1);
            if (methylPair) continue;
            EXPECT_EQ(before[i] == before[j], after[i] == after[j]) << i << " " << j;
        }
}

}  // namespace
