// The process-wide message buffer of the library and its framing.
#include "nmr/engine/MessageBuffer.h"

namespace nmr {

namespace {
std::string& Buffer()
{
    static std::string buffer;
    return buffer;
}
}  // namespace

void SetErrorText(std::string_view text)
{
    std::string framed = "Error: ";
    framed.append(text);
    framed.append("!\n");
    if (framed.size() > kMessageBufferLength) framed.resize(kMessageBufferLength);
    Buffer() = std::move(framed);
}

void ClearMessageBuffer() { Buffer().clear(); }

const std::string& MessageBufferText() { return Buffer(); }

}  // namespace nmr
