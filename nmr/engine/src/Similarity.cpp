// The similarity-key correction. Until the keys and the table lookup are in
// place, no atom gets a key and no correction is made, as for a run without
// a similarity table.
#include "nmr/engine/Similarity.h"

namespace nmr {

NmrErrorCode BuildAtomKeys(EngineMolecule&, ExchangeRecord&) { return NmrErrorCode::Success; }

NmrErrorCode AddSimilarityCorrections(EngineMolecule&, ExchangeRecord&) { return NmrErrorCode::Success; }

void DecipherSimData(std::string&) {}

}  // namespace nmr
