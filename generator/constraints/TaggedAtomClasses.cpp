#include "TaggedAtomClasses.h"

#include <vector>

#include "BondCountConstraints.h"
#include "ConstrLess.h"
#include "Constraint.h"
#include "UnsaturationTags.h"
#include "Fragment.h"
#include "Topology.h"

MyList<int>* plInvariantList = nullptr;
MyList<int>* plIsomorphismInvList = nullptr;

void CreateInvariantList() {
    if (plInvariantList == nullptr) {
        std::vector<Atom*> tagged;
        for (Constraint* c : ConstraintsToInitialize) {
            if (!c->IsAtomTag() || dynamic_cast<InternUnsats*>(c) != nullptr) continue;
            Atom* x = c->WhatTaggedAtom();
            if (x == nullptr) continue;
            x->taggingConstraints.push_back(c);
            bool listed = false;
            for (Atom* t : tagged) listed = listed || t == x;
            if (!listed) tagged.push_back(x);
        }
        // The two atoms of a fixed bond are tagged as well: the search may not
        // take another pair for the fixed one when it prunes by symmetry.
        Fragment* zero = ppFragments[0];
        for (Constraint* c : ConstraintsToInitialize) {
            auto* fixed = dynamic_cast<FixedBond*>(c);
            if (fixed == nullptr) continue;
            for (int number : {fixed->iFirstAtom, fixed->iSecondAtom}) {
                if (number < 0 || number >= zero->iAtomCount || zero->atoms[number]->IsHydrogen()) continue;
                Atom* x = zero->atoms[number];
                x->taggingConstraints.push_back(c);
                bool listed = false;
                for (Atom* t : tagged) listed = listed || t == x;
                if (!listed) tagged.push_back(x);
            }
        }
        if (!tagged.empty()) {
            for (Atom* x : tagged) SortTaggingConstraints(x);
            tagged[0]->invariants[kTagClass]->value = 1;
            int n = 1;
            for (size_t i = 1; i < tagged.size(); ++i) {
                Atom* x = tagged[i];
                bool found = false;
                for (size_t j = 0; j < i && !found; ++j) {
                    if (CompTaggingConstraints(x, tagged[j])) {
                        x->invariants[kTagClass]->value = tagged[j]->Value(kTagClass);
                        found = true;
                    }
                }
                if (!found) x->invariants[kTagClass]->value = ++n;
            }
        }
        // Starting classes by element, explicit hydrogens, tag class, valence.
        MyList<int> codes(kElement);
        codes.add(kValence);
        codes.add(kTagClass);
        codes.add(kHydrogenAtoms);
        Fragment copy(ppFragments[0]);
        copy.SetTopology(&codes, 1);
        copy.FreeMemory();
        Fragment* input = ppFragments[0];
        for (int i = 0; i < input->iAtomCount; ++i) {
            Atom* a = input->atoms[i];
            a->invariants[kInitialClass]->value = a->Value(kTopologyClass);
            a->invariants[kTopologyClass]->value = 0;
        }
        plInvariantList = new MyList<int>(kInitialClass);
        plInvariantList->add(kScratchClass);
        plInvariantList->add(kTopologyClass);
        plInvariantList->add(kEntryCount);
        if (iResonance != 0) plInvariantList->add(kBondOrderSum);
    }
    if (plIsomorphismInvList == nullptr) {
        plIsomorphismInvList = new MyList<int>(kElement);
        plIsomorphismInvList->add(kScratchClass);
        plIsomorphismInvList->add(kTopologyClass);
        plIsomorphismInvList->add(kSphereBonds);
    }
}
