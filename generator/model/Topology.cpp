#include "Topology.h"

int iCurrentInvariant = 0;
int iExtendedTopology = 1;
int iLastChangedTopology = 1;
int iExtTopCutNum = 4;
int iFragBoundaryReached = 1;
int iResonance = 0;
int (*BondComp_Gt)(Bond*, Bond*) = nullptr;
int (*BondComp_Ls)(Bond*, Bond*) = nullptr;
int (*BondComp_Eq)(Bond*, Bond*) = nullptr;

namespace {
// The value compared by the _Loc predicates: code 9 stands for the number of
// bonds in the atom's first neighbour sphere.
int LocValue(Atom* a) {
    if (iCurrentInvariant == kSphereBonds) {
        NeighBonds* first = a->Sphere(1);
        return first != nullptr ? first->count.value : 0;
    }
    return a->invariants[iCurrentInvariant]->value;
}
}  // namespace

int Less_Loc(Atom* a, Atom* b) { return LocValue(a) < LocValue(b); }
int Greater_Loc(Atom* a, Atom* b) { return LocValue(a) > LocValue(b); }
int Equal_Loc(Atom* a, Atom* b) { return LocValue(a) == LocValue(b); }

int Less_Frwd(Bond* x, Bond* y) {
    return Less_Loc(x->other, y->other) || (Equal_Loc(x->other, y->other) && x->info->order < y->info->order);
}
int Greater_Frwd(Bond* x, Bond* y) {
    return Greater_Loc(x->other, y->other) || (Equal_Loc(x->other, y->other) && x->info->order > y->info->order);
}
int Equal_Frwd(Bond* x, Bond* y) { return Equal_Loc(x->other, y->other) && x->info->order == y->info->order; }

int Less_Term(Bond* x, Bond* y) { return Less_Loc(x->other, y->other); }
int Greater_Term(Bond* x, Bond* y) { return Greater_Loc(x->other, y->other); }
int Equal_Term(Bond* x, Bond* y) { return Equal_Loc(x->other, y->other); }
