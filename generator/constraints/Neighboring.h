// "Neighboring atom tag" with an element list: counts the neighbours of the
// tagged atom t that match a pattern (element, order of the bond to t,
// hydrogens, sp state), follows them while the structure grows, and fails a
// step early once MAX can no longer be kept or MIN no longer reached.
#pragma once
#include <list>
#include <string>

#include "AtomLabel.h"
#include "ConstraintBases.h"

// The label flags of the two atoms of a step as they were before Update.
struct NeighboringInfo {
    bool firstOK;
    bool firstChangeable;
    bool secondOK;
    bool secondChangeable;
};

class Neighboring : public AtomTag, public MinMaxCurrent {
public:
    // symbols: the listed element symbols, the last word written first.
    Neighboring(int atom, int b, const std::list<std::string>& symbols, int h, int sp, int min, int max);
    ~Neighboring() override;
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int before, int inc) override;
    int Update(Atom* a, Atom* b, int before, int inc) override;
    void Reset(Atom* a, Atom* b, int before, int inc) override;
    int RetroCheck() override;
    bool Less(Neighboring* other) const;

    bool bAnyElement = false;
    std::list<std::string> NeighbourSymbols;
    std::list<int> ElementCodes;
    int B;
    int H;
    int SP;
    bool bCountsHydrogens = false;
    std::list<NeighboringInfo> UndoStack;
    int iFixed = 0;
    int iExcluded = 0;
    int iFinalityRule = 0;

private:
    enum class Outcome { Next, Fail };
    Outcome Test(Atom* x, Atom* y, int before, int inc);
    Outcome Exclude(AtomLabel* l);
    int Reachable() const;
    AtomLabel* LabelOf(Atom* x) const;
    bool Listed(int element) const;
};
