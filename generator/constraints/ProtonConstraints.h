// "Proton": how many hydrogens of one chemical kind a complete structure
// carries: on cyclopropyl carbons, on vinyl or aromatic carbons, or on
// saturated carbons next to oxygen or nitrogen.
#pragma once
#include "ConstraintBases.h"

class Proton : public MinMaxCurrent {
public:
    Proton(int min, int max) : MinMaxCurrent(min, max) {}
    void Initialize() override;
    void Uninitialize() override;
    int RetroCheck() override;
    int CompleteRetroCheck(Atom*) override { return 0; }
    int CompleteRetroCheckAllAtoms() override;

    int iOxygen = -1;
    int iNitrogen = -1;
    int iSulfur = -1;
    int iCarbon = -1;

protected:
    // Runs Proton::Initialize; its failure is thrown again with the kind's
    // ending after the text.
    void InitializeCodes(const char* ending);
    bool IsOxygenOrNitrogen(const Atom* x) const;
    // X lies in a ring of three atoms (of three carbon atoms with
    // carbonOnly); uses the labels as marks and clears them again.
    bool InThreeRing(Atom* x, bool carbonOnly) const;
};

class Cyclopropyl : public Proton {
public:
    Cyclopropyl(int min, int max) : Proton(min, max) { type = kCyclopropylType; }
    void Initialize() override;
    void Uninitialize() override;
    int CompleteRetroCheck(Atom* x) override;
};

class VinylAromatic : public Proton {
public:
    VinylAromatic(int min, int max) : Proton(min, max) { type = kVinylAromaticType; }
    void Initialize() override;
    int CompleteRetroCheck(Atom* x) override;
};

class Hetero : public Proton {
public:
    Hetero(int min, int max) : Proton(min, max) { type = kHeteroType; }
    void Initialize() override;
    void Uninitialize() override;
    int CompleteRetroCheck(Atom* x) override;
};
