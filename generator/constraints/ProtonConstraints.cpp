/*
 * Sums the hydrogens on one kind of carbon and tests the sum against the allowed range. Initialize
 * must run first, since it looks up the element codes that the per-atom tests compare with.
 * RetroCheck then adds what the overriding CompleteRetroCheck returns for each atom: its hydrogen
 * count, or 0 for an atom of another kind. The two kinds that test for three-membered rings also
 * hang labels on atoms, which serve that test as scratch marks.
 */
#include "ProtonConstraints.h"

#include <string>

#include "AtomTagSetUp.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"
#include "LabelLookup.h"

namespace {
// Substituents: free valence plus bond entries.
int Substituents(const Atom* x) { return x->Valency() - x->BondSum() + x->EntryCount(); }
}  // namespace

void Proton::Initialize() {
    iOxygen = ElementIndex("O");
    iNitrogen = ElementIndex("N");
    iSulfur = ElementIndex("S");
    iCarbon = ElementIndex("C");
    if (iCarbon == -1 && !bEditorMode) throw Out_of_range(" no carbon atoms to use 'Proton ");
    bInitialized = true;
}

void Proton::Uninitialize() {
    iOxygen = iNitrogen = iSulfur = iCarbon = -1;
    iCurrent = 0;
    bInitialized = false;
}

void Proton::InitializeCodes(const char* ending) {
    try {
        // The qualified call stays in the base class; a virtual call would return here through the
        // override and never end.
        Proton::Initialize();
    } catch (Out_of_range& e) {
        throw Out_of_range(std::string(e.what()) + ending);
    }
}

int Proton::CompleteRetroCheckAllAtoms() {
    Fragment* f = ppFragments[0];
    int n = 0;
    for (int i = 0; i < f->iAtomCount; ++i) n += CompleteRetroCheck(f->atoms[i]);
    return n;
}

int Proton::RetroCheck() {
    iCurrent = CompleteRetroCheckAllAtoms();
    // MAX of -1 means no upper limit: with MIN 2 and MAX -1, a sum of 5 passes and 1 fails.
    return (MIN <= iCurrent && (MAX == -1 || iCurrent <= MAX)) ? 1 : 0;
}

bool Proton::IsOxygenOrNitrogen(const Atom* x) const {
    const int e = x->Value(kElement);
    // An absent element has code -1, so an atom value of -1 must not match it.
    return e != -1 && (e == iOxygen || e == iNitrogen);
}

bool Proton::InThreeRing(Atom* x, bool carbonOnly) const {
    if (x->EntryCount() < 2) return false;
    auto counts = [&](Atom* y) { return !carbonOnly || y->Value(kElement) == iCarbon; };
    for (int e = 0; e < x->EntryCount(); ++e) {
        Atom* n = x->bonds[e]->other;
        AtomLabel* l = counts(n) ? FindLabel(n, iSerialNumber) : nullptr;
        if (l != nullptr) l->SetAtom(x);
    }
    // Two steps from x must reach a marked neighbour. Stepping back onto x does not count, as x
    // never marks itself.
    bool found = false;
    for (int e = 0; e < x->EntryCount() && !found; ++e) {
        Atom* n = x->bonds[e]->other;
        if (!counts(n)) continue;
        for (int g = 0; g < n->EntryCount() && !found; ++g) {
            Atom* m = n->bonds[g]->other;
            if (!counts(m)) continue;
            AtomLabel* l = FindLabel(m, iSerialNumber);
            found = l != nullptr && l->WhatAtom() == x;
        }
    }
    // Runs after a success too, because a mark left behind could match x again once its bonds have
    // changed.
    for (int e = 0; e < x->EntryCount(); ++e) {
        AtomLabel* l = FindLabel(x->bonds[e]->other, iSerialNumber);
        if (l != nullptr) l->SetAtom(nullptr);
    }
    return found;
}

void Cyclopropyl::Initialize() {
    InitializeCodes("cyclopropyl'!");
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i)
        if (f->atoms[i]->Value(kElement) == iCarbon) HangLabel(f->atoms[i], iSerialNumber, new CyclopropylLabel);
}

void Cyclopropyl::Uninitialize() {
    DropLabels(iSerialNumber);
    Proton::Uninitialize();
}

int Cyclopropyl::CompleteRetroCheck(Atom* x) {
    const int h = FinalHydrogens(x);
    if (x->Value(kElement) != iCarbon || h <= 0 || x->iSpState != 3) return 0;
    for (int e = 0; e < x->EntryCount(); ++e)
        if (IsOxygenOrNitrogen(x->bonds[e]->other)) return 0;
    return InThreeRing(x, true) ? h : 0;
}

void VinylAromatic::Initialize() { InitializeCodes("vinyl-aromatic'!"); }

int VinylAromatic::CompleteRetroCheck(Atom* x) {
    const int h = FinalHydrogens(x);
    // Three substituents mean one double bond: valency 4, bond sum 2 and one entry give 4 - 2 + 1
    // = 3.
    if (x->Value(kElement) != iCarbon || h <= 0 || Substituents(x) != 3) return 0;
    for (int e = 0; e < x->EntryCount(); ++e) {
        const int el = x->bonds[e]->other->Value(kElement);
        const bool hetero = el == iOxygen || el == iNitrogen || el == iSulfur;
        if (hetero && x->bonds[e]->info->order == 2) return 0;
    }
    return h;
}

void Hetero::Initialize() {
    InitializeCodes("hetero'!");
    Fragment* f = ppFragments[0];
    // Every atom gets a label, not just carbons, because the ring test here also accepts rings
    // with other elements.
    for (int i = 0; i < f->iAtomCount; ++i) HangLabel(f->atoms[i], iSerialNumber, new HeteroLabel);
}

void Hetero::Uninitialize() {
    DropLabels(iSerialNumber);
    Proton::Uninitialize();
}

int Hetero::CompleteRetroCheck(Atom* x) {
    const int h = FinalHydrogens(x);
    if (x->Value(kElement) != iCarbon || h <= 0 || Substituents(x) != 4) return 0;
    bool nextToHetero = false;
    for (int e = 0; e < x->EntryCount(); ++e) nextToHetero = nextToHetero || IsOxygenOrNitrogen(x->bonds[e]->other);
    // A CH2 in a ring of two carbons and an oxygen gives 0 here, and its oxygen neighbour rules it
    // out as cyclopropyl too.
    return (nextToHetero && !InThreeRing(x, false)) ? h : 0;
}
