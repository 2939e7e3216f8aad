/*
 * Finds the ring that a new bond closes and updates the owner's ring systems and ring counters,
 * keeping enough to take each change back. GetNewCycles comes first: it searches for the ring,
 * merges the systems it touches and adds the sums with their elements. The size updates then read
 * the new rings from the tail of the merged system's list and record what they added to the owner.
 * Undoing uses those records, and must go from the newest group to the oldest because merged
 * systems and by-size lists work as stacks.
 */
#include "RingPerception.h"

#include <algorithm>
#include <memory>
#include <string>

#include "AtomLabel.h"
#include "Cycles.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "SearchState.h"

void CheckBondSetRoom() {
    // The worst case gives every remaining unit a bond of its own. With 30 bonds and 970 units the
    // highest serial is 999, which still fits; one more unit throws.
    long highest = iNumberOfBonds - 1L;
    if (SearchState* search = SearchState::Current()) highest += search->iBondUnitsLeft;
    if (highest >= kBondSetSize)
        throw Out_of_range("structure may get more than " + std::to_string(kBondSetSize) +
                           " bonds, too many for the ring sets!");
}

CycleGroup::CycleGroup(Atom* a, Atom* b, Cycles* owner_, long number)
    : AtomCenteredBFS(a), owner(owner_), iLabelKey(owner_->iSerialNumber), iSearchNumber(number), pTarget(b) {
    // The start atom is marked as reached but has no predecessor, so no bond serial is stored for
    // it.
    Label(nullptr, a, 0);
}

int CycleGroup::CheckLabel(Atom* from, Atom* to, int) {
    if (from == pTarget) return 2;
    // Marks carry the search number, so those of earlier searches with other numbers count as
    // unvisited and need no clearing.
    return to->labels[iLabelKey]->LabelNumber() == iSearchNumber ? 1 : 0;
}

int CycleGroup::Label(Atom* from, Atom* to, int i) {
    AtomLabel* l = to->labels[iLabelKey];
    l->SetAtom(from);
    l->SetLabelNumber(static_cast<int>(iSearchNumber));
    if (from != nullptr) l->SetLabel2ndNumber(from->bonds[i]->info->serial);
    return 1;
}

int CycleGroup::CreateNewRing() {
    Atom* found = nullptr;
    if (Search(found) != 0) return 0;
    BondSet ring;
    Atom* root = centre;
    for (Atom* x = pTarget; x != root;) {
        AtomLabel* l = x->labels[iLabelKey];
        ring.set(l->Label2ndNumber());
        x = l->WhatAtom();
    }
    // The closing bond takes the next free serial. A path over bonds 4 and 7 with iNumberOfBonds 9
    // gives the ring {4, 7, 9}, of size 3.
    ring.set(iNumberOfBonds);
    pNewRing = std::make_unique<Cycle>(ring, true);
    return 1;
}

