// The interface every structural rule of a run implements. The engine works
// with constraints only through these virtual operations.
#pragma once
#include <list>

class Atom;
class UpdateSchedule;

typedef int constr_type;

class Constraint {
public:
    Constraint();
    virtual ~Constraint() = default;
    virtual void Initialize() = 0;
    virtual void Uninitialize() = 0;
    virtual int Check(Atom* a, Atom* b, int o, int k) = 0;
    virtual int Update(Atom* a, Atom* b, int o, int k) = 0;
    virtual void Reset(Atom* a, Atom* b, int o, int k) = 0;
    virtual int RetroCheck() = 0;
    virtual int CompleteRetroCheck(Atom*) { return 0; }
    virtual int CompleteRetroCheckAllAtoms() { return 0; }
    virtual bool CheckMax() { return false; }
    virtual void Trigger(UpdateSchedule*) { bTriggered = true; }
    virtual void UnTrigger() { bTriggered = false; }
    virtual bool IsAtomTag() { return false; }
    virtual Atom* WhatTaggedAtom() { return nullptr; }
    virtual int WhatMax() { return -1; }
    virtual bool IsManaging() { return false; }
    virtual bool WillManage() { return false; }
    virtual bool SuggestNewBond() { return false; }
    virtual int WhatPriority() { return 0; }
    virtual void AcceptNewBond(int) {}
    virtual void Dismiss() {}

    int iSerialNumber;
    bool bInitialized = false;
    constr_type type = 0;
    bool bTriggered = false;
};

extern std::list<Constraint*> ActiveConstraints;
extern std::list<Constraint*> RetroConstraints;
extern std::list<Constraint*> ConstraintsToInitialize;
extern std::list<Constraint*> AllConstraints;
