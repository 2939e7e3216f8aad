#include "Strain.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "Cycles.h"
#include "Fragment.h"
#include "Hybridization.h"
#include "SearchState.h"

// The structure as a strain rule judges it: after the proposed step (from
// Update), or finished (from RetroCheck). Fixed tells whether an atom can
// still change its sp state; in a finished structure nothing can.
class StrainScene {
public:
    StrainScene() = default;
    StrainScene(Atom* a, Atom* b, int o, int k) : step(true), pa(a), pb(b), order(o), units(k) {
        e = o == 0 ? k - 1 : k;
        SearchState* search = SearchState::Current();
        if (search != nullptr && search->iBondUnitsLeft - k <= 0) last = true;
    }

    int Sp(Atom* x) const { return x->iSpState - (Stepped(x) ? e : 0); }
    bool Fixed(Atom* x) const {
        if (!step || last) return true;
        return x->Valency() - x->BondSum() - (Stepped(x) ? units : 0) <= 0;
    }
    // The atoms of a set of bonds, each once.
    std::vector<Atom*> AtomsOf(const BondSet& bonds) {
        BuildEnds();
        std::vector<Atom*> atoms;
        for (int s = 0; s < static_cast<int>(ends.size()); ++s) {
            if (!bonds.test(s) || ends[s].first == nullptr) continue;
            for (Atom* x : {ends[s].first, ends[s].second})
                if (std::find(atoms.begin(), atoms.end(), x) == atoms.end()) atoms.push_back(x);
        }
        return atoms;
    }
    // Whether some bond of the set joins two non-hydrogen atoms, one of which
    // is not sp2 and cannot become sp2 any more.
    bool HasFixedHeavyBondNotBothSp2(const BondSet& notBoth) {
        BuildEnds();
        for (int s = 0; s < static_cast<int>(ends.size()); ++s) {
            if (!notBoth.test(s) || ends[s].first == nullptr) continue;
            Atom* x = ends[s].first;
            Atom* y = ends[s].second;
            if (x->IsHydrogen() || y->IsHydrogen()) continue;
            if ((Sp(x) != 2 && Fixed(x)) || (Sp(y) != 2 && Fixed(y))) return true;
        }
        return false;
    }

private:
    bool Stepped(Atom* x) const { return step && (x == pa || x == pb); }
    void BuildEnds() {
        if (built) return;
        built = true;
        ends.assign(iNumberOfBonds + 1, {nullptr, nullptr});
        Fragment* input = ppFragments[0];
        for (int i = 0; i < input->iAtomCount; ++i) {
            Atom* x = input->atoms[i];
            for (int j = 0; j < x->EntryCount(); ++j) {
                int s = x->bonds[j]->info->serial;
                if (s >= 0 && s <= iNumberOfBonds) ends[s] = {x, x->bonds[j]->other};
            }
        }
        if (step && order == 0) ends[iNumberOfBonds] = {pa, pb};
    }

    bool step = false;
    bool last = false;
    Atom* pa = nullptr;
    Atom* pb = nullptr;
    int order = 0;
    int units = 0;
    int e = 0;
    bool built = false;
    std::vector<std::pair<Atom*, Atom*>> ends;
};

