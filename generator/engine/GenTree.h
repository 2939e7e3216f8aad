// The depth-first search over bond decisions: the working structure, one
// candidate bond per atom pair, the stack of levels on the current path.
#pragma once
#include <list>
#include <string>

#include "ConstraintClassName.h"
#include "GenTreeLevel.h"

class Fragment;
class PossibleBond;
struct Connection;

class GenTree {
public:
    GenTree();
    ~GenTree();
    GenTree(const GenTree&) = delete;
    GenTree& operator=(const GenTree&) = delete;

    int Initialize();
    int CreateLevel();
    void EleminateLevel();
    void BranchToBond();
    void BondToBranch();
    int SetPossibleBonds();
    bool BuildEditorStructure(std::list<char*>& lines);
    // Lays one input bond into the current level through the constraint
    // protocol; on a refusal undoes every input bond laid in so far and
    // returns 0 (failed names the refusing constraint, if there is one).
    int ApplyInputBond(Connection* c, Constraint*& failed, bool& repeated);

    int CurrentLevel() const { return LevelStack.front(); }
    PossibleBond* Candidate(int pos1, int pos2) const;
    // Clears every candidate's status pointer for the given level.
    void ClearStatusPointers(int level);

    int iNumberOfLevels;
    std::list<int> LevelStack;
    int iFirstFreeLevel;
    int iBondUnitsLeft;
    bool bConstructed = false;
    bool bInputApplied = false;
    Fragment* pWorkFragment = nullptr;
    GenTreeLevel** ppLevels = nullptr;
    Fragment* pCanonFragment = nullptr;

    // Takes back every bond laid in since level 0.
    void UndoInputPath();
};

extern GenTree* QuorvaningTree;

// The input's bonds between non-hydrogen atoms, newest first.
const std::list<Connection*>& InputBonds();
// Initialises every member of ConstraintsToInitialize whose flag is clear;
// false after reporting a constraint that cannot be initialised.
bool InitializeConstraints();
// The same without the report: failure receives its text.
bool InitializeConstraints(std::string& failure);

// For tests: when set, SetPossibleBonds puts every candidate bond in a class
// of its own and prunes no partial structure, so the search is a plain
// enumeration deduplicated only by the final structure code.
extern bool bPlainEnumeration;
