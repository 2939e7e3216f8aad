// The increment models behind ApplyIncrements, one file each.
#pragma once

#include <cstdint>
#include <string>

#include "nmr/engine/ElementCodes.h"
#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/IncrementModels.h"
#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Tables.h"

namespace nmr {

// A value of this or more is no increment.
inline constexpr int kNoValue = 5000;
// The recorded value of an unknown substituent.
inline constexpr int16_t kUnknownValue = 10000;

// A row's value at an index; 5000 where the row has none.
inline int RowValue(const IncrementRow& row, int index)
{
    return index >= 0 && index < static_cast<int>(row.values.size()) ? row.values[static_cast<std::size_t>(index)] : kNoValue;
}

// The sum of two values; no value when either has none.
inline int SumOfValues(int first, int second) { return first >= kNoValue || second >= kNoValue ? kNoValue : first + second; }

// A site is skipped for the attachment atom x when its atom was first
// covered by the same match as x (x -1 skips nothing).
bool SkippedFor(const EngineMolecule& molecule, const ShiftRecord& record, int16_t x);

// Model 0: each taking site with a column letter gets the row's value of
// that column, h times.
void ApplyColumnIncrements(EngineMolecule& molecule, int16_t match, const IncrementRow& row, int16_t nColumns, int h,
                           int16_t x);

// Model 6: the rows r (substituent equatorial) and r + 1 (axial).
void ApplyAxialEquatorial(EngineMolecule& molecule, int16_t match, const IncrementTable& table, std::size_t r, int h,
                          int16_t x);

// Model 4: gem, cis and trans increments on the olefinic hydrogens.
void ApplyDoubleBondIncrements(EngineMolecule& molecule, int16_t match, const IncrementRow& row, int h, int16_t x);

// Model 1: alpha substituents on the anchor, beta substituents on its
// chain-carbon neighbours. Codes: AlphaColumns and the notation codes.
NmrErrorCode ApplyAlphaBeta(EngineMolecule& molecule, int16_t match, IncrementTable& table);

// Model 3 (the steric model with its corrections). Codes: StericMissing,
// AlphaMissing, GammaMissing, MessageWritten and the notation codes.
NmrErrorCode ApplyStericModel(EngineMolecule& molecule, TableSet& tables, std::size_t recordIndex, int16_t match);

}  // namespace nmr
