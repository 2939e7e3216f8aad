// Refinement of a fragment's atoms into classes of topologically equivalent
// atoms. Each class occupies consecutive positions of the atom array; the
// atoms' code-1 values number the classes from 0 along the array, and every
// class of two or more atoms is kept as a range in the fragment's range list.
#include <algorithm>

#include "Fragment.h"
#include "StableSort.h"
#include "Topology.h"

namespace {

// Stable sorts keep runs reproducible: atoms that compare equal keep the
// order in which they stood.
void SortRange(Atom** first, Atom** last, int (*less)(Atom*, Atom*)) {
    StableSort(first, last, [less](Atom* a, Atom* b) { return less(a, b) != 0; });
}

}  // namespace

int Fragment::TopologyUpdate(Atom** first, Atom** last, Atom** end, int code, int (*eq)(Atom*, Atom*)) {
    const int saved = iCurrentInvariant;
    iCurrentInvariant = code;
    // While the sphere pass writes new class numbers into code 4, the
    // comparisons keep reading the old ones from code 1.
    const int k = code == kTopologyClass ? kScratchClass : kTopologyClass;
    if (code == kTopologyClass)
        for (Atom** p = first; p <= last; ++p) (*p)->invariants[kScratchClass]->value = (*p)->invariants[kTopologyClass]->value;
    for (Atom** p = first; p < last; ++p) {
        Atom* q = *(p + 1);
        q->invariants[k]->value = (*p)->invariants[k]->value + (eq(*p, q) ? 0 : 1);
    }
    if (code == kTopologyClass)
        for (Atom** p = first; p <= last; ++p) (*p)->invariants[kTopologyClass]->value = (*p)->invariants[kScratchClass]->value;
    if (last < end) {
        // Keep the class numbers behind the range consecutive.
        const int d = (*last)->invariants[kTopologyClass]->value - (*(last + 1))->invariants[kTopologyClass]->value + 1;
        for (Atom** p = last + 1; p <= end; ++p) (*p)->invariants[kTopologyClass]->value += d;
    }
    iCurrentInvariant = saved;
    return 1;
}

bool Fragment::GetNewEquiTopologies(int& pos) {
    const int saved = iCurrentInvariant;
    iCurrentInvariant = kTopologyClass;
    EquiTopology* range = ranges->get(pos);
    const int f = range->first;
    const int l = range->last;
    bool changed = false;
    int p = pos;
    int s = f;
    for (int i = f; i <= l - 2; ++i) {
        if (atoms[i]->Value(kTopologyClass) == atoms[i + 1]->Value(kTopologyClass)) continue;
        // A class ends at i.
        if (i == s) {
            if (!changed) {
                delete ranges->erase(p);
                iTiedClasses -= 1;
                changed = true;
            }
        } else {
            EquiTopology* made = new EquiTopology{s, i + 1};
            if (changed) {
                ranges->add(made, p);
                iTiedClasses += 1;
            } else {
                delete ranges->replace(made, p);
                changed = true;
            }
            p += 1;
        }
        s = i + 1;
    }
    if (changed && atoms[l - 2]->Value(kTopologyClass) == atoms[l - 1]->Value(kTopologyClass)) {
        ranges->add(new EquiTopology{s, l}, p);
        iTiedClasses += 1;
        p += 1;
    }
    pos = changed ? p : pos + 1;
    iCurrentInvariant = saved;
    return changed;
}

int Fragment::SetTopology(MyList<int>* codes, int start) {
    if (iResonance == 0) {
        BondComp_Gt = Greater_Frwd;
        BondComp_Ls = Less_Frwd;
        BondComp_Eq = Equal_Frwd;
    } else {
        BondComp_Gt = Greater_Term;
        BondComp_Ls = Less_Term;
        BondComp_Eq = Equal_Term;
    }
    const int n = iAtomCount;
    if (n == 0 || codes == nullptr) {
        iFragBoundaryReached = 1;
        bRefined = 1;
        return 1;
    }
    // A single atom is a class of its own: a one-atom range would be a tie
    // that nothing can ever break.
    if (ranges == nullptr) {
        ranges = new MyList<EquiTopology*>(new EquiTopology{0, n});
        if (n > 1) {
            ranges->add(new EquiTopology{0, n}, 1);
            iTiedClasses = 1;
        }
        InitiateNeighBonds();
        SetExtTopStatus();
    }
    if (atoms[0]->iExtTopIndex == -1) {
        // Another view of the same atoms dropped the status.
        if (iTiedClasses == 0 && n > 1) {
            ranges->add(new EquiTopology{0, n}, 1);
            iTiedClasses = 1;
        }
        InitiateNeighBonds();
        SetExtTopStatus();
    }

    iExtendedTopology = 1;
    iLastChangedTopology = start;
    int pos = start;
    MyList<int>* code = codes;
    int c = code->Value();
    Atom** end = atoms + n - 1;
    for (;;) {
        EquiTopology* range = ranges->get(pos);
        if (range == nullptr) break;
        iCurrentInvariant = c;
        Atom** first = atoms + range->first;
        Atom** last = atoms + range->last - 1;
        if (c != kTopologyClass) {
            SortRange(first, last + 1, Less_Loc);
            TopologyUpdate(first, last, end, c, Equal_Loc);
            GetNewEquiTopologies(pos);
            if (ranges->get(pos) != nullptr) continue;
            if (pos == 1) break;  // no tied class left
            iLastChangedTopology = pos;
            pos = 1;
            code = code->Next();
            if (code == nullptr) break;
            c = code->Value();
            continue;
        }
        ZeroSorted(atoms, end);
        SortRange(first, last + 1, Less);
        TopologyUpdate(first, last, end, kTopologyClass, Equal);
        const bool changed = GetNewEquiTopologies(pos);
        const bool next = ranges->get(pos) != nullptr;
        if (changed) {
            iLastChangedTopology = pos;
            if (iExtendedTopology > 1) iExtendedTopology = 1;
        } else if (pos == iLastChangedTopology || (iLastChangedTopology == 1 && !next)) {
            // A whole pass over the ranges changed nothing: look one sphere
            // deeper, unless the spheres ran out or the cut is reached.
            if (iExtendedTopology >= iExtTopCutNum || iFragBoundaryReached) break;
            iExtendedTopology += 1;
        }
        if (!next) {
            if (pos == 1) break;
            pos = 1;
        }
        iFragBoundaryReached = 1;
    }
    iFragBoundaryReached = 1;
    bRefined = 1;
    return 1;
}
