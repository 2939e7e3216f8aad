// The ordinate table of a JCAMP-DX spectrum file: lines of an abscissa
// followed by ordinates in AFFN or in the compressed SQZ, DIF and DUP forms,
// or lines of X,Y pairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JcampHeader.h"

namespace nmr::analysis {

struct OrdinateTable {
    enum class Kind { None, Absolute, Difference };

    bool pairs = false;          // a table of X,Y pairs
    int64_t nPoints = 0;         // NPOINTS
    std::vector<int16_t> y;      // the ordinates, NPOINTS of them
    double divisor = 0.0;        // raw ordinate per stored unit: (MAXY / YFACTOR) x 0.002
    bool roundDown = false;      // ordinates rounded down (1H), else toward zero
    double firstAbscissa = 0.0;  // FIRSTX / XFACTOR: the X of point 0 as written on the lines
    double abscissaStep = 0.0;   // X step per point as written on the lines
    double tolerance = 0.0;      // largest accepted distance of a written X from the expected one
    int64_t next = 0;            // points decoded so far
    double value = 0.0;          // running raw ordinate: the last point decoded
    double difference = 0.0;     // the current DIF difference
    Kind last = Kind::None;      // what the last ordinate token was (a Y check value counts as none)
};

// Sets up a table from the header at the table's start (throws
// std::bad_alloc). method 0 (1H) rounds the ordinates down: the 1H analysis
// sums the heights of hundreds of points above a baseline measured on the
// same points, and a truncation toward zero, which makes one stored unit of
// everything from -1 to 1 raw units, would lower the points near zero
// unlike all others, by an amount that any offset of the ordinates changes.
// Other methods truncate toward zero. Returns why the header cannot scale a
// table, or nothing.
std::string StartOrdinateTable(const JcampHeader& header, bool pairs, int method, OrdinateTable& table);

// Decodes one data line of a running table. Returns why it cannot, or
// nothing.
std::string DecodeOrdinateLine(std::string_view line, OrdinateTable& table);

}  // namespace nmr::analysis
