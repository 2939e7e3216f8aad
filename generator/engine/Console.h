// The console program quorvane4: its entry, the printer of the generator's
// messages and the final wait for one key press.
#pragma once
#include <string>

#include "Messages.h"

// The program: parses the command line, runs, releases; returns the exit code.
int QuorvaneMain(int argc, char** argv);

// The message sink of the program: output messages go to standard output,
// which is flushed after each so that progress lines show at once; error
// messages go to the error stream after what standard output holds.
void PrintToConsole(MessageStream stream, const std::string& text);

// Waits for one key without echo when standard input and standard output
// are both terminals, after the prompt "Press any key.."; returns at once,
// and says nothing, otherwise, so batch runs, redirected runs and tests
// never block and never see a prompt.
void WaitForKey();

// Ends the line standard output was left on, so the program's last message
// stands on a line of its own.
void EndOpenLine();
