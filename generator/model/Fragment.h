// A fragment is an array of pointers to atoms plus the state of their
// topology refinement. Fragments never copy atoms and never own them: the
// input fragment (fragment 0, a ZeroFragment) holds every atom of the run.
#pragma once
#include <memory>
#include <vector>

#include "Atom.h"
#include "MyList.h"

struct EquiTopology;
class CodeBits;

class Fragment {
public:
    explicit Fragment(int n);
    explicit Fragment(Fragment**& array);
    explicit Fragment(Fragment* f);
    virtual ~Fragment();
    Fragment(const Fragment&) = delete;
    Fragment& operator=(const Fragment&) = delete;

    void Disjoint();
    void GetFrag(int i);
    void DenoteAtomsToFragment();

    void FreeMemory();
    void CutNeighBonds();
    void DeleteExtTopStatus();
    void ZeroSorted(Atom** first, Atom** last);
    void PresortAtoms();
    void EnumerateAtoms();

    // Topology classes: refines the atoms into classes by the given invariant
    // codes (code 1: neighbour spheres); start is the first range position.
    int SetTopology(MyList<int>* codes, int start);
    void InitiateNeighBonds();
    void SetExtTopStatus();
    int TopologyUpdate(Atom** first, Atom** last, Atom** end, int code, int (*eq)(Atom*, Atom*));
    bool GetNewEquiTopologies(int& pos);

    // Canonical numbering of a refined fragment.
    void UniqueNumbering();
    // The bit-string structure code of a canonically numbered fragment; null
    // when it would have no bits.
    std::unique_ptr<std::vector<bool>> ToBinaryFormat();
    // The same code packed into a reused buffer; false when it has no bits.
    bool WriteCode(CodeBits& code);
    // Splits the classes of diastereotopic methyl groups.
    void GetMagneticEquivalence();

    int number;
    int iAtomCount;
    int iBondCount = 0;
    int iTiedClasses = 0;
    MyList<EquiTopology*>* ranges = nullptr;
    int bNumbered = 0;
    int bTieBroken = 0;
    int bRefined = 0;
    unsigned char bSpheresBuilt = 0;
    Atom** atoms = nullptr;
};

Fragment* operator+(Fragment& a, Fragment& b);
void operator+=(Fragment*& a, Fragment& b);
void FragSummation(Fragment*& dst, Fragment** first, Fragment** last);

extern Fragment** ppFragments;
extern int iNumberOfFragments;
extern int iNumOfActiveAtoms;
// Range list helpers; the refinement owns their meaning.
void FreeRangeList(MyList<EquiTopology*>*& list);
MyList<EquiTopology*>* CopyRangeList(MyList<EquiTopology*>* list);
