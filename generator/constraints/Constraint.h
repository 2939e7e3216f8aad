// The interface every structural rule of a run implements. The engine works
// with constraints only through these virtual operations.
#pragma once
#include <list>

class Atom;
class UpdateSchedule;

// The kind of a constraint: each code belongs to one class.
enum constr_type : int {
    kNoType = 0,  // not yet set by the kind
    kInternUnsatsType = 1,
    kNeighboringType = 2,
    kNumberOfDoubleBondsType = 3,
    kDoubleBondsType = 4,
    kTripleBondsType = 5,
    kRingsType = 6,
    kNumberOfHydrogensType = 7,
    kVH_TagType = 8,
    kAlfaBetaType = 9,
    kAtomConstrType = 10,
    kAtomConstrH0Type = 11,
    kAtomConstrHmaxType = 12,
    kBranchTagType = 13,
    kCyclopropylType = 14,
    kVinylAromaticType = 15,
    kHeteroType = 16,
    kNumberOfCyclesType = 17,
    kCycleSizesType = 18,
    kCycleAtomTagType = 19,
    kCyclesType = 20,
    kSubstructuresType = 21,
    kSubstrInstanceType = 22,
    kSymmetryType = 23,
    kStrain1Type = 24,
    kStrain2Type = 25,
    kStrain3Type = 26,
    kStrain4Type = 27,
    kStrain5Type = 28,
    kStrain6Type = 29,
    kStrain7Type = 30,
    kSingleFinalFragmentType = 31,
    kSp1_HybridizationType = 32,
    kSp2_HybridizationType = 33,
    kDefaultManagConstrType = 34,
    kBondingFragmentType = 35,
    kFixedBondType = 36,
};

class Constraint {
public:
    Constraint();
    virtual ~Constraint() = default;
    // The defaults serve a kind that keeps no state of its own and takes no
    // part in the bond-by-bond checks: set-up only sets the flag, every step
    // passes and needs no update. RetroCheck every kind decides itself.
    virtual void Initialize() { bInitialized = true; }
    virtual void Uninitialize() { bInitialized = false; }
    virtual int Check(Atom*, Atom*, int, int) { return 1; }
    virtual int Update(Atom*, Atom*, int, int) { return 1; }
    virtual void Reset(Atom*, Atom*, int, int) {}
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
    constr_type type = kNoType;
    bool bTriggered = false;
};

extern std::list<Constraint*> ActiveConstraints;
extern std::list<Constraint*> RetroConstraints;
extern std::list<Constraint*> ConstraintsToInitialize;
extern std::list<Constraint*> AllConstraints;