// The owner keeps every element of the cycle space of each ring system: a
// system is a set of rings joined through shared bonds, and systems share no
// bond with each other. Sums of elements of different systems are never
// rings and are made only when a new ring joins those systems, so that the
// kept elements grow with the rings of each system, not of the whole
// structure.
int CycleGroup::GetNewCycles() {
    if (CreateNewRing() == 0) return 0;
    const BondSet& n = pNewRing->bonds;
    pNewSystem = std::make_unique<RingSystem>(n);
    std::list<RingSystem*>& systems = owner->RingSystems;
    for (auto it = systems.begin(); it != systems.end();) {
        RingSystem* r = *it;
        if ((r->bonds & n).none()) {
            ++it;
            continue;
        }
        pNewSystem->bonds |= r->bonds;
        int count = static_cast<int>(r->cycles.size());
        pNewSystem->cycles.splice(pNewSystem->cycles.begin(), r->cycles);
        // Both the elements and the record go to the front, so the blocks in the list stand in the
        // order of the records. The old system is emptied but not destroyed, so that the undo can
        // refill it.
        MergeRecords.push_front(RingSystemRecovering{r, count});
        it = systems.erase(it);
    }
    std::list<std::unique_ptr<Cycle>>& elements = pNewSystem->cycles;
    if (MergeRecords.empty()) {
        elements.push_back(std::move(pNewRing));
        systems.push_front(pNewSystem.get());
        iNewCycles = 1;
        return 1;
    }

    // Span of the merged systems: their elements and the sums across them.
    std::vector<Cycle*> span;
    // Each block turns a span of s elements and b new ones into s + b + s * b. Blocks of 3 and 1
    // give 7, the nonzero elements of a space with three independent rings.
    auto at = elements.begin();
    for (const RingSystemRecovering& rec : MergeRecords) {
        std::vector<Cycle*> block;
        for (int i = 0; i < rec.count; ++i) block.push_back((at++)->get());
        std::vector<Cycle*> sums;
        for (Cycle* x : span)
            for (Cycle* y : block) {
                elements.push_back(std::make_unique<Cycle>(x->bonds ^ y->bonds, false));
                sums.push_back(elements.back().get());
            }
        span.insert(span.end(), block.begin(), block.end());
        span.insert(span.end(), sums.begin(), sums.end());
    }

    std::vector<std::unique_ptr<Cycle>> candidates;
    for (auto e = span.rbegin(); e != span.rend(); ++e) {
        auto x = std::make_unique<Cycle>((*e)->bonds ^ n, false);
        // An element sharing no bond with the new ring only yields two separate parts, never a
        // ring, but the sum is kept because later sums need the whole space.
        if (((*e)->bonds & n).any())
            candidates.push_back(std::move(x));
        else
            InvalidNew.push_back(std::move(x));
    }
    // Minimality: a candidate that contains another candidate is no ring.
    // Taken by ascending size, a candidate contains another one exactly
    // when it contains one already kept, so only those are compared.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::unique_ptr<Cycle>& p, const std::unique_ptr<Cycle>& q) { return p->Size() < q->Size(); });
    for (std::unique_ptr<Cycle>& x : candidates) {
        bool contains = false;
        // The new ring itself needs no comparison: a candidate has lost at least one of its bonds
        // through the sum, so it cannot contain it.
        for (const std::unique_ptr<Cycle>& y : ValidNew)
            if ((y->bonds & ~x->bonds).none()) {
                contains = true;
                break;
            }
        if (contains) {
            InvalidNew.push_back(std::move(x));
        } else {
            x->valid = true;
            ValidNew.push_back(std::move(x));
        }
    }
    // Counted before the splices empty ValidNew. The order that follows is relied on: old elements
    // stay at the head for the undo, and the valid sums and the new ring, counted by the + 1, end
    // at the tail.
    iNewCycles = static_cast<int>(ValidNew.size()) + 1;
    elements.splice(elements.end(), InvalidNew);
    elements.splice(elements.end(), ValidNew);
    elements.push_back(std::move(pNewRing));
    systems.push_front(pNewSystem.get());
    return iNewCycles;
}

int CycleGroup::EleminateCycles() {
    // A group that found no ring made no system and takes none away.
    if (pNewSystem == nullptr) {
        pNewRing.reset();
        return 0;
    }
    std::list<RingSystem*>& systems = owner->RingSystems;
    auto own = std::find(systems.begin(), systems.end(), pNewSystem.get());
    if (own != systems.end()) systems.erase(own);
    std::list<std::unique_ptr<Cycle>>& elements = pNewSystem->cycles;
    // Each record takes its count from the head, which returns every system its own elements in
    // their former order. A later group that merged this system must be undone first, or the
    // elements would not be here.
    for (const RingSystemRecovering& rec : MergeRecords) {
        auto end = elements.begin();
        std::advance(end, rec.count);
        rec.system->cycles.splice(rec.system->cycles.end(), elements, elements.begin(), end);
        systems.push_front(rec.system);
    }
    MergeRecords.clear();
    // The elements left are this group's own.
    pNewSystem.reset();
    return iNewCycles;
}

int CycleGroup::SizeLimit() const { return std::min(iNumberOfBonds + 1, owner->iLargestRingSize); }

// Walks back from the tail over iNewCycles elements, so the ring closed by the bond itself comes
// first.
template <class F>
void CycleGroup::ForEachNewRing(F f) {
    if (pNewSystem == nullptr) return;
    auto it = pNewSystem->cycles.end();
    for (int i = 0; i < iNewCycles; ++i) f((--it)->get());
}

