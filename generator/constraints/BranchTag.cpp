/*
 * Counts the branches around the tagged atom whose element counts match a formula, and keeps that
 * count right while bonds are added and taken back. Atoms carry a label: -2 for the tagged atom,
 * -1 for an atom in no branch, 1 and up for the number of its branch. Initialize searches the
 * input for the starting branches; afterwards Check reads the labels of a step's two atoms, Update
 * lets the branches concerned grow or close, and Reset pops their snapshots, so steps must be
 * undone newest first. Hydrogen is left to RetroCheck.
 */
#include "BranchTag.h"

#include <string>
#include <utility>
#include <vector>

#include "AtomTagSetUp.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"
#include "LabelLookup.h"

namespace {
// Equal element counts, an element missing from one side counting 0.
bool SameCounts(const std::map<int, int>& a, const std::map<int, int>& b) {
    // One pass looks only at the elements of its first map, so both directions are needed: {1: 2}
    // is covered by {1: 2, 3: 1}, but not the other way round.
    auto covered = [](const std::map<int, int>& x, const std::map<int, int>& y) {
        for (const auto& [element, n] : x) {
            auto it = y.find(element);
            if (n != (it == y.end() ? 0 : it->second)) return false;
        }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

int CountOf(const std::map<int, int>& m, int element) {
    auto it = m.find(element);
    return it == m.end() ? 0 : it->second;
}
}  // namespace

BranchTagBFS::BranchTagBFS(Atom* c, BranchTag* o, int n) : AtomCenteredBFS(c), owner(o), number(n) {
    Label(nullptr, c, 0);
}

int BranchTagBFS::Label(Atom*, Atom* y, int) {
    AtomLabel* l = FindLabel(y, owner->iSerialNumber);
    // An atom keeps the branch it was given first.
    if (l == nullptr || l->LabelNumber() != -1) return 0;
    l->SetLabelNumber(number);
    counts[y->Value(kElement)] += 1;
    return 1;
}

int BranchTagBFS::CheckLabel(Atom* x, Atom* y, int) {
    // Hydrogen atoms of the input belong to their heavy atom: they count as
    // its hydrogens, not as atoms of the branch.
    if (y->IsHydrogen()) return 1;
    const int L = owner->LabelOf(y);
    if (L == -2) return 1;
    if (L == -1) {
        // The element's share is already used up, so one more atom would overshoot: with 2 in the
        // formula and 2 counted, a third closes the branch. An element outside the formula has 0
        // == 0 and closes it at once.
        if (CountOf(counts, y->Value(kElement)) == CountOf(owner->FormulaCounts, y->Value(kElement))) {
            open = 0;
            return 2;
        }
        return 0;
    }
    if (L == owner->LabelOf(x)) return 1;
    open = 0;
    auto other = owner->branches.find(L);
    if (other != owner->branches.end()) other->second->open = 0;
    return 2;
}

bool BranchTagBFS::CountsMatchFormula() const { return SameCounts(counts, owner->FormulaCounts); }

bool BranchTagBFS::CheckCompleteness() {
    if (CountsMatchFormula()) complete = true;
    return complete;
}

BranchTagBFS_Status* BranchTagBFS::Snapshot(Atom* other) {
    history.push_front(std::make_unique<BranchTagBFS_Status>());
    BranchTagBFS_Status* s = history.front().get();
    s->other = other;
    s->open = open;
    s->complete = complete;
    s->counts = counts;
    return s;
}

void BranchTagBFS::BufferHistory() {
    // A bottom entry with a null atom, which no Restore for a real atom matches. So the starting
    // atoms keep their labels, and the history of a starting branch never runs empty, which keeps
    // RestoreAndDrop from erasing it.
    BranchTagBFS_Status* s = Snapshot(nullptr);
    s->open = 0;
    s->complete = false;
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i)
        if (owner->LabelOf(f->atoms[i]) == number) s->buffered.push_back(f->atoms[i]);
    // Taken after the last push_back, which could move the vector's storage.
    s->atoms = s->buffered.data();
    s->iAtomCount = static_cast<int>(s->buffered.size());
}

int BranchTagBFS::Update(Atom* x, Atom* other) {
    const bool c = complete;
    // The centre is exempt because the constructor has already given it this branch's number.
    if (x != centre && (owner->LabelOf(x) != -1 || x->fragment == centre->fragment)) {
        // The step touches t again or another branch: the branch closes.
        Snapshot(other);
        open = 0;
        if (c) {
            complete = false;
            return -1;
        }
        return 0;
    }
    Fragment* F = x->fragment;
    BranchTagBFS_Status* s = Snapshot(other);
    s->atoms = F->atoms;
    s->iAtomCount = F->iAtomCount;
    // Must run before the bond merges the two fragments, as x->fragment has to be just the part
    // being added. A centre labelled earlier is refused by Label and so not counted twice.
    for (int i = 0; i < F->iAtomCount; ++i) Label(nullptr, F->atoms[i], 0);
    if (CountsMatchFormula()) {
        complete = true;
        return 1;
    }
    if (c) {
        complete = false;
        return -1;
    }
    return 0;
}

int BranchTagBFS::Restore(Atom* other) {
    if (history.empty() || history.front()->other != other) return 0;
    std::unique_ptr<BranchTagBFS_Status> s = std::move(history.front());
    history.pop_front();
    const bool c = complete;
    for (int i = 0; i < s->iAtomCount; ++i) {
        AtomLabel* l = FindLabel(s->atoms[i], owner->iSerialNumber);
        if (l != nullptr) l->SetLabelNumber(-1);
    }
    open = s->open;
    complete = s->complete;
    counts = s->counts;
    return static_cast<int>(complete) - static_cast<int>(c);
}

int BranchTagBFS::GetAllHydrogens() const {
    int h = 0;
    // The entries together hold the atoms of the branch: the starting ones in buffered, later ones
    // in the fragment that brought them. Closing entries add none.
    for (const auto& s : history)
        for (int i = 0; i < s->iAtomCount; ++i) h += FinalHydrogens(s->atoms[i]);
    return h;
}

BranchTag::BranchTag(std::list<MolFormulaEntry> f, int atom, int min, int max)
    : AtomTag(atom), MinMaxCurrent(min, max), formula(std::move(f)) {}

int BranchTag::LabelOf(Atom* x) const {
    AtomLabel* l = FindLabel(x, iSerialNumber);
    return l == nullptr ? -1 : l->LabelNumber();
}

bool BranchTag::IsOpen(int n) const {
    auto it = branches.find(n);
    return it != branches.end() && it->second->open != 0;
}

BranchTagBFS* BranchTag::NewBranch(Atom* centre) {
    auto& search = branches[iNextBranchNumber];
    search = std::make_unique<BranchTagBFS>(centre, this, iNextBranchNumber);
    // The number is not given back when a branch is dropped, so no two branches made since
    // Initialize share one.
    iNextBranchNumber += 1;
    return search.get();
}

void BranchTag::Initialize() {
    InitializeTaggedAtom(*this, "branch ");
    type = kBranchTagType;
    FormulaCounts.clear();
    iFormulaHydrogens = -1;
    for (const MolFormulaEntry& e : formula) {
        // Hydrogen is kept out of FormulaCounts, since the searches skip hydrogen atoms: C2H5
        // becomes 2 of carbon and iFormulaHydrogens 5. A formula without H leaves -1, which
        // switches that test off.
        if (e.symbol == "H") {
            iFormulaHydrogens = e.count;
            continue;
        }
        int index = ElementIndex(e.symbol.c_str());
        if (index == -1) throw Out_of_range("unknown branch tag element type: " + e.symbol);
        FormulaCounts[index] += e.count;
    }
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i) {
        auto* l = new BranchLabel;
        l->SetLabelNumber(-1);
        HangLabel(f->atoms[i], iSerialNumber, l);
    }
    Atom* t = pTaggedAtom;
    FindLabel(t, iSerialNumber)->SetLabelNumber(-2);
    iNextBranchNumber = 1;
    iCurrent = 0;
    // All centres are labelled before the first search, so a search that runs into another
    // neighbour of t sees a foreign number and closes both branches.
    for (int e = 0; e < t->EntryCount(); ++e) NewBranch(t->bonds[e]->other);
    for (int n = 1; n <= t->EntryCount(); ++n) {
        Atom* found = nullptr;
        const int r = branches[n]->Search(found);
        if (r == 0) {
            branches[n]->open = 0;
            const int L = found != nullptr ? LabelOf(found) : -1;
            if (L != -1 && branches.count(L) != 0) branches[L]->open = 0;
        } else if (r == 2) {
            iCurrent += 1;
        }
        branches[n]->BufferHistory();
    }
    bInitialized = true;
}

