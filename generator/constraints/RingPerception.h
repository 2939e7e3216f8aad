// Incremental ring perception for the ring constraints: the ring that a new
// bond closes, found by a breadth-first search, and the update of the set of
// all cycle-space elements that the owner keeps, grouped into ring systems.
// Every update is undone exactly, newest first.
#pragma once
#include <bitset>
#include <list>
#include <memory>
#include <ostream>
#include <vector>

#include "BreadthFirstSearch.h"

class Cycles;

// A set of bonds, indexed by bond serial number.
constexpr int kBondSetSize = 1000;
typedef std::bitset<kBondSetSize> BondSet;

// Refuses (Out_of_range) a run whose bond serials could reach the size of a
// bond set: the current bonds plus every bond unit the tree may still place.
void CheckBondSetRoom();

// One element of the cycle space; valid when it counts as a ring.
class Cycle {
public:
    Cycle(const BondSet& b, bool v) : bonds(b), valid(v) {}
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;
    int Size() const { return static_cast<int>(bonds.count()); }

    BondSet bonds;
    bool valid;
};

// Elements that share bonds, directly or through other elements. The system
// owns its elements; a merge moves them into the new system and its undo
// moves them back.
class RingSystem {
public:
    explicit RingSystem(const BondSet& b) : bonds(b) {}
    RingSystem(const RingSystem&) = delete;
    RingSystem& operator=(const RingSystem&) = delete;

    BondSet bonds;
    std::list<std::unique_ptr<Cycle>> cycles;
};

// Undo record of one merge: the merged system and how many elements it had.
struct RingSystemRecovering {
    RingSystem* system;
    int count;
};

// The work of one ring-closing bond: the search from its first atom to its
// second, the new rings and the changes to the owner's cycle space and
// counters, all of which it can take back.
class CycleGroup : public AtomCenteredBFS {
public:
    CycleGroup(Atom* a, Atom* b, Cycles* owner, long number);

    int CheckLabel(Atom* from, Atom* to, int i) override;
    int Label(Atom* from, Atom* to, int i) override;

    int CreateNewRing();
    int GetNewCycles();
    int EleminateCycles();
    void GetNewCycleSizes();
    void GetOldCycleSizes();
    void GetNewCyclesBySizes();
    void GetOldCyclesBySizes();
    void GetNewAtomCycleSizes();
    void GetOldAtomCycleSizes();
    // How many of this group's rings have the given size.
    int NewCyclesOfSize(int size) const;

    Cycles* owner;
    int iLabelKey;
    long iSearchNumber;
    std::list<RingSystemRecovering> MergeRecords;
    int iNewCycles = 0;
    Atom* pTarget;
    // The ring the bond closes, until it joins the new system.
    std::unique_ptr<Cycle> pNewRing;
    // The system this group made; the owner's list refers to it while the
    // group stands.
    std::unique_ptr<RingSystem> pNewSystem;
    std::list<std::unique_ptr<Cycle>> ValidNew;
    std::list<std::unique_ptr<Cycle>> InvalidNew;
    std::vector<int> NewSizes;                   // empty until a size update
    std::vector<std::vector<int>> NewAtomSizes;  // empty until an atom size update
    bool bBySizes = false;                       // the size update also filled the by-size lists

private:
    int SizeLimit() const;
    template <class F>
    void ForEachNewRing(F f);
};

std::ostream& operator<<(std::ostream& out, const BondSet& s);
std::ostream& operator<<(std::ostream& out, const Cycle& c);
