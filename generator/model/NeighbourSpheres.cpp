// Neighbour spheres of atoms and the comparison of atoms by them. Sphere k of
// an atom holds the bonds that lead from the atoms at distance k - 1 to atoms
// at distance k - 1 or k; spheres are built lazily, one level at a time.
#include <algorithm>
#include <vector>

#include "Fragment.h"
#include "StableSort.h"
#include "Topology.h"

namespace {

// True when the atom takes part in the refinement whose status is set: its
// extended-topology index names its own slot.
bool HasStatus(Atom* a) { return a->iExtTopIndex >= 0; }

void SortSphere(Bond** bonds, Invariant* count) {
    if (count->sorted) return;
    StableSort(bonds, bonds + count->value, [](Bond* x, Bond* y) { return BondComp_Ls(x, y) != 0; });
    count->sorted = true;
}

}  // namespace

void Fragment::InitiateNeighBonds() {
    // Atoms that already hold spheres keep them; the others get their first
    // sphere (another view of the same atoms may have dropped theirs).
    for (int i = 0; i < iAtomCount; ++i) {
        Atom* a = atoms[i];
        if (a->iSphereCount != 0) continue;
        NeighBonds& sphere = a->NextSphere();
        int orders = 0, highest = 0;
        for (int e = 0; e < a->EntryCount(); ++e) {
            Bond* entry = a->bonds[e];
            // Bonds to hydrogen atoms stay with fragment 0 and are left out.
            if (entry->info->fragment != a->fragment) continue;
            sphere.bonds.push_back(entry);
            orders += entry->info->order;
            highest = std::max(highest, entry->info->order);
        }
        if (iResonance != 0) {
            a->invariants[kFreeValence]->value = a->Valency() - orders;
            a->invariants[kHighestOrder]->value = highest;
        }
        sphere.count.NewValue(static_cast<int>(sphere.bonds.size()));
        a->iSphereCount = 1;
    }
    bSpheresBuilt = 1;
}

void Fragment::SetExtTopStatus() {
    const int n = iAtomCount;
    // Arrays of this fragment's size: an array left by another view of the
    // same atoms may be shorter.
    for (int i = 0; i < n; ++i) {
        Atom* a = atoms[i];
        a->status.assign(static_cast<size_t>(n), -2);
        a->iExtTopIndex = i;
    }
    for (int i = 0; i < n; ++i) {
        Atom* a = atoms[i];
        a->status[i] = -1;
        for (int e = 0; e < a->EntryCount(); ++e) {
            Bond* entry = a->bonds[e];
            if (entry->info->fragment != a->fragment) continue;
            Atom* far = entry->other;
            if (HasStatus(far) && far->iExtTopIndex < n && atoms[far->iExtTopIndex] == far) far->status[i] = 1;
        }
        a->invariants[kTopologyClass]->value = 0;
        a->invariants[kScratchClass]->value = 0;
    }
}

int Atom::GetNextNeighBonds(Bond**& out, Invariant*& count) {
    const int e = iExtendedTopology;
    out = nullptr;
    count = nullptr;
    if (iSphereCount == 0) return 0;
    if (iSphereCount > e - 1) {
        NeighBonds* sphere = Sphere(e);
        out = sphere->bonds.data();
        count = &sphere->count;
        return count->value;
    }
    if (iSphereCount < e - 1) return 0;  // the spheres ended earlier
    if (!HasStatus(this)) return 0;
    const int r = iExtTopIndex;

    NeighBonds* last = Sphere(e - 1);
    NeighBonds& sphere = NextSphere();
    for (Bond* reached : last->bonds) {
        Atom* t = reached->other;
        if (!HasStatus(t) || t->status[r] != e - 1) continue;  // expanded already
        if (NeighBonds* first = t->Sphere(1)) {
            for (Bond* y : first->bonds) {
                Atom* u = y->other;
                if (!HasStatus(u)) continue;
                if (u->status[r] == -2) {
                    sphere.bonds.push_back(y);
                    u->status[r] = e;
                } else if (u->status[r] >= e - 2) {
                    sphere.bonds.push_back(y);
                }
            }
        }
        t->status[r] = e - 2;
    }
    if (sphere.bonds.empty()) return 0;
    sphere.count.NewValue(static_cast<int>(sphere.bonds.size()));
    iSphereCount += 1;
    out = sphere.bonds.data();
    count = &sphere.count;
    return count->value;
}

// An atom with a sphere at the current level sorts before one without; with
// spheres, fewer bonds first; with equal counts, the sorted bond lists are
// compared position by position.
int Less(Atom* a, Atom* b) {
    if (a == b) return 0;
    Bond** A;
    Bond** B;
    Invariant* ia;
    Invariant* ib;
    int ca = a->GetNextNeighBonds(A, ia);
    int cb = b->GetNextNeighBonds(B, ib);
    if (ca == 0 && cb == 0) return 0;
    iFragBoundaryReached = 0;
    if (ca == 0) return 0;
    if (cb == 0) return 1;
    if (ca != cb) return ca < cb;
    SortSphere(A, ia);
    SortSphere(B, ib);
    for (int i = 0; i < ca; ++i)
        if (!BondComp_Eq(A[i], B[i])) return BondComp_Ls(A[i], B[i]);
    return 0;
}

int Equal(Atom* a, Atom* b) {
    if (a == b) return 1;
    Bond** A;
    Bond** B;
    Invariant* ia;
    Invariant* ib;
    int ca = a->GetNextNeighBonds(A, ia);
    int cb = b->GetNextNeighBonds(B, ib);
    if (ca == 0 && cb == 0) return 1;
    iFragBoundaryReached = 0;
    if (ca == 0 || cb == 0 || ca != cb) return 0;
    SortSphere(A, ia);
    SortSphere(B, ib);
    for (int i = 0; i < ca; ++i)
        if (!BondComp_Eq(A[i], B[i])) return 0;
    return 1;
}
