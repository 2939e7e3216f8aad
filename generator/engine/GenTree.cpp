#include "GenTree.h"


#include "Atom.h"
#include "Constraint.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "ManagingConstrContainer.h"
#include "Messages.h"
#include "PossibleBond.h"
#include "RunState.h"
#include "ZeroFragment.h"

GenTree* QuorvaningTree = nullptr;

namespace {
// Raises (or, with a negative step, lowers) the order of the existing bond
// between a and b, with both atoms' bond-order sums and sp states.
void ChangeBondOrder(Atom* a, Atom* b, int step) {
    if (Bond* entry = a->BondTo(b)) entry->info->order += step;
    a->invariants[kBondOrderSum]->NewValue(a->BondSum() + step);
    b->invariants[kBondOrderSum]->NewValue(b->BondSum() + step);
    a->iSpState -= step;
    b->iSpState -= step;
}
}  // namespace

GenTree::GenTree()
    : SearchState(iMaxLevelNumber - 1),
      iNumberOfLevels(iMaxLevelNumber),
      iFirstFreeLevel(static_cast<ZeroFragment*>(ppFragments[0])->levels) {
    pWorkFragment = std::make_unique<Fragment>(0);
    Fragment* work = pWorkFragment.get();
    FragSummation(work, ppFragments + 1, ppFragments + iNumberOfFragments);
    pWorkFragment->PresortAtoms();
    int n = pWorkFragment->iAtomCount;
    for (int i = 0; i < n; ++i) pWorkFragment->atoms[i]->position = i;
    pCanonFragment = std::make_unique<Fragment>(work);

    for (int i = 0; i <= iNumberOfLevels; ++i) {
        ppLevels.push_back(std::make_unique<GenTreeLevel>(i));
        ppLevels[i]->bCheckDuplicates = i > iFirstFreeLevel;
    }

    iCandidateRow = static_cast<size_t>(n);
    candidates.assign(iCandidateRow * iCandidateRow, nullptr);
    int serial = 0;
    for (int i = 0; i < n; ++i) {
        Atom* ai = pWorkFragment->atoms[i];
        for (int j = 0; j < i; ++j) {
            ownedCandidates.push_back(std::make_unique<PossibleBond>(ai, pWorkFragment->atoms[j], serial++));
            PossibleBond* pb = ownedCandidates.back().get();
            candidates[i * iCandidateRow + j] = pb;
            candidates[j * iCandidateRow + i] = pb;
        }
    }
    bConstructed = true;
}

void GenTree::ExcludeCandidate(Atom* a, Atom* b) { Candidate(a->position, b->position)->bExcluded = true; }

void GenTree::ClearStatusPointers(int level) {
    for (const auto& pb : ownedCandidates) pb->ppStatus[level] = nullptr;
}

void GenTree::UndoInputPath() {
    while (LevelStack.size() > 1) {
        ppLevels[CurrentLevel()]->Clean();
        LevelStack.pop_front();
        BondToBranch();
        ppLevels[CurrentLevel()]->ResetControllingConstraints();
    }
}

int GenTree::ApplyInputBond(const Connection* c, Constraint*& failed, bool& repeated) {
    int L = CurrentLevel();
    GenTreeLevel* lv = ppLevels[L].get();
    lv->iAtomPos1 = c->first->position;
    lv->iAtomPos2 = c->second->position;
    lv->iOrderBefore = 0;
    lv->iOrderStep = c->order;
    // The same pair twice, or a pair beyond the levels, cannot be applied.
    repeated = Candidate(lv->iAtomPos1, lv->iAtomPos2)->iOrder != 0;
    int r = 0;
    if (L + c->order <= iNumberOfLevels && !repeated) r = lv->CheckControllingConstraints(failed);
    if (r != 1) {
        UndoInputPath();
        return 0;
    }
    BranchToBond();
    LevelStack.push_front(L + c->order);
    return 1;
}

const std::list<Connection>& InputBonds() {
    return static_cast<ZeroFragment*>(ppFragments[0])->heavyConnections->connections;
}

bool InitializeConstraints(std::string& failure) {
    for (Constraint* c : ConstraintsToInitialize) {
        if (c->bInitialized) continue;
        try {
            c->Initialize();
        } catch (Out_of_range& e) {
            failure = std::string("Cannot initialize constraint: ") + e.what();
            return false;
        }
    }
    return true;
}

bool InitializeConstraints() {
    std::string failure;
    if (InitializeConstraints(failure)) return true;
    ErrorMessage() << "**Error** " << failure << '\n';
    return false;
}

