// Predicted multiplicities of proton signals by first-order coupling rules,
// for the class-by-class comparison of a 1H spectrum.
#pragma once

#include "nmr/engine/EngineMolecule.h"

namespace nmr {

// Writes into the six pattern slots of every prediction record the possible
// multiplicities of its proton signal in order of preference: 1 singlet,
// 2 doublet, 3 triplet, 4 quartet, 5 quintet or more; 6 ends the list; 0
// means no defined multiplicity. Does nothing in a 13C prediction.
void PredictMultiplicities(EngineMolecule& molecule);

}  // namespace nmr
