// Data-file rows of the substructure and symmetry constraints:
// "Substructures" and "Topological symmetry".
#include <string>

#include "ConstraintDataTypes.h"
#include "Exceptions.h"
#include "ConstraintLineGrammar.h"
#include "NamedFiles.h"
#include "OutputFiles.h"
#include "Substructures.h"
#include "Symmetry.h"

namespace {
// The query file name: the characters up to the first blank, which is
// consumed. The name is taken whole, however long.
std::string ReadFileName(std::istringstream& line) {
    std::string name;
    int c;
    while ((c = line.get()) != EOF && c != ' ' && c != '\t') name.push_back(static_cast<char>(c));
    return name;
}
}  // namespace

int EvaluateSubstructures(std::istringstream& line, const std::string& dataFileName) {
    const char* type = "Substructures";
    std::string file = FileNamedInDataFile(ReadFileName(line), dataFileName);
    // The query is read again for every record judged: no output may
    // overwrite it.
    NoteRunInput("substructure query", file);
    line >> std::ws;
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, type, 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    auto* instance = MakeConstraint<SubstrInstance>(type, file.c_str(), min, max);
    if (instance == nullptr) return 0;
    FileAtFront(instance, {&AllConstraints});
    bool created = Substructures::GlobalPtr == nullptr;
    if (created) Substructures::GlobalPtr = new Substructures;
    Substructures::GlobalPtr->AddNewInstance(instance, true, true);
    if (created) FileAtFront(Substructures::GlobalPtr, {&ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateTopologicalSymmetrie(std::istringstream& line) {
    const char* type = "Topological symmetry";
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, type, 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    auto* symmetry = MakeConstraint<Symmetry>(type, min, max);
    if (symmetry == nullptr) return 0;
    Symmetry::GlobalPtr = symmetry;
    FileAtFront(symmetry, {&ConstraintsToInitialize, &AllConstraints});
    return 1;
}
