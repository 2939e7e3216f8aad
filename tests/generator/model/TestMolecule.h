// A small heavy-atom molecule for the model tests, built the way the
// generation holds its working structure: every atom belongs to one fragment
// and its bonds are that fragment's bonds.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fragment.h"
#include "MyList.h"
#include "Topology.h"

struct TestBond {
    int a, b, order;
};

inline char* TestSymbol(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

class TestMolecule {
public:
    // Atoms in the given order; bonds made in the given order. With
    // hydrogensOutside, hydrogen atoms stay out of the fragment as they do in
    // the generation (they belong to the input fragment, and so do their
    // bonds), and each counts in its neighbour's code 8.
    TestMolecule(const std::vector<std::string>& elements, const std::vector<TestBond>& bonds_,
                 bool hydrogensOutside = false)
        : bonds(bonds_) {
        int inside = 0;
        for (const std::string& e : elements)
            if (!hydrogensOutside || e != "H") ++inside;
        fragment = new Fragment(inside);
        outside = new Fragment(0);
        int at = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            Atom* a = new Atom(static_cast<int>(i), TestSymbol(elements[i]), 0);
            atoms.push_back(a);
            if (hydrogensOutside && elements[i] == "H") {
                a->fragment = outside;
            } else {
                a->fragment = fragment;
                fragment->atoms[at++] = a;
            }
        }
        int heavyBonds = 0;
        for (const TestBond& b : bonds) {
            ConnectAtoms(atoms[b.a], atoms[b.b], b.order);
            Atom* x = atoms[b.a];
            Atom* y = atoms[b.b];
            if (x->fragment == outside || y->fragment == outside) {
                x->bonds[x->EntryCount() - 1]->info->fragment = outside;
                Atom* heavy = x->fragment == outside ? y : x;
                heavy->invariants[8]->value += 1;
            } else {
                ++heavyBonds;
            }
        }
        fragment->iBondCount = heavyBonds;
    }
    ~TestMolecule() {
        fragment->FreeMemory();
        for (size_t i = bonds.size(); i-- > 0;) DisconnectAtoms(atoms[bonds[i].a], atoms[bonds[i].b]);
        fragment->iBondCount = 0;
        delete fragment;
        delete outside;
        for (Atom* a : atoms) delete a;
    }
    TestMolecule(const TestMolecule&) = delete;
    TestMolecule& operator=(const TestMolecule&) = delete;

    // Class numbers (code 1) by the atoms' construction order.
    std::vector<int> Classes() const {
        std::vector<int> c;
        for (Atom* a : atoms) c.push_back(a->Value(1));
        return c;
    }

    std::vector<Atom*> atoms;  // construction order
    std::vector<TestBond> bonds;
    Fragment* fragment;
    Fragment* outside;  // stands for the input fragment that keeps the hydrogens
};

// A code list in reading order.
inline std::unique_ptr<MyList<int>> CodeList(const std::vector<int>& codes) {
    auto list = std::make_unique<MyList<int>>(codes.front());
    for (size_t i = 1; i < codes.size(); ++i) list->add(codes[i], static_cast<int>(i));
    return list;
}
