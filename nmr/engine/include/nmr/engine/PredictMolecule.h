// The one entry of the shift-prediction engine.
#pragma once

#include <memory>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Builds the engine molecule of the record and predicts its shifts. The
// molecule is stored as soon as it exists, also when a later step fails; the
// caller releases it with ReleasePrediction after each molecule. In the
// ranking library the result is also left in exchange.status (with its text
// in errMssg); the analysis library stops after the symmetry step and leaves
// the record's results alone.
NmrErrorCode PredictMolecule(std::unique_ptr<EngineMolecule>& molecule, ExchangeRecord& exchange);

// Frees the settings, the prediction records, the contribution list,
// gSubList and the molecule. Safe with a null molecule.
void ReleasePrediction(std::unique_ptr<EngineMolecule>& molecule);

}  // namespace nmr
