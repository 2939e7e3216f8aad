// Judges one filter record on the tree built for it: its input bonds are
// laid in through the constraint protocol, then the retrospective,
// symmetry and substructure checks run, then everything is undone.
#include "Constraint.h"
#include "Fragment.h"
#include "GenTree.h"
#include "PossibleBond.h"
#include "SDFilter.h"
#include "ZeroFragment.h"

bool GenTree::BuildEditorStructure(std::list<char*>& lines) {
    ZeroFragment* input = static_cast<ZeroFragment*>(ppFragments[0]);
    auto& heavy = input->heavyConnections->connections;
    for (auto it = heavy.rbegin(); it != heavy.rend(); ++it) {
        Connection* c = *it;
        int L = CurrentLevel();
        GenTreeLevel* lv = ppLevels[L];
        lv->iAtomPos1 = c->first->position;
        lv->iAtomPos2 = c->second->position;
        lv->iOrderBefore = 0;
        lv->iOrderStep = c->order;
        Constraint* failed = nullptr;
        int r = 0;
        // A pair given twice cannot be applied as a new bond.
        if (L + c->order <= iNumberOfLevels && Candidate(lv->iAtomPos1, lv->iAtomPos2)->iOrder == 0)
            r = lv->CheckControllingConstraints(failed);
        if (r != 1) {
            UndoInputPath();
            return false;
        }
        BranchToBond();
        LevelStack.push_front(L + c->order);
    }
    bool ok = true;
    for (Constraint* c : RetroConstraints) {
        if (c->RetroCheck() == 0) {
            ok = false;
            break;
        }
    }
    if (ok) ok = EditorSymmetryCheck(pCanonFragment);
    if (ok) ok = EditorSubstructureCheck(lines);
    ppLevels[CurrentLevel()]->ResetControllingConstraints();
    ppLevels[CurrentLevel()]->Clean();
    while (LevelStack.size() > 1) {
        LevelStack.pop_front();
        BondToBranch();
        ppLevels[CurrentLevel()]->ResetControllingConstraints();
        ppLevels[CurrentLevel()]->Clean();
    }
    return ok;
}
