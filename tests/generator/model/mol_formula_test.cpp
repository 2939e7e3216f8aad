// Molecular formulas: the splitter, and the bond units that a formula leaves
// for the non-hydrogen atoms of the fragments file.
#include <gtest/gtest.h>

#include "../ModelState.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"
#include "MolFormula.h"
#include "NewElements.h"
#include "RunState.h"
#include "ZeroFragment.h"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

Entries Parse(const char* text, std::list<MolFormulaEntry>& list, bool* whole = nullptr) {
    bool split = ParseMolFormula(list, text);
    if (whole != nullptr) *whole = split;
    Entries out;
    for (const MolFormulaEntry& e : list) out.emplace_back(e.symbol, e.count);
    return out;
}

// The entries made from text, and whether the split took the whole text.
void ExpectSplit(const char* text, const Entries& expected, bool expectWhole) {
    std::list<MolFormulaEntry> list;
    bool whole = !expectWhole;
    EXPECT_EQ(Parse(text, list, &whole), expected) << '"' << text << '"';
    EXPECT_EQ(whole, expectWhole) << '"' << text << '"';
}

TEST(MolFormulaTest, SplitsFormulaTextsLastElementFirst) {
    const struct {
        const char* text;
        Entries expected;  // in list order: the text's last element first
    } cases[] = {
        {"C6H6", {{"H", 6}, {"C", 6}}},
        {"C6 H6", {{"H", 6}, {"C", 6}}},
        {"C H4", {{"H", 4}, {"C", 1}}},
        {"CH4", {{"CH", 4}}},
        {"C2H5OH", {{"OH", 1}, {"H", 5}, {"C", 2}}},
        {"C\t12H2", {{"H", 2}, {"C", 12}}},
        {"C\tH2", {{"H", 2}, {"C", 0}}},
        {"C6 7H2", {{"H", 2}, {"C", 6}}},
        {"C6H6 ", {{"H", 6}, {"C", 6}}},
        {"  C2", {{"C", 2}}},
        {"", {}},
        {"Abcdefghij3", {{"Abcdefg", 3}}},
        {"C123456789H2", {{"H", 2}, {"C", 1234567}}},
        {"Cl2 Br", {{"Br", 1}, {"Cl", 2}}},
        {" \tC2 \t H4 ", {{"H", 4}, {"C", 2}}},
    };
    for (const auto& c : cases) ExpectSplit(c.text, c.expected, true);
}

// A number where a symbol is expected stops the split: the elements before
// it stay in the list and the caller learns that the text was not whole.
TEST(MolFormulaTest, NumberWhereASymbolIsExpectedStopsTheSplit) {
    const struct {
        const char* text;
        Entries before;  // the entries made before the number
    } cases[] = {
        {"6", {}},
        {"6C", {}},
        {" 6C6H6", {}},
        {"\t6C", {}},
        {"C 6", {{"C", 1}}},
        {"C 6H6", {{"C", 1}}},
        {"C \t6H6", {{"C", 1}}},
        {"C6 H 2", {{"H", 1}, {"C", 6}}},
    };
    for (const auto& c : cases) ExpectSplit(c.text, c.before, false);
}

TEST(MolFormulaTest, NewEntriesGoInFrontOfWhatTheListHeld) {
    std::list<MolFormulaEntry> list{{"X", 1}};
    EXPECT_EQ(Parse("C2H6", list), (Entries{{"H", 6}, {"C", 2}, {"X", 1}}));
}

class MaxLevelNumberTest : public RunStateTest {
protected:
    static void Reset() { ResetRunState(); }
    // The fragments file as the run set-up reads it.
    static void ReadFragments(const std::string& molfile) {
        std::string path = std::string(QV_TEST_DATA) + "/engine/" + molfile;
        new ZeroFragment(path.c_str());
        ppFragments[0]->Disjoint();
    }
};

struct LevelCase {
    const char* molfile;
    const char* formula;
    int units;            // when message is empty
    const char* message;  // the text of the Out_of_range, or empty
};

TEST_F(MaxLevelNumberTest, CountsBondUnitsOrNamesTheMismatch) {
    const char* noMatch = "fragments' mol-file do not correspond to MF!";
    const char* radical = "given MF corresponds to a radical!";
    const char* numberForSymbol = "bad molecular formula: a number stands where an element symbol is expected";
    const LevelCase cases[] = {
        // Six bare carbons: S = 24, h = 6.
        {"c6.mol", "C6H6", 9, ""},
        // Six carbons with one hydrogen each: S = 18, h = 0.
        {"c6h6.mol", "C6H6", 9, ""},
        {"c6.mol", "C6H14", 5, ""},
        {"c6.mol", "H14C6", 5, ""},
        {"c6.mol", "C\t6H6", 9, ""},
        // More hydrogens than free valences: a negative even result.
        {"c6.mol", "C6H26", -1, ""},
        {"c2o.mol", "O1 C2 H6", 2, ""},
        // A count of 1 may be left out where no two-letter name forms:
        // "C2H6O" works, while in "CH4" the "CH" is one element (below).
        {"c2o.mol", "C2H6O", 2, ""},
        {"c6.mol", "C6H5", 0, radical},
        // The first "H" of the text counts: h = 5, S = 10.
        {"c2o.mol", "C2 H5 O H", 0, radical},
        {"c6.mol", "", 0, noMatch},
        {"c6.mol", "C7H16", 0, noMatch},
        {"c6.mol", "C5H12", 0, noMatch},
        // Entries of one element add up (C 6); the first "H" gives h = 8.
        {"c6.mol", "C3H8 C3H6", 8, ""},
        {"c6h6.mol", "C6H5", 0, noMatch},
        {"c2o.mol", "C2H6", 0, noMatch},
        // A number where a symbol is expected is refused before anything
        // else is looked at.
        {"c6.mol", "C 6H6", 0, numberForSymbol},
        {"c6.mol", "6C", 0, numberForSymbol},
        {"c6.mol", "Zz1 C 6", 0, numberForSymbol},
        {"c6.mol", "CH4", 0, "unknown element type: CH"},
        {"c2o.mol", "C2H5OH", 0, "unknown element type: OH"},
        {"c6.mol", "Xx2 C6H6 Yy1", 0, "unknown element type: Yy"},
        // An unknown element is reported before any mismatch.
        {"c6.mol", "C9 Zz1", 0, "unknown element type: Zz"},
    };
    for (const LevelCase& c : cases) {
        Reset();
        ReadFragments(c.molfile);
        std::string what;
        int units = 0;
        try {
            units = GetMaxLevelNumber(c.formula);
        } catch (Out_of_range& e) {
            what = e.what();
        }
        EXPECT_EQ(what, c.message) << c.molfile << " " << c.formula;
        if (*c.message == '\0') {
            EXPECT_EQ(units, c.units) << c.molfile << " " << c.formula;
        }
    }
}

TEST_F(MaxLevelNumberTest, ChangesNeitherFragmentNorElementTable) {
    ReadFragments("c6h6.mol");
    int elements = iNumberOfElements;
    int atoms = ppFragments[0]->iAtomCount;
    EXPECT_EQ(GetMaxLevelNumber("C6H6"), 9);
    EXPECT_EQ(GetMaxLevelNumber("C6H6"), 9);
    EXPECT_EQ(iNumberOfElements, elements);
    EXPECT_EQ(ppFragments[0]->iAtomCount, atoms);
}

}  // namespace
