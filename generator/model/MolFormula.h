// Molecular formulas: splitting a formula text into element entries, and the
// number of bond units a final structure has between non-hydrogen atoms.
#pragma once
#include <list>
#include <string>

// One element of a formula: its symbol and count.
struct MolFormulaEntry {
    std::string symbol;
    int count;
};

// Puts one new entry per element of text at the front of formula, so the
// list holds the text's elements last element first. A symbol is the run of
// characters up to the first tab, blank or digit (at most 7 are kept); the
// digits that follow give its count, 1 when a blank or the end follows.
// Returns false, with the elements before it already in the list, when a
// number stands where a symbol is expected ("6C", "C 6H6"); true otherwise.
bool ParseMolFormula(std::list<MolFormulaEntry>& formula, const char* text);

// The number of bond units between non-hydrogen atoms in every final
// structure of the formula, given the fragment read from the fragments file
// (ppFragments[0]) and the element table. Throws Out_of_range when the
// formula cannot be split, names an unknown element, does not match the
// fragments or describes a radical.
int GetMaxLevelNumber(const char* formula);
