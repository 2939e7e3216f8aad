// Types and globals of the topology refinement (classes of equivalent atoms).
#pragma once
#include <vector>

#include "Atom.h"
#include "ObjectPool.h"

// A range of positions [first, last) of a fragment's atom array.
struct EquiTopology {
    int first;
    int last;
    QV_POOLED(EquiTopology)
    bool operator!=(const EquiTopology& o) const { return first != o.first || last != o.last; }
};

// One neighbour sphere of an atom: the bond entries leading outwards at that
// distance; count holds their number, and its sorted flag tells whether they
// have been sorted since. An atom keeps its spheres' storage from one
// refinement to the next.
struct NeighBonds {
    Neighbors count;
    std::vector<Bond*> bonds;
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

// Atom predicates on the value of code iCurrentInvariant (code 9: the bond
// count of the atom's first neighbour sphere).
int Less_Loc(Atom* a, Atom* b);
int Greater_Loc(Atom* a, Atom* b);
int Equal_Loc(Atom* a, Atom* b);

// Atom predicates on the neighbour spheres at level iExtendedTopology.
int Less(Atom* a, Atom* b);
int Equal(Atom* a, Atom* b);

// Bond predicates on the far atoms of two bond entries. The _Frwd family also
// compares bond orders; the _Term family ignores them (resonance mode).
int Less_Frwd(Bond* x, Bond* y);
int Greater_Frwd(Bond* x, Bond* y);
int Equal_Frwd(Bond* x, Bond* y);
int Less_Term(Bond* x, Bond* y);
int Greater_Term(Bond* x, Bond* y);
int Equal_Term(Bond* x, Bond* y);
