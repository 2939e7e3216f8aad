#include "Messages.h"

namespace {
MessageSink installed = nullptr;
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink before = installed;
    installed = sink;
    return before;
}

void Report(MessageStream stream, const std::string& text) {
    if (installed != nullptr && !text.empty()) installed(stream, text);
}
