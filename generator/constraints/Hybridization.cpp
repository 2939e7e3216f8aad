/*
 * Tracks how many ends of each bond are in the watched sp state, encoded in two bit sets indexed
 * by bond serial. Initialize builds the sets from the input, Update works out the sets that will
 * hold after the step and stacks the old ones, and Reset brings those back, so steps must be
 * undone newest first.
 */
#include "Hybridization.h"

#include "Fragment.h"

Sp1_Hybridization* Sp1_Hybridization::GlobalPtr = nullptr;
Sp2_Hybridization* Sp2_Hybridization::GlobalPtr = nullptr;

HybridInfo::HybridInfo(int n) {
    for (int s = 0; s < n && s < kBondSetSize; ++s) notBoth.set(s);
}

Hybridization::Hybridization(int watchedState, constr_type t) : iWatchedState(watchedState) { type = t; }

void Hybridization::Initialize() {
    CheckBondSetRoom();
    bTriggered = false;
    current = std::make_unique<HybridInfo>(iNumberOfBonds);
    Fragment* input = ppFragments[0];
    for (int i = 0; i < input->iAtomCount; ++i) {
        Atom* x = input->atoms[i];
        if (!Watched(x->iSpState)) continue;
        for (int e = 0; e < x->EntryCount(); ++e) {
            int s = x->bonds[e]->info->serial;
            // The first watched end sets touching; the second finds it set and clears notBoth. A
            // bond thus has only notBoth with no watched end, both bits with one, and only
            // touching with two.
            if (!current->touching.test(s))
                current->touching.set(s);
            else
                current->notBoth.reset(s);
        }
    }
    bInitialized = true;
}

void Hybridization::Uninitialize() {
    current.reset();
    saved.clear();
    bInitialized = false;
}

int Hybridization::Check(Atom* a, Atom* b, int o, int k) {
    if (o == 0) return 2;
    int e = k;
    if (e == 0) return 1;
    int sa = a->iSpState, sb = b->iSpState;
    // The sets change only when an end enters or leaves the watched state: with 2 watched, an atom
    // in state 3 enters it at e = 1.
    if (Watched(sa - e) || Watched(sb - e) || Watched(sa) || Watched(sb)) return 2;
    return 1;
}

int Hybridization::Update(Atom* a, Atom* b, int o, int k) {
    auto next = std::make_unique<HybridInfo>(*current);
    // The first order of a new bond leaves the sp state alone, so a new double bond (k = 2) lowers
    // it by 1, just as raising an existing bond by 1 does.
    int e = o == 0 ? k - 1 : k;
    int s = iNumberOfBonds;
    if (e == 0) {
        if (Watched(a->iSpState) || Watched(b->iSpState)) next->touching.set(s);
        if (!(Watched(a->iSpState) && Watched(b->iSpState))) next->notBoth.set(s);
    } else {
        for (Atom* x : {a, b}) {
            bool before = Watched(x->iSpState);
            bool after = Watched(x->iSpState - e);
            if (before == after) continue;
            for (int i = 0; i < x->EntryCount(); ++i) {
                int t = x->bonds[i]->info->serial;
                if (after) {
                    if (!next->touching.test(t))
                        next->touching.set(t);
                    else
                        next->notBoth.reset(t);
                } else {
                    // Leaving runs the other way: two watched ends become one by setting notBoth,
                    // one becomes none by clearing touching.
                    if (!next->notBoth.test(t))
                        next->notBoth.set(t);
                    else
                        next->touching.reset(t);
                }
            }
        }
        if (o == 0) {
            // A new bond of higher order is not in the bond entries yet.
            bool wa = Watched(a->iSpState - e), wb = Watched(b->iSpState - e);
            if (wa || wb) next->touching.set(s);
            if (!(wa && wb)) next->notBoth.set(s);
        }
    }
    saved.push_front(std::move(current));
    current = std::move(next);
    return 1;
}

void Hybridization::Reset(Atom*, Atom*, int, int) {
    if (saved.empty()) return;
    current = std::move(saved.front());
    saved.pop_front();
}
