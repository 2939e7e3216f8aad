// The raw ordinates and the axis of a JCAMP-DX file whose table is in the
// compressed SQZ, DIF and DUP forms, read here apart from the library's
// reader: the tests change the ordinates of a measured spectrum as they
// were measured and write the file again.
#pragma once

#include <string>

#include "JcampWriter.h"

namespace nmrtest {

// The file's frequency, offset, abscissas, solvent and raw ordinates (every
// point of the table, the Y check values not repeated). Fails the test on a
// line it cannot read.
JcampSpectrum ReadRawJcamp(const std::string& text);

}  // namespace nmrtest
