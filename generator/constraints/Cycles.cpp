/*
 * Keeps ring tallies in step with the search by stacking one CycleGroup for each Update and
 * popping it in Reset, so bonds must be undone newest first. Cycles holds the shared state: the
 * total, the counters by ring size and the counters of the tagged atoms. The instances read these
 * tallies through GlobalPtr and compare them with their own limits, so Cycles has to take in a
 * bond before they judge it.
 */
#include "Cycles.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "AtomLabel.h"
#include "LabelLookup.h"
#include "Exceptions.h"
#include "Fragment.h"

Cycles* Cycles::GlobalPtr = nullptr;

namespace {
// Rings of MINSIZE to MAXSIZE in the given counters (sizes beyond the
// counters count 0).
int SumOverSizes(const std::vector<int>& counters, int minSize, int maxSize) {
    // An empty vector gives last = -1 and so a sum of 0. With counters for sizes 0 to 8, a range
    // of 5 to 20 adds up sizes 5 to 8.
    int sum = 0;
    int last = std::min(maxSize, static_cast<int>(counters.size()) - 1);
    for (int s = std::max(minSize, 0); s <= last; ++s) sum += counters[s];
    return sum;
}
}  // namespace

Cycles::Cycles() {
    type = kCyclesType;
    GlobalPtr = this;
}

