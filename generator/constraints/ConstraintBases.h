// The base classes that most constraint kinds are built from.
#pragma once
#include <list>
#include <map>

#include "Constraint.h"

// A constraint that stands for itself.
class SingleConstraint : public Constraint {
public:
    void Trigger(UpdateSchedule* level) override;
    int CompleteRetroCheck(Atom*) override { return 0; }
    int CompleteRetroCheckAllAtoms() override { return 0; }
    bool CheckMax() override { return false; }
};

// MIN and MAX limits; -1 means not given. Neither given asks for at least one.
class MinMax : public virtual SingleConstraint {
public:
    MinMax(int min, int max);
    int WhatMax() override { return MAX; }
    bool CheckMax() override { return false; }

    int MIN;
    int MAX;
};

// A MIN/MAX count of something in the structure.
class MinMaxCurrent : public MinMax {
public:
    MinMaxCurrent(int min, int max) : MinMax(min, max) {}
    int RetroCheck() override;
    bool CheckMax() override { return MAX == -1 || iCurrent <= MAX; }

    int iCurrent = 0;
};

// A constraint bound to one atom of the input, by its 0-based number.
class AtomTag : public virtual SingleConstraint {
public:
    explicit AtomTag(int atomNumber) : iTaggedAtomNumber(atomNumber) {}
    void Initialize() override;
    bool IsAtomTag() override { return true; }
    Atom* WhatTaggedAtom() override { return pTaggedAtom; }

    int iTaggedAtomNumber;
    Atom* pTaggedAtom = nullptr;
};

// A container constraint whose instances are other constraints. It refers to
// its instances; AllConstraints owns them.
class MultipleConstraint : public Constraint {
public:
    void AddNewInstance(Constraint* c, bool trigger, bool retro);
    int RetroCheck() override;
    bool CheckMax() override;
    void Trigger(UpdateSchedule* level) override;
    int CompleteRetroCheck(Atom*) override { return 0; }
    int CompleteRetroCheckAllAtoms() override { return 0; }

    std::list<Constraint*> Instances;
    std::list<Constraint*> TriggerList;
    std::list<Constraint*> RetroList;
    std::map<constr_type, bool> TypesPresent;
};
