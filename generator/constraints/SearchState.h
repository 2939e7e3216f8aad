// What the constraints read from the generation search, and the one mark
// they set in it. The generation tree implements it; while a tree exists it
// is the current search.
#pragma once
#include <list>

class Atom;

// The number of generation levels of the run: the bond units between
// non-hydrogen atoms of a final structure, plus one. The run set-up sets it
// before the managing constraints and the tree are made.
extern int iMaxLevelNumber;

class SearchState {
public:
    SearchState(const SearchState&) = delete;
    SearchState& operator=(const SearchState&) = delete;

    // The search being run, or null while there is none.
    static SearchState* Current() { return pCurrent; }

    // Keeps the candidate bond between two atoms of the working structure
    // out of the search for good.
    virtual void ExcludeCandidate(Atom* a, Atom* b) = 0;

    // The levels of the current path, the current one first.
    std::list<int> LevelStack{0};
    // Bond units still to be placed.
    int iBondUnitsLeft;
    // The working structure and its candidate bonds exist.
    bool bConstructed = false;
    // The bonds of the input have been applied as the first levels.
    bool bInputApplied = false;

protected:
    explicit SearchState(int bondUnitsLeft);
    virtual ~SearchState();

private:
    static SearchState* pCurrent;
};
