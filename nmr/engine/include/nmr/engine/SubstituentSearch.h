// The search of a parsed substituent on the engine molecule: at the open
// substituent positions of a match (the increment models), or with its
// first atom on a given atom (the steric model).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Substituent.h"

namespace nmr {

// Engine atom of each substituent atom; -1 where none.
using SubstituentMap = std::array<int16_t, kMaxSubstituentAtoms>;

// Which atom test the search makes: the full one, or the steric model's,
// which does not compare bond classes.
enum class SubstituentTest { Full, Steric };

// Hits of one row at the positions of a match.
struct SubstituentHits {
    int count = 0;
    int16_t startAtom = -1;  // the position atom of the last hit (the attachment atom)
};

// Places the substituent with its atom 0 on start, over atoms marked in
// available; on success the placed atoms are no longer available and map
// holds them.
bool MatchSubstituentAt(const EngineMolecule& molecule, const Substituent& substituent, int16_t start,
                        std::vector<char>& available, SubstituentMap& map, SubstituentTest test);

// Tries the substituent at every open position of entry (its positions not
// done), with the atoms of match unavailable; marks the positions of the
// hits done.
SubstituentHits FindSubstituentAtPositions(const EngineMolecule& molecule, const Substituent& substituent,
                                           SubListEntry& entry, int16_t match);

// The alpha/beta model's variant: chain carbons (CH2 and CH with single
// bonds only) are no alpha positions, and atom 0 must have the position's
// type and bond class.
SubstituentHits FindAlphaSubstituentAtPositions(const EngineMolecule& molecule, const Substituent& substituent,
                                                SubListEntry& entry, int16_t match);

// A carbon of type 7 with at most two hydrogens and single bonds only: the
// alpha/beta model looks through it for beta substituents.
bool IsChainCarbon(const EngineAtom& atom);

// Positions in use: the entries of positions that are not -1, from the first.
int PositionsInUse(const SubListEntry& entry);

}  // namespace nmr
