/*
 * Builds atoms, and makes and removes the bonds between them while keeping each atom's running
 * totals in its invariants. ConnectAtoms appends one entry to each atom's array, both pointing to
 * one BondInfo, and DisconnectAtoms takes the last entry of each. Bonds must therefore be undone
 * in the reverse order of their making. The global bond count supplies the next serial.
 */
#include "Atom.h"

#include <cstring>
#include <memory>

#include "Topology.h"

int iNumberOfBonds = 0;

Atom::Atom(int number_, char* symbol, int valence) : number(number_) {
    std::unique_ptr<char[]> owned(symbol);
    // Valences up to 4 start at 3; a valence of 6 starts at 5.
    iSpState = valence > 4 ? valence - 1 : 3;
    // The valence invariant reads the symbol before the type invariant may
    // free it; when it throws, the symbol goes with the unique_ptr.
    invariants[kValence] = valence == 0 ? std::make_unique<Valence>(owned.get())
                                        : std::make_unique<Valence>(valence > 0 ? valence : 0);
    invariants[kElement] = std::make_unique<AtomType>(owned.release());
    invariants[kBondOrderSum] = std::make_unique<Bonds>(0);
    invariants[kEntryCount] = std::make_unique<Neighbors>(0);
    invariants[kTopologyClass] = std::make_unique<Topology>(0);
    invariants[kScratchClass] = std::make_unique<Topology>(0);
    invariants[kTagClass] = std::make_unique<AtomTagInv>(0);
    invariants[kInitialClass] = std::make_unique<AtomicInv>(0);
    invariants[kHydrogenAtoms] = std::make_unique<AtomicInv>(0);
    invariants[kSphereBonds] = std::make_unique<Neighbors>(0);
    invariants[kFreeValence] = std::make_unique<AtomicInv>(0);
    invariants[kHighestOrder] = std::make_unique<AtomicInv>(0);
    // An atom with no valence still gets an array of one slot.
    int room = Valency();
    bonds = std::make_unique<Bond*[]>(room > 0 ? room : 1);
}

NeighBonds& Atom::NextSphere() {
    // Calling again before iSphereCount is raised empties and returns the same sphere.
    if (spheres.size() <= static_cast<size_t>(iSphereCount)) spheres.push_back(std::make_unique<NeighBonds>());
    NeighBonds& sphere = *spheres[static_cast<size_t>(iSphereCount)];
    sphere.bonds.clear();
    return sphere;
}

Atom::~Atom() {
    for (int i = 0; i < EntryCount(); ++i) delete bonds[i];
}

const char* Atom::Symbol() const { return DefinedChemSymbols[Value(kElement)]; }

bool Atom::IsHydrogen() const { return std::strcmp(Symbol(), "H") == 0; }

void ConnectAtoms(Atom* a, Atom* b, int order) {
    BondInfo* info = new BondInfo{iNumberOfBonds, order, a->fragment};
    a->invariants[kBondOrderSum]->NewValue(a->BondSum() + order);
    // The old entry count is the new slot's index, so it is raised only afterwards; both atoms
    // need a free slot.
    a->bonds[a->EntryCount()] = new Bond{a, b, info};
    a->invariants[kEntryCount]->NewValue(a->EntryCount() + 1);
    // A single bond changes nothing here; a triple bond takes 3 down to 1.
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
    // Both entries share this info, so it is freed once, after its order was read.
    delete ea->info;
    delete ea;
    delete eb;
    a->invariants[kEntryCount]->NewValue(a->EntryCount() - 1);
    b->invariants[kEntryCount]->NewValue(b->EntryCount() - 1);
    iNumberOfBonds -= 1;
}

void TemporaryZero(Atom** first, Atom** last) {
    // The range includes last, so a single atom is passed as both ends.
    for (Atom** p = first; p <= last; ++p) (*p)->invariants[kScratchClass]->value = 0;
}
