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

// Atoms of the element without hydrogen: the count can only rise.
class AtomConstrH0 : public MinMaxCurrent {
public:
    AtomConstrH0(const std::string& symbol, int min, int max);
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;
    int RetroCheck() override { return MinMaxCurrent::RetroCheck(); }

    std::string symbol;
    int iElement = -1;

private:
    bool Turns(Atom* x, int k) const;
};

// Atoms of the element with at least valence - 1 hydrogens (CH3 and CH4 for
// carbon): the count can only fall.
class AtomConstrHmax : public MinMaxCurrent {
public:
    AtomConstrHmax(const std::string& symbol, int min, int max);
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;
    int RetroCheck() override { return MinMaxCurrent::RetroCheck(); }

    std::string symbol;
    int iElement = -1;

private:
    bool Leaves(Atom* x, int k) const;
};
