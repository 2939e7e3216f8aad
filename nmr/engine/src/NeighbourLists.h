// Walks over an engine atom's neighbour list shared by the substructure and
// the substituent searches.
#pragma once

#include "nmr/engine/EngineMolecule.h"

namespace nmr {

// The slot after the neighbour `current` in the atom's list, where a
// backtracking search tries its next candidate; 0 when current is -1.
inline int SlotAfter(const EngineAtom& atom, int16_t current)
{
    if (current < 0) return 0;
    int slot = 0;
    while (slot < atom.nNeighbours && atom.neighbours[static_cast<std::size_t>(slot)] != current) ++slot;
    return slot + 1;
}

// The bond type from the atom to a neighbour; 0 when they are not bonded.
inline int16_t BondTypeTo(const EngineAtom& atom, int16_t neighbour)
{
    for (int slot = 0; slot < atom.nNeighbours; ++slot)
        if (atom.neighbours[static_cast<std::size_t>(slot)] == neighbour) return atom.bondTypes[static_cast<std::size_t>(slot)];
    return 0;
}

}  // namespace nmr
