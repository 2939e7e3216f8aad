#include "UnsaturationTags.h"

#include "AtomTagSetUp.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "LabelLookup.h"
#include "SearchState.h"

namespace {
// The order of MIN, then MAX, shared by the tags of this file.
bool LimitsLess(const MinMax& a, const MinMax& b) { return a.MIN < b.MIN || (a.MIN == b.MIN && a.MAX < b.MAX); }
}  // namespace

void InternUnsats::Initialize() {
    // The part of t exists only once the tree has applied the input bonds.
    SearchState* search = SearchState::Current();
    if (search == nullptr || !search->bConstructed || !search->bInputApplied) return;
    InitializeTaggedAtom(*this, "internal unsaturations ");
    pFragment = pTaggedAtom->fragment;
    // The search prunes a partial structure whose code it has met; the code
    // does not see which bonds are frozen. Splitting the starting classes by
    // membership in the part keeps partial structures apart whose parts sit
    // on different atoms.
    Fragment* input = ppFragments[0];
    for (int i = 0; i < input->iAtomCount; ++i) {
        Atom* x = input->atoms[i];
        x->invariants[kInitialClass]->value = 2 * x->Value(kInitialClass) + (x->fragment == pFragment ? 1 : 0);
    }
    if (pFragment->iAtomCount > 1) {
        for (int i = 0; i < pFragment->iAtomCount; ++i) {
            Atom* x = pFragment->atoms[i];
            for (int j = 0; j < i; ++j) search->ExcludeCandidate(x, pFragment->atoms[j]);
        }
    }
    bInitialized = true;
}

void VH_Tag::Initialize() {
    InitializeTaggedAtom(*this, "vicinal hydrogen ");
    bInitialized = true;
}

int VH_Tag::RetroCheck() {
    int s = 0;
    for (int e = 0; e < pTaggedAtom->EntryCount(); ++e) s += FinalHydrogens(pTaggedAtom->bonds[e]->other);
    return (MIN <= s && (MAX == -1 || s <= MAX)) ? 1 : 0;
}

bool VH_Tag::Less(VH_Tag* other) const { return LimitsLess(*this, *other); }

void NumberOfHydrogens::Initialize() {
    InitializeTaggedAtom(*this, "neighboring ");
    iCurrent = pTaggedAtom->Value(kHydrogenAtoms);
    if (MAX != -1 && iCurrent > MAX) throw Out_of_range("number of hydrogenes exceeds neighboring tag max!");
    bInitialized = true;
}

int NumberOfHydrogens::RetroCheck() {
    iCurrent = FinalHydrogens(pTaggedAtom);
    return ((MIN == -1 || MIN <= iCurrent) && (MAX == -1 || iCurrent <= MAX)) ? 1 : 0;
}

bool NumberOfHydrogens::Less(NumberOfHydrogens* other) const { return LimitsLess(*this, *other); }

bool AlfaBeta::IsAlfa(Atom* x) const {
    AtomLabel* l = FindLabel(x, iSerialNumber);
    return l != nullptr && l->IsSetOn();
}

int AlfaBeta::DoubleBondsToNonAlfa(Atom* x) const {
    int n = 0;
    for (int e = 0; e < x->EntryCount(); ++e)
        if (x->bonds[e]->info->order == 2 && !IsAlfa(x->bonds[e]->other)) n += 1;
    return n;
}

void AlfaBeta::Initialize() {
    InitializeTaggedAtom(*this, "alfa-beta-unsaturation ");
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i) HangLabel(f->atoms[i], iSerialNumber, new AlfaBetaLabel);
    Atom* t = pTaggedAtom;
    for (int e = 0; e < t->EntryCount(); ++e) FindLabel(t->bonds[e]->other, iSerialNumber)->SetOnOff(true);
    iCurrent = 0;
    int p = 0;
    for (int e = 0; e < t->EntryCount(); ++e) {
        Atom* x = t->bonds[e]->other;
        for (int g = 0; g < x->EntryCount(); ++g) {
            Bond* bond = x->bonds[g];
            if (bond->other == t || bond->info->order != 2) continue;
            if (IsAlfa(bond->other))
                p += 1;
            else
                iCurrent += 1;
        }
    }
    // A double bond between two alpha atoms was seen from both ends.
    iCurrent += p / 2;
    bInitialized = true;
}

void AlfaBeta::Uninitialize() {
    DropLabels(iSerialNumber);
    bInitialized = false;
}

int AlfaBeta::Check(Atom* a, Atom* b, int o, int k) {
    Atom* t = pTaggedAtom;
    if (o == 0 && (a == t || b == t)) return 2;
    if (o + k == 2 || o == 2) return ((IsAlfa(a) && b != t) || (IsAlfa(b) && a != t)) ? 2 : 1;
    return 1;
}

int AlfaBeta::Update(Atom* a, Atom* b, int o, int k) {
    Atom* t = pTaggedAtom;
    if (o == 0 && (a == t || b == t)) {
        Atom* x = a == t ? b : a;
        FindLabel(x, iSerialNumber)->SetOnOff(true);
        iCurrent += DoubleBondsToNonAlfa(x);
        return 1;
    }
    if ((IsAlfa(a) && b != t) || (IsAlfa(b) && a != t)) {
        if (o == 2)
            iCurrent -= 1;
        else if (o + k == 2)
            iCurrent += 1;
    }
    return 1;
}

void AlfaBeta::Reset(Atom* a, Atom* b, int o, int k) {
    Atom* t = pTaggedAtom;
    if (o == 0 && (a == t || b == t)) {
        Atom* x = a == t ? b : a;
        iCurrent -= DoubleBondsToNonAlfa(x);
        FindLabel(x, iSerialNumber)->SetOnOff(false);
        return;
    }
    if ((IsAlfa(a) && b != t) || (IsAlfa(b) && a != t)) {
        if (o == 2)
            iCurrent += 1;
        else if (o + k == 2)
            iCurrent -= 1;
    }
}

bool AlfaBeta::Less(AlfaBeta* other) const { return LimitsLess(*this, *other); }
