// The depth-first search over bond decisions: the working structure, one
// candidate bond per atom pair, the stack of levels on the current path.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "CodeBits.h"
#include "ConstraintClassName.h"
#include "GenTreeLevel.h"
#include "SearchState.h"

class Fragment;
class PossibleBond;
struct Connection;

class GenTree : public SearchState {
public:
    GenTree();
    ~GenTree() override;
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
    int ApplyInputBond(const Connection* c, Constraint*& failed, bool& repeated);

    int CurrentLevel() const { return LevelStack.front(); }
    // The candidate bond between the atoms at two positions of the working
    // structure; null for one position twice.
    PossibleBond* Candidate(int pos1, int pos2) const {
        return candidates[static_cast<size_t>(pos1) * iCandidateRow + static_cast<size_t>(pos2)];
    }
    void ExcludeCandidate(Atom* a, Atom* b) override;
    // Clears every candidate's status pointer for the given level.
    void ClearStatusPointers(int level);

    int iNumberOfLevels;
    int iFirstFreeLevel;
    // The structure being grown: every heavy atom, in fragments that the
    // levels join.
    std::unique_ptr<Fragment> pWorkFragment;
    // Levels 0 to iNumberOfLevels.
    std::vector<std::unique_ptr<GenTreeLevel>> ppLevels;
    // A second view of the working structure's atoms, refined and coded.
    std::unique_ptr<Fragment> pCanonFragment;

    // Takes back every bond laid in since level 0.
    void UndoInputPath();

private:
    // One candidate per unordered pair of positions, reached from both
    // orders of the pair: the row of position i holds the candidates of i.
    std::vector<std::unique_ptr<PossibleBond>> ownedCandidates;
    std::vector<PossibleBond*> candidates;
    // The code of the partial structure being prepared, reused level to level.
    CodeBits levelCode;
    size_t iCandidateRow = 0;
};

extern GenTree* QuorvaningTree;

// The input's bonds between non-hydrogen atoms, newest first.
const std::list<Connection>& InputBonds();
// Initialises every member of ConstraintsToInitialize whose flag is clear;
// false after reporting a constraint that cannot be initialised.
bool InitializeConstraints();
// The same without the report: failure receives its text.
bool InitializeConstraints(std::string& failure);

// For tests: when set, SetPossibleBonds puts every candidate bond in a class
// of its own and prunes no partial structure, so the search is a plain
// enumeration deduplicated only by the final structure code.
extern bool bPlainEnumeration;