void BranchTag::Uninitialize() {
    branches.clear();
    FormulaCounts.clear();
    DropLabels(iSerialNumber);
    iCurrent = 0;
    bInitialized = false;
}

int BranchTag::Check(Atom* a, Atom* b, int o, int) {
    if (o != 0) return 1;
    const int La = LabelOf(a), Lb = LabelOf(b);
    if ((La == -2 && Lb == -1) || (La == -1 && Lb == -2)) return a->fragment != b->fragment ? 2 : 1;
    if (La == -1 && Lb == -1) return 1;
    if (La < 0) return IsOpen(Lb) ? 2 : 1;
    // A bond inside one branch changes neither its atoms nor its contacts, so it needs no update.
    if (Lb < 0 || La == Lb) return (La != Lb && IsOpen(La)) ? 2 : 1;
    return (IsOpen(La) || IsOpen(Lb)) ? 2 : 1;
}

int BranchTag::Update(Atom* a, Atom* b, int, int) {
    const int La = LabelOf(a), Lb = LabelOf(b);
    if (La == -2 && Lb == -1) {
        iCurrent += NewBranch(b)->Update(b, a);
    } else if (La == -1 && Lb == -2) {
        iCurrent += NewBranch(a)->Update(a, b);
    } else if (La < 0 && Lb >= 1) {
        iCurrent += branches[Lb]->Update(a, a);
    } else if (La >= 1 && Lb < 0) {
        iCurrent += branches[La]->Update(b, b);
    } else if (La >= 1 && Lb >= 1 && La != Lb) {
        // Closing changes no labels, so each branch can record the other's atom; Reset passes the
        // same atoms.
        iCurrent += branches[La]->Update(b, b);
        iCurrent += branches[Lb]->Update(a, a);
    }
    // The limits wait for RetroCheck, since later steps can still raise or lower the count.
    return 1;
}

