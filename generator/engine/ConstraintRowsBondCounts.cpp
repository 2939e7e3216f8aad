// Data-file rows of the bond-count constraints: "Double bonds",
// "Triple bonds", "Rings" and "Fixed bond".

#include "BondCountConstraints.h"
#include "ConstraintDataTypes.h"
#include "DataInteger.h"
#include "Exceptions.h"
#include "ConstraintLineGrammar.h"
#include "Messages.h"

namespace {
// Reads the MIN/MAX specifiers of a line that requires one of them.
int ReadMinMax(std::istringstream& line, const char* type, int& min, int& max) {
    return ReadSpecifiers(line, type, 5, MinMaxKeys(min, max), true, &min, &max);
}
}  // namespace

int EvaluateDoubleBonds(std::istringstream& line) {
    int min = -1, max = -1;
    if (!ReadMinMax(line, "Double bonds", min, max)) return 0;
    auto* instance = MakeConstraint<NumberOfDoubleBonds>("Double bonds", min, max);
    if (instance == nullptr) return 0;
    FileAtFront(instance, {&ConstraintsToInitialize, &AllConstraints});
    bool created = DoubleBonds::GlobalPtr == nullptr;
    if (created) DoubleBonds::GlobalPtr = new DoubleBonds;
    DoubleBonds::GlobalPtr->AddNewInstance(instance, true, true);
    if (created)
        FileAtFront(DoubleBonds::GlobalPtr,
                    {&ActiveConstraints, &RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateTripleBonds(std::istringstream& line) {
    int min = -1, max = -1;
    if (!ReadMinMax(line, "Triple bonds", min, max)) return 0;
    auto* c = MakeConstraint<TripleBonds>("Triple bonds", min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, {&ActiveConstraints, &RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateRings(std::istringstream& line) {
    int min = -1, max = -1;
    if (!ReadMinMax(line, "Rings", min, max)) return 0;
    auto* c = MakeConstraint<Rings>("Rings", min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, {&ActiveConstraints, &RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateFixedBond(std::istringstream& line) {
    int a = -100, b = -100;
    ReadDataInteger(line, a);
    ReadDataInteger(line, b);
    if (a == -100 || b == -100) {
        ErrorMessage() << "**Error** No tagged atom number in 'Fixed bond'." << '\n';
        return 0;
    }
    FileAtFront(new FixedBond(ZeroBased(a), ZeroBased(b)), {&ConstraintsToInitialize, &AllConstraints});
    return 1;
}
