#include "AtomConstraints.h"

#include <cstring>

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

AtomConstrH0::AtomConstrH0(const std::string& s, int min, int max)
    : MinMaxCurrent(min, max), symbol(s) {
    type = kAtomConstrH0Type;
    if (max == -1) Message() << "\nWrong choice of AtomConstrH0!";
}

void AtomConstrH0::Initialize() {
    iElement = LookUpElement(symbol, kUnknown);
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i)
        if (f->atoms[i]->Value(kElement) == iElement && FinalHydrogens(f->atoms[i]) == 0) iCurrent += 1;
    bInitialized = true;
}

void AtomConstrH0::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

// The step uses up the last free valence of an atom of the element that has
// no hydrogen atom of the input.
bool AtomConstrH0::Turns(Atom* x, int k) const {
    return x->Value(kElement) == iElement && x->Value(kHydrogenAtoms) == 0 && x->Valency() - x->BondSum() == k;
}

int AtomConstrH0::Check(Atom* a, Atom* b, int, int k) { return (Turns(a, k) || Turns(b, k)) ? 2 : 1; }

int AtomConstrH0::Update(Atom* a, Atom* b, int, int k) {
    if (Turns(a, k)) iCurrent += 1;
    if (Turns(b, k)) iCurrent += 1;
    // Made without a MAX the kind has no limit to enforce while growing.
    return (MAX == -1 || iCurrent <= MAX) ? 1 : 0;
}

void AtomConstrH0::Reset(Atom* a, Atom* b, int, int k) {
    if (Turns(a, k)) iCurrent -= 1;
    if (Turns(b, k)) iCurrent -= 1;
}

AtomConstrHmax::AtomConstrHmax(const std::string& s, int min, int max)
    : MinMaxCurrent(min, max), symbol(s) {
    type = kAtomConstrHmaxType;
    if (min == -1) Message() << "\nWrong choice of AtomConstrHmax!";
}

void AtomConstrHmax::Initialize() {
    iElement = LookUpElement(symbol, "unknown element type in 'Atom constraint': ");
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i) {
        Atom* x = f->atoms[i];
        if (x->Value(kElement) == iElement && FinalHydrogens(x) >= x->Valency() - 1) iCurrent += 1;
    }
    bInitialized = true;
}

void AtomConstrHmax::Uninitialize() {
    iCurrent = 0;
    bInitialized = false;
}

// The step takes a counted atom out of the class.
bool AtomConstrHmax::Leaves(Atom* x, int k) const {
    const int h = FinalHydrogens(x), v = x->Valency();
    return x->Value(kElement) == iElement && h >= v - 1 && h - k < v - 1;
}

int AtomConstrHmax::Check(Atom* a, Atom* b, int, int k) {
    // Each bond unit left takes at most one counted atom out at each end.
    SearchState* search = SearchState::Current();
    if (MAX != -1 && search != nullptr && 2 * search->iBondUnitsLeft < iCurrent - MAX) return 0;
    return (Leaves(a, k) || Leaves(b, k)) ? 2 : 1;
}

int AtomConstrHmax::Update(Atom* a, Atom* b, int, int k) {
    if (Leaves(a, k)) iCurrent -= 1;
    if (Leaves(b, k)) iCurrent -= 1;
    return MIN <= iCurrent ? 1 : 0;
}

void AtomConstrHmax::Reset(Atom* a, Atom* b, int, int k) {
    if (Leaves(a, k)) iCurrent += 1;
    if (Leaves(b, k)) iCurrent += 1;
}
