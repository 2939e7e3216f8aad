// The interface record between a front end and the shift-prediction engine:
// one molecule as read from a molfile, the engine options, and the per-atom
// results and status the engine writes back.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "nmr/engine/NmrCodes.h"
#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/Variant.h"

namespace nmr {

// Index of a hydrogen atom the engine appends for a 1H prediction.
inline constexpr uint16_t kAppendedHydrogenIndex = 65535;

struct ExchangeAtom {
    uint16_t index = 0;       // 1-based atom number in the molfile
    std::string s;            // label: element symbol or alias text, at most kLabelCapacity characters
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int16_t element = 0;      // element number of the label (engine)
    int16_t valence = 0;      // valence found by the engine; 0 after reading
    int16_t charge = 0;       // formal charge
    int16_t flag = 0;         // marker written with the results
    float shift = 0.0f;       // predicted shift in ppm
    int16_t quality = 0;      // 0..4
    int16_t nNuclei = 0;      // nuclei the shift stands for
#if !NMR_ANALYSIS_VARIANT
    int16_t nHydrogens = 0;   // hydrogens on the atom
    std::string similarityKey;  // empty until the similarity step writes it
#endif
    std::string protocol;     // empty until the engine writes the atom's protocol
};

struct ExchangeBond {
    int16_t atom1 = 0;  // the lower atom number (a 0-based position after BondAtomsToPositions)
    int16_t atom2 = 0;  // the higher atom number
    int16_t type = 0;   // MDL bond type
    int16_t draw = 0;   // MDL bond stereo
};

struct ExchangeRecord {
    int16_t nucleus = Nucleus::None;  // Nucleus::Proton or Carbon (None: build the molecule, predict nothing)
    int16_t maxCycles = 500;
    int16_t keepData = 0;
    int16_t stereo = 0;
    std::string tableFolder;  // put before the table file names; empty: the current folder
    std::vector<ExchangeAtom> a;  // atoms in molfile order (nAtoms = a.size())
    std::vector<ExchangeBond> b;  // bonds in molfile order (nBonds = b.size())
    NmrErrorCode status = NmrErrorCode::Success;
    std::string errMssg;     // at most 255 characters
};

// Position of an exchange bond end that names no atom of the record.
inline constexpr int16_t kNoPosition = 3000;

// Reads one molfile, or the next entry of an SD file, into the record's atoms
// and bonds. On success the stream stands after the line that ends the entry
// (one that begins with a dollar sign, "$$$$" or "$MOL"), or at its end.
// Codes: EndOfInput, NoMolecule, DamagedEntry, LabelTooLong. After one of the
// last three the stream stands after the damaged entry's end all the same,
// so a reader of an SD file can pass over it and read the next entry.
NmrErrorCode ReadMolfile(std::istream& file, ExchangeRecord& exchange);

// An explicit hydrogen atom: one whose label names nothing but hydrogen
// ("H", "H2"). Such atoms get no engine atom; every step tells them apart
// by this one rule.
bool IsExplicitHydrogen(const ExchangeAtom& atom);

// Frees the per-atom texts, then the atoms and the bonds of the record.
void ReleaseExchangeArrays(ExchangeRecord& exchange);

}  // namespace nmr
