// A small JCAMP-DX writer for the tests: a spectrum's raw ordinates written
// with a Bruker-like header in one of the table forms the reader accepts, and
// text edits for the awkward files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nmrtest {

enum class JcampForm {
    Affn,        // plain numbers separated by blanks
    Sqz,         // every ordinate in SQZ form
    Dif,         // DIF form, every difference written out, Y check on each next line
    DifDup,      // DIF form with DUP counts, Y check on each next line
    DifDupLastCheck,  // as DifDup, with a last line that repeats the last ordinate
    Pairs,       // one X,Y pair a line
};

struct JcampSpectrum {
    std::string solvent = "CDCl3";     // value of $SOLVENT (empty: no record)
    double frequency = 400.0;          // .OBSERVE FREQUENCY, MHz
    double offset = 12.0;              // $OFFSET, ppm of the first point
    double firstX = 4800.0;            // Hz
    double lastX = -400.0;             // Hz
    double xFactor = 1.0;
    double yFactor = 1.0;
    double maxY = 0.0;                 // 0: the largest magnitude of an ordinate x YFACTOR
    std::vector<int64_t> y;            // raw ordinates, NPOINTS of them
};

// The file text: header, table in the form and "##END=". Lines are at most
// width characters.
std::string WriteJcamp(const JcampSpectrum& spectrum, JcampForm form, std::size_t width = 80);

// Text edits: drop every line that begins with the label ("##MAXY="), put a
// line in front of the first line that begins with the label, or replace the
// first such line.
std::string DropLabel(const std::string& text, const std::string& label);
std::string InsertBefore(const std::string& text, const std::string& label, const std::string& line);
std::string ReplaceLabel(const std::string& text, const std::string& label, const std::string& line);

// Encodings of one value in the compressed forms.
std::string Sqz(int64_t value);
std::string Dif(int64_t difference);
std::string Dup(int64_t count);

// The spectrum's ordinates as the reader scales them for the method: raw / d
// with d = (MAXY / YFACTOR) x 0.002 in single precision, rounded down for 1H
// (method 0) and toward zero otherwise, the last point dropped.
std::vector<int16_t> ExpectedOrdinates(const JcampSpectrum& spectrum, int method);

}  // namespace nmrtest