namespace {

int Counter(Cycles* c, int size) {
    return size < static_cast<int>(c->SizeCounters.size()) ? c->SizeCounters[size] : 0;
}

int Shared(const BondSet& x, const BondSet& y) { return static_cast<int>((x & y).count()); }

// Rules 1 and 2: a new ring of the size shares `shared` bonds (any number
// when -1) with another ring of that size.
int NewRingPairs(int size, int shared) {
    Cycles* c = Cycles::GlobalPtr;
    int fresh = c->HowmanyNewCyclesOfSize(size);
    if (Counter(c, size) < 2 || fresh < 1) return 1;
    const std::list<Cycle*>& rings = c->BySize[size];
    auto r = rings.begin();
    for (int i = 0; i < fresh && r != rings.end(); ++i, ++r) {
        for (auto q = std::next(r); q != rings.end(); ++q) {
            int k = Shared((*r)->bonds, (*q)->bonds);
            if (shared == -1 ? k > 0 : k == shared) return 0;
        }
    }
    return 1;
}

// Rule 3: a three- and a four-membered ring share one bond and an sp2 atom
// lies on either; it holds for good once such an sp2 atom cannot change.
bool Rule3(StrainScene& scene) {
    Cycles* c = Cycles::GlobalPtr;
    const HybridInfo& h = *Sp2_Hybridization::GlobalPtr->current;
    if (Counter(c, 3) < 1 || Counter(c, 4) < 1 || h.touching.none()) return false;
    for (Cycle* r3 : c->BySize[3])
        for (Cycle* r4 : c->BySize[4]) {
            if (Shared(r3->bonds, r4->bonds) != 1) continue;
            BondSet both = r3->bonds | r4->bonds;
            if ((both & h.touching).none()) continue;
            for (Atom* x : scene.AtomsOf(both))
                if (scene.Sp(x) == 2 && scene.Fixed(x)) return true;
        }
    return false;
}

// Rules 5 and 6: a ring of the size whose atoms are all sp2 and can no longer
// change.
bool AllSp2Ring(StrainScene& scene, int size) {
    Cycles* c = Cycles::GlobalPtr;
    const HybridInfo& h = *Sp2_Hybridization::GlobalPtr->current;
    if (Counter(c, size) < 1 || h.touching.none()) return false;
    for (Cycle* r : c->BySize[size]) {
        if ((r->bonds & h.notBoth).any()) continue;
        bool fixed = true;
        for (Atom* x : scene.AtomsOf(r->bonds)) fixed = fixed && scene.Fixed(x);
        if (fixed) return true;
    }
    return false;
}

bool Rule7(StrainScene& scene, const Strain7& rule) {
    Cycles* c = Cycles::GlobalPtr;
    const HybridInfo& h = *Sp2_Hybridization::GlobalPtr->current;
    // Bonds to hydrogen never count, however the hydrogens were written.
    if (c->iRingCount < 2 || h.touching.none() || !scene.HasFixedHeavyBondNotBothSp2(h.notBoth)) return false;
    int lastPartner = std::min(rule.iPartnerLimit, Cycles::kListedSizes - 1);
    int lastSize = std::min(rule.iLastSize, Cycles::kListedSizes - 1);
    for (int s = std::max(rule.iFirstSize, 0); s <= lastSize; ++s) {
        for (Cycle* r : c->BySize[s]) {
            if ((r->bonds & ~h.touching).any() || (r->bonds & h.notBoth).count() > 2) continue;
            bool match = false;
            for (int t = 3; t <= lastPartner && !match; ++t)
                for (Cycle* q : c->BySize[t]) {
                    int k = Shared(r->bonds, q->bonds);
                    if ((k == 2 && t != rule.iPartnerLimit) || (k == 3 && s >= 6 && t >= 6)) {
                        match = true;
                        break;
                    }
                }
            if (!match) continue;
            bool fixed = true;
            for (Atom* x : scene.AtomsOf(r->bonds))
                if (scene.Sp(x) == 2) fixed = fixed && scene.Fixed(x);
            if (fixed) return true;
        }
    }
    return false;
}

}  // namespace

int Strain1::Update(Atom*, Atom*, int, int) { return NewRingPairs(3, -1); }

int Strain2::Update(Atom*, Atom*, int, int) { return NewRingPairs(4, 2); }

int SettledStrainRule::Update(Atom* a, Atom* b, int o, int k) {
    StrainScene scene(a, b, o, k);
    return Shows(scene) ? 0 : 1;
}

int SettledStrainRule::RetroCheck() {
    StrainScene scene;
    return Shows(scene) ? 0 : 1;
}

bool Strain3::Shows(StrainScene& scene) const { return Rule3(scene); }

int Strain4::Update(Atom*, Atom*, int, int) {
    Cycles* c = Cycles::GlobalPtr;
    const HybridInfo& h = *Sp1_Hybridization::GlobalPtr->current;
    if (c->iRingCount < 1 || h.touching.none()) return 1;
    for (int s = 3; s <= 8; ++s)
        for (Cycle* r : c->BySize[s])
            if ((r->bonds & h.touching).any()) return 0;
    return 1;
}

bool Strain5::Shows(StrainScene& scene) const { return AllSp2Ring(scene, 3); }

bool Strain6::Shows(StrainScene& scene) const { return AllSp2Ring(scene, 4); }

int Strain7PartnerLimit(int n) { return n > INT_MAX - 3 ? INT_MAX : n + 3; }

Strain7::Strain7(int firstSize, int lastSize, int partnerLimit)
    : SettledStrainRule(kStrain7Type), iFirstSize(firstSize), iLastSize(lastSize), iPartnerLimit(partnerLimit) {}

bool Strain7::Shows(StrainScene& scene) const { return Rule7(scene, *this); }
