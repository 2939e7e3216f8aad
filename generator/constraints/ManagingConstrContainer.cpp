#include "ManagingConstrContainer.h"

#include <cstddef>
#include <iterator>

#include "Constraint.h"
#include "SearchState.h"

ManagingConstrContainer* ManagingConstraints = nullptr;

bool ConstrComparison::operator()(Constraint* a, Constraint* b) const { return a->WhatPriority() < b->WhatPriority(); }

ManagingConstrContainer::ManagingConstrContainer() : setAside(iMaxLevelNumber + 1) {}

void ManagingConstrContainer::SetDefaultManager(Constraint* c) {
    if (c != nullptr && c->IsManaging()) pDefaultManager = c;
}

Constraint* ManagingConstrContainer::WhatCurrentManager() {
    while (!queue.empty()) {
        Constraint* top = queue.top();
        if (top->WillManage()) return top;
        std::size_t before = queue.size();
        top->Dismiss();
        // A manager whose Dismiss does not take it off the queue would be
        // asked for ever: take it off here.
        if (queue.size() == before && !queue.empty() && queue.top() == top) DismissIfTop(top);
    }
    return pDefaultManager;
}

// The level to which the search returns when it leaves the current one.
int ManagingConstrContainer::LevelBelow() const {
    const std::list<int>& stack = SearchState::Current()->LevelStack;
    if (stack.size() < 2) return stack.front();
    return *std::next(stack.begin());
}

void ManagingConstrContainer::DismissIfTop(Constraint* c) {
    if (queue.empty() || queue.top() != c) return;
    queue.pop();
    setAside[LevelBelow()].managers.push(c);
}

void ManagingConstrContainer::Reset() {
    auto& record = setAside[LevelBelow()].managers;
    while (!record.empty()) {
        queue.push(record.top());
        record.pop();
    }
    if (pDefaultManager != nullptr) pDefaultManager->Reset(nullptr, nullptr, 0, 0);
}
