// Reading and dropping the label a constraint hung on an atom. The lookup
// never inserts: an atom without a label of the constraint gives null.
#pragma once
#include "Atom.h"
#include "AtomLabel.h"
#include "Fragment.h"

inline AtomLabel* FindLabel(Atom* x, int serial) {
    auto it = x->labels.find(serial);
    return it == x->labels.end() ? nullptr : it->second;
}

// Deletes the atom's label under the serial number and erases its entry.
inline void DropLabel(Atom* x, int serial) {
    auto it = x->labels.find(serial);
    if (it == x->labels.end()) return;
    delete it->second;
    x->labels.erase(it);
}

// Hangs a new label on the atom, replacing (and freeing) an old one.
inline void HangLabel(Atom* x, int serial, AtomLabel* label) {
    DropLabel(x, serial);
    x->labels[serial] = label;
}

// Drops the constraint's label from every atom of the input fragment, when
// there is one (a filter record may have been released already).
inline void DropLabels(int serial) {
    if (ppFragments == nullptr || iNumberOfFragments == 0 || ppFragments[0] == nullptr) return;
    Fragment* input = ppFragments[0];
    for (int i = 0; i < input->iAtomCount; ++i) DropLabel(input->atoms[i], serial);
}
