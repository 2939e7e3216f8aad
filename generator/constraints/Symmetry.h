// Topological symmetry: the carbon atoms of a complete structure must fall
// into between MIN and MAX topology classes. Judges the refined structure
// only and takes no part in the bond-by-bond checks.
#pragma once
#include "ConstraintBases.h"

class Fragment;

class Symmetry : public MinMaxCurrent {
public:
    Symmetry(int min, int max) : MinMaxCurrent(min, max) { type = kSymmetryType; }
    ~Symmetry() override;
    // Finds the element code of carbon; throws Out_of_range when the run
    // has no carbon.
    void Initialize() override;

    // Counts the carbon classes of a fragment sorted into topology classes
    // by a code list that starts with the element code (5) and split by
    // magnetic equivalence; 1 when the count lies within MIN and MAX.
    int RetroCheckSymmetryValue(Fragment* f);

    int iCarbonCode = -1;

    static Symmetry* GlobalPtr;
};
