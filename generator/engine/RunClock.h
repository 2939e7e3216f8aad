// The run's clock and the terminal test for progress lines.
#pragma once

// True when standard output is a terminal: progress lines, which rewrite
// themselves with carriage returns, are shown only there.
bool OutputIsTerminal();

// Milliseconds of a monotonic clock: the program's clock of 1000 ticks a
// second, for progress lines and run times.
long ClockTicks();
