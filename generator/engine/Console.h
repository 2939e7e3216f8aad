// Console helpers: the final wait for one key press.
#pragma once

// Waits for one key without echo when standard input is a terminal; returns
// at once otherwise, so batch runs and tests never block.
void WaitForKey();

// Milliseconds of a monotonic clock: the program's clock of 1000 ticks a
// second, for progress lines and run times.
long ClockTicks();
