#include "FinalStructureChecks.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "SDWriter.h"
#include "Substructures.h"
#include "Symmetry.h"

bool AcceptSymmetry(Fragment* canon) {
    Symmetry* symmetry = Symmetry::GlobalPtr;
    return symmetry == nullptr || symmetry->RetroCheckSymmetryValue(canon) != 0;
}

namespace {
// Appends the record lines to the file as plain text; false when the file
// cannot be opened or written.
bool AppendLines(const char* fileName, char** lines, int count) {
    std::FILE* file = std::fopen(fileName, "a");
    if (file == nullptr) return false;
    bool written = true;
    for (int i = 0; i < count && written; ++i) written = std::fputs(lines[i], file) >= 0;
    if (std::fclose(file) != 0) written = false;
    return written;
}
}  // namespace

bool WriteAcceptedStructure(const char* outputFileName, long& structures) {
    Substructures* substructures = Substructures::GlobalPtr;
    if (substructures == nullptr) {
        // The writer reports a file it cannot open, and the run goes on.
        std::string name = outputFileName;
        if (AppendCurrentFragToSDFile(name.data())) structures += 1;
        return true;
    }
    char** lines = nullptr;
    int count = 0;
    WriteCurrentFragToMemory(lines, count);
    bool ok = true;
    if (substructures->RetroCheckStrings(lines, count) != 0) {
        if (AppendLines(outputFileName, lines, count)) {
            structures += 1;
        } else {
            std::cout << "\n**Error** Output file cannot be opened!" << std::flush;
            ok = false;
        }
    }
    for (int i = 0; i < count; ++i) delete[] lines[i];
    delete[] lines;
    return ok;
}
