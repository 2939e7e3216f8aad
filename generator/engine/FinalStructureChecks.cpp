#include "FinalStructureChecks.h"

#include <string>

#include "SDWriter.h"

bool AcceptSymmetry(Fragment*) { return true; }

bool WriteAcceptedStructure(const char* outputFileName, long& structures) {
    structures += 1;
    std::string name = outputFileName;
    AppendCurrentFragToSDFile(name.data());
    return true;
}
