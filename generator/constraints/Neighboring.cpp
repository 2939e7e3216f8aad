/*
 * Counts matching neighbours through one label per input atom with three flags: on while the atom
 * is bonded to t, OK while it matches, and changeable while its verdict can still turn. iCurrent
 * follows the OK flags, iFixed counts matches that are final, and iExcluded counts neighbours
 * ruled out for good. Initialize judges the input, Update judges a step before it is applied to
 * the atoms, and Reset restores flags and counters from UndoStack, so steps must be undone newest
 * first.
 */
#include "Neighboring.h"

#include <algorithm>
#include <cstring>

#include "AtomTagSetUp.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"
#include "LabelLookup.h"

namespace {

// The order of the bond between x and y now, 0 when there is none.
int OrderBetween(const Atom* x, const Atom* y) {
    Bond* entry = x->BondTo(y);
    return entry != nullptr ? entry->info->order : 0;
}
}  // namespace

Neighboring::Neighboring(int atom, int b, const std::list<std::string>& symbols, int h, int sp, int min, int max)
    : AtomTag(atom), MinMaxCurrent(min, max), NeighbourSymbols(symbols), B(b), H(h), SP(sp) {
    type = kNeighboringType;
}

Neighboring::~Neighboring() = default;

// Initialize hangs a label on every input atom. Check, Update and Reset use the result without a
// null test, so they may run only between Initialize and Uninitialize.
AtomLabel* Neighboring::LabelOf(Atom* x) const { return FindLabel(x, iSerialNumber); }

bool Neighboring::Listed(int element) const {
    return bAnyElement || std::find(ElementCodes.begin(), ElementCodes.end(), element) != ElementCodes.end();
}

// An upper bound on the matches t can still reach: 2 free valences and 2 bonded neighbours, 1 of
// them excluded, give 2 + 2 - 1 = 3.
int Neighboring::Reachable() const { return pTaggedAtom->FreeValence() + pTaggedAtom->EntryCount() - iExcluded; }

void Neighboring::Initialize() {
    InitializeTaggedAtom(*this, "neighboring ");
    ElementCodes.clear();
    bCountsHydrogens = false;
    bAnyElement = !NeighbourSymbols.empty() && (NeighbourSymbols.front() == "ALL" || NeighbourSymbols.front() == "All");
    if (!bAnyElement) {
        for (const std::string& s : NeighbourSymbols) {
            int code = ElementIndex(s.c_str());
            const bool hydrogen = s == "H";
            // A filter record without the element has no such neighbour.
            if (code == -1 && !hydrogen && bEditorMode) {
                ElementCodes.push_front(-1);
                continue;
            }
            // Hydrogen is accepted only with B absent or 1 and without H and SP, since it can hold
            // no more than a single bond.
            if (code == -1 || (hydrogen && !((B == -1 || B == 1) && H == -1 && SP == -1)))
                throw Out_of_range("unknown neighboring tag element type: " + s);
            if (hydrogen) bCountsHydrogens = true;
            // The symbols come last word first, so push_front puts the codes back in written
            // order.
            ElementCodes.push_front(code);
        }
    }
    iCurrent = iFixed = iExcluded = 0;
    UndoStack.clear();
    Fragment* f = ppFragments[0];
    Atom* t = pTaggedAtom;
    for (int i = 0; i < f->iAtomCount; ++i) {
        Atom* x = f->atoms[i];
        auto* l = new NeighboringLabel;
        l->SetCanBeChanged(true);
        HangLabel(x, iSerialNumber, l);
        if (x == t) continue;
        // Hydrogens and sp state only fall, so an atom already below the pattern can never match,
        // while one above it stays open.
        if (!Listed(x->Value(kElement)) || (H != -1 && FinalHydrogens(x) < H) || (SP != -1 && x->iSpState < SP))
            l->SetCanBeChanged(false);
    }
    for (int e = 0; e < t->EntryCount(); ++e) LabelOf(t->bonds[e]->other)->SetOnOff(true);
    // With 2, bonds elsewhere on a neighbour can alter its match; with 3, only its bond to t can;
    // with 0, being a listed neighbour settles it.
    iFinalityRule = (H != -1 || SP != -1) ? 2 : (B != -1 ? 3 : 0);
    for (int e = 0; e < t->EntryCount(); ++e) {
        Atom* n = t->bonds[e]->other;
        const int o = t->bonds[e]->info->order;
        AtomLabel* l = LabelOf(n);
        if (!l->CanBeChanged()) {
            iExcluded += 1;
        } else if (B == -1 || o == B) {
            if ((H == -1 || FinalHydrogens(n) == H) && (SP == -1 || n->iSpState == SP)) {
                l->SetOK(true);
                iCurrent += 1;
                const bool final = iFinalityRule == 0 || n->FreeValence() == 0 ||
                                   (iFinalityRule == 3 && t->FreeValence() == 0);
                if (final) {
                    l->SetCanBeChanged(false);
                    iFixed += 1;
                }
            }
        } else if (o > B) {
            // An order above B cannot come down again, while one below it stays open: with B = 2 a
            // single bond may still be raised.
            l->SetCanBeChanged(false);
            iExcluded += 1;
        }
    }
    const char* failure = nullptr;
    if (MAX != -1 && iFixed > MAX)
        failure = "Neighboring atom tag cannot be satisfied: max is exceeded";
    else if (MIN != -1 && Reachable() < MIN)
        failure = "Neighboring atom tag cannot be satisfied: min is unreachable";
    if (failure != nullptr) {
        // The constraint stays uninitialised, so nothing would free its labels.
        Uninitialize();
        throw Out_of_range(failure);
    }
    bInitialized = true;
}

