// The prediction driver: every step of a prediction in its order, each run
// only while the code is still 0; in the ranking library the results step
// always runs last.
#include "nmr/engine/PredictMolecule.h"

#include <new>

#include "nmr/engine/PredictionProtocol.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Rings.h"
#include "nmr/engine/Similarity.h"
#include "nmr/engine/SubstructureMatch.h"
#include "nmr/engine/Symmetry.h"
#include "nmr/engine/Tables.h"

namespace nmr {

namespace {

NmrErrorCode NewSettings(const ExchangeRecord& exchange)
{
    auto settings = std::make_unique<EngineSettings>();
    settings->nucleus = exchange.nucleus;
    settings->keepData = exchange.keepData;
    settings->mode = 1;
    Prediction().settings = std::move(settings);
    return NmrErrorCode::Success;
}

NmrErrorCode NewMolecule(std::unique_ptr<EngineMolecule>& molecule, const ExchangeRecord& exchange)
{
    try {
        molecule = std::make_unique<EngineMolecule>();
    } catch (const std::bad_alloc&) {
        return NmrErrorCode::MoleculeAllocation;
    }
    molecule->atoms.assign(exchange.a.size(), EngineAtom{});
    return NmrErrorCode::Success;
}

// Steps 1 to 14: the molecule, the tables, rings, shifts, symmetry and the
// similarity correction.
NmrErrorCode RunSteps(std::unique_ptr<EngineMolecule>& molecule, ExchangeRecord& exchange)
{
    NmrErrorCode code = NmrErrorCode::Success;
    auto step = [&code](auto&& run) {
        if (code == NmrErrorCode::Success) code = run();
    };
    if (exchange.a.empty()) code = NmrErrorCode::NoAtomsInRecord;
    step([&] { return NewSettings(exchange); });
    step([&] {
        BondAtomsToPositions(exchange);
        return NmrErrorCode::Success;
    });
    step([&] { return NewMolecule(molecule, exchange); });
    step([&] { return SetAtomTypes(*molecule, exchange); });
    step([&] { return SetNeighboursAndHydrogens(*molecule, exchange); });
    step([&] { return NormaliseNitroGroups(*molecule, exchange); });
    step([&] { return molecule->nAtoms == 0 ? NmrErrorCode::EstimationImpossible : NmrErrorCode::Success; });
    step([&] { return LoadTables(exchange.tableFolder, Prediction().settings->nucleus); });
    step([&] { return PerceiveRings(*molecule); });
    step([&] { return PredictShifts(*molecule); });
    step([&] { return FindSymmetryClasses(*molecule); });
    if (!kAnalysisLibrary) {
        step([&] { return BuildAtomKeys(*molecule, exchange); });
        step([&] { return AddSimilarityCorrections(*molecule, exchange); });
    }
    return code;
}

}  // namespace

NmrErrorCode PredictMolecule(std::unique_ptr<EngineMolecule>& molecule, ExchangeRecord& exchange)
{
    // A prediction the caller did not release ends here, so nothing of it
    // mixes with this one.
    ReleasePrediction(molecule);
    NmrErrorCode code = NmrErrorCode::Success;
    try {
        code = RunSteps(molecule, exchange);
    } catch (const std::bad_alloc&) {
        code = NmrErrorCode::OutOfMemory;
    }
    if (kAnalysisLibrary) return code;
    return WritePredictionProtocol(molecule.get(), exchange, code);
}

void ReleasePrediction(std::unique_ptr<EngineMolecule>& molecule)
{
    Prediction().Release();
    molecule.reset();
}

}  // namespace nmr
