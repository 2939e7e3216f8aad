#include "RunState.h"

#include "Constraint.h"
#include "Fragment.h"
#include "GenTree.h"
#include "ManagingConstrContainer.h"
#include "Invariant.h"
#include "OutputFiles.h"
#include "SDWriter.h"
#include "StructureCode.h"
#include "TaggedAtomClasses.h"
#include "ZeroFragment.h"

void ReleaseRunState() {
    CloseSDOutput();
    ForgetRunInputs();
    delete QuorvaningTree;
    QuorvaningTree = nullptr;
    for (Constraint* c : AllConstraints) {
        if (c->bInitialized) c->Uninitialize();
        delete c;
    }
    AllConstraints.clear();
    ActiveConstraints.clear();
    RetroConstraints.clear();
    ConstraintsToInitialize.clear();
    delete ManagingConstraints;
    ManagingConstraints = nullptr;
    ReleaseInputState();
}

void ReleaseInputState() {
    if (ppFragments != nullptr) {
        // The parts share the atoms of fragment 0, which frees them last.
        for (int i = 1; i < iNumberOfFragments; ++i) delete ppFragments[i];
        if (iNumberOfFragments > 0) delete ppFragments[0];
        delete[] ppFragments;
        ppFragments = nullptr;
        iNumberOfFragments = 0;
    }
    delete plInvariantList;
    plInvariantList = nullptr;
    delete plIsomorphismInvList;
    plIsomorphismInvList = nullptr;
    delete pBitOffsets;
    pBitOffsets = nullptr;
    FreeDefinedChemSymbols();
    iNumberOfAtoms = 0;
    iNumOfActiveAtoms = 0;
    iNumberOfBonds = 0;
}