// Restores branch n and drops it when its history is used up: the branch was
// made by the step being undone.
int BranchTag::RestoreAndDrop(int n, Atom* other) {
    auto it = branches.find(n);
    if (it == branches.end()) return 0;
    const int r = it->second->Restore(other);
    if (it->second->history.empty()) branches.erase(it);
    return r;
}

void BranchTag::Reset(Atom* a, Atom* b, int o, int) {
    if (o != 0) return;
    const int La = LabelOf(a), Lb = LabelOf(b);
    // A bond from t either made this branch or closed an older one. Only in the first case is the
    // popped entry the sole one, so only then is the branch erased.
    if (La == -2 && Lb >= 1) {
        iCurrent += RestoreAndDrop(Lb, a);
    } else if (La >= 1 && Lb == -2) {
        iCurrent += RestoreAndDrop(La, b);
    } else if (La == -1 && Lb >= 1) {
        iCurrent += branches[Lb]->Restore(a);
    } else if (La >= 1 && Lb == -1) {
        iCurrent += branches[La]->Restore(b);
    } else if (La >= 1 && La == Lb) {
        // The step added the fragment of one of the two atoms to the branch.
        BranchTagBFS* search = branches[La].get();
        // The recorded atom is the one that was outside the branch before the step.
        Atom* y = (!search->history.empty() && search->history.front()->other == a) ? a : b;
        iCurrent += search->Restore(y);
    } else if (La >= 1 && Lb >= 1) {
        iCurrent += branches[La]->Restore(b);
        iCurrent += branches[Lb]->Restore(a);
    }
}

int BranchTag::RetroCheck() {
    int c = iCurrent;
    // Only the local c drops and iCurrent stays: with 2 complete branches, 5 hydrogens in the
    // formula and 5 and 3 found, c becomes 1.
    if (iFormulaHydrogens != -1 && iCurrent != 0)
        for (auto& [n, search] : branches)
            if (search->complete && search->GetAllHydrogens() != iFormulaHydrogens) c -= 1;
    return (MIN <= c && (MAX == -1 || c <= MAX)) ? 1 : 0;
}

namespace {
// The formula as element symbol to total count, hydrogen included.
std::map<std::string, int> FormulaKey(const std::list<MolFormulaEntry>& formula) {
    std::map<std::string, int> key;
    for (const MolFormulaEntry& e : formula) key[e.symbol] += e.count;
    return key;
}
}  // namespace

bool BranchTag::Less(BranchTag* other) const {
    auto mine = FormulaKey(formula), theirs = FormulaKey(other->formula);
    if (mine != theirs) return mine < theirs;
    if (MIN != other->MIN) return MIN < other->MIN;
    return MAX < other->MAX;
}
