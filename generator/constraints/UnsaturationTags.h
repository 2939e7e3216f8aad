// Atom tags on the surroundings of one tagged atom t: no new bond inside the
// input part of t (InternUnsats), the hydrogens of t's neighbours (VH_Tag),
// the double bonds next to t's neighbours (AlfaBeta) and the hydrogens of t
// itself (NumberOfHydrogens).
#pragma once
#include "ConstraintBases.h"

class Fragment;

class InternUnsats : public AtomTag {
public:
    explicit InternUnsats(int atom) : AtomTag(atom) { type = kInternUnsatsType; }
    void Initialize() override;
    int RetroCheck() override { return 1; }

    Fragment* pFragment = nullptr;
};

class VH_Tag : public AtomTag, public MinMaxCurrent {
public:
    VH_Tag(int atom, int min, int max) : AtomTag(atom), MinMaxCurrent(min, max) { type = kVH_TagType; }
    void Initialize() override;
    int RetroCheck() override;
    bool Less(VH_Tag* other) const;
};

class NumberOfHydrogens : public AtomTag, public MinMaxCurrent {
public:
    NumberOfHydrogens(int atom, int min, int max) : AtomTag(atom), MinMaxCurrent(min, max) { type = kNumberOfHydrogensType; }
    void Initialize() override;
    int RetroCheck() override;
    bool Less(NumberOfHydrogens* other) const;
};

// Counts the double bonds between an alpha atom (a neighbour of t) and a beta
// atom, and between two alpha atoms; t's own double bonds do not count.
class AlfaBeta : public AtomTag, public MinMaxCurrent {
public:
    AlfaBeta(int atom, int min, int max) : AtomTag(atom), MinMaxCurrent(min, max) { type = kAlfaBetaType; }
    void Initialize() override;
    void Uninitialize() override;
    int Check(Atom* a, Atom* b, int o, int k) override;
    int Update(Atom* a, Atom* b, int o, int k) override;
    void Reset(Atom* a, Atom* b, int o, int k) override;
    bool Less(AlfaBeta* other) const;

    bool IsAlfa(Atom* x) const;

private:
    int DoubleBondsToNonAlfa(Atom* x) const;
};
