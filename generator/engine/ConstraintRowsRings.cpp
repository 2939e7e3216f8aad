// Data-file rows of the ring constraints ("Cycles", "CSizes", "Cycle atom
// tag") and of the strain rules ("Strain 1" to "Strain 7").

#include "ConstraintDataTypes.h"
#include "Cycles.h"
#include "DataInteger.h"
#include "Exceptions.h"
#include "Hybridization.h"
#include "ConstraintLineGrammar.h"
#include "Strain.h"

namespace {

// Adds an instance to the one Cycles of the run, making and filing the
// container on first use.
void AddToCycles(Constraint* instance, bool retro) {
    bool created = Cycles::GlobalPtr == nullptr;
    if (created) new Cycles;  // the constructor sets Cycles::GlobalPtr
    Cycles::GlobalPtr->AddNewInstance(instance, true, retro);
    if (created)
        FileAtFront(Cycles::GlobalPtr, {&ActiveConstraints, &RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
}

// The size keys of "CSizes" and "Cycle atom tag", after min/MIN and max/MAX.
std::vector<SpecifierKey> SizeKeys(int& min, int& max, int& minSize, int& maxSize) {
    std::vector<SpecifierKey> keys = MinMaxKeys(min, max);
    keys.push_back({{"maxsize", "MAXSIZE"}, &maxSize, 3, "MAXSIZE"});
    keys.push_back({{"minsize", "MINSIZE"}, &minSize, 3, "MINSIZE"});
    return keys;
}

template <class Hybrid>
void AddToHybridization(Constraint* strain) {
    bool created = Hybrid::GlobalPtr == nullptr;
    if (created) new Hybrid;  // the constructor sets Hybrid::GlobalPtr
    Hybrid::GlobalPtr->AddNewInstance(strain, true, false);
    if (created) FileAtFront(Hybrid::GlobalPtr, {&ActiveConstraints, &ConstraintsToInitialize, &AllConstraints});
}

}  // namespace

int EvaluateCycles(std::istringstream& line) {
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, "Cycles", 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    auto* instance = MakeConstraint<NumberOfCycles>("Cycles", min, max);
    if (instance == nullptr) return 0;
    FileAtFront(instance, {&AllConstraints});
    AddToCycles(instance, true);
    return 1;
}

int EvaluateCSizes(std::istringstream& line) {
    int min = -1, max = -1, minSize = -1, maxSize = -1;
    if (!ReadSpecifiers(line, "CSizes", 10, SizeKeys(min, max, minSize, maxSize), true, &min, &max)) return 0;
    auto* instance = MakeConstraint<CycleSizes>("CSizes", min, max, minSize, maxSize);
    if (instance == nullptr) return 0;
    FileAtFront(instance, {&AllConstraints});
    AddToCycles(instance, true);
    return 1;
}

int EvaluateCycleAtomTag(std::istringstream& line, int* atom) {
    if (!ReadTaggedAtom(line, "Cycle atom tag", atom)) return 0;
    int min = -1, max = -1, minSize = -1, maxSize = -1;
    if (!ReadSpecifiers(line, "Cycle atom tag", 10, SizeKeys(min, max, minSize, maxSize), false, &min, &max))
        return 0;
    auto* instance = MakeConstraint<CycleAtomTag>("Cycle atom tag", *atom, min, max, minSize, maxSize);
    if (instance == nullptr) return 0;
    AddToCycles(instance, true);
    FileAtFront(instance, {&AllConstraints});
    return 1;
}

int EvaluateStrain(std::istringstream& line, int strainNumber) {
    Constraint* strain = nullptr;
    switch (strainNumber) {
        case 1: strain = new Strain1; break;
        case 2: strain = new Strain2; break;
        case 3: strain = new Strain3; break;
        case 4: strain = new Strain4; break;
        case 5: strain = new Strain5; break;
        case 6: strain = new Strain6; break;
        default: {
            int n = 4;
            ReadDataInteger(line, n);
            strain = new Strain7(4, 7, Strain7PartnerLimit(n));
            break;
        }
    }
    FileAtFront(strain, {&AllConstraints});
    // Rules 3, 5, 6 and 7 are also judged on the finished structure, since
    // their sp2 atoms may still change after a bond showed the arrangement.
    bool finished = strainNumber == 3 || strainNumber >= 5;
    AddToCycles(strain, finished);
    if (strainNumber == 4)
        AddToHybridization<Sp1_Hybridization>(strain);
    else if (strainNumber != 1 && strainNumber != 2)
        AddToHybridization<Sp2_Hybridization>(strain);
    return 1;
}
