// Magnetic equivalence: topologically equivalent methyl groups on one carbon
// that are diastereotopic (next to a double bond with two different
// substituents at its far end, or near a stereo centre) give different 13C
// signals, so they get classes of their own.
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "Fragment.h"

namespace {

bool IsCarbon(Atom* a) { return std::strcmp(a->Symbol(), "C") == 0; }

// Hydrogens given as atoms plus the free valence.
int Hydrogens(Atom* a) { return a->Value(kHydrogenAtoms) + a->Valency() - a->BondSum(); }

bool IsMethyl(Atom* a) { return IsCarbon(a) && Hydrogens(a) == 3; }

int Class(Atom* a) { return a->Value(kTopologyClass); }

}  // namespace

void Fragment::GetMagneticEquivalence() {
    EnumerateAtoms();
    const int n = iAtomCount;
    // The atom at position p and its later class members get a class of
    // their own; every later class moves up by one. Only made where the class
    // has a member at an earlier position, so the numbers stay consecutive.
    auto split = [this, n](int p) {
        if (p <= 0 || p >= n || Class(atoms[p - 1]) != Class(atoms[p])) return;
        for (int i = p; i < n; ++i) atoms[i]->invariants[kTopologyClass]->value += 1;
    };
    // Only atoms of this fragment have a class and a position here.
    auto member = [this, n](Atom* a) { return a->iCanonicalNumber >= 0 && a->iCanonicalNumber < n && atoms[a->iCanonicalNumber] == a; };

    // The class of a substituent; a hydrogen, given as an atom or not, is
    // -1 so that it never matches the class of a heavy atom.
    auto substituent = [&member](Atom* a) { return member(a) ? Class(a) : -1; };

    std::set<int> splitCarbons;
    std::set<int> equivalentMethyls;

    // Step 1: methyl groups on a carbon that is double bonded.
    for (int i = 0; i < n; ++i) {
        Atom* A = atoms[i];
        if (!IsMethyl(A) || equivalentMethyls.count(A->number) != 0) continue;
        const int T = Class(A);
        Atom* B = nullptr;
        for (int e = 0; e < A->EntryCount() && B == nullptr; ++e) {
            Atom* x = A->bonds[e]->other;
            if (IsCarbon(x) && Hydrogens(x) <= 1 && splitCarbons.count(x->number) == 0) B = x;
        }
        if (B == nullptr) continue;
        bool anyEquivalent = false;
        for (int e = 0; e < B->EntryCount(); ++e) {
            Atom* C = B->bonds[e]->other;
            if (C == A || !member(C) || Class(C) != T) continue;
            bool splitC = false;
            if (B->iSpState == 2) {
                Atom* D = nullptr;
                for (int k = 0; k < B->EntryCount() && D == nullptr; ++k) {
                    Atom* x = B->bonds[k]->other;
                    if (x != A && x != C && IsCarbon(x) && x->iSpState == 2) D = x;
                }
                if (D != nullptr) {
                    // Hydrogens not given as atoms leave their slot empty.
                    int slots[2] = {-1, -1};
                    int filled = 0;
                    for (int k = 0; k < D->EntryCount() && filled < 2; ++k) {
                        Atom* x = D->bonds[k]->other;
                        if (x != B) slots[filled++] = substituent(x);
                    }
                    if (slots[0] != slots[1]) {
                        split(C->iCanonicalNumber);
                        splitCarbons.insert(B->number);
                        splitC = true;
                    }
                }
            }
            if (!splitC) {
                equivalentMethyls.insert(C->number);
                anyEquivalent = true;
            }
        }
        if (anyEquivalent) equivalentMethyls.insert(A->number);
    }
    if (equivalentMethyls.empty()) return;

    // Step 2: methyl groups up to four bonds from a stereo centre.
    std::deque<Atom*> centres;
    for (int i = 0; i < n; ++i) {
        Atom* X = atoms[i];
        if (!IsCarbon(X) || X->iSpState != 3) continue;
        std::set<int> classes;
        for (int e = 0; e < X->EntryCount(); ++e) classes.insert(substituent(X->bonds[e]->other));
        const size_t different = classes.size();
        if (different == 4 || (different == 3 && X->EntryCount() == 3 && X->Value(kHydrogenAtoms) == 0)) centres.push_back(X);
    }
    for (Atom* X : centres) {
        std::deque<Atom*> list{X};
        std::map<int, int> distance{{X->number, 0}};
        std::map<int, int> firstPosition;
        std::map<int, std::set<int, std::greater<int>>> groups;
        while (!list.empty()) {
            Atom* Y = list.front();
            list.pop_front();
            // Hydrogens given as atoms are walked through but hold no class here.
            if (member(Y)) {
                const int c = Class(Y);
                auto met = firstPosition.find(c);
                if (met == firstPosition.end()) {
                    firstPosition[c] = Y->iCanonicalNumber;
                } else if (equivalentMethyls.count(Y->number) != 0) {
                    auto& group = groups[c];
                    if (group.empty()) group.insert(met->second);
                    group.insert(Y->iCanonicalNumber);
                }
            }
            const int d = distance[Y->number];
            if (d >= 4) continue;
            for (int e = 0; e < Y->EntryCount(); ++e) {
                Atom* Z = Y->bonds[e]->other;
                if (distance.count(Z->number) != 0) continue;
                distance[Z->number] = d + 1;
                list.push_back(Z);
            }
        }
        for (auto& [c, positions] : groups) {
            const int smallest = *positions.rbegin();
            for (int p : positions)
                if (p != smallest) split(p);
        }
    }
}
