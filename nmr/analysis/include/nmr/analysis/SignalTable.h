// The table of signals an analysis writes: per signal its shift, the nuclei
// it stands for and its multiplicity class, as the ranking library takes
// them for its measured signals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nmr/analysis/ShiftLists.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr::analysis {

// Pattern of a signal whose multiplicity class was not determined.
inline constexpr int16_t kUndeterminedPattern = 100;

struct SignalTable {
    std::vector<float> shifts;     // ppm
    std::vector<int16_t> nNuclei;  // nuclei in the signal
    std::vector<int16_t> pattern;  // 1H 1 singlet, 2 doublet, 3 triplet; 13C 0 or 1 (method 2); 100 undetermined

    std::size_t Rows() const { return shifts.size(); }
};

// One row per run of nuclei of equal shift in a class, classes 0 to 5 in
// order. method is 0 (1H) or 1 (13C). Codes: Success, OutOfMemory.
NmrErrorCode FillSignalTable(const ShiftLists& lists, int method, SignalTable& table);

// Writes "Shift\tnNuclei\tPattern\n" and one line a row, or for an empty
// table the text "Error: Not possible to analyze spectrum". Codes: Success,
// ResultFileOpen when the file cannot be created or written.
NmrErrorCode WriteSignalTable(const std::string& path, const SignalTable& table);

}  // namespace nmr::analysis