void CycleGroup::GetNewCycleSizes() {
    // The closing bond is not yet in iNumberOfBonds, so a ring can have iNumberOfBonds + 1 bonds,
    // and that index needs one more place.
    NewSizes.assign(iNumberOfBonds + 2, 0);
    ForEachNewRing([&](Cycle* c) { NewSizes[c->Size()] += 1; });
    for (int s = 3; s <= SizeLimit(); ++s) owner->SizeCounters[s] += NewSizes[s];
}

// The undos take the same amounts off, over the sizes the update covered.
void CycleGroup::GetOldCycleSizes() {
    if (NewSizes.empty()) return;
    // The limit comes from the stored vector, since iNumberOfBonds may have changed since the
    // update.
    int last = std::min(static_cast<int>(NewSizes.size()) - 1, owner->iLargestRingSize);
    for (int s = 3; s <= last; ++s) owner->SizeCounters[s] -= NewSizes[s];
    NewSizes.clear();
}

void CycleGroup::GetNewCyclesBySizes() {
    GetNewCycleSizes();
    bBySizes = true;
    ForEachNewRing([&](Cycle* c) {
        // New rings go to the front, where the undo pops the same number again. Larger rings are
        // counted but not listed.
        if (c->Size() < Cycles::kListedSizes) owner->BySize[c->Size()].push_front(c);
    });
}

void CycleGroup::GetOldCyclesBySizes() {
    if (NewSizes.empty()) return;
    for (int s = 3; s < Cycles::kListedSizes && s < static_cast<int>(NewSizes.size()); ++s)
        for (int i = 0; i < NewSizes[s]; ++i) owner->BySize[s].pop_front();
    bBySizes = false;
    // Comes last because it clears NewSizes, which the pops above still read.
    GetOldCycleSizes();
}

void CycleGroup::GetNewAtomCycleSizes() {
    if (pNewSystem == nullptr) return;
    Fragment* input = ppFragments[0];
    NewAtomSizes.assign(input->iAtomCount, std::vector<int>());
    for (int k : owner->TaggedAtoms) {
        NewAtomSizes[k].assign(iNumberOfBonds + 2, 0);
        BondSet* own = owner->AtomBondSets[k].get();
        own->reset();
        Atom* x = input->atoms[k];
        for (int e = 0; e < x->EntryCount(); ++e) own->set(x->bonds[e]->info->serial);
    }
    ForEachNewRing([&](Cycle* c) {
        // One shared bond is enough: a ring through an atom uses two of its bonds, so one is found
        // even if the closing bond is not yet entered.
        for (int k : owner->TaggedAtoms)
            if ((c->bonds & *owner->AtomBondSets[k]).any()) NewAtomSizes[k][c->Size()] += 1;
    });
    for (int k : owner->TaggedAtoms)
        for (int s = 3; s <= SizeLimit(); ++s) owner->AtomRingCounters[k][s] += NewAtomSizes[k][s];
}

void CycleGroup::GetOldAtomCycleSizes() {
    if (NewAtomSizes.empty()) return;
    // TaggedAtoms must be the same as at the update, or counters would lose amounts they never
    // got.
    for (int k : owner->TaggedAtoms) {
        int last = std::min(static_cast<int>(NewAtomSizes[k].size()) - 1, owner->iLargestRingSize);
        for (int s = 3; s <= last; ++s) owner->AtomRingCounters[k][s] -= NewAtomSizes[k][s];
    }
    NewAtomSizes.clear();
}

int CycleGroup::NewCyclesOfSize(int size) const {
    if (size < 0 || size >= static_cast<int>(NewSizes.size())) return 0;
    return NewSizes[size];
}

std::ostream& operator<<(std::ostream& out, const BondSet& s) {
    int last = -1;
    for (int i = 0; i < kBondSetSize; ++i)
        if (s.test(i)) last = i;
    // Prints from serial 0 up to the highest one set: {0, 2} gives 101, and an empty set prints
    // nothing.
    for (int i = 0; i <= last; ++i) out << (s.test(i) ? '1' : '0');
    return out;
}

std::ostream& operator<<(std::ostream& out, const Cycle& c) {
    return out << " Bonds:" << c.bonds << " Valid:" << (c.valid ? 1 : 0);
}
