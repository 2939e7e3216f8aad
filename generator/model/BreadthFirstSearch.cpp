#include "BreadthFirstSearch.h"

int BreadthFirstSearch::Search(Atom*& found) {
    found = nullptr;
    // The centre is not labelled here: the subclass labels it itself.
    if (queue.empty() && centre != nullptr) queue.push_front(centre);
    while (!queue.empty()) {
        Atom* a = queue.back();
        const int n = NumberOfNeighbors(a);
        for (int i = 0; i < n; ++i) {
            Atom* b = GetNeighbor(a, i);
            const int r = CheckLabel(a, b, i);
            if (r == 0) {
                queue.push_front(b);
                Label(a, b, i);
            } else if (r == 2) {
                found = b;
                // An atom interrupted before its last neighbour is expanded
                // again at the next call.
                if (i == n - 1) queue.pop_back();
                return 0;
            }
        }
        queue.pop_back();
    }
    return CheckCompleteness() ? 2 : 1;
}

int BreadthFirstSearch::PushAndSearch(Atom* atom, Atom*& found) {
    queue.push_front(atom);
    Label(nullptr, atom, 0);
    return Search(found);
}
