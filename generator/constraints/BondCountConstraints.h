// Constraints on the bonds of the growing structure as a whole: double and
// triple bond counts, ring count, connectedness, and bonds fixed by input.
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "ConstraintBases.h"

// Holds the NumberOfDoubleBonds instances; asks them to update whenever a
// step makes or unmakes a double bond.
class DoubleBonds : public MultipleConstraint {
public:
    DoubleBonds() { type = kDoubleBondsType; }
    ~DoubleBonds() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    void Trigger(UpdateSchedule* level) override;

    static DoubleBonds* GlobalPtr;
};

class NumberOfDoubleBonds : public MinMaxCurrent {
public:
    NumberOfDoubleBonds(int min, int max);
    void Initialize() override;
    void Uninitialize() override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;

private:
    // The regime each accepted Update used, so Reset undoes exactly that.
    std::vector<bool> prospective;
};

class TripleBonds : public MinMaxCurrent {
public:
    TripleBonds(int min, int max);
    ~TripleBonds() override;
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom*, Atom*, int, int) override { iCurrent -= 1; }

    static TripleBonds* GlobalPtr;
};

class Rings : public MinMaxCurrent {
public:
    Rings(int min, int max) : MinMaxCurrent(min, max) { type = kRingsType; }
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom*, Atom*, int, int) override { iCurrent -= 1; }
    int RetroCheck() override { return MIN <= iCurrent ? 1 : 0; }
};

class SingleFinalFragment : public SingleConstraint {
public:
    SingleFinalFragment() { type = kSingleFinalFragmentType; }
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom*, Atom*, int, int) override;
    void Reset(Atom*, Atom*, int, int) override { iFragmentsLeft += 1; }
    int RetroCheck() override { return 0; }

    int iFragmentsLeft = 0;
};

class FixedBond : public SingleConstraint {
public:
    FixedBond(int first, int second) : iFirstAtom(first), iSecondAtom(second) { type = kFixedBondType; }
    void Initialize() override;
    int RetroCheck() override { return 1; }
    // Orders fixed bonds by their atom pair, so that the atoms of different
    // fixed bonds get different tag classes.
    bool Less(FixedBond* other) const;

    int iFirstAtom;
    int iSecondAtom;
};
