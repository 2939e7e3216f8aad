// The managing constraints: they propose the next bond of a level.
#pragma once
#include <cstddef>
#include <deque>
#include <vector>

#include "Constraint.h"

class PossibleBond;

class ManagingConstraint : public Constraint {
public:
    explicit ManagingConstraint(int priority) : iPriority(priority) {}
    int RetroCheck() override { return 0; }
    bool IsManaging() override { return true; }
    int WhatPriority() override { return iPriority; }
    void Dismiss() override;

    int iPriority;
};

struct BondContainer {
    std::deque<PossibleBond*> candidates;
    size_t iTopBoundary = 0;
    void Preprocess();
};

// Holds each level's usable candidates and hands them out in a fixed order.
class DefaultManagConstr : public ManagingConstraint {
public:
    explicit DefaultManagConstr(int priority);
    ~DefaultManagConstr() override;
    void Reset(Atom*, Atom*, int, int) override;
    bool WillManage() override { return true; }
    bool SuggestNewBond() override;
    void AddNewBond(PossibleBond* pb);

    static DefaultManagConstr* GlobalPtr;
    static DefaultManagConstr* GetGlobalPtr() { return GlobalPtr; }
    std::vector<BondContainer> BondContainers;
};

// While the structure is in pieces, proposes only bonds that join the main
// fragment to another fragment.
class BondingFragment : public ManagingConstraint {
public:
    explicit BondingFragment(int priority);
    void Initialize() override;
    bool WillManage() override;
    bool SuggestNewBond() override;
    void AcceptNewBond(int accepted) override;

    Atom* pAnchorAtom = nullptr;
};