void Neighboring::Uninitialize() {
    DropLabels(iSerialNumber);
    UndoStack.clear();
    iCurrent = iFixed = iExcluded = 0;
    bInitialized = false;
}

int Neighboring::Check(Atom* a, Atom* b, int before, int) {
    Atom* t = pTaggedAtom;
    if (a == t || b == t) {
        AtomLabel* l = LabelOf(a == t ? b : a);
        return (l->CanBeChanged() && (iFinalityRule != 0 || before == 0)) ? 2 : 1;
    }
    // Steps away from t matter only to H and SP, and only when they touch a neighbour whose
    // verdict is open.
    if (iFinalityRule == 2) {
        AtomLabel* la = LabelOf(a);
        AtomLabel* lb = LabelOf(b);
        if ((la->IsSetOn() && la->CanBeChanged()) || (lb->IsSetOn() && lb->CanBeChanged())) return 2;
    }
    return 1;
}

Neighboring::Outcome Neighboring::Exclude(AtomLabel* l) {
    // Tested before anything changes: with MIN 2 and Reachable 2, losing this neighbour would
    // leave 1.
    if (MIN != -1 && Reachable() == MIN) return Outcome::Fail;
    iExcluded += 1;
    if (l->IsSetOK()) {
        l->SetOK(false);
        iCurrent -= 1;
    }
    l->SetCanBeChanged(false);
    return Outcome::Next;
}

// Judges neighbour x of t after the step x-y from its state after the step:
// the order of its bond to t, its hydrogens and its sp state. The three only
// move one way (orders rise, hydrogens and sp states fall), so a value past
// the pattern excludes x for good.
Neighboring::Outcome Neighboring::Test(Atom* x, Atom* y, int before, int inc) {
    Atom* t = pTaggedAtom;
    AtomLabel* l = LabelOf(x);
    const int order = y == t ? before + inc : OrderBetween(x, t);
    // The atoms still hold their state from before the step, so its effect is subtracted here. A
    // new double bond on an atom with 3 hydrogens in sp state 3 gives h = 3 - 2 = 1 and sp = 3 - 1
    // = 2.
    const int h = FinalHydrogens(x) - inc;
    const int sp = x->iSpState - (before == 0 ? inc - 1 : inc);
    if ((B != -1 && order > B) || (H != -1 && h < H) || (SP != -1 && sp < SP)) return Exclude(l);
    const bool match = (B == -1 || order == B) && (H == -1 || h == H) && (SP == -1 || sp == SP);
    if (match && !l->IsSetOK()) {
        l->SetOK(true);
        iCurrent += 1;
    } else if (!match && l->IsSetOK()) {
        l->SetOK(false);
        iCurrent -= 1;
    }
    if (!match) return Outcome::Next;
    // The step uses up inc valences of x, but those of t only when t is the other end.
    const bool xSaturated = x->FreeValence() == inc;
    const bool tSaturated = t->FreeValence() == (y == t ? inc : 0);
    // With H or SP in the pattern a full t is not enough, because x can still change through its
    // other bonds.
    const bool final = iFinalityRule == 0 || xSaturated || (iFinalityRule == 3 && tSaturated);
    if (!final) return Outcome::Next;
    if (MAX != -1 && iFixed >= MAX) return Outcome::Fail;
    l->SetCanBeChanged(false);
    iFixed += 1;
    return Outcome::Next;
}

