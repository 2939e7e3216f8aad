// The strain rules "Strain 1" to "Strain 7": forbidden small-ring
// arrangements. They are instances of Cycles and, where they look at sp or
// sp2 atoms, of Sp1_Hybridization or Sp2_Hybridization, and judge the rings
// and bond sets in their Update after the owners have updated them.
//
// Rules 1, 2 and 4 only grow true as bonds are added, so a bond that shows
// the arrangement is refused for good. Rules 3, 5, 6 and 7 depend on sp2
// atoms, and an sp2 atom that is not yet saturated may still become sp; such
// an arrangement refuses the bond only once it can no longer change, and the
// complete structure is judged by RetroCheck. So the structures kept are
// exactly those that obey the rule when finished, whatever the order in which
// their bonds were tried.
#pragma once
#include "ConstraintBases.h"

class StrainScene;

class StrainRule : public SingleConstraint {
public:
    explicit StrainRule(constr_type t) { type = t; }
    int RetroCheck() override { return 0; }
    bool CheckMax() override { return true; }
};

// Rules 3, 5, 6 and 7: judged on the structure after the step and again on
// the finished structure; an arrangement refuses only once it has settled.
class SettledStrainRule : public StrainRule {
public:
    explicit SettledStrainRule(constr_type t) : StrainRule(t) {}
    int Update(Atom* a, Atom* b, int o, int k) override;
    int RetroCheck() override;

protected:
    // Whether the scene shows the rule's arrangement, settled.
    virtual bool Shows(StrainScene& scene) const = 0;
};

class Strain1 : public StrainRule {
public:
    Strain1() : StrainRule(kStrain1Type) {}
    int Update(Atom* a, Atom* b, int o, int k) override;
};

class Strain2 : public StrainRule {
public:
    Strain2() : StrainRule(kStrain2Type) {}
    int Update(Atom* a, Atom* b, int o, int k) override;
};

class Strain3 : public SettledStrainRule {
public:
    Strain3() : SettledStrainRule(kStrain3Type) {}

protected:
    bool Shows(StrainScene& scene) const override;
};

class Strain4 : public StrainRule {
public:
    Strain4() : StrainRule(kStrain4Type) {}
    int Update(Atom* a, Atom* b, int o, int k) override;
};

class Strain5 : public SettledStrainRule {
public:
    Strain5() : SettledStrainRule(kStrain5Type) {}

protected:
    bool Shows(StrainScene& scene) const override;
};

class Strain6 : public SettledStrainRule {
public:
    Strain6() : SettledStrainRule(kStrain6Type) {}

protected:
    bool Shows(StrainScene& scene) const override;
};

class Strain7 : public SettledStrainRule {
public:
    // n is the number written after "Strain 7" (4 when absent).
    Strain7(int firstSize, int lastSize, int partnerLimit);

    int iFirstSize;
    int iLastSize;
    int iPartnerLimit;

protected:
    bool Shows(StrainScene& scene) const override;
};

// The partner limit of "Strain 7" for the written number n: n + 3, kept
// within the range of int.
int Strain7PartnerLimit(int n);
