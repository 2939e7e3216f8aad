// Results and status of a prediction in the exchange record. Until the
// per-atom results and protocols are written, only the status is set.
#include "nmr/engine/PredictionProtocol.h"

namespace nmr {

NmrErrorCode WritePredictionProtocol(EngineMolecule*, ExchangeRecord& exchange, NmrErrorCode code)
{
    exchange.status = code;
    return code;
}

}  // namespace nmr
