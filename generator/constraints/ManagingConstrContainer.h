// Decides which managing constraint proposes the next bond: a priority queue
// of managers, per-depth stacks of managers that declined, and a default.
#pragma once
#include <deque>
#include <queue>
#include <stack>
#include <vector>

class Constraint;

struct ConstrComparison {
    bool operator()(Constraint* a, Constraint* b) const;
};

struct InOutConstraints {
    std::stack<Constraint*, std::deque<Constraint*>> managers;
};

class ManagingConstrContainer {
public:
    ManagingConstrContainer();
    ManagingConstrContainer(const ManagingConstrContainer&) = delete;
    ManagingConstrContainer& operator=(const ManagingConstrContainer&) = delete;

    void Push(Constraint* manager) { queue.push(manager); }
    void SetDefaultManager(Constraint* c);
    Constraint* WhatCurrentManager();
    void DismissIfTop(Constraint* c);
    void Reset();

    std::priority_queue<Constraint*, std::deque<Constraint*>, ConstrComparison> queue;
    // One record per level number 0 to iMaxLevelNumber.
    std::vector<InOutConstraints> setAside;
    Constraint* pDefaultManager = nullptr;

private:
    int LevelBelow() const;
};

extern ManagingConstrContainer* ManagingConstraints;
