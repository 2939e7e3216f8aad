// Analysis of a measured 1H spectrum: the signal groups get whole numbers of
// hydrogens that add up to the molecule's hydrogen count, each group is split
// into lines, singlets, doublets and triplets are recognised among them, and
// one shift per hydrogen goes into the list of its multiplicity class.
#pragma once

#include "nmr/analysis/MeasuredPoints.h"
#include "nmr/analysis/ShiftLists.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr::analysis {

// nuclei is the proposed structure's number of hydrogen atoms. Codes:
// Success; OneSignalOnly when fewer than two significant signals lie
// outside the solvent windows; NoIntegral when no integral of one hydrogen
// explains the groups (or the structure has no hydrogen); OutOfMemory.
NmrErrorCode AnalyzeProtonSpectrum(ShiftLists& lists, const MeasuredSpectrum& spectrum, int nuclei);

}  // namespace nmr::analysis
