#include "GenTreeLevel.h"

#include "Atom.h"
#include "Constraint.h"
#include "Fragment.h"
#include "GenTree.h"
#include "PossibleBond.h"

int GenTreeLevel::CheckControllingConstraints(Constraint*& failed) {
    Fragment* work = QuorvaningTree->pWorkFragment.get();
    Atom* a = work->atoms[iAtomPos1];
    Atom* b = work->atoms[iAtomPos2];
    // A step that does not fit an atom's free valence is refused like a
    // saturated atom: no atom may take more bonds than it has room for.
    if (a->FreeValence() < iOrderStep || b->FreeValence() < iOrderStep || a->IsSaturated() || b->IsSaturated())
        return 0;

    for (Constraint* c : ActiveConstraints) {
        int r = c->Check(a, b, iOrderBefore, iOrderStep);
        if (r == 1) continue;
        if (r == 2) {
            c->Trigger(this);
            continue;
        }
        while (!ScheduledConstraints.empty()) {
            ScheduledConstraints.front()->UnTrigger();
            ScheduledConstraints.pop_front();
        }
        failed = c;
        return r;
    }

    for (auto e = ScheduledConstraints.begin(); e != ScheduledConstraints.end();) {
        // A constraint scheduled twice is updated once; its second entry is
        // dropped so that it is also reset only once.
        if (!(*e)->bTriggered) {
            e = ScheduledConstraints.erase(e);
            continue;
        }
        int v = (*e)->Update(a, b, iOrderBefore, iOrderStep);
        (*e)->UnTrigger();
        if (v == 1) {
            ++e;
            continue;
        }
        // Undo the failed update and every update before it, newest first.
        for (auto back = e;; --back) {
            (*back)->Reset(a, b, iOrderBefore, iOrderStep);
            if (back == ScheduledConstraints.begin()) break;
        }
        failed = *e;
        while (!ScheduledConstraints.empty()) {
            ScheduledConstraints.front()->UnTrigger();
            ScheduledConstraints.pop_front();
        }
        return v;
    }
    return 1;
}

void GenTreeLevel::ResetControllingConstraints() {
    Fragment* work = QuorvaningTree->pWorkFragment.get();
    Atom* a = work->atoms[iAtomPos1];
    Atom* b = work->atoms[iAtomPos2];
    while (!ScheduledConstraints.empty()) {
        ScheduledConstraints.front()->Reset(a, b, iOrderBefore, iOrderStep);
        ScheduledConstraints.pop_front();
    }
}

void GenTreeLevel::Clean() {
    StatusRecords.clear();
    if (iLevelNumber > 0 && QuorvaningTree != nullptr) QuorvaningTree->ClearStatusPointers(iLevelNumber);
    pMergedFragment1 = pMergedFragment2 = nullptr;
    iCapacity = 0;
    iOrderBefore = 0;
    iAtomPos1 = iAtomPos2 = 0;
}

void GenTreeLevel::GetNumOfBonds() {
    for (const auto& s : StatusRecords)
        if (s->bTried == 0) iCapacity += s->iMultiplicity;
}
