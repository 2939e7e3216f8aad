// The header of a JCAMP-DX spectrum file: the labelled data records the
// reader needs, and what each accepted label does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nmr/analysis/MeasuredPoints.h"

namespace nmr::analysis {

struct JcampHeader {
    int dataType = 0;             // code from DATA TYPE (0 = not given)
    int xUnits = 0;               // code from XUNITS or UNITS: the value's length, 2 for HZ
    int yUnits = 0;               // code from YUNITS, YLABEL or UNITS
    std::optional<double> nPoints;
    double xFactor = 0.0;         // 0.0 = not given
    double yFactor = 0.0;
    std::optional<double> firstX;
    std::optional<double> firstY;
    std::optional<double> lastX;
    std::optional<double> minX;
    std::optional<double> minY;
    std::optional<double> maxX;
    std::optional<double> maxY;
    double observeFrequency = 0.0;  // MHz
    std::optional<double> offset;   // shift of the first point in ppm ($OFFSET)
    Solvent solvent = Solvent::None;
};

// What a header line asks of the reader beyond the values it sets.
enum class HeaderStep {
    Continue,
    EndTable,     // a "$" record: a running ordinate table ends
    StartTable,   // an ordinate table in the X++(Y..Y) form begins
    StartPairs,   // a table of X,Y pairs begins
    Finish,       // END, or the imaginary table: the read ends when the header is complete
    Fail,         // the label is unknown or unsupported; reason says which
};

struct HeaderResult {
    HeaderStep step = HeaderStep::Continue;
    std::string reason;
};

// Applies one line that begins "##" to the header.
HeaderResult ApplyHeaderLine(std::string_view line, JcampHeader& header);

// The first item the header lacks: 1 DATA TYPE, 2 XUNITS, 3 YUNITS,
// 4 XFACTOR, 5 YFACTOR, 6 NPOINTS, 7 FIRSTX, 8 LASTX, 9 FIRSTY; 0 when all
// are present.
int CheckJcampHeader(const JcampHeader& header);

// The label of a missing item of CheckJcampHeader.
const char* MissingItemLabel(int item);

}  // namespace nmr::analysis
