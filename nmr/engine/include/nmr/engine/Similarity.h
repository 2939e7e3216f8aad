// The 13C similarity-key correction of the ranking library: the similarity
// key of every atom, the corrections looked up in the similarity table, and
// the deciphering of the table file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Writes the similarity key of every non-hydrogen atom into its exchange atom.
NmrErrorCode BuildAtomKeys(EngineMolecule& molecule, ExchangeRecord& exchange);

// Adds the table's correction to every carbon whose key the table holds.
NmrErrorCode AddSimilarityCorrections(EngineMolecule& molecule, ExchangeRecord& exchange);

// The similarity key of an engine atom: its smallest ring, the place of its
// base fragment in the substructure table, and its first and second
// neighbour spheres ("C/O" for the methyl of ethanol).
std::string SimilarityKey(const EngineMolecule& molecule, int16_t atom);

// The line of the table (lines "key\tvalue\n" in ascending byte order) that
// starts with the key and a tab; empty when there is none.
std::string_view FindSimKey(std::string_view table, std::string_view key);

// Adds a correction to the first prediction record of an engine atom as a
// "general corrections" contribution.
void AddSimilarityContribution(EngineMolecule& molecule, int16_t atom, int16_t value);

// The key material of the table beside tableFolder: the environment
// variable LOTHMARINE_SIMILARITY_KEY, else the first line of the file
// similkey.key in the table folder, else the built-in default. Empty when
// the setting is not 100 characters long.
std::optional<std::string> SimilarityKeyMaterial(const std::string& tableFolder);

// Deciphers the similarity table read from its file, in place (the cipher
// is its own inverse, so the same call enciphers a table).
void DecipherSimData(std::string& buffer, const std::string& keyMaterial);

}  // namespace nmr
