// The program's entry: sets the run up from the data file, generates or
// filters, releases the run state and decides the exit code.
#include <cstdio>
#include <cstring>
#include <string>

#include "Console.h"
#include "NewElements.h"
#include "RunState.h"
#include "SDFilter.h"

namespace {
// How to call the program (for -h and --help).
void PrintUsage() {
    std::fputs(
        "Usage: quorvane4 [data-file] [output.sd]\n"
        "\n"
        "Generates every constitution that the data file allows (a molecular\n"
        "formula, a fragments file, constraints) into an SD file; or, when the data\n"
        "file names \"Editor input structures\", keeps the records of that SD file\n"
        "that satisfy its constraints.\n"
        "\n"
        "  data-file   the data file, asked for when left out (data/quorvane.dat).\n"
        "              A file it names that is not found from the current folder is\n"
        "              read from the data file's folder.\n"
        "  output.sd   the SD file the structures go to (qvan_out.sd); it is emptied\n"
        "              when the run starts. A filter run writes here when its\n"
        "              data file names no \"Editor output structures\" (else\n"
        "              edit_out.sd). No input file of the run is ever overwritten.\n"
        "  -h, --help  print this text and exit.\n"
        "\n"
        "The data file and its data types: generator/README.md.\n",
        stdout);
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return true;
    return false;
}
}  // namespace

int QuorvaneMain(int argc, char** argv) {
    // Help reads and writes no file: not even the default output is emptied.
    if (AsksForHelp(argc, argv)) {
        PrintUsage();
        return 0;
    }
    SetMessageSink(PrintToConsole);
    // File names of any length are taken whole.
    std::string dataFileName = argc > 1 ? argv[1] : "";
    std::string outputFileName = argc > 2 ? argv[2] : "qvan_out.sd";
    // A filter run takes the command line's output only when one is given:
    // its own default is edit_out.sd.
    int r = InitializeQuorvane(dataFileName, argc > 2 ? argv[2] : "");
    int exitCode = 0;
    if (r == 0) {
        Message() << "\nError while initializing...";
        WaitForKey();
        exitCode = 1;
    } else if (r == 1) {
        Message() << "\nInitialized successfully!\n";
        if (!GenerateStructures(outputFileName.c_str()).completed) exitCode = 1;
        WaitForKey();
    } else if (r == 2) {
        WaitForKey();
    } else if (r == kFilterRunFailed) {
        WaitForKey();
        exitCode = 1;
    }
    EndOpenLine();
    ReleaseRunState();
    FreeNewElements();
    std::fflush(stdout);
    return exitCode;
}
