/*
 * Keeps running counts over the growing structure: double and triple bonds, rings and pieces still
 * to join. Initialize takes the starting count from the fragments; after that Check returns 2 for
 * a step that matters, Update moves the count and Reset moves it back. Throughout, o is the bond's
 * order before the step and k the amount added. NumberOfDoubleBonds also reads the triple bond
 * count through TripleBonds::GlobalPtr, while FixedBond keeps no count and takes its atom pair out
 * of the search's candidates.
 */
#include "BondCountConstraints.h"

#include "Exceptions.h"
#include "Fragment.h"
#include "SearchState.h"

DoubleBonds* DoubleBonds::GlobalPtr = nullptr;
TripleBonds* TripleBonds::GlobalPtr = nullptr;

namespace {
// Bonds of the given order among the atoms of fragment 0 (each bond is seen
// from both of its atoms).
int CountBondsOfOrder(int order) {
    Fragment* f = ppFragments[0];
    int entries = 0;
    for (int i = 0; i < f->iAtomCount; ++i)
        for (int e = 0; e < f->atoms[i]->EntryCount(); ++e)
            if (f->atoms[i]->bonds[e]->info->order == order) ++entries;
    return entries / 2;
}
}  // namespace

DoubleBonds::~DoubleBonds() {
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

// Order 1 plus 1 makes a double bond and 2 plus 1 ends one, so both need an update.
int DoubleBonds::Check(Atom*, Atom*, int o, int k) { return (o + k == 2 || o == 2) ? 2 : 1; }

void DoubleBonds::Trigger(UpdateSchedule* level) {
    for (Constraint* c : TriggerList)
        if (!c->bTriggered) c->Trigger(level);
}

NumberOfDoubleBonds::NumberOfDoubleBonds(int min, int max) : MinMaxCurrent(min, max) {
    type = kNumberOfDoubleBondsType;
    iCurrent = -1;
}

void NumberOfDoubleBonds::Initialize() {
    iCurrent = CountBondsOfOrder(2);
    prospective.clear();
    bInitialized = true;
}

void NumberOfDoubleBonds::Uninitialize() {
    iCurrent = 0;
    prospective.clear();
    bInitialized = false;
}

int NumberOfDoubleBonds::Update(Atom*, Atom*, int o, int k) {
    TripleBonds* triple = TripleBonds::GlobalPtr;
    // With triple bonds at their maximum no double bond can be raised to a triple one, so an
    // excess over MAX is final and fails at once. Otherwise a count above MAX still passes: with
    // MAX 1, a second double bond gives 2, and a later step from order 2 to 3 brings it back to 1.
    bool isProspective = triple != nullptr && triple->iCurrent == triple->MAX;
    // Recorded before any return, since the triple count may differ by the time Reset runs.
    prospective.push_back(isProspective);
    if (isProspective) {
        iCurrent += 1;
        return (MAX != -1 && iCurrent > MAX) ? 0 : 1;
    }
    if (o + k == 2)
        iCurrent += 1;
    else if (o == 2)
        iCurrent -= 1;
    return 1;
}

void NumberOfDoubleBonds::Reset(Atom*, Atom*, int o, int k) {
    bool wasProspective = false;
    if (!prospective.empty()) {
        wasProspective = prospective.back();
        prospective.pop_back();
    }
    if (wasProspective) {
        iCurrent -= 1;
    } else if (o + k == 2) {
        iCurrent -= 1;
    } else if (o == 2) {
        iCurrent += 1;
    }
}

TripleBonds::TripleBonds(int min, int max) : MinMaxCurrent(min, max) {
    type = kTripleBondsType;
    iCurrent = -1;
    GlobalPtr = this;
}

TripleBonds::~TripleBonds() {
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

void TripleBonds::Initialize() {
    iCurrent = CountBondsOfOrder(3);
    if (MAX != -1 && iCurrent > MAX) throw Out_of_range("number of triple bonds is exceeding its maximum!");
    bInitialized = true;
}

void TripleBonds::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

int TripleBonds::Check(Atom*, Atom*, int o, int k) {
    if (o == 3) return 0;
    return o + k == 3 ? 2 : 1;
}

int TripleBonds::Update(Atom*, Atom*, int, int) {
    iCurrent += 1;
    return (MAX != -1 && iCurrent > MAX) ? 0 : 1;
}

void Rings::Initialize() {
    Fragment* f = ppFragments[0];
    // Independent rings are bonds minus atoms plus connected parts, with iNumberOfFragments - 1 as
    // the parts: 6 bonds, 6 atoms and a fragment total of 2 give 6 - 6 + 1 = 1.
    iCurrent = f->iBondCount - f->iAtomCount + (iNumberOfFragments - 1);
    if (MAX != -1 && iCurrent > MAX) throw Out_of_range("number of rings in fragments is greater than MAX!");
    bInitialized = true;
}

void Rings::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

int Rings::Check(Atom* a, Atom* b, int o, int) { return (o == 0 && a->fragment == b->fragment) ? 2 : 1; }

int Rings::Update(Atom*, Atom*, int, int) {
    iCurrent += 1;
    return (MAX != -1 && iCurrent > MAX) ? 0 : 1;
}

void SingleFinalFragment::Initialize() {
    iFragmentsLeft = iNumberOfFragments;
    bInitialized = true;
}

void SingleFinalFragment::Uninitialize() {
    iFragmentsLeft = 0;
    bInitialized = false;
}

int SingleFinalFragment::Check(Atom* a, Atom* b, int, int) {
    if (a->fragment != b->fragment) return 2;
    // A bond inside one fragment spends bond units without joining anything. With iFragmentsLeft 4
    // and 2 units left, 2 < 3 gives -1.
    int parts = iFragmentsLeft - 1;
    SearchState* search = SearchState::Current();
    if (search != nullptr && search->iBondUnitsLeft < parts) return -1;
    return 1;
}

int SingleFinalFragment::Update(Atom*, Atom*, int, int) {
    iFragmentsLeft -= 1;
    return 1;
}

void FixedBond::Initialize() {
    SearchState* search = SearchState::Current();
    // Leaves bInitialized false while the search is not ready, so the flag tells whether the pair
    // has been excluded.
    if (search == nullptr || !search->bConstructed || !search->bInputApplied) return;
    Fragment* input = ppFragments[0];
    if (iFirstAtom < 0 || iSecondAtom < 0 || iFirstAtom >= input->iAtomCount || iSecondAtom >= input->iAtomCount ||
        iFirstAtom == iSecondAtom)
        throw Out_of_range("fixed bond atom number out of range!");
    Atom* a = input->atoms[iFirstAtom];
    Atom* b = input->atoms[iSecondAtom];
    if (a->position < 0 || b->position < 0) throw Out_of_range("fixed bond atom number out of range!");
    search->ExcludeCandidate(a, b);
    bInitialized = true;
}

bool FixedBond::Less(FixedBond* other) const {
    auto pair = [](const FixedBond* f) {
        // The smaller number goes first, so a bond given as 5, 2 and one given as 2, 5 compare
        // equal.
        return std::make_pair(std::min(f->iFirstAtom, f->iSecondAtom), std::max(f->iFirstAtom, f->iSecondAtom));
    };
    return pair(this) < pair(other);
}
