// Console helpers: the final wait for one key press, the terminal test for
// progress lines and the program's clock.
#pragma once

// Waits for one key without echo when standard input is a terminal; returns
// at once otherwise, so batch runs and tests never block.
void WaitForKey();

// True when standard output is a terminal: progress lines, which rewrite
// themselves with carriage returns, are shown only there.
bool OutputIsTerminal();

// Milliseconds of a monotonic clock: the program's clock of 1000 ticks a
// second, for progress lines and run times.
long ClockTicks();
