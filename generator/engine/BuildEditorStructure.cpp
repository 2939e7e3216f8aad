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
    const auto& heavy = InputBonds();
    for (auto it = heavy.rbegin(); it != heavy.rend(); ++it) {
        Constraint* failed = nullptr;
        bool repeated = false;
        if (ApplyInputBond(&*it, failed, repeated) == 0) return false;
    }
    bool ok = true;
    for (Constraint* c : RetroConstraints) {
        if (c->RetroCheck() == 0) {
            ok = false;
            break;
        }
    }
    if (ok) ok = EditorSymmetryCheck(pCanonFragment.get());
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
