// Ring properties shared by the engine molecule and the table fragments:
// bond classes, ring counts per atom and the aromaticity test.
#pragma once

#include <cstdint>
#include <span>

#include "nmr/engine/ElementCodes.h"
#include "nmr/engine/RingSearch.h"

namespace nmr {

// The aromaticity rules of the molecule, or the wider ones of table
// fragments and substituents (more ring sizes, R atoms, double bonds to R).
enum class AromaticRules { Molecule, Fragment };

// Bond class: 100 x the highest bond type (at least 1); for a highest type of
// 2 or 3 plus the partner's type code. The partner is the neighbour of the
// first bond with the highest type, or among double-bond neighbours the one
// with the highest type code. 400 is aromatic.
template <class Atom>
int16_t BondClassOf(std::span<const Atom> atoms, const Atom& atom)
{
    using F = RingFields<Atom>;
    int16_t highest = 1;
    int partner = -1;
    for (int k = 0; k < atom.nNeighbours; ++k) {
        const int16_t type = (atom.*F::bonds)[k];
        const int16_t neighbour = atom.neighbours[k];
        if (type > highest) {
            highest = type;
            partner = neighbour;
        } else if (type == 2 && highest == 2 && partner >= 0 && atoms[neighbour].type > atoms[partner].type) {
            partner = neighbour;
        }
    }
    int16_t bondClass = static_cast<int16_t>(100 * highest);
    if ((highest == 2 || highest == 3) && partner >= 0) bondClass = static_cast<int16_t>(bondClass + atoms[partner].type);
    return bondClass;
}

template <class Atom>
void SetBondClasses(std::span<Atom> atoms)
{
    std::span<const Atom> view(atoms.data(), atoms.size());
    for (Atom& atom : atoms) atom.bondClass = BondClassOf(view, atom);
}

// Number of rings through each atom and the size of the smallest of them.
template <class Atom>
void CountAtomRings(std::span<Atom> atoms, const RingList& rings)
{
    using F = RingFields<Atom>;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        int16_t count = 0;
        int16_t smallest = 0;
        for (const Ring& ring : rings.Rings()) {
            if (!ring.Contains(static_cast<int16_t>(i))) continue;
            ++count;
            if (smallest == 0 || ring.Size() < smallest) smallest = static_cast<int16_t>(ring.Size());
        }
        atoms[i].*F::ringCount = count;
        atoms[i].*F::smallestRing = smallest;
    }
}

inline bool AromaticRingSize(int size, AromaticRules rules)
{
    switch (size) {
    case 5: case 6: case 9: case 10: case 13: case 14: return true;
    case 17: case 18: return rules == AromaticRules::Fragment;
    default: return false;
    }
}

// One ring atom's part of the aromaticity test: already aromatic; a
// five-ring heteroatom with single bonds only; or a double bond inside the ring.
template <class Atom>
bool QualifiesAsAromatic(const Atom& atom, const Ring& ring, AromaticRules rules)
{
    using F = RingFields<Atom>;
    const bool fragment = rules == AromaticRules::Fragment;
    if (atom.bondClass == 400) return true;
    if (atom.bondClass == 100) {
        const bool heteroatom = atom.type == TypeCode::O || atom.type == TypeCode::N || atom.type == TypeCode::S ||
                                (fragment && atom.type == TypeCode::R);
        return atom.*F::smallestRing == 5 && heteroatom;
    }
    if (atom.bondClass == 207 || atom.bondClass == 210 || atom.bondClass == 211 || (fragment && atom.bondClass == 200)) {
        for (int k = 0; k < atom.nNeighbours; ++k)
            if ((atom.*F::bonds)[k] == 2) return ring.Contains(atom.neighbours[k]);
    }
    return false;
}

// Tests the rings in the order found; a ring whose atoms all qualify gets bond
// class 400 on every atom and bond type 4 on every ring bond, so a later ring
// can qualify because an earlier one did.
template <class Atom>
void MarkAromaticRings(std::span<Atom> atoms, const RingList& rings, AromaticRules rules)
{
    using F = RingFields<Atom>;
    for (const Ring& ring : rings.Rings()) {
        if (!AromaticRingSize(ring.Size(), rules)) continue;
        bool aromatic = true;
        for (int16_t member : ring.atoms) aromatic = aromatic && QualifiesAsAromatic(atoms[member], ring, rules);
        if (!aromatic) continue;
        for (int k = 0; k < ring.Size(); ++k) {
            Atom& atom = atoms[ring.At(k)];
            atom.bondClass = 400;
            for (int slot = 0; slot < atom.nNeighbours; ++slot)
                if (atom.neighbours[slot] == ring.At(k - 1) || atom.neighbours[slot] == ring.At(k + 1))
                    (atom.*F::bonds)[slot] = 4;
        }
    }
}

}  // namespace nmr
