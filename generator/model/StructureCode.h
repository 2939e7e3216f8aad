// The bit-string structure code of a canonically numbered structure, used as
// the key for duplicate removal, and the widths of its fields.
#pragma once
#include <vector>

#include "Fragment.h"

class BitOffsets {
public:
    // The widths for the atoms of the given fragment (fragment 0 of the run).
    explicit BitOffsets(Fragment* fragment);

    // The number of bits that x needs: 0 for 0, 1 for 1, 2 for 2 and 3, ...
    static int GetOffset(unsigned int x);

    int BondCountBits = 0;
    int AtomNumberBits = 0;
    int DegreeBits = 0;
    int SpStateBits = 0;
};

// The widths of the run; made after fragment 0 is split, deleted by main.
extern BitOffsets* pBitOffsets;

// Sort predicate of a first neighbour sphere: ascending canonical number of
// the far atom.
bool CompareTermAtomsNums(Bond* x, Bond* y);