Cycles::~Cycles() {
    while (!Groups.empty()) Undo();
    // Undo takes ring sizes back out of the counters, so the groups must be gone before these are
    // cleared.
    ReleaseState();
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

bool Cycles::StrainPresent() {
    for (constr_type t : {kStrain1Type, kStrain2Type, kStrain3Type, kStrain4Type, kStrain5Type, kStrain6Type,
                          kStrain7Type})
        if (Present(t)) return true;
    return false;
}

void Cycles::Initialize() {
    CheckBondSetRoom();
    Fragment* input = ppFragments[0];
    iLargestRingSize = 4 * input->iAtomCount;
    bUpdateAll = bResetAll = true;
    // The extra slot makes iLargestRingSize itself a valid index: 10 atoms give a largest size of
    // 40 and 41 counters.
    if (Present(kCycleSizesType) || StrainPresent()) SizeCounters.assign(iLargestRingSize + 1, 0);
    // Both flags change together so that Update and Reset take the same path.
    if (StrainPresent()) bUpdateAll = bResetAll = false;
    if (Present(kCycleAtomTagType)) {
        AtomBondSets.clear();
        AtomBondSets.resize(input->iAtomCount);
        AtomRingCounters.assign(input->iAtomCount, std::vector<int>());
    }
    for (int i = 0; i < input->iAtomCount; ++i) HangLabel(input->atoms[i], iSerialNumber, new CycleLabel);
    // The instances come last because they read iLargestRingSize, and CycleAtomTag fills its slot
    // in AtomRingCounters and AtomBondSets.
    try {
        for (Constraint* c : Instances)
            if (!c->bInitialized) c->Initialize();
    } catch (...) {
        ReleaseState();
        throw;
    }
    iNextSearchNumber = 1;
    bInitialized = true;
}

void Cycles::ReleaseState() {
    SizeCounters.clear();
    AtomBondSets.clear();
    AtomRingCounters.clear();
    TaggedAtoms.clear();
    for (auto& l : BySize) l.clear();
    DropLabels(iSerialNumber);
}

void Cycles::Uninitialize() {
    while (!Groups.empty()) Undo();
    ReleaseState();
    iRingCount = 0;
    bInitialized = false;
}

int Cycles::Check(Atom* a, Atom* b, int o, int) {
    // A higher order on an existing bond closes no ring, and neither does a bond between two
    // fragments; only a new bond inside one fragment gets 2.
    if (o != 0) return 1;
    return a->fragment == b->fragment ? 2 : 1;
}

void Cycles::Step(Atom* a, Atom* b, bool bySizes) {
    // The group is stacked even when the bond closes no ring, so that a Reset finds the group of
    // its own Update to pop.
    Groups.push_front(std::make_unique<CycleGroup>(a, b, this, iNextSearchNumber));
    CycleGroup* group = Groups.front().get();
    iNextSearchNumber += 1;
    int n = group->GetNewCycles();
    if (n <= 0) return;
    iRingCount += n;
    if (bySizes)
        group->GetNewCyclesBySizes();
    else if (Present(kCycleSizesType))
        group->GetNewCycleSizes();
    if (Present(kCycleAtomTagType)) group->GetNewAtomCycleSizes();
}

// Undoes the newest group: the size operations that its update ran and its
// changes to the cycle space.
void Cycles::Undo() {
    CycleGroup* group = Groups.front().get();
    if (group->bBySizes)
        group->GetOldCyclesBySizes();
    else
        group->GetOldCycleSizes();
    group->GetOldAtomCycleSizes();
    // The rings were added first and leave last, after the size and atom tallies derived from
    // them.
    iRingCount -= group->EleminateCycles();
    Groups.pop_front();
}

int Cycles::AllCyclesUpdate(Atom* a, Atom* b, int, int) {
    Step(a, b, false);
    return 1;
}

int Cycles::CyclesBySizesUpdate(Atom* a, Atom* b, int, int) {
    Step(a, b, true);
    return 1;
}

void Cycles::AllCyclesReset(Atom*, Atom*, int, int) {
    if (!Groups.empty()) Undo();
}

void Cycles::CyclesBySizesReset(Atom*, Atom*, int, int) {
    if (!Groups.empty()) Undo();
}

int Cycles::Update(Atom* a, Atom* b, int o, int k) {
    return bUpdateAll ? AllCyclesUpdate(a, b, o, k) : CyclesBySizesUpdate(a, b, o, k);
}

void Cycles::Reset(Atom* a, Atom* b, int o, int k) {
    if (bResetAll)
        AllCyclesReset(a, b, o, k);
    else
        CyclesBySizesReset(a, b, o, k);
}

int Cycles::HowmanyNewCyclesOfSize(int size) {
    if (Groups.empty()) return 0;
    return Groups.front()->NewCyclesOfSize(size);
}

void NumberOfCycles::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

int NumberOfCycles::Update(Atom*, Atom*, int, int) {
    iCurrent = Cycles::GlobalPtr->iRingCount;
    return (MAX != -1 && iCurrent > MAX) ? 0 : 1;
}

int NumberOfCycles::RetroCheck() {
    // Read afresh, since undoing a step lowers iRingCount without touching iCurrent. A MIN of -1
    // always passes.
    iCurrent = Cycles::GlobalPtr->iRingCount;
    return MIN <= iCurrent ? 1 : 0;
}

CycleSizes::CycleSizes(int min, int max, int minSize, int maxSize)
    : RingSizeCount(min, max, minSize, maxSize) {
    type = kCycleSizesType;
}

void CycleSizes::Initialize() {
    SetSizes(Cycles::GlobalPtr->iLargestRingSize);
    bInitialized = true;
}

int CycleSizes::Sum() const { return SumOverSizes(Cycles::GlobalPtr->SizeCounters, MINSIZE, MAXSIZE); }

int CycleSizes::Update(Atom*, Atom*, int, int) { return (MAX != -1 && Sum() > MAX) ? 0 : 1; }

CycleAtomTag::CycleAtomTag(int atom, int min, int max, int minSize, int maxSize)
    : RingSizeCount(min, max, minSize, maxSize), AtomTag(atom) {
    type = kCycleAtomTagType;
}

void CycleAtomTag::Initialize() {
    try {
        AtomTag::Initialize();
    } catch (Out_of_range& e) {
        throw Out_of_range(std::string("atom cycle tag ") + e.what());
    }
    Cycles* owner = Cycles::GlobalPtr;
    SetSizes(owner->iLargestRingSize);
    int k = iTaggedAtomNumber;
    auto& tagged = owner->TaggedAtoms;
    // Several tags may watch one atom: the first creates the counters and the bond set, and later
    // ones share them.
    if (std::find(tagged.begin(), tagged.end(), k) == tagged.end()) {
        tagged.push_front(k);
        owner->AtomRingCounters[k].assign(owner->iLargestRingSize + 1, 0);
        owner->AtomBondSets[k] = std::make_unique<BondSet>();
    }
    bInitialized = true;
}

int CycleAtomTag::Sum() const {
    return SumOverSizes(Cycles::GlobalPtr->AtomRingCounters[iTaggedAtomNumber], MINSIZE, MAXSIZE);
}

int CycleAtomTag::Update(Atom*, Atom*, int, int) { return (MAX != -1 && Sum() > MAX) ? -1 : 1; }

// The tagged atom is left out, so tags with equal limits on different atoms tie.
bool CycleAtomTag::Less(CycleAtomTag* other) const {
    return std::tie(MIN, MAX, MINSIZE, MAXSIZE) < std::tie(other->MIN, other->MAX, other->MINSIZE, other->MAXSIZE);
}
