// The result file of a ranking call: one line per candidate, in SD-file
// order. The first number combines the line's category (tens) with the
// candidate's prediction code (units): 0 a clean comparison, 10 a
// multiplicity mismatch, 20 more predicted than measured nuclei, 30 no pair
// compared or a failed prediction, 40 a spectrum without nuclei.
#pragma once

#include <ostream>
#include <string>

#include "nmr/ranking/ShiftComparison.h"

namespace nmr {

// The line of a compared candidate, ended by a line feed.
std::string FormatResultLine(const ComparisonResult& result);

void WriteResultLine(std::ostream& file, const ComparisonResult& result);

// The line of a candidate whose prediction failed: 30, a tab and the
// message, which is framed as "Error: <text>!\n".
void WritePredictionFailure(std::ostream& file, const std::string& message);

}  // namespace nmr
