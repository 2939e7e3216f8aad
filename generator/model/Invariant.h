// Per-atom invariants: one integer property of an atom behind a small
// virtual interface. Every atom holds twelve, indexed by invariant code.
#pragma once
#include <functional>
#include <map>
#include <string>

// The invariant codes: the index of each of an atom's twelve invariants, and
// the codes that the refinement's code lists name.
enum InvariantCode : int {
    kInitialClass = 0,   // starting class from the set-up's refinement (tag classes folded in)
    kTopologyClass = 1,  // current class number of the refinement
    kBondOrderSum = 2,   // sum of the orders of the atom's bonds
    kEntryCount = 3,     // bond entries in use
    kScratchClass = 4,   // scratch class number of the neighbour-sphere refinement
    kElement = 5,        // index of the element symbol in DefinedChemSymbols
    kValence = 6,        // the atom's valence
    kTagClass = 7,       // class of the atom's tagging constraints
    kHydrogenAtoms = 8,  // hydrogen atoms bonded to it, counted at the split
    kSphereBonds = 9,    // compared as the bond count of the first neighbour sphere
    kFreeValence = 10,   // valence less the bonds within the fragment (resonance mode)
    kHighestOrder = 11,  // highest bond order within the fragment (resonance mode)
};

class Invariant {
public:
    Invariant() = default;
    virtual void OutDate() { upToDate = false; }
    virtual int NewValue(int v) {
        value = v;
        upToDate = true;
        sorted = false;
        return 1;
    }
    virtual int UpDate(int, int) = 0;
    virtual int GetValue(int a, int b) {
        if (!upToDate) UpDate(a, b);
        return value;
    }
    virtual ~Invariant() = default;

    int value = 0;
    bool upToDate = true;
    bool sorted = false;
};

class ConstInv : public virtual Invariant {
public:
    int NewValue(int v) override;
    int UpDate(int, int) override;
};

class AtomicInv : public virtual Invariant {
public:
    explicit AtomicInv(int v = 0) { value = v; }
    int UpDate(int, int) override;
};

class GlobalFragmentInv : public virtual Invariant {};
class LocalFragmentInv : public virtual Invariant {};

class Topology : public GlobalFragmentInv {
public:
    explicit Topology(int v = 0) { value = v; }
    int UpDate(int, int) override;
};

class Neighbors : public LocalFragmentInv {
public:
    explicit Neighbors(int v = 0) { value = v; }
    int UpDate(int, int) override;
};

class Bonds : public LocalFragmentInv {
public:
    explicit Bonds(int v = 0) { value = v; }
    int UpDate(int, int) override;
};

// A constant atomic invariant: refuses new values, both update messages.
class ConstAtomicInv : public ConstInv, public AtomicInv {
public:
    int NewValue(int v) override { return ConstInv::NewValue(v); }
    int UpDate(int a, int b) override;
};

class AtomTagInv : public ConstAtomicInv {
public:
    explicit AtomTagInv(int v = 0) { value = v; }
};

// Index of the atom's element in DefinedChemSymbols. Takes over the symbol
// string: keeps it in the table when the element is new, frees it otherwise.
class AtomType : public ConstAtomicInv {
public:
    explicit AtomType(char* symbol);
};

// The atom's valence, from the built-in table, then NewElements; a symbol in
// neither throws Out_of_range.
class Valence : public ConstAtomicInv {
public:
    explicit Valence(const char* symbol);
    explicit Valence(int v) { value = v; }
};

// The highest invariant code (kHighestOrder).
extern int iNumberOfInvariants;
// Set while the SD filter judges its records: an element that a constraint
// names but a record lacks counts zero atoms.
extern bool bEditorMode;
extern char** DefinedChemSymbols;
extern int iNumberOfElements;
// Element symbols declared by "New element" lines of the data file, with
// their valences; looked up by the text of a symbol.
extern std::map<std::string, int, std::less<>> NewElements;

// The first index of the element table that holds symbol, or -1.
int ElementIndex(const char* symbol);
// The built-in valence of a symbol, or 0 when the table does not hold it.
int BuiltInValence(const char* symbol);
// The valence electrons of an element with a built-in valence, else 0.
int ValenceElectrons(const char* symbol);
// Frees the element table (used at exit and between filter records).
void FreeDefinedChemSymbols();
