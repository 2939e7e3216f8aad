#include "MolFormula.h"

#include <cstring>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"

namespace {

// Longest symbol and longest count run that are used.
constexpr int kMaxFormulaField = 7;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* const kNoMatch = "fragments' mol-file do not correspond to MF!";
const char* const kNumberForSymbol = "bad molecular formula: a number stands where an element symbol is expected";

}  // namespace

bool ParseMolFormula(std::list<MolFormulaEntry>& formula, const char* text) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    while (*p != '\0') {
        // A count where a symbol is expected (at the start, or after a blank
        // that follows a symbol) belongs to no element: stop splitting, so
        // that such a text can neither hang the loop nor pass unnoticed.
        if (IsDigit(*p)) return false;
        int n = 0;
        while (p[n] != '\0' && !IsBlank(p[n]) && !IsDigit(p[n])) ++n;
        const char* q = p + n;
        char symbol[kMaxFormulaField + 1];
        int kept = n < kMaxFormulaField ? n : kMaxFormulaField;
        std::memcpy(symbol, p, kept);
        symbol[kept] = '\0';

        int count = 1;
        if (*q != ' ' && *q != '\0') {
            // The run of tabs, blanks and digits at q; its first characters
            // are read as a decimal number, and the whole run is passed.
            const char* run = q;
            while (*q != '\0' && (IsBlank(*q) || IsDigit(*q))) ++q;
            const char* end = run + (q - run < kMaxFormulaField ? q - run : kMaxFormulaField);
            const char* d = run;
            while (d < end && IsBlank(*d)) ++d;
            count = 0;
            for (; d < end && IsDigit(*d); ++d) count = count * 10 + (*d - '0');
        }
        formula.push_front(MolFormulaEntry{symbol, count});

        while (IsBlank(*q)) ++q;
        p = q;
    }
    return true;
}

int GetMaxLevelNumber(const char* formulaText) {
    std::list<MolFormulaEntry> formula;
    if (!ParseMolFormula(formula, formulaText)) throw Out_of_range(kNumberForSymbol);

    int h = 0;
    std::vector<long long> need(iNumberOfElements, 0);
    std::vector<long long> expected(iNumberOfElements, 0);
    for (const MolFormulaEntry& entry : formula) {
        if (entry.symbol == "H") {
            h = entry.count;
            continue;
        }
        int i = ElementIndex(entry.symbol.c_str());
        if (i < 0) throw Out_of_range("unknown element type: " + entry.symbol);
        need[i] += entry.count;
        expected[i] = 0;
    }

    int hydrogen = ElementIndex("H");
    long long freeValence = 0;
    Fragment* input = (ppFragments != nullptr && iNumberOfFragments > 0) ? ppFragments[0] : nullptr;
    for (int a = 0; input != nullptr && a < input->iAtomCount; ++a) {
        Atom* atom = input->atoms[a];
        int t = atom->Value(kElement);
        if (t == hydrogen) {
            h -= 1;
            continue;
        }
        need[t] -= 1;
        if (need[t] < 0) throw Out_of_range(kNoMatch);
        freeValence += atom->Value(kValence) - atom->Value(kBondOrderSum);
    }
    if (need != expected || h < 0) throw Out_of_range(kNoMatch);
    long long units = freeValence - h;
    if (units % 2 != 0) throw Out_of_range("given MF corresponds to a radical!");
    return static_cast<int>(units / 2);
}
