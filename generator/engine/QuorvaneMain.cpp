// The program's entry: sets the run up from the data file, generates or
// filters, releases the run state and decides the exit code.
#include <cstdio>
#include <string>

#include "Console.h"
#include "NewElements.h"
#include "RunState.h"
#include "SDFilter.h"

int QuorvaneMain(int argc, char** argv) {
    SetMessageSink(PrintToConsole);
    // File names of any length are taken whole.
    std::string dataFileName = argc > 1 ? argv[1] : "";
    std::string outputFileName = argc > 2 ? argv[2] : "qvan_out.sd";
    int r = InitializeQuorvane(dataFileName);
    int exitCode = 0;
    if (r == 0) {
        Message() << "\nError while initializing...";
        WaitForKey();
        exitCode = 1;
    } else if (r == 1) {
        Message() << "\nInitialized succesfully!\n";
        if (!GenerateStructures(outputFileName.c_str()).completed) exitCode = 1;
        WaitForKey();
    } else if (r == 2) {
        WaitForKey();
    } else if (r == kFilterRunFailed) {
        WaitForKey();
        exitCode = 1;
    }
    ReleaseRunState();
    FreeNewElements();
    std::fflush(stdout);
    return exitCode;
}
