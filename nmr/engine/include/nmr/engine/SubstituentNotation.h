// The substituent notation of increment rows: a short line notation of a
// chain, a branched group or a ring ("C(=O)OC", "1C*C*C*C*C*C*1"), parsed
// into a Substituent graph that gets the bond classes, ring counts and
// aromatic bonds of the engine molecule's rules.
#pragma once

#include <memory>
#include <string_view>

#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/RingSearch.h"
#include "nmr/engine/Substituent.h"
#include "nmr/engine/Tables.h"

namespace nmr {

// The ring code works on substituent atoms through these fields.
template <>
struct RingFields<SubstituentAtom> {
    static constexpr auto bonds = &SubstituentAtom::bonds;
    static constexpr auto ringCount = &SubstituentAtom::nAtomRings;
    static constexpr auto smallestRing = &SubstituentAtom::smallestRing;
};

// Substituents hold at most this many bonds, the attachment bond included.
inline constexpr int kMaxSubstituentBonds = 16;
// The ring walk of a substituent holds at most this many steps: a path
// through all of its atoms and the step that closes it (or turns back at
// a chain end), so every substituent the parser accepts fits.
inline constexpr int kMaxSubstituentPath = kMaxSubstituentAtoms;
// Rings stored per substituent; one more clears its ring information.
inline constexpr int kMaxSubstituentRings = 4;

// Parses a notation into atoms, neighbours, bond types and hydrogen counts.
// A refused notation sets its message and gives IncTextParse (-15).
NmrErrorCode ParseSubstituent(std::string_view notation, Substituent& substituent);

// Bond classes of the substituent's atoms, by the engine molecule's rule.
void SetSubstituentBondClass(Substituent& substituent);

// Rings, ring counts and aromatic rings of a substituent of more than two
// atoms. Codes: EstimationImpossible (-5) for a too deep ring walk.
NmrErrorCode PerceiveSubstituentRings(Substituent& substituent);

// The three steps above in order.
NmrErrorCode PrepareSubstituent(std::string_view notation, Substituent& substituent);

// The parsed substituent of an increment row: the one cached in the row, or
// one parsed now, kept in the row when keepData is set and in scratch
// otherwise (freed with scratch).
NmrErrorCode RowSubstituent(IncrementRow& row, std::unique_ptr<Substituent>& scratch, const Substituent*& parsed);

}  // namespace nmr
