#include "Fragment.h"

#include <algorithm>
#include <cstring>

#include "AddElementToArray.h"
#include "Topology.h"

Fragment** ppFragments = nullptr;
int iNumberOfFragments = 0;
int iNumOfActiveAtoms = 0;

void FreeRangeList(MyList<EquiTopology*>*& list) {
    if (list == nullptr) return;
    for (MyList<EquiTopology*>* node = list; node != nullptr; node = node->Next()) delete node->Value();
    delete list;
    list = nullptr;
}

MyList<EquiTopology*>* CopyRangeList(MyList<EquiTopology*>* list) {
    if (list == nullptr) return nullptr;
    auto* copy = new MyList<EquiTopology*>(new EquiTopology(*list->Value()));
    int position = 1;
    for (MyList<EquiTopology*>* node = list->Next(); node != nullptr; node = node->Next())
        copy->add(new EquiTopology(*node->Value()), position++);
    return copy;
}

Fragment::Fragment(int n) : number(-1), iAtomCount(n) {
    if (n > 0) atoms = new Atom*[n];
}

Fragment::Fragment(Fragment**& array) : number(iNumberOfFragments), iAtomCount(0) {
    AddElementToArray(&array, iNumberOfFragments, this);
}

Fragment::Fragment(Fragment* f)
    : number(-1),
      iAtomCount(f->iAtomCount),
      iBondCount(f->iBondCount),
      iTiedClasses(f->iTiedClasses),
      bNumbered(f->bNumbered),
      bTieBroken(0),
      bRefined(f->bRefined),
      bSpheresBuilt(f->bSpheresBuilt) {
    if (iAtomCount > 0) {
        atoms = new Atom*[iAtomCount];
        std::copy(f->atoms, f->atoms + iAtomCount, atoms);
    }
    if (iTiedClasses != 0) ranges = CopyRangeList(f->ranges);
}

Fragment::~Fragment() {
    FreeRangeList(ranges);
    delete[] atoms;
}

Fragment* operator+(Fragment& a, Fragment& b) {
    Fragment* sum = new Fragment(a.iAtomCount + b.iAtomCount);
    sum->iBondCount = a.iBondCount + b.iBondCount;
    std::copy(a.atoms, a.atoms + a.iAtomCount, sum->atoms);
    std::copy(b.atoms, b.atoms + b.iAtomCount, sum->atoms + a.iAtomCount);
    return sum;
}

void operator+=(Fragment*& a, Fragment& b) { a = *a + b; }

void FragSummation(Fragment*& dst, Fragment** first, Fragment** last) {
    int atomsTotal = dst->iAtomCount;
    for (Fragment** f = first; f != last; ++f) {
        atomsTotal += (*f)->iAtomCount;
        dst->iBondCount += (*f)->iBondCount;
    }
    // The destination's own atoms stay in front; an empty fragment has none.
    Atom** merged = atomsTotal > 0 ? new Atom*[atomsTotal] : nullptr;
    int at = 0;
    for (int i = 0; i < dst->iAtomCount; ++i) merged[at++] = dst->atoms[i];
    for (Fragment** f = first; f != last; ++f)
        for (int i = 0; i < (*f)->iAtomCount; ++i) merged[at++] = (*f)->atoms[i];
    delete[] dst->atoms;
    dst->atoms = merged;
    dst->iAtomCount = atomsTotal;
}

void Fragment::Disjoint() {
    for (int i = 0; i < iAtomCount; ++i) {
        Atom* a = atoms[i];
        if (!a->IsHydrogen() && a->fragment == ppFragments[0]) {
            new Fragment(ppFragments);
            iNumOfActiveAtoms += 1;
            GetFrag(i);
        }
    }
}

void Fragment::GetFrag(int i) {
    Atom* a = atoms[i];
    Fragment* part = ppFragments[iNumberOfFragments - 1];
    a->fragment = part;
    AddElementToArray(&part->atoms, part->iAtomCount, a);
    for (int e = 0; e < a->EntryCount(); ++e) {
        Bond* entry = a->bonds[e];
        Atom* far = entry->other;
        bool farIsHydrogen = far->IsHydrogen();
        if (far->fragment == ppFragments[0] && !farIsHydrogen) {
            iNumOfActiveAtoms += 1;
            GetFrag(far->number);
        }
        if (entry->info->fragment == ppFragments[0]) {
            if (farIsHydrogen) {
                a->invariants[kHydrogenAtoms]->NewValue(a->Value(kHydrogenAtoms) + 1);
            } else {
                part->iBondCount += 1;
                entry->info->fragment = part;
            }
        }
    }
}

void Fragment::DenoteAtomsToFragment() {
    for (int i = 0; i < iAtomCount; ++i) atoms[i]->fragment = this;
    for (int i = 0; i < iAtomCount; ++i) {
        Atom* a = atoms[i];
        for (int e = 0; e < a->EntryCount(); ++e)
            if (a->bonds[e]->other->fragment == this) a->bonds[e]->info->fragment = this;
    }
}

void Fragment::FreeMemory() {
    CutNeighBonds();
    DeleteExtTopStatus();
    bNumbered = 0;
    bTieBroken = 0;
    bRefined = 0;
    FreeRangeList(ranges);
    iTiedClasses = 0;
}

void Fragment::CutNeighBonds() {
    for (int i = 0; i < iAtomCount; ++i) atoms[i]->iSphereCount = 0;
    bSpheresBuilt = 0;
}

void Fragment::DeleteExtTopStatus() {
    for (int i = 0; i < iAtomCount; ++i) atoms[i]->iExtTopIndex = -1;
}

void Fragment::ZeroSorted(Atom** first, Atom** last) {
    for (Atom** p = first; p <= last; ++p) {
        Atom* a = *p;
        if (NeighBonds* sphere = a->Sphere(iExtendedTopology)) sphere->count.sorted = false;
    }
}

void Fragment::PresortAtoms() {
    int saved = iCurrentInvariant;
    iCurrentInvariant = kElement;
    if (iAtomCount > 1)
        std::stable_sort(atoms, atoms + iAtomCount, [](Atom* a, Atom* b) { return Less_Loc(a, b) != 0; });
    iCurrentInvariant = saved;
}

void Fragment::EnumerateAtoms() {
    for (int i = 0; i < iAtomCount; ++i) atoms[i]->iCanonicalNumber = i;
}
