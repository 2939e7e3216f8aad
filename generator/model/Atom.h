// Atoms and bonds of the generator's molecular graph. A bond is one shared
// BondInfo plus one Bond entry in the bond array of each of its atoms.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "Invariant.h"
#include "MyList.h"
#include "ObjectPool.h"

class Atom;
class Fragment;
class Constraint;
struct NeighBonds;
class AtomLabel;

struct BondInfo {
    int serial;
    int order;  // 1 single, 2 double, 3 triple; raised in place by the generation
    Fragment* fragment;
    QV_POOLED(BondInfo)
};

struct Bond {
    Atom* atom;   // the atom whose array holds this entry
    Atom* other;  // the atom at the far end
    BondInfo* info;
    QV_POOLED(Bond)
};

class Atom {
public:
    // symbol is a heap string (new char[]) that the atom takes over and hands
    // to the element table through its atom-type invariant. valence 0 takes
    // the valence from the symbol; kZeroValence gives the atom no valence at
    // all. Throws Out_of_range when the symbol has no valence.
    Atom(int number, char* symbol, int valence);
    static constexpr int kZeroValence = -1;
    ~Atom();
    Atom(const Atom&) = delete;
    Atom& operator=(const Atom&) = delete;

    // The atom's neighbour sphere at level iExtendedTopology, built from the
    // one below when missing; the result is its bond count (0: none).
    int GetNextNeighBonds(Bond**& bonds, Invariant*& count);

    // The atom's bond entry to other, or null when they are not bonded.
    Bond* BondTo(const Atom* other) const {
        for (int e = 0; e < EntryCount(); ++e)
            if (bonds[e]->other == other) return bonds[e];
        return nullptr;
    }
    int Value(int code) const { return invariants[code]->value; }
    int Valency() const { return invariants[kValence]->value; }
    int BondSum() const { return invariants[kBondOrderSum]->value; }
    int EntryCount() const { return invariants[kEntryCount]->value; }
    // Valence not yet used by bonds: the room for hydrogens and new bonds.
    int FreeValence() const { return Valency() - BondSum(); }
    bool IsSaturated() const { return FreeValence() == 0; }
    const char* Symbol() const;
    bool IsHydrogen() const;

    int iSpState;
    int number;
    // Room for a bond entry per unit of valence; the first EntryCount() are
    // in use. The entries belong to the atom (ConnectAtoms makes them,
    // DisconnectAtoms frees them).
    std::unique_ptr<Bond*[]> bonds;
    // Indexed by invariant code.
    std::array<std::unique_ptr<Invariant>, kHighestOrder + 1> invariants;
    int iExtTopIndex = -1;
    // Per root atom of the refinement, the sphere level at which this atom
    // was reached from it; in use while iExtTopIndex is not -1. The storage
    // stays for the next refinement.
    std::vector<int> status;
    // Neighbour spheres: sphere k at index k - 1, the first iSphereCount in
    // use. Dropped spheres keep their storage for the next refinement.
    int iSphereCount = 0;
    std::vector<std::unique_ptr<NeighBonds>> spheres;
    // Sphere k (from 1) while it is in use, else null.
    NeighBonds* Sphere(int k) const { return k >= 1 && k <= iSphereCount ? spheres[k - 1].get() : nullptr; }
    // The storage for the next sphere, emptied; it joins the spheres in use
    // when iSphereCount is raised.
    NeighBonds& NextSphere();
    std::map<int, AtomLabel*> labels;
    Fragment* inputPart = nullptr;
    Fragment* fragment = nullptr;
    int iCanonicalNumber = 0;
    int position = -1;
    int iImagePos = 0;
    int iSearchMark = -2;
    // The atom-tag constraints that tag this atom, filled and ordered by the
    // constraints' set-up (not owned).
    std::vector<Constraint*> taggingConstraints;
};

extern int iNumberOfBonds;

void ConnectAtoms(Atom* a, Atom* b, int order);
void DisconnectAtoms(Atom* a, Atom* b);
void TemporaryZero(Atom** first, Atom** last);
