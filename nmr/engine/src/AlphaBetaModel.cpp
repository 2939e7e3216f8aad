// Model 1: a site takes the alpha increment of each substituent on its own
// atom and the beta increment of each substituent on a neighbouring chain
// carbon (a CH2 or CH with single bonds only, which is no substituent
// itself). The table has two columns, alpha and beta.
#include "Models.h"
#include "nmr/engine/SubstituentNotation.h"
#include "nmr/engine/SubstituentSearch.h"

namespace nmr {

namespace {

enum class AlphaBetaMode { Alpha, Beta, UnknownAlpha, UnknownBeta };

void AddAlphaBeta(EngineMolecule& molecule, int16_t match, const IncrementRow* row, int h, AlphaBetaMode mode)
{
    std::string text;
    int value = kNoValue;
    switch (mode) {
    case AlphaBetaMode::Alpha:
        text = "alpha " + row->text;
        value = h * RowValue(*row, 0);
        break;
    case AlphaBetaMode::Beta:
        text = "beta " + row->text;
        value = h * RowValue(*row, 1);
        break;
    case AlphaBetaMode::UnknownAlpha: text = "unknown alpha substituent(s)"; break;
    case AlphaBetaMode::UnknownBeta: text = "unknown beta substituent(s)"; break;
    }
    const int16_t entry = NewContribution(match, text, h);
    for (ShiftRecord* site = Prediction().shiftRecords.Head(); site != nullptr; site = site->Next()) {
        if (!TakesIncrements(molecule, *site, match)) continue;
        if (value != kNoValue) AddToShift(site->shift, value);
        if (mode == AlphaBetaMode::UnknownAlpha) site->nUnknown = static_cast<int16_t>(site->nUnknown + h);
        if (mode == AlphaBetaMode::UnknownBeta) site->nUnknownCorrections = static_cast<int16_t>(site->nUnknownCorrections + h);
        StoreContribution(*site, entry, value);
    }
}

// Runs the rows whose value at column (0 alpha, 1 beta) exists over the open
// positions of entry until none is left; the number left.
NmrErrorCode IdentifyAtPositions(EngineMolecule& molecule, int16_t match, IncrementTable& table, SubListEntry& entry,
                                 int column, int& remaining, EngineAtom* restoreDuringAddition, int16_t restoredMatch)
{
    for (IncrementRow& row : table.rows) {
        if (remaining <= 0) break;
        if (RowValue(row, column) == kNoValue) continue;
        std::unique_ptr<Substituent> scratch;
        const Substituent* substituent = nullptr;
        if (const NmrErrorCode code = RowSubstituent(row, scratch, substituent); code != NmrErrorCode::Success) return code;
        if (substituent->nAtoms >= molecule.nAtoms) continue;
        const SubstituentHits hits = column == 0 ? FindAlphaSubstituentAtPositions(molecule, *substituent, entry, match)
                                                 : FindSubstituentAtPositions(molecule, *substituent, entry, match);
        if (hits.count == 0) continue;
        remaining -= hits.count;
        if (restoreDuringAddition != nullptr) restoreDuringAddition->plainMatch = restoredMatch;
        AddAlphaBeta(molecule, match, &row, hits.count, column == 0 ? AlphaBetaMode::Alpha : AlphaBetaMode::Beta);
        if (restoreDuringAddition != nullptr) restoreDuringAddition->plainMatch = match;
    }
    return NmrErrorCode::Success;
}

}  // namespace

NmrErrorCode ApplyAlphaBeta(EngineMolecule& molecule, int16_t match, IncrementTable& table)
{
    if (table.nColumns != 2) return NmrErrorCode::AlphaColumns;
    SubListEntry& entry = Prediction().subList[static_cast<std::size_t>(match)];
    const EngineAtom& p = molecule.atoms[static_cast<std::size_t>(entry.anchorAtom)];

    // Alpha positions: every position but the chain carbons and the atoms
    // that belong to the anchor's own matches.
    int alphaCount = 0;
    for (int k = 0; k < PositionsInUse(entry); ++k) {
        const EngineAtom& x = molecule.atoms[static_cast<std::size_t>(entry.positions[static_cast<std::size_t>(k)])];
        if (IsChainCarbon(x) || entry.positionDone[static_cast<std::size_t>(k)]) continue;
        const bool ownMatch = x.firstMatch == p.firstMatch || (p.plainMatch != 0 && x.plainMatch == p.plainMatch) ||
                              (p.bangMatch != 0 && x.bangMatch == p.bangMatch);
        if (ownMatch) {
            entry.positionDone[static_cast<std::size_t>(k)] = 1;
        } else {
            ++alphaCount;
        }
    }
    if (const NmrErrorCode code = IdentifyAtPositions(molecule, match, table, entry, 0, alphaCount, nullptr, 0);
        code != NmrErrorCode::Success)
        return code;
    if (alphaCount > 0) AddAlphaBeta(molecule, match, nullptr, alphaCount, AlphaBetaMode::UnknownAlpha);

    // Beta positions: the singly bonded neighbours of each chain carbon that
    // do not belong to the anchor's matches; the chain carbon counts as part
    // of the match meanwhile, so the search does not run back through it.
    for (int k = 0; k < PositionsInUse(entry); ++k) {
        EngineAtom& x = molecule.atoms[static_cast<std::size_t>(entry.positions[static_cast<std::size_t>(k)])];
        if (!IsChainCarbon(x) || entry.positionDone[static_cast<std::size_t>(k)]) continue;
        entry.positionDone[static_cast<std::size_t>(k)] = 1;
        const int16_t savedMatch = x.plainMatch;
        x.plainMatch = match;
        SubListEntry beta;
        int betaCount = 0;
        for (int s = 0; s < x.nNeighbours && betaCount < kMaxNeighbours; ++s) {
            if (x.bondTypes[static_cast<std::size_t>(s)] != 1) continue;
            const int16_t yIndex = x.neighbours[static_cast<std::size_t>(s)];
            const EngineAtom& y = molecule.atoms[static_cast<std::size_t>(yIndex)];
            if (y.firstMatch == p.firstMatch || (p.bangMatch != 0 && y.bangMatch == p.bangMatch) ||
                (p.plainMatch != 0 && y.plainMatch == p.plainMatch))
                continue;
            beta.positions[static_cast<std::size_t>(betaCount++)] = yIndex;
        }
        const NmrErrorCode code = IdentifyAtPositions(molecule, match, table, beta, 1, betaCount, &x, savedMatch);
        x.plainMatch = savedMatch;
        if (code != NmrErrorCode::Success) return code;
        if (betaCount > 0) AddAlphaBeta(molecule, match, nullptr, betaCount, AlphaBetaMode::UnknownBeta);
    }
    return NmrErrorCode::Success;
}

}  // namespace nmr
