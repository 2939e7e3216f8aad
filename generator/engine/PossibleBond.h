// Candidate bonds: one object per unordered pair of atoms of the working
// structure, with a status record per prepared level, and the union
// structure that joins equivalent candidates into classes.
#pragma once
#include <memory>

#include "ObjectPool.h"

class Atom;
class PossibleBond;
struct Bond;

struct GenStatus {
    int bTried = 0;
    PossibleBond* pFirstBond = nullptr;
    int iMultiplicity = 0;
    QV_POOLED(GenStatus)
};

struct TopolBondLead {
    TopolBondLead* pNext = nullptr;
    GenStatus* pStatus = nullptr;
    bool bOwnsNext = false;
    QV_POOLED(TopolBondLead)

    TopolBondLead* LeadEnd() {
        TopolBondLead* node = this;
        while (node->pNext != nullptr) node = node->pNext;
        return node;
    }
    // Deletes the chain this node owns, iteratively.
    void DropChain();
    ~TopolBondLead() { DropChain(); }
};

class PossibleBond {
public:
    PossibleBond(Atom* a1, Atom* a2, int serial);
    ~PossibleBond();
    PossibleBond(const PossibleBond&) = delete;
    PossibleBond& operator=(const PossibleBond&) = delete;

    void Equalize(PossibleBond* other);
    // Gives the candidate its class's status record for the level; the
    // record is new, and returned for the level to keep, when the class had
    // none yet (else null).
    std::unique_ptr<GenStatus> AssignToTopolBond(int level);

    // The status record of the candidate's class per level; null where the
    // level is not prepared. The level owns the records.
    std::unique_ptr<GenStatus*[]> ppStatus;
    int iSerial;
    TopolBondLead Lead;
    Atom* pAtom1;
    Atom* pAtom2;
    int iOrder;
    bool bExcluded = false;
};

int EqualPB(Bond*& e1, Bond*& e2);
