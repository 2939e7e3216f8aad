// Every generator test program prints the generator's messages as quorvane4
// does, so that tests read them from the captured standard streams.
#include "Console.h"

namespace {
const MessageSink kBefore = SetMessageSink(PrintToConsole);
}  // namespace