int Neighboring::Update(Atom* a, Atom* b, int before, int inc) {
    Atom* t = pTaggedAtom;
    AtomLabel* la = LabelOf(a);
    AtomLabel* lb = LabelOf(b);
    if (before == 0) {
        if (a == t)
            lb->SetOnOff(true);
        else if (b == t)
            la->SetOnOff(true);
    }
    // Saved before either end is judged, so the record holds the old flags even if a's label
    // changes and b then fails.
    UndoStack.push_front({la->IsSetOK(), la->CanBeChanged(), lb->IsSetOK(), lb->CanBeChanged()});
    // Each end of the step is judged on its own: one bond may join two
    // neighbours of t.
    if (a != t && la->IsSetOn() && la->CanBeChanged() && Test(a, b, before, inc) == Outcome::Fail) return -1;
    if (b != t && lb->IsSetOn() && lb->CanBeChanged() && Test(b, a, before, inc) == Outcome::Fail) return -1;
    return 1;
}

void Neighboring::Reset(Atom* a, Atom* b, int before, int) {
    Atom* t = pTaggedAtom;
    AtomLabel* labels[2] = {LabelOf(a), LabelOf(b)};
    if (!UndoStack.empty()) {
        NeighboringInfo info = UndoStack.front();
        UndoStack.pop_front();
        const bool ok[2] = {info.firstOK, info.secondOK};
        const bool changeable[2] = {info.firstChangeable, info.secondChangeable};
        for (int i = 0; i < 2; ++i) {
            AtomLabel* l = labels[i];
            if (l->CanBeChanged() != changeable[i]) {
                // The OK flag as Update left it tells which counter to lower, so this must come
                // before that flag is restored. A match that was excluded is no longer OK here:
                // iExcluded drops by 1, then iCurrent rises by 1.
                if (l->IsSetOK())
                    iFixed -= 1;
                else
                    iExcluded -= 1;
                l->SetCanBeChanged(changeable[i]);
            }
            if (l->IsSetOK() != ok[i]) {
                iCurrent += l->IsSetOK() ? -1 : 1;
                l->SetOK(ok[i]);
            }
        }
    }
    if (before == 0) {
        if (a == t)
            labels[1]->SetOnOff(false);
        else if (b == t)
            labels[0]->SetOnOff(false);
    }
}

int Neighboring::RetroCheck() {
    int count = iCurrent;
    // Valences of t still free count as bonds to hydrogen: 1 matching neighbour and 2 free
    // valences make 3.
    if (bCountsHydrogens) count += pTaggedAtom->FreeValence();
    return (MIN <= count && (MAX == -1 || count <= MAX)) ? 1 : 0;
}

// The tagged atom's number is left out, so equal patterns on different atoms tie.
bool Neighboring::Less(Neighboring* other) const {
    const int mine[] = {B, H, SP, MIN, MAX};
    const int theirs[] = {other->B, other->H, other->SP, other->MIN, other->MAX};
    for (int i = 0; i < 5; ++i)
        if (mine[i] != theirs[i]) return mine[i] < theirs[i];
    if (ElementCodes != other->ElementCodes)
        return std::lexicographical_compare(ElementCodes.begin(), ElementCodes.end(), other->ElementCodes.begin(),
                                            other->ElementCodes.end());
    // "ALL" and an empty list tell atoms apart as well.
    return bAnyElement < other->bAnyElement;
}
