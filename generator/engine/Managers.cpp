#include "Managers.h"

#include <algorithm>

#include "Fragment.h"
#include "GenTree.h"
#include "ManagingConstrContainer.h"
#include "PossibleBond.h"
#include "RunState.h"

DefaultManagConstr* DefaultManagConstr::GlobalPtr = nullptr;

namespace {
bool BondComparison(PossibleBond* a, PossibleBond* b) {
    return a->pAtom1->FreeValence() + a->pAtom2->FreeValence() < b->pAtom1->FreeValence() + b->pAtom2->FreeValence();
}
bool IsNotConnected(PossibleBond* pb) { return pb->iOrder == 0; }
}  // namespace

void ManagingConstraint::Dismiss() {
    if (ManagingConstraints != nullptr) ManagingConstraints->DismissIfTop(this);
}

void BondContainer::Preprocess() {
    // A stable sort keeps runs reproducible across standard libraries.
    std::stable_sort(candidates.begin(), candidates.end(), BondComparison);
    if (!candidates.empty()) std::stable_partition(candidates.begin(), candidates.end(), IsNotConnected);
}

DefaultManagConstr::DefaultManagConstr(int priority) : ManagingConstraint(priority) {
    BondContainers.resize(iMaxLevelNumber + 1);
    type = kDefaultManagConstrType;
    GlobalPtr = this;
}

DefaultManagConstr::~DefaultManagConstr() {
    BondContainers.clear();
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

void DefaultManagConstr::Reset(Atom*, Atom*, int, int) {
    BondContainer& c = BondContainers[QuorvaningTree->CurrentLevel()];
    c.candidates.clear();
    c.iTopBoundary = 0;
}

void DefaultManagConstr::AddNewBond(PossibleBond* pb) {
    BondContainers[QuorvaningTree->CurrentLevel()].candidates.push_back(pb);
}

bool DefaultManagConstr::SuggestNewBond() {
    int L = QuorvaningTree->CurrentLevel();
    BondContainer& c = BondContainers[L];
    if (c.iTopBoundary == 0) c.Preprocess();
    while (c.iTopBoundary < c.candidates.size()) {
        PossibleBond* pb = c.candidates[c.iTopBoundary++];
        if (pb->bExcluded || (pb->ppStatus[L] != nullptr && pb->ppStatus[L]->bTried)) continue;
        GenTreeLevel* lv = QuorvaningTree->ppLevels[L].get();
        lv->iAtomPos1 = pb->pAtom1->position;
        lv->iAtomPos2 = pb->pAtom2->position;
        lv->iOrderBefore = pb->iOrder;
        lv->iOrderStep = 1;
        return true;
    }
    return false;
}

BondingFragment::BondingFragment(int priority) : ManagingConstraint(priority) { type = kBondingFragmentType; }

void BondingFragment::Initialize() {
    if (QuorvaningTree == nullptr || !QuorvaningTree->bInputApplied) return;
    Fragment* work = QuorvaningTree->pWorkFragment.get();
    pAnchorAtom = work->atoms[0];
    for (int i = 1; i < work->iAtomCount; ++i)
        if (work->atoms[i]->fragment->iAtomCount > pAnchorAtom->fragment->iAtomCount) pAnchorAtom = work->atoms[i];
    bInitialized = true;
}

bool BondingFragment::WillManage() {
    return pAnchorAtom->fragment->iAtomCount != QuorvaningTree->pWorkFragment->iAtomCount;
}

bool BondingFragment::SuggestNewBond() {
    DefaultManagConstr* manager = DefaultManagConstr::GetGlobalPtr();
    GenTreeLevel* lv = QuorvaningTree->ppLevels[QuorvaningTree->CurrentLevel()].get();
    Fragment* work = QuorvaningTree->pWorkFragment.get();
    while (manager->SuggestNewBond()) {
        Fragment* F = pAnchorAtom->fragment;
        bool in1 = work->atoms[lv->iAtomPos1]->fragment == F;
        bool in2 = work->atoms[lv->iAtomPos2]->fragment == F;
        if (in1 != in2) return true;
    }
    return false;
}

void BondingFragment::AcceptNewBond(int accepted) {
    if (DefaultManagConstr::GetGlobalPtr() != nullptr) DefaultManagConstr::GetGlobalPtr()->AcceptNewBond(accepted);
}
