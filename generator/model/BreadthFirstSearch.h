// A resumable breadth-first walk over atoms. Subclasses decide which
// neighbours an atom has, which are visited, skipped or reported, and what a
// visit records; the walk keeps its queue between calls.
#pragma once
#include <list>

#include "Atom.h"

class BreadthFirstSearch {
public:
    explicit BreadthFirstSearch(Atom* centre_) : centre(centre_) {}
    virtual ~BreadthFirstSearch() { queue.clear(); }
    BreadthFirstSearch(const BreadthFirstSearch&) = delete;
    BreadthFirstSearch& operator=(const BreadthFirstSearch&) = delete;

    // 0: visit the atom; 2: report it and stop; any other value: skip it.
    virtual int CheckLabel(Atom* from, Atom* atom, int index) = 0;
    virtual int Label(Atom* from, Atom* atom, int index) = 0;
    virtual Atom* GetNeighbor(Atom* atom, int index) = 0;
    virtual int NumberOfNeighbors(Atom* atom) = 0;
    virtual bool CheckCompleteness() { return false; }

    // Runs or resumes the walk. 0: an atom was reported into found; 1: the
    // atoms ran out; 2: they ran out and the walk is complete.
    int Search(Atom*& found);
    // Puts the atom at the front of the queue, labels it and searches.
    int PushAndSearch(Atom* atom, Atom*& found);

    // New atoms enter at the front; the atom at the back is expanded.
    std::list<Atom*> queue;
    Atom* centre;
    bool complete = false;
};

// A walk along the atoms' bonds, bonds to hydrogen atoms included.
class AtomCenteredBFS : public BreadthFirstSearch {
public:
    explicit AtomCenteredBFS(Atom* centre_) : BreadthFirstSearch(centre_) {}
    ~AtomCenteredBFS() override { queue.clear(); }
    Atom* GetNeighbor(Atom* atom, int index) override { return atom->bonds[index]->other; }
    int NumberOfNeighbors(Atom* atom) override { return atom->EntryCount(); }
};
