#include "StructureCode.h"

#include <algorithm>

#include "CodeBits.h"
#include "Exceptions.h"
#include "Topology.h"

BitOffsets* pBitOffsets = nullptr;

int BitOffsets::GetOffset(unsigned int x) {
    // 64 bits so that the doubling ends also for the largest x.
    unsigned long long power = 1;
    int bits = 0;
    while (power <= x) {
        power *= 2;
        bits += 1;
    }
    return bits;
}

BitOffsets::BitOffsets(Fragment* fragment) {
    unsigned int n = 0;
    int v = 0;
    if (fragment != nullptr) {
        n = static_cast<unsigned int>(fragment->iAtomCount);
        for (int i = 0; i < fragment->iAtomCount; ++i) v = std::max(v, fragment->atoms[i]->Valency());
    }
    BondCountBits = GetOffset(n * static_cast<unsigned int>(v) / 2);
    AtomNumberBits = GetOffset(n);
    DegreeBits = GetOffset(static_cast<unsigned int>(v));
    // Atoms without valence have no sp state to write.
    SpStateBits = GetOffset(v > 0 ? static_cast<unsigned int>(v - 1) : 0u);
}

bool CompareTermAtomsNums(Bond* x, Bond* y) { return x->other->iCanonicalNumber < y->other->iCanonicalNumber; }

bool Fragment::WriteCode(CodeBits& code) {
    if (pBitOffsets == nullptr) throw Logic_error("Structure code widths are not set");
    const BitOffsets& w = *pBitOffsets;
    const bool built = bSpheresBuilt != 0;
    InitiateNeighBonds();

    code.Clear();
    code.Put(static_cast<unsigned int>(iBondCount), w.BondCountBits);
    for (int i = 0; i < iAtomCount; ++i) {
        Atom* a = atoms[i];
        NeighBonds* first = a->Sphere(1);
        Bond** bonds = first->bonds.data();
        const int s = first->count.value;
        // The degree (neighbours plus free valence) and how many neighbours
        // have a greater number; those are written in the order of their
        // numbers, and the sphere stays sorted so.
        int orders = 0, u = 0;
        for (int j = 0; j < s; ++j) {
            orders += bonds[j]->info->order;
            if (bonds[j]->other->iCanonicalNumber > a->iCanonicalNumber) u += 1;
        }
        if (u == 0) continue;
        std::sort(bonds, bonds + s, CompareTermAtomsNums);
        code.Put(static_cast<unsigned int>(a->iCanonicalNumber), w.AtomNumberBits);
        code.Put(static_cast<unsigned int>(s + a->Valency() - orders), w.DegreeBits);
        for (int j = 0; j < s; ++j) {
            Atom* b = bonds[j]->other;
            if (b->iCanonicalNumber <= a->iCanonicalNumber) continue;
            code.Put(static_cast<unsigned int>(b->iSpState), w.SpStateBits);
            code.Put(static_cast<unsigned int>(b->iCanonicalNumber), w.AtomNumberBits);
        }
    }
    if (code.Length() == 0 || !built) CutNeighBonds();
    return code.Length() != 0;
}

std::unique_ptr<std::vector<bool>> Fragment::ToBinaryFormat() {
    CodeBits code;
    if (!WriteCode(code)) return nullptr;
    return std::make_unique<std::vector<bool>>(code.ToBits());
}
