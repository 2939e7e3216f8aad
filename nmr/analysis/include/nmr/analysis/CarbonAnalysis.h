// Analysis of a measured 13C spectrum: each signal group gets a whole number
// of carbons so that the spectrum accounts for the molecule's carbon count,
// and that many nuclei are placed inside the group where its running
// integral passes the middle of each carbon's share. With method 2 the sign
// of a group's peaks decides its class; otherwise the class is undetermined.
#pragma once

#include "nmr/analysis/MeasuredPoints.h"
#include "nmr/analysis/ShiftLists.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr::analysis {

// nuclei is the proposed structure's number of carbon atoms, method the
// host's (1, 2 or 3). Codes: Success, OutOfMemory.
NmrErrorCode AnalyzeCarbonSpectrum(ShiftLists& lists, const MeasuredSpectrum& spectrum, int nuclei, int method);

}  // namespace nmr::analysis
