// Shift prediction by substructure match. Until the matcher is in place every
// site keeps the shift "not estimated" its record starts with.
#include "nmr/engine/SubstructureMatch.h"

namespace nmr {

NmrErrorCode PredictShifts(EngineMolecule&) { return NmrErrorCode::Success; }

}  // namespace nmr
