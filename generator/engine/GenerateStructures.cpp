// The generation run: drives the tree depth-first, judges every complete
// structure, writes each new constitution once, prints progress and totals.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "Console.h"
#include "Constraint.h"
#include "Fragment.h"
#include "GenTree.h"
#include "RunState.h"
#include "SDWriter.h"
#include "FinalStructureChecks.h"
#include "Symmetry.h"
#include "Topology.h"

long StrGenerationStart = 0;
long StrGenerationEnd = 0;

namespace {
// Canonical code of the complete structure; false when the symmetry
// constraint rejects it. A structure without a bit to write (one atom of
// valence 1, as in HCl) has the empty code. Leaves the refinement state for
// FreeMemory.
bool FinalCode(Fragment* canon, MyList<int>* codes, std::vector<bool>& code) {
    int savedResonance = iResonance;
    iResonance = 1;
    canon->SetTopology(codes, 1);
    if (Symmetry::GlobalPtr != nullptr) {
        // The symmetry constraint counts classes with diastereotopic methyl
        // groups apart. The numbering starts from the topology classes again:
        // those splits pick one methyl of a pair by its place in the array,
        // and a numbering must not depend on that.
        std::vector<int> classes(canon->iAtomCount);
        for (int i = 0; i < canon->iAtomCount; ++i) classes[i] = canon->atoms[i]->Value(1);
        canon->GetMagneticEquivalence();
        bool accepted = AcceptSymmetry(canon);
        for (int i = 0; i < canon->iAtomCount; ++i) canon->atoms[i]->invariants[1]->value = classes[i];
        if (!accepted) {
            iResonance = savedResonance;
            return false;
        }
    }
    canon->UniqueNumbering();
    iResonance = savedResonance;
    std::unique_ptr<std::vector<bool>> bits(canon->ToBinaryFormat());
    code = bits != nullptr ? std::move(*bits) : std::vector<bool>();
    return true;
}

void FreeShared(Fragment* f) {
    int saved = f->iBondCount;
    f->iBondCount = 0;
    f->FreeMemory();
    f->iBondCount = saved;
}
}  // namespace

void GenerateStructures(const char* outputFileName) {
    CloseSDOutput();
    { std::ofstream empty(outputFileName, std::ios::trunc); }
    // Codes 5, 10, 9, 1, 4: element, free valence, neighbour count and the
    // spheres. The highest bond order (code 11) is left out: the structure
    // code does not hold bond orders, so numbering by it would give two bond
    // placements that the code treats as one different numberings and let
    // both be written.
    MyList<int> codes(5);
    for (int c : {4, 1, 9, 10}) codes.add(c);
    long structures = 0, isomers = 0;
    std::cout << "\rStructure " << 0 << std::flush;
    StrGenerationStart = ClockTicks();
    long lastProgress = StrGenerationStart;
    GenTree* tree = QuorvaningTree;
    bool allFixed = tree->iFirstFreeLevel + 1 == tree->iNumberOfLevels;

    for (;;) {
        while (tree->CreateLevel() != 0) {
        }
        int L = tree->CurrentLevel();
        if (L == tree->iFirstFreeLevel && !allFixed) break;
        Fragment* work = tree->pWorkFragment;
        if (tree->iBondUnitsLeft == 0 && work->atoms[0]->fragment->iAtomCount == iNumOfActiveAtoms) {
            isomers += 1;
            bool accepted = true;
            for (Constraint* c : RetroConstraints) {
                if (c->RetroCheck() == 0) {
                    accepted = false;
                    break;
                }
            }
            Fragment* canon = tree->pCanonFragment;
            if (accepted) {
                std::vector<bool> code;
                if (FinalCode(canon, &codes, code) && FinalSet.insert(code).second) {
                    if (!WriteAcceptedStructure(outputFileName, structures)) {
                        FreeShared(canon);
                        CloseSDOutput();
                        return;
                    }
                }
            }
            FreeShared(canon);
            long now = ClockTicks();
            if (now - lastProgress >= 200) {
                // Records reach the file at least as often as progress is shown.
                FlushSDOutput();
                std::cout << "\rStructure: " << structures << ", isomer: " << isomers << std::flush;
                lastProgress = ClockTicks();
            }
        }
        if (allFixed) break;
        tree->EleminateLevel();
    }
    CloseSDOutput();
    std::cout << "\rNumber of structures: " << structures << ", isomers: " << isomers;
    StrGenerationEnd = ClockTicks();
    std::cout << "\nTotal computation time: " << 0.001 * static_cast<double>(StrGenerationEnd - StrGenerationStart)
              << " sec.";
    // Without an output file name no record could be written: say so
    // instead of offering to save.
    if (!FinalSet.empty() && outputFileName[0] == '\0')
        std::cout << "\nNo output file name was given: the structures were not saved.";
    std::cout << "\nPress any key.." << std::flush;
    FinalSet.clear();
}
