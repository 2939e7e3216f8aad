// Per-atom state of a constraint, hung on the atom's label map under the
// owning constraint's serial number. Each kind overrides what it needs.
#pragma once

// Gives callers one pointer type for per-atom state: each accessor is virtual and, unless a
// subclass overrides it, reads as 0, false or null and discards what is written. A subclass
// overrides getter and setter in pairs, so a write through AtomLabel* is seen by the matching
// read. Code that asks a label for state its kind lacks gets no error, only the neutral value.
class Atom;

class AtomLabel {
public:
    virtual ~AtomLabel() = default;
    virtual int LabelNumber() { return 0; }
    // Returns 0 here because nothing was stored; the overrides that keep the number return 1, so a
    // caller can tell the two apart.
    virtual int SetLabelNumber(int) { return 0; }
    virtual Atom* WhatAtom() { return nullptr; }
    virtual void SetAtom(Atom*) {}
    virtual int Label2ndNumber() { return 0; }
    virtual void SetLabel2ndNumber(int) {}
    virtual bool IsSetOn() { return false; }
    virtual void SetOnOff(bool) {}
    virtual bool IsSetOK() { return false; }
    virtual void SetOK(bool) {}
    virtual bool CanBeChanged() { return false; }
    virtual void SetCanBeChanged(bool) {}
};

class AlfaBetaLabel : public AtomLabel {
public:
    bool IsSetOn() override { return on; }
    void SetOnOff(bool v) override { on = v; }

private:
    bool on = false;
};

class BranchLabel : public AtomLabel {
public:
    int LabelNumber() override { return number; }
    int SetLabelNumber(int v) override {
        number = v;
        return 1;
    }

private:
    // Starts at 0, so BranchTag::Initialize has to set -1 itself before a branch can claim the
    // atom.
    int number = 0;
};

class CycleLabel : public AtomLabel {
public:
    int LabelNumber() override { return number; }
    int SetLabelNumber(int v) override {
        number = v;
        return 1;
    }
    Atom* WhatAtom() override { return atom; }
    void SetAtom(Atom* a) override { atom = a; }
    int Label2ndNumber() override { return second; }
    void SetLabel2ndNumber(int v) override { second = v; }

private:
    int number = 0;
    // Held as a plain pointer: the label does not delete the atom.
    Atom* atom = nullptr;
    int second = 0;
};

class ProtonLabel : public AtomLabel {
public:
    Atom* WhatAtom() override { return atom; }
    void SetAtom(Atom* a) override { atom = a; }

private:
    Atom* atom = nullptr;
};

class CyclopropylLabel : public ProtonLabel {};
class HeteroLabel : public ProtonLabel {};

class NeighboringLabel : public AtomLabel {
public:
    bool IsSetOn() override { return on; }
    void SetOnOff(bool v) override { on = v; }
    bool IsSetOK() override { return ok; }
    void SetOK(bool v) override { ok = v; }
    bool CanBeChanged() override { return changeable; }
    void SetCanBeChanged(bool v) override { changeable = v; }

private:
    bool on = false;
    bool ok = false;
    bool changeable = false;
};
