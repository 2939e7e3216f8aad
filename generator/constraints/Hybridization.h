// Bookkeeping of the bonds that touch sp or sp2 atoms, for the strain rules:
// Sp1_Hybridization watches sp atoms, Sp2_Hybridization sp2 atoms. Neither
// refuses a bond; their instances (the strain rules) read the sets.
#pragma once
#include <list>
#include <memory>

#include "ConstraintBases.h"
#include "RingPerception.h"

// The two bond sets of one moment.
struct HybridInfo {
    explicit HybridInfo(int n);
    BondSet touching;  // bonds with at least one watched atom
    BondSet notBoth;   // bonds that do not join two watched atoms
};

class Hybridization : public MultipleConstraint {
public:
    Hybridization(int watchedState, constr_type t);
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;
    int RetroCheck() override { return 0; }

    bool Watched(int spState) const { return spState == iWatchedState; }

    std::unique_ptr<HybridInfo> current;
    // The sets before each update, newest first, for Reset.
    std::list<std::unique_ptr<HybridInfo>> saved;
    int iWatchedState;
};

class Sp1_Hybridization : public Hybridization {
public:
    Sp1_Hybridization() : Hybridization(1, kSp1_HybridizationType) { GlobalPtr = this; }
    ~Sp1_Hybridization() override {
        if (GlobalPtr == this) GlobalPtr = nullptr;
    }
    static Sp1_Hybridization* GlobalPtr;
};

class Sp2_Hybridization : public Hybridization {
public:
    Sp2_Hybridization() : Hybridization(2, kSp2_HybridizationType) { GlobalPtr = this; }
    ~Sp2_Hybridization() override {
        if (GlobalPtr == this) GlobalPtr = nullptr;
    }
    static Sp2_Hybridization* GlobalPtr;
};
