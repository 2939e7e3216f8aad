// The 13C similarity-key correction of the ranking library: the similarity
// key of every atom, the corrections looked up in the similarity table, and
// the deciphering of the table file.
#pragma once

#include <string>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Writes the similarity key of every non-hydrogen atom into its exchange atom.
NmrErrorCode BuildAtomKeys(EngineMolecule& molecule, ExchangeRecord& exchange);

// Adds the table's correction to every carbon whose key the table holds.
NmrErrorCode AddSimilarityCorrections(EngineMolecule& molecule, ExchangeRecord& exchange);

// Deciphers the similarity table read from its file, in place.
void DecipherSimData(std::string& buffer);

}  // namespace nmr
