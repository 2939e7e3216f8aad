// The corrections of the steric model (13C): the table records they come
// from, and AddCorrection, through which every correction and every
// substituent of the steric model reaches the anchor atom's first prediction
// record (also the similarity correction's "general corrections").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/Tables.h"

namespace nmr {

// The reserved names of the correction records.
inline constexpr const char* kStericRecord = "steric corrections";
inline constexpr const char* kAlphaRecord = "alpha corrections";
inline constexpr const char* kGammaRecord = "gamma corrections";

// How AddCorrection words the contribution text.
enum class CorrectionMode : int16_t {
    Plain = 0,        // "<count> <text>" (unknown substituents)
    Substituent = 1,  // "<count> alpha|beta|gamma|delta <text>"
    Steric = 2,       // "steric corrections"
    Alpha = 3,        // "<text> alpha corrections"
    Gamma = 4,        // "gamma corrections"
    General = 5,      // "general corrections"; the match is an atom index (ranking library)
};

// Adds the row's value at index level, count times, to the first prediction
// record of the anchor atom of match n (mode General: of atom n, which is
// opened for it and whose plainMatch is taken as the match), and writes the
// contribution. A missing value raises nUnknown (level 0) or
// nUnknownCorrections.
void AddCorrection(EngineMolecule& molecule, int16_t n, const IncrementRow& row, int level, int count,
                   CorrectionMode mode);

// Topological distance of every atom from the anchor: -1 the anchor, 0 its
// neighbours (alpha), 1 beta, 2 gamma, 3 delta, 4 the next shell, -2 the
// rest.
std::vector<int16_t> TopologicalDistances(const EngineMolecule& molecule, int16_t anchor);

// The first record of that name from the record at index from on; null when none.
SubstructureRecord* FindCorrectionRecord(TableSet& tables, std::size_t from, std::string_view name);

// Gamma corrections of the anchor of match n (chair rings, double bonds).
// Codes: GammaMissing, MessageWritten (table too small).
NmrErrorCode ApplyGammaCorrections(EngineMolecule& molecule, TableSet& tables, std::size_t recordIndex, int16_t n);

// The alpha correction of the anchor of match n chosen by its set of
// neighbour elements. Codes: AlphaMissing, IncTextParse, MessageWritten.
NmrErrorCode ApplyAlphaCorrections(EngineMolecule& molecule, TableSet& tables, std::size_t recordIndex, int16_t n);

// The element symbols of an alpha-correction row as type codes (at most 4).
// Codes: IncTextParse with the message set.
NmrErrorCode ParseElementList(std::string_view text, std::vector<int16_t>& types);

}  // namespace nmr
