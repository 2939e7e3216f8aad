#include "Atom.h"

#include <cstring>

int iNumberOfBonds = 0;

Atom::Atom(int number_, char* symbol, int valence) : number(number_) {
    iSpState = valence > 4 ? valence - 1 : 3;
    invariants = new Invariant*[iNumberOfInvariants + 1];
    // The valence invariant reads the symbol before the type invariant may free it.
    try {
        invariants[kValence] = valence == 0 ? new Valence(symbol) : new Valence(valence > 0 ? valence : 0);
    } catch (...) {
        // Nothing of the atom stays behind; the symbol was handed over.
        delete[] invariants;
        delete[] symbol;
        throw;
    }
    invariants[kElement] = new AtomType(symbol);
    invariants[kBondOrderSum] = new Bonds(0);
    invariants[kEntryCount] = new Neighbors(0);
    invariants[kTopologyClass] = new Topology(0);
    invariants[kScratchClass] = new Topology(0);
    invariants[kTagClass] = new AtomTagInv(0);
    invariants[kInitialClass] = new AtomicInv(0);
    invariants[kHydrogenAtoms] = new AtomicInv(0);
    invariants[kSphereBonds] = new Neighbors(0);
    invariants[kFreeValence] = new AtomicInv(0);
    invariants[kHighestOrder] = new AtomicInv(0);
    int room = invariants[kValence]->value;
    bonds = new Bond*[room > 0 ? room : 1];
}

Atom::~Atom() {
    for (int i = 0; i < EntryCount(); ++i) delete bonds[i];
    delete[] bonds;
    for (int i = 0; i <= iNumberOfInvariants; ++i) delete invariants[i];
    delete[] invariants;
    labels.clear();
    std::vector<Constraint*>().swap(taggingConstraints);
}

const char* Atom::Symbol() const { return DefinedChemSymbols[Value(kElement)]; }

bool Atom::IsHydrogen() const { return std::strcmp(Symbol(), "H") == 0; }

void ConnectAtoms(Atom* a, Atom* b, int order) {
    BondInfo* info = new BondInfo{iNumberOfBonds, order, a->fragment};
    a->invariants[kBondOrderSum]->NewValue(a->BondSum() + order);
    a->bonds[a->EntryCount()] = new Bond{a, b, info};
    a->invariants[kEntryCount]->NewValue(a->EntryCount() + 1);
    a->iSpState += 1 - order;
    b->invariants[kBondOrderSum]->NewValue(b->BondSum() + order);
    b->bonds[b->EntryCount()] = new Bond{b, a, info};
    b->invariants[kEntryCount]->NewValue(b->EntryCount() + 1);
    b->iSpState += 1 - order;
    iNumberOfBonds += 1;
}

void DisconnectAtoms(Atom* a, Atom* b) {
    Bond* ea = a->bonds[a->EntryCount() - 1];
    Bond* eb = b->bonds[b->EntryCount() - 1];
    int order = ea->info->order;
    a->invariants[kBondOrderSum]->NewValue(a->BondSum() - order);
    a->iSpState += order - 1;
    b->invariants[kBondOrderSum]->NewValue(b->BondSum() - order);
    b->iSpState += order - 1;
    delete ea->info;
    delete ea;
    delete eb;
    a->invariants[kEntryCount]->NewValue(a->EntryCount() - 1);
    b->invariants[kEntryCount]->NewValue(b->EntryCount() - 1);
    iNumberOfBonds -= 1;
}

void TemporaryZero(Atom** first, Atom** last) {
    for (Atom** p = first; p <= last; ++p) (*p)->invariants[kScratchClass]->value = 0;
}
