#include "RunClock.h"

#include <unistd.h>

#include <chrono>

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

long ClockTicks() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
