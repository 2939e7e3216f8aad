#include "AtomConstraints.h"

#include "AtomTagSetUp.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"
#include "Messages.h"
#include "SearchState.h"

namespace {
// The element index of the symbol; hydrogen is not an atom these kinds count.
int LookUpElement(const std::string& symbol, const char* message) {
    if (symbol != "H") {
        int index = ElementIndex(symbol.c_str());
        if (index != -1) return index;
    }
    // A filter record without the element has none of its atoms.
    if (symbol != "H" && bEditorMode) return -1;
    throw Out_of_range(std::string(message) + symbol);
}

const char* const kUnknown = "unknown element type in 'Atom constraints': ";
}  // namespace

AtomConstr::AtomConstr(const std::string& s, int h, int sp, int min, int max)
    : MinMaxCurrent(min, max), symbol(s), H(h), SP(sp) {
    type = kAtomConstrType;
}

void AtomConstr::Initialize() {
    iElement = LookUpElement(symbol, kUnknown);
    bInitialized = true;
}

int AtomConstr::RetroCheck() {
    Fragment* f = ppFragments[0];
    int n = 0;
    for (int i = 0; i < f->iAtomCount; ++i) {
        Atom* x = f->atoms[i];
        if (x->Value(kElement) != iElement) continue;
        if (H != -1 && FinalHydrogens(x) != H) continue;
        if (SP != -1 && x->iSpState != SP) continue;
        n += 1;
    }
    return (MIN <= n && (MAX == -1 || n <= MAX)) ? 1 : 0;
}

void AtomCountInGrowth::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

void AtomCountInGrowth::CountAtSetUp(const char* unknown, bool (*counted)(const Atom* x)) {
    iElement = LookUpElement(symbol, unknown);
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i)
        if (f->atoms[i]->Value(kElement) == iElement && counted(f->atoms[i])) iCurrent += 1;
}

AtomConstrH0::AtomConstrH0(const std::string& s, int min, int max) : AtomCountInGrowth(s, min, max) {
    type = kAtomConstrH0Type;
    if (max == -1) Message() << "\nWrong choice of AtomConstrH0!";
}

void AtomConstrH0::Initialize() {
    CountAtSetUp(kUnknown, [](const Atom* x) { return FinalHydrogens(x) == 0; });
    bInitialized = true;
}

// An atom turns when the step uses up the last free valence of an atom of
// the element that has no hydrogen atom of the input.
int AtomConstrH0::Turning(Atom* a, Atom* b, int k) const {
    auto turns = [this, k](const Atom* x) {
        return x->Value(kElement) == iElement && x->Value(kHydrogenAtoms) == 0 && x->FreeValence() == k;
    };
    return (turns(a) ? 1 : 0) + (turns(b) ? 1 : 0);
}

int AtomConstrH0::Check(Atom* a, Atom* b, int, int k) { return Turning(a, b, k) > 0 ? 2 : 1; }

int AtomConstrH0::Update(Atom* a, Atom* b, int, int k) {
    iCurrent += Turning(a, b, k);
    // Made without a MAX the kind has no limit to enforce while growing.
    return (MAX == -1 || iCurrent <= MAX) ? 1 : 0;
}

void AtomConstrH0::Reset(Atom* a, Atom* b, int, int k) { iCurrent -= Turning(a, b, k); }

AtomConstrHmax::AtomConstrHmax(const std::string& s, int min, int max) : AtomCountInGrowth(s, min, max) {
    type = kAtomConstrHmaxType;
    if (min == -1) Message() << "\nWrong choice of AtomConstrHmax!";
}

void AtomConstrHmax::Initialize() {
    CountAtSetUp("unknown element type in 'Atom constraint': ",
                 [](const Atom* x) { return FinalHydrogens(x) >= x->Valency() - 1; });
    bInitialized = true;
}

// An atom leaves when the step takes a counted atom out of the class.
int AtomConstrHmax::Leaving(Atom* a, Atom* b, int k) const {
    auto leaves = [this, k](const Atom* x) {
        const int h = FinalHydrogens(x), v = x->Valency();
        return x->Value(kElement) == iElement && h >= v - 1 && h - k < v - 1;
    };
    return (leaves(a) ? 1 : 0) + (leaves(b) ? 1 : 0);
}

int AtomConstrHmax::Check(Atom* a, Atom* b, int, int k) {
    // Each bond unit left takes at most one counted atom out at each end.
    SearchState* search = SearchState::Current();
    if (MAX != -1 && search != nullptr && 2 * search->iBondUnitsLeft < iCurrent - MAX) return 0;
    return Leaving(a, b, k) > 0 ? 2 : 1;
}

int AtomConstrHmax::Update(Atom* a, Atom* b, int, int k) {
    iCurrent -= Leaving(a, b, k);
    return MIN <= iCurrent ? 1 : 0;
}

void AtomConstrHmax::Reset(Atom* a, Atom* b, int, int k) { iCurrent += Leaving(a, b, k); }
