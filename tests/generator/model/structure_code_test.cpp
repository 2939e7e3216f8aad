#include <gtest/gtest.h>

#include "Exceptions.h"
#include "StructureCode.h"
#include "TestMolecule.h"

namespace {

std::string Bits(const std::vector<bool>* code) {
    std::string s;
    if (code != nullptr)
        for (bool b : *code) s += b ? '1' : '0';
    return s;
}

struct WidthsInUse {
    explicit WidthsInUse(Fragment* f) : widths(f) { pBitOffsets = &widths; }
    ~WidthsInUse() { pBitOffsets = nullptr; }
    BitOffsets widths;
};

TEST(StructureCode, GetOffsetCountsBits) {
    const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {15, 4}, {16, 5},
                                              {0xFFFFFFFFu, 32}};
    for (auto [x, bits] : cases) EXPECT_EQ(BitOffsets::GetOffset(x), bits) << x;
}

TEST(StructureCode, WidthsFromAtomCountAndLargestValence) {
    TestMolecule six({"C", "C", "O", "N", "C", "C"}, {});
    BitOffsets w(six.fragment);
    EXPECT_EQ(w.BondCountBits, 4);
    EXPECT_EQ(w.AtomNumberBits, 3);
    EXPECT_EQ(w.DegreeBits, 3);
    EXPECT_EQ(w.SpStateBits, 2);
    // Without any valence there is no sp state to write.
    Fragment empty(0);
    BitOffsets none(&empty);
    EXPECT_EQ(none.SpStateBits, 0);
    EXPECT_EQ(none.BondCountBits, 0);
}

TEST(StructureCode, PropaneExample) {
    TestMolecule m({"C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}});
    WidthsInUse widths(m.fragment);
    // Middle atom 0, ends 1 and 2.
    for (int i = 0; i < 3; ++i) m.atoms[i]->iCanonicalNumber = i;
    std::unique_ptr<std::vector<bool>> code(m.fragment->ToBinaryFormat());
    EXPECT_EQ(Bits(code.get()), "010" "00" "100" "1101" "1110");
    // The spheres were not built before, so they are gone again.
    for (Atom* a : m.atoms) EXPECT_EQ(a->iSphereCount, 0);
    EXPECT_EQ(m.fragment->bSpheresBuilt, 0);
}

TEST(StructureCode, PropaneThroughCanonicalNumbering) {
    // Whatever the input order, the middle atom (less free valence) is
    // numbered 0 and the code is the one of the example.
    TestMolecule a({"C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}});
    TestMolecule b({"C", "C", "C"}, {{2, 0, 1}, {1, 2, 1}});
    WidthsInUse widths(a.fragment);
    std::string codes[2];
    TestMolecule* ms[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        auto list = CodeList({5, 11, 10, 9, 1, 4});
        iResonance = 1;
        ms[k]->fragment->SetTopology(list.get(), 1);
        ms[k]->fragment->UniqueNumbering();
        iResonance = 0;
        std::unique_ptr<std::vector<bool>> code(ms[k]->fragment->ToBinaryFormat());
        codes[k] = Bits(code.get());
        // Refined spheres stay; numbering left the classes as they were.
        EXPECT_EQ(ms[k]->fragment->bNumbered, 1);
        EXPECT_EQ(ms[k]->fragment->iTiedClasses, 1);
        ms[k]->fragment->FreeMemory();
    }
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_EQ(codes[0], "010" "00" "100" "1101" "1110");
}

TEST(StructureCode, NoBondsGivesZeroBits) {
    TestMolecule m({"C", "C"}, {});
    WidthsInUse widths(m.fragment);
    m.fragment->EnumerateAtoms();
    std::unique_ptr<std::vector<bool>> code(m.fragment->ToBinaryFormat());
    EXPECT_EQ(Bits(code.get()), "000");
}

TEST(StructureCode, NullOnlyWithoutAnyBit) {
    TestMolecule m({"H"}, {});
    WidthsInUse widths(m.fragment);
    EXPECT_EQ(widths.widths.BondCountBits, 0);
    m.fragment->EnumerateAtoms();
    EXPECT_EQ(m.fragment->ToBinaryFormat(), nullptr);
}

TEST(StructureCode, WideValuesKeepTheirLowBits) {
    // Largest valence 2: sp states take one bit, so 3 is written as 1.
    TestMolecule m({"O", "O"}, {{0, 1, 1}});
    WidthsInUse widths(m.fragment);
    EXPECT_EQ(widths.widths.SpStateBits, 1);
    m.fragment->EnumerateAtoms();
    std::unique_ptr<std::vector<bool>> code(m.fragment->ToBinaryFormat());
    // bonds 1 in 2 bits, atom 0 in 2 bits, degree 2 in 2 bits, sp 3 -> 1, atom 1.
    EXPECT_EQ(Bits(code.get()), "01" "00" "10" "1" "01");
}

TEST(StructureCode, DoubleBondShowsInDegreeAndSpState) {
    TestMolecule single({"C", "C"}, {{0, 1, 1}});
    TestMolecule dbl({"C", "C"}, {{0, 1, 2}});
    WidthsInUse widths(single.fragment);
    single.fragment->EnumerateAtoms();
    dbl.fragment->EnumerateAtoms();
    std::unique_ptr<std::vector<bool>> a(single.fragment->ToBinaryFormat());
    std::unique_ptr<std::vector<bool>> b(dbl.fragment->ToBinaryFormat());
    // Widths 3, 2, 3, 2: bonds, atom 0, degree, sp state and number of atom 1.
    EXPECT_EQ(Bits(a.get()), "001" "00" "100" "11" "01");
    EXPECT_EQ(Bits(b.get()), "001" "00" "011" "10" "01");
}

TEST(StructureCode, MissingWidthsRefused) {
    TestMolecule m({"C"}, {});
    pBitOffsets = nullptr;
    EXPECT_THROW(m.fragment->ToBinaryFormat(), Logic_error);
}

}  // namespace
