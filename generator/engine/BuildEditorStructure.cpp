// Judges one filter record on the tree built for it: its input bonds are
// laid in through the constraint protocol, then the retrospective,
// symmetry and substructure checks run, then everything is undone. A record
// that lists one bond twice is no structure to judge: Corrupted_file.
#include <iterator>

#include "Constraint.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "GenTree.h"
#include "PossibleBond.h"
#include "SDFilter.h"
#include "ZeroFragment.h"

bool GenTree::BuildEditorStructure(std::list<char*>& lines) {
    const auto& heavy = InputBonds();
    // Whatever the constraints say, before any of them is asked.
    for (auto a = heavy.begin(); a != heavy.end(); ++a)
        for (auto b = std::next(a); b != heavy.end(); ++b)
            if ((a->first == b->first && a->second == b->second) || (a->first == b->second && a->second == b->first))
                throw Corrupted_file("Two bonds of the record join the same two atoms");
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
