// Types and globals of the topology refinement (classes of equivalent atoms).
#pragma once
#include "Atom.h"

// A range of positions [first, last) of a fragment's atom array.
struct EquiTopology {
    int first;
    int last;
    bool operator!=(const EquiTopology& o) const { return first != o.first || last != o.last; }
};

// One neighbour sphere of an atom: the bond entries leading outwards at that
// distance, and their number.
struct NeighBonds {
    Invariant* count;
    Bond** bonds;
    NeighBonds(Invariant* c, Bond** b) : count(c), bonds(b) {}
    ~NeighBonds() {
        delete[] bonds;
        delete count;
    }
    NeighBonds(const NeighBonds&) = delete;
    NeighBonds& operator=(const NeighBonds&) = delete;
};

extern int iCurrentInvariant;
extern int iExtendedTopology;
extern int iLastChangedTopology;
extern int iExtTopCutNum;
extern int iFragBoundaryReached;
extern int iResonance;
extern int (*BondComp_Gt)(Bond*, Bond*);
extern int (*BondComp_Ls)(Bond*, Bond*);
extern int (*BondComp_Eq)(Bond*, Bond*);

int Less_Loc(Atom* a, Atom* b);
int Greater_Loc(Atom* a, Atom* b);
int Equal_Loc(Atom* a, Atom* b);
