// The last step of a prediction in the ranking library: the results, the
// protocol texts and the status written back into the exchange record.
#pragma once

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Runs whatever the code of the earlier steps; returns the final status,
// which is also left in exchange.status.
NmrErrorCode WritePredictionProtocol(EngineMolecule* molecule, ExchangeRecord& exchange, NmrErrorCode code);

}  // namespace nmr