int GenTree::Initialize() {
    const auto& heavy = InputBonds();
    // The list holds the newest connection first: walk it from the back.
    for (auto it = heavy.rbegin(); it != heavy.rend(); ++it) {
        Constraint* failed = nullptr;
        bool repeated = false;
        if (ApplyInputBond(&*it, failed, repeated) == 0) {
            ErrorMessage() << "**Error** Fragments are not compatible with given constraints!" << '\n';
            // Only a constraint's refusal has a constraint to name; the
            // saturation test refuses without one.
            if (failed != nullptr)
                Message() << "Constraint " << ConstraintClassName(failed) << " did not allow to create initial fragments."
                          << '\n';
            else if (repeated)
                Message() << "Two bonds of the fragments file join the same two atoms: cannot create initial fragments."
                          << '\n';
            else
                Message() << "The valence of an atom did not allow to create initial fragments." << '\n';
            return 0;
        }
    }
    bInputApplied = true;
    if (!InitializeConstraints()) return 0;
    SetPossibleBonds();
    ppLevels[CurrentLevel()]->Preprocess();
    return 1;
}

int GenTree::CreateLevel() {
    int L = CurrentLevel();
    GenTreeLevel* lv = ppLevels[L].get();
    if (iBondUnitsLeft == 0 || lv->iCapacity < iBondUnitsLeft) return 0;
    for (;;) {
        Constraint* m = ManagingConstraints->WhatCurrentManager();
        if (m == nullptr || !m->SuggestNewBond()) return 0;
        PossibleBond* pb = Candidate(lv->iAtomPos1, lv->iAtomPos2);
        if (pb == nullptr || pb->ppStatus[L] == nullptr || pb->bExcluded || pb->ppStatus[L]->bTried) continue;
        Constraint* failed = nullptr;
        int r = lv->CheckControllingConstraints(failed);
        if (r == -1) {
            lv->iCapacity -= 1;
        } else if (r == 0) {
            pb->ppStatus[L]->bTried = 1;
            lv->iCapacity -= pb->ppStatus[L]->iMultiplicity;
        }
        m->AcceptNewBond(r == 1 ? 1 : 0);
        if (r == 1) break;
    }
    BranchToBond();
    LevelStack.push_front(L + 1);
    if (L + 1 != iNumberOfLevels - 1) {
        if (SetPossibleBonds() == 0) return 0;
        ppLevels[L + 1]->Preprocess();
    }
    return 1;
}

void GenTree::EleminateLevel() {
    int L = CurrentLevel();
    ppLevels[L]->Clean();
    ManagingConstraints->Reset();
    LevelStack.pop_front();
    int below = CurrentLevel();
    GenTreeLevel* lv = ppLevels[below].get();
    PossibleBond* pb = Candidate(lv->iAtomPos1, lv->iAtomPos2);
    if (pb->ppStatus[below] != nullptr) {
        pb->ppStatus[below]->bTried = 1;
        lv->iCapacity -= pb->ppStatus[below]->iMultiplicity;
    }
    BondToBranch();
    lv->ResetControllingConstraints();
}

void GenTree::BranchToBond() {
    GenTreeLevel* lv = ppLevels[CurrentLevel()].get();
    PossibleBond* pb = Candidate(lv->iAtomPos1, lv->iAtomPos2);
    Atom* a = pWorkFragment->atoms[lv->iAtomPos1];
    Atom* b = pWorkFragment->atoms[lv->iAtomPos2];
    int k = lv->iOrderStep;
    int o = pb->iOrder;
    iBondUnitsLeft -= k;
    pb->iOrder += k;
    if (o == 0) {
        ConnectAtoms(a, b, k);
        Fragment* Fa = a->fragment;
        Fragment* Fb = b->fragment;
        if (Fa != Fb) {
            lv->pMergedFragment1 = Fa;
            lv->pMergedFragment2 = Fb;
            Fragment* joined = Fa;
            joined += *Fb;
            joined->DenoteAtomsToFragment();
        }
        pCanonFragment->iBondCount += 1;
        a->fragment->iBondCount += 1;
    } else {
        ChangeBondOrder(a, b, k);
    }
}

void GenTree::BondToBranch() {
    GenTreeLevel* lv = ppLevels[CurrentLevel()].get();
    PossibleBond* pb = Candidate(lv->iAtomPos1, lv->iAtomPos2);
    Atom* a = pWorkFragment->atoms[lv->iAtomPos1];
    Atom* b = pWorkFragment->atoms[lv->iAtomPos2];
    int k = lv->iOrderStep;
    int o = pb->iOrder;
    iBondUnitsLeft += k;
    pb->iOrder -= k;
    if (k == o) {
        DisconnectAtoms(a, b);
        if (lv->pMergedFragment1 == nullptr) {
            a->fragment->iBondCount -= 1;
        } else {
            Fragment* joined = a->fragment;
            lv->pMergedFragment1->DenoteAtomsToFragment();
            lv->pMergedFragment2->DenoteAtomsToFragment();
            lv->pMergedFragment1 = lv->pMergedFragment2 = nullptr;
            delete joined;
        }
        pCanonFragment->iBondCount -= 1;
    } else {
        ChangeBondOrder(a, b, -k);
    }
}

GenTree::~GenTree() {
    UndoInputPath();
    // The refinement state lives in the shared atoms.
    pCanonFragment->FreeMemory();
    pWorkFragment->FreeMemory();
}
