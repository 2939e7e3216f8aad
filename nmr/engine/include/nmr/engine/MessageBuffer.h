// The library's buffer of the last message, and the texts of the result codes.
// Engine steps that fail with MessageWritten have put their text here; the
// library entries copy it into the answer for the host.
#pragma once

#include <string>
#include <string_view>

#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Longest text the buffer holds (it is a 512-character buffer).
inline constexpr std::size_t kMessageBufferLength = 511;

// MessageBuffer = "Error: <text>!\n", cut to the buffer's length.
void SetErrorText(std::string_view text);

void ClearMessageBuffer();

// The current contents of MessageBuffer.
const std::string& MessageBufferText();

// Formats the text of a result code (at most 255 characters) and passes it to
// SetErrorText. The paths are those the library's driver passes: the ranking
// library its SD file and result file, the analysis library its molfile,
// spectrum file and signal table file.
void ReportErrorCode(NmrErrorCode code, int method, std::string_view firstPath,
                     std::string_view secondPath, std::string_view thirdPath = {});

// The text ReportErrorCode formats, without the "Error: ...!\n" frame.
std::string ResultCodeText(NmrErrorCode code, int method, std::string_view firstPath,
                           std::string_view secondPath, std::string_view thirdPath = {});

}  // namespace nmr
