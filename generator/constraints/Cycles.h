// The ring constraints: Cycles follows the rings of the growing structure;
// its instances limit how many rings there are (NumberOfCycles), how many
// have a size within a range (CycleSizes) and how many of a size range pass
// through one atom (CycleAtomTag). Every cycle of the structure counts, not
// only a smallest set.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "ConstraintBases.h"
#include "RingPerception.h"

class Cycles : public MultipleConstraint {
public:
    Cycles();
    ~Cycles() override;
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;

    int AllCyclesUpdate(Atom* a, Atom* b, int o, int k);
    void AllCyclesReset(Atom* a, Atom* b, int o, int k);
    int CyclesBySizesUpdate(Atom* a, Atom* b, int o, int k);
    void CyclesBySizesReset(Atom* a, Atom* b, int o, int k);
    // Rings of the given size closed by the most recent ring-closing bond.
    int HowmanyNewCyclesOfSize(int size);
    // Whether an instance of the given type was added.
    bool Present(constr_type t) { return TypesPresent[t]; }
    bool StrainPresent();

    int iRingCount = 0;
    // The ring systems of the structure; each is owned by the group that
    // made it.
    std::list<RingSystem*> RingSystems;
    long iNextSearchNumber = 0;
    // One group per ring-closing bond of the current path, newest first.
    std::list<std::unique_ptr<CycleGroup>> Groups;
    int iLargestRingSize = 0;
    std::vector<int> SizeCounters;  // empty unless CycleSizes or a strain rule is present
    static constexpr int kListedSizes = 12;
    std::list<Cycle*> BySize[kListedSizes];
    std::list<int> TaggedAtoms;
    // Indexed by atom number of fragment 0 (hydrogens included); null or
    // empty for atoms that no CycleAtomTag watches.
    std::vector<std::unique_ptr<BondSet>> AtomBondSets;
    std::vector<std::vector<int>> AtomRingCounters;
    bool bUpdateAll = true;
    bool bResetAll = true;

    static Cycles* GlobalPtr;

private:
    void ReleaseState();
    void Step(Atom* a, Atom* b, bool bySizes);
    void Undo();
};

// "Cycles": how many rings.
class NumberOfCycles : public MinMaxCurrent {
public:
    NumberOfCycles(int min, int max) : MinMaxCurrent(min, max) { type = kNumberOfCyclesType; }
    void Uninitialize() override;
    int Update(Atom*, Atom*, int, int) override;
    int RetroCheck() override;
};

// What the two kinds that count rings of MINSIZE to MAXSIZE bonds share:
// the sizes and the limits on their sum.
class RingSizeCount : public MinMax {
public:
    RingSizeCount(int min, int max, int minSize, int maxSize)
        : MinMax(min, max), MINSIZE(minSize), MAXSIZE(maxSize), iGivenMinSize(minSize), iGivenMaxSize(maxSize) {}
    int RetroCheck() override { return MIN <= Sum() ? 1 : 0; }
    bool CheckMax() override { return !(MAX != -1 && Sum() > MAX); }
    // The rings of MINSIZE to MAXSIZE bonds that the kind counts.
    virtual int Sum() const = 0;

    int MINSIZE;
    int MAXSIZE;

protected:
    // A size not written is defaulted afresh by every Initialize (3, and the
    // largest ring size), since the largest ring size depends on the structure.
    void SetSizes(int largestRingSize) {
        MINSIZE = iGivenMinSize == -1 ? 3 : iGivenMinSize;
        MAXSIZE = iGivenMaxSize == -1 ? largestRingSize : iGivenMaxSize;
    }

private:
    int iGivenMinSize;
    int iGivenMaxSize;
};

// "CSizes": how many rings of MINSIZE to MAXSIZE bonds.
class CycleSizes : public RingSizeCount {
public:
    CycleSizes(int min, int max, int minSize, int maxSize);
    void Initialize() override;
    int Update(Atom*, Atom*, int, int) override;
    int Sum() const override;
};

// "Cycle atom tag": how many rings of MINSIZE to MAXSIZE bonds pass through
// the tagged atom.
class CycleAtomTag : public RingSizeCount, public AtomTag {
public:
    CycleAtomTag(int atom, int min, int max, int minSize, int maxSize);
    void Initialize() override;
    int Update(Atom*, Atom*, int, int) override;
    bool Less(CycleAtomTag* other) const;
    int Sum() const override;
};
