// Canonical numbering of a refined fragment: the remaining ties of the
// refinement are broken by individualising one atom at a time and refining
// again; the final array order is the canonical order.
#include <vector>

#include "Fragment.h"
#include "Topology.h"

void Fragment::UniqueNumbering() {
    const int t0 = iTiedClasses;
    MyList<EquiTopology*>* l0 = ranges;
    if (t0 != 0 && ranges != nullptr) {
        ranges = CopyRangeList(l0);
        std::vector<int> saved(iAtomCount);
        for (int i = 0; i < iAtomCount; ++i) saved[i] = atoms[i]->Value(1);
        MyList<int> codes(1);

        int p = 1;
        EquiTopology* range = ranges->get(p);
        while (range != nullptr) {
            // Individualise the last atom of the range; the classes behind it
            // move up by one and stay distinct and ordered.
            for (int i = range->last - 1; i < iAtomCount; ++i) atoms[i]->invariants[1]->value += 1;
            GetNewEquiTopologies(p);
            if (iTiedClasses == 0) break;
            SetTopology(&codes, 1);
            range = ranges->get(p);
            // The refinement may leave a tied class before position p only:
            // its atoms are not all interchangeable (a ring of four equivalent
            // atoms numbered in any order gives different codes), so the walk
            // goes on from the first range until no tie is left.
            if (range == nullptr) {
                p = 1;
                range = ranges->get(p);
            }
        }
        // The sorts moved atoms only within their class, so each position
        // gets its own class number back.
        for (int i = 0; i < iAtomCount; ++i) atoms[i]->invariants[1]->value = saved[i];
        bTieBroken = 1;
        FreeRangeList(ranges);
        ranges = l0;
        iTiedClasses = t0;
    }
    EnumerateAtoms();
    bNumbered = 1;
}
