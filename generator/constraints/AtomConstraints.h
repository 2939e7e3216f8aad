// "Atom": how many atoms of one element (optionally with a given number of
// hydrogens or sp state) the final structure holds. AtomConstr judges only
// complete structures; AtomConstrH0 and AtomConstrHmax follow counts that
// the growing structure can only raise or only lower.
#pragma once
#include <string>

#include "ConstraintBases.h"

class AtomConstr : public MinMaxCurrent {
public:
    AtomConstr(const std::string& symbol, int h, int sp, int min, int max);
    void Initialize() override;
    int RetroCheck() override;

    std::string symbol;
    int iElement = -1;
    int H;
    int SP;
};

// What the two kinds that follow their count while the structure grows
// share: the element they count and the count of the input's atoms at set-up.
class AtomCountInGrowth : public MinMaxCurrent {
public:
    AtomCountInGrowth(const std::string& symbol, int min, int max) : MinMaxCurrent(min, max), symbol(symbol) {}
    void Uninitialize() override;

    std::string symbol;
    int iElement = -1;

protected:
    // Finds the element (unknown names the data type in the refusal) and
    // adds the input's atoms of the element for which counted holds.
    void CountAtSetUp(const char* unknown, bool (*counted)(const Atom* x));
};

// Atoms of the element without hydrogen: the count can only rise.
class AtomConstrH0 : public AtomCountInGrowth {
public:
    AtomConstrH0(const std::string& symbol, int min, int max);
    void Initialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;

private:
    // How many of the step's atoms enter the count.
    int Turning(Atom* a, Atom* b, int k) const;
};

// Atoms of the element with at least valence - 1 hydrogens (CH3 and CH4 for
// carbon): the count can only fall.
class AtomConstrHmax : public AtomCountInGrowth {
public:
    AtomConstrHmax(const std::string& symbol, int min, int max);
    void Initialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;

private:
    // How many of the step's atoms leave the count.
    int Leaving(Atom* a, Atom* b, int k) const;
};
