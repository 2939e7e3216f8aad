#include "FinalStructureChecks.h"

#include <string>
#include <vector>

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
    std::vector<std::string> lines = WriteCurrentFragToMemory();
    std::vector<char*> text;
    for (std::string& line : lines) text.push_back(line.data());
    if (substructures->RetroCheckStrings(text.data(), static_cast<int>(text.size())) == 0) return true;
    // A record that cannot be written ends the run; the writer says so.
    if (!AppendLinesToSDFile(outputFileName, lines)) return false;
    structures += 1;
    return true;
}
