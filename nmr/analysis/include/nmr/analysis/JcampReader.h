// Reader of the measured 1H or 13C spectrum: a JCAMP-DX text file as written
// by NMR spectrometer software, with its ordinate table in AFFN or in the
// compressed SQZ, DIF and DUP forms (with the Y check value), or as X,Y pairs.
// Only the header labels listed in JcampHeader.cpp are accepted; every other
// label ends the read with a failure.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "nmr/analysis/MeasuredPoints.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr::analysis {

// Why a file was not read: the line that stopped the read and what is wrong
// with it.
struct JcampFailure {
    int64_t lineNumber = 0;  // 1-based line of the file; 0 when the file has none
    std::string lineText;    // "Reading jcamp -> problem in line: " and the line, at most 256 characters
    std::string reason;      // what is wrong, such as "unknown label" or "MAXY missing or not above 0"

    // The reason, the line number and the line text in one text.
    std::string Describe() const;
};

// Longest number of points a spectrum file may declare (NPOINTS).
inline constexpr int64_t kMaxJcampPoints = int64_t{1} << 24;

// Longest line the reader keeps; the rest of a longer header line is
// skipped, and a longer data line is refused.
inline constexpr std::size_t kMaxJcampLine = 231;

// Reads the spectrum file for a method (0 1H, else 13C). The ordinates are
// scaled so that MAXY becomes 500 and made whole numbers: rounded down for
// 1H, so that every unit holds as many raw values on either side of zero,
// and truncated toward zero for 13C. Codes: Success with
// the spectrum set; SpectrumOpen when the file cannot be opened;
// OutOfMemory; SpectrumRead with the failure filled when the file does not
// pass the reading rules.
NmrErrorCode ReadJcampSpectrum(const std::string& path, int method, MeasuredSpectrum& spectrum,
                               JcampFailure& failure);

// The same on an open stream.
NmrErrorCode ReadJcampStream(std::istream& in, int method, MeasuredSpectrum& spectrum, JcampFailure& failure);

}  // namespace nmr::analysis
