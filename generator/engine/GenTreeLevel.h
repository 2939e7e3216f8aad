// One level of the depth-first generation: the decision of one bond unit.
#pragma once
#include <deque>
#include <list>
#include <memory>

#include "CodeSet.h"
#include "PossibleBond.h"
#include "UpdateSchedule.h"

class Constraint;
class Fragment;

class GenTreeLevel : public UpdateSchedule {
public:
    explicit GenTreeLevel(int number) : iLevelNumber(number) {}
    GenTreeLevel(const GenTreeLevel&) = delete;
    GenTreeLevel& operator=(const GenTreeLevel&) = delete;

    int CheckControllingConstraints(Constraint*& failed);
    void ResetControllingConstraints();
    void Clean();
    void Preprocess() { GetNumOfBonds(); }
    void GetNumOfBonds();

    int iLevelNumber;
    // The status records of the level's candidate classes.
    std::deque<std::unique_ptr<GenStatus>> StatusRecords;
    Fragment* pMergedFragment1 = nullptr;
    Fragment* pMergedFragment2 = nullptr;
    bool bCheckDuplicates = false;
    int iAtomPos1 = 0;
    int iAtomPos2 = 0;
    int iOrderBefore = 0;
    int iCapacity = 0;
    int iOrderStep = 0;
    // The codes of the partial structures met at this level.
    CodeSet MetCodes;
};
