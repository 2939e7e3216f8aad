#include "FinalStructureChecks.h"

#include <string>

#include "SDWriter.h"
#include "Substructures.h"
#include "Symmetry.h"

bool AcceptSymmetry(Fragment* canon) {
    Symmetry* symmetry = Symmetry::GlobalPtr;
    return symmetry == nullptr || symmetry->RetroCheckSymmetryValue(canon) != 0;
}

bool WriteAcceptedStructure(const char* outputFileName, long& structures) {
    Substructures* substructures = Substructures::GlobalPtr;
    if (substructures == nullptr) {
        // The writer reports a file it cannot open or write.
        std::string name = outputFileName;
        if (!AppendCurrentFragToSDFile(name.data())) return false;
        structures += 1;
        return true;
    }
    char** lines = nullptr;
    int count = 0;
    WriteCurrentFragToMemory(lines, count);
    bool ok = true;
    if (substructures->RetroCheckStrings(lines, count) != 0) {
        // A record that cannot be written ends the run; the writer says so.
        if (AppendLinesToSDFile(outputFileName, lines, count))
            structures += 1;
        else
            ok = false;
    }
    for (int i = 0; i < count; ++i) delete[] lines[i];
    delete[] lines;
    return ok;
}
