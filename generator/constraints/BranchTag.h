// "Branch atom tag": how many branches of the tagged atom t have a given
// formula. A branch is the part reached from one neighbour of t without
// passing t, as long as it touches neither t again nor another branch. Each
// branch is grown by its own breadth-first search, which keeps snapshots so
// that every step can be undone.
#pragma once
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "BreadthFirstSearch.h"
#include "ConstraintBases.h"
#include "MolFormula.h"

class BranchTag;

// One step of a branch: what the step added and the branch as it was before.
struct BranchTagBFS_Status {
    Atom* other = nullptr;
    // The atoms the step added: a fragment's atom array, or the members
    // copied into buffered.
    Atom* const* atoms = nullptr;
    int iAtomCount = 0;
    std::vector<Atom*> buffered;
    int open = 0;
    bool complete = false;
    std::map<int, int> counts;
};

class BranchTagBFS : public AtomCenteredBFS {
public:
    BranchTagBFS(Atom* centre, BranchTag* owner, int number);

    int CheckLabel(Atom* from, Atom* atom, int index) override;
    int Label(Atom* from, Atom* atom, int index) override;
    bool CheckCompleteness() override;

    // The step at x, other being the atom the step names: x's fragment joins
    // the branch, or the branch closes. Returns the change of the owner's
    // count of complete branches (1, 0 or -1).
    int Update(Atom* x, Atom* other);
    // Undoes the newest step when it names other; returns the count change.
    int Restore(Atom* other);
    void BufferHistory();
    int GetAllHydrogens() const;
    bool CountsMatchFormula() const;

    BranchTag* owner;
    int number;
    std::map<int, int> counts;
    // The steps, newest first.
    std::list<std::unique_ptr<BranchTagBFS_Status>> history;
    int open = 1;

private:
    BranchTagBFS_Status* Snapshot(Atom* other);
};

class BranchTag : public AtomTag, public MinMaxCurrent {
public:
    BranchTag(std::list<MolFormulaEntry> formula, int atom, int min, int max);
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;
    int RetroCheck() override;
    // Orders branch tags by their formulas and limits, so that atoms tagged
    // with different branch formulas are never taken as interchangeable.
    bool Less(BranchTag* other) const;

    int LabelOf(Atom* x) const;
    bool IsOpen(int n) const;

    std::list<MolFormulaEntry> formula;
    std::map<int, int> FormulaCounts;
    std::map<int, std::unique_ptr<BranchTagBFS>> branches;
    int iNextBranchNumber = 1;
    int iFormulaHydrogens = -1;

private:
    BranchTagBFS* NewBranch(Atom* centre);
    int RestoreAndDrop(int n, Atom* other);
};
