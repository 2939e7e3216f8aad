// The increment models: how the rows of a record's increment table reach the
// sites of a match (model 0 plain column increments, 1 alpha and beta
// substituents, 3 the steric model, 4 olefinic hydrogens, 6 ring atoms with
// axial or equatorial substituents), and the numbered contribution texts
// every addition leaves behind.
#pragma once

#include <cstdint>
#include <string>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Tables.h"

namespace nmr {

// The additivity model of a substructure record.
enum class AdditivityModel : int16_t {
    Columns = 0,
    AlphaBeta = 1,
    Steric = 3,
    DoubleBond = 4,
    AxialEquatorial = 6,
};

// The longest contribution text (a 56-character field).
inline constexpr std::size_t kContributionTextLength = 55;

// The text of a slot whose entry could not be recorded any more.
inline constexpr const char* kListCutText = "substituent list has been cut here";

// A new contribution entry of match n with the text "<count> <text>"; its number.
int16_t NewContribution(int16_t match, const std::string& text, int count);

// The entry with that number.
ContributionEntry& ContributionAt(int16_t number);

// Puts {entry, value} into the record's first free slot; with all slots in
// use the entry's text becomes kListCutText and the last slot refers to it.
void StoreContribution(ShiftRecord& record, int16_t entry, int value);

// Adds an increment below 5000 to a shift, kept within 16 bits.
void AddToShift(int16_t& shift, int value);

// A record takes increments of match n when its atom was covered by that
// match and is still open for increments.
bool TakesIncrements(const EngineMolecule& molecule, const ShiftRecord& record, int16_t match);

// Identifies the substituents at the positions of match n of the record at
// recordIndex and applies the rows' increments by the record's model;
// unknown receives the number of substituents no row identified. Codes:
// OutOfMemory, IncTextParse, EstimationImpossible, AlphaColumns,
// MessageWritten (a table too small for its model) and the codes of the
// steric model.
NmrErrorCode ApplyIncrements(EngineMolecule& molecule, TableSet& tables, std::size_t recordIndex, int16_t match,
                             int16_t& unknown);

// True when the table has at least the rows and columns a model reads;
// otherwise the message names the table and what it lacks.
bool TableHasShape(const IncrementTable* table, int minRows, int minColumns, const std::string& tableName);

}  // namespace nmr
