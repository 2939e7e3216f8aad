// Type codes: the atom label parser, symbols, element numbers, valences.
#include <gtest/gtest.h>

#include <string>

#include "nmr/engine/ElementCodes.h"

namespace nmr {
namespace {

// One row of the parser table: the label text, the type code it must give and the hydrogen count
// the parser must report through its second argument.
struct LabelCase {
    const char* label;
    int16_t type;
    int16_t hydrogens;
};

TEST(ParseAtomLabel, LabelsGiveTypeCodesAndHydrogenCounts)
{
    // Hydrogens count whether written after the atom or before it, so CH3 and H3C both give type 7
    // with 3. Labels that fit no pattern give 111, normally with no hydrogens; H6 is the exception
    // and still reports 1.
    const LabelCase cases[] = {
        {"H", 1, 1},      {"H2", 1, 2},     {"He", 3, 0},     {"Ho", 74, 0},   {"Hf", 79, 0},
        {"Hg", 87, 0},    {"CH2+", 8, 2},   {"Cp", 8, 0},     {"Np", 11, 0},   {"Xyz", 111, 0},
        {"Cl2", 111, 0},  {"CH3", 7, 3},    {"NH+", 11, 1},   {"OH", 13, 1},   {"Cl", 24, 0},
        {"Ph", 111, 0},   {"R", 0, 0},      {"D", 2, 0},      {"C", 7, 0},     {"N", 10, 0},
        {"O", 13, 0},     {"Br", 42, 0},    {"I", 60, 0},     {"-O", 15, 0},   {"+N", 11, 0},
        {"Nn", 12, 0},    {"O+", 14, 0},    {"OMe", 111, 0},  {"NH2", 10, 2},  {"SH", 23, 1},
        {"H3C", 7, 3},    {"H6", 111, 1},   {"Si", 21, 0},    {"P", 22, 0},    {"B", 6, 0},
        {"Li", 4, 0},     {"Be", 5, 0},     {"F", 16, 0},     {"Lr", 110, 0},  {"CH", 7, 1},
    };
    for (const LabelCase& c : cases) {
        // No row expects -1, so a parser that left the count unset would fail even where 0 is
        // expected.
        int16_t hydrogens = -1;
        EXPECT_EQ(c.type, ParseAtomLabel(c.label, hydrogens)) << c.label;
        EXPECT_EQ(c.hydrogens, hydrogens) << c.label;
    }
}

// Every element symbol from F to Lr round-trips through its code, which is
// the atomic number + 7 (neptunium's symbol is taken by positive nitrogen).
TEST(ParseAtomLabel, ElementSymbolsRoundTripThroughTheirCodes)
{
    const char* symbols[] = {
        "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe",
        "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru",
        "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm",
        "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
        "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf",
        "Es", "Fm", "Md", "No", "Lr"};
    // Fluorine is element 9, so the codes run from 16 for F to 110 for Lr.
    int atomicNumber = 9;
    for (const char* symbol : symbols) {
        const auto code = static_cast<int16_t>(atomicNumber + 7);
        int16_t hydrogens = 0;
        // Parsing Np gives 11, not 93 + 7 = 100, so only the parse is skipped; code 100 must still
        // give the symbol Np and element number 93.
        if (std::string(symbol) != "Np") {
            EXPECT_EQ(code, ParseAtomLabel(symbol, hydrogens)) << symbol;
        }
        EXPECT_STREQ(symbol, TypeSymbol(code));
        EXPECT_EQ(atomicNumber, TypeElementNumber(code)) << symbol;
        ++atomicNumber;
    }
    // The counter ends one past lawrencium, 103 + 1, which also catches a list cut short at its
    // end.
    EXPECT_EQ(104, atomicNumber);
}

TEST(TypeCodes, SymbolsElementNumbersAndValences)
{
    EXPECT_STREQ("C", TypeSymbol(9));
    EXPECT_STREQ("N", TypeSymbol(11));
    EXPECT_STREQ("R", TypeSymbol(0));
    EXPECT_STREQ("?", TypeSymbol(111));
    EXPECT_STREQ("?", TypeSymbol(-1));
    // R and D get numbers above lawrencium's 103, so neither collides with a real element or with
    // ordinary hydrogen.
    EXPECT_EQ(106, TypeElementNumber(0));
    EXPECT_EQ(104, TypeElementNumber(2));
    EXPECT_EQ(2, TypeElementNumber(3));
    EXPECT_EQ(6, TypeElementNumber(8));
    EXPECT_EQ(8, TypeElementNumber(15));
    EXPECT_EQ(17, TypeElementNumber(24));

    // Charge shifts the valence: plain nitrogen (10) has 3 and positive nitrogen (11) 4, while
    // oxygen goes from 2 (13) to 3 when positive (14) and 1 when negative (15). Types such as
    // hydrogen (1), boron (6) and phosphorus (22) give 0, although deuterium (2) gives 1.
    const std::pair<int16_t, int16_t> valences[] = {{2, 1},  {7, 4},  {8, 3},  {9, 3},  {10, 3}, {11, 4},
                                                    {12, 2}, {13, 2}, {14, 3}, {15, 1}, {16, 1}, {21, 4},
                                                    {23, 2}, {24, 1}, {42, 1}, {60, 1}, {0, 0},  {1, 0},
                                                    {6, 0},  {22, 0}, {111, 0}};
    for (const auto& [type, valence] : valences) EXPECT_EQ(valence, StandardValence(type)) << type;
}

}  // namespace
}  // namespace nmr
