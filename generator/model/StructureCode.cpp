#include "StructureCode.h"

#include <algorithm>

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

namespace {

// Appends bits w - 1 down to 0 of x, most significant first.
void Put(std::vector<bool>& code, size_t& at, unsigned int x, int w) {
    for (int bit = w - 1; bit >= 0; --bit) code[at++] = bit < 32 && ((x >> bit) & 1u) != 0;
}

}  // namespace

std::unique_ptr<std::vector<bool>> Fragment::ToBinaryFormat() {
    if (pBitOffsets == nullptr) throw Logic_error("Structure code widths are not set");
    const BitOffsets& w = *pBitOffsets;
    const bool built = bSpheresBuilt != 0;
    InitiateNeighBonds();

    // Per atom: the degree (neighbours plus free valence) and how many
    // neighbours have a greater number; those are sorted by number.
    std::vector<int> degree(iAtomCount, 0);
    std::vector<int> higher(iAtomCount, 0);
    size_t length = static_cast<size_t>(w.BondCountBits);
    for (int i = 0; i < iAtomCount; ++i) {
        Atom* a = atoms[i];
        NeighBonds* first = a->spheres->get(1);
        const int s = first->count->value;
        int orders = 0, u = 0;
        for (int j = 0; j < s; ++j) {
            orders += first->bonds[j]->info->order;
            if (first->bonds[j]->other->iCanonicalNumber > a->iCanonicalNumber) u += 1;
        }
        higher[i] = u;
        if (u > 0) {
            std::sort(first->bonds, first->bonds + s, CompareTermAtomsNums);
            degree[i] = s + a->Valency() - orders;
            length += static_cast<size_t>(w.AtomNumberBits + w.DegreeBits) +
                      static_cast<size_t>(u) * static_cast<size_t>(w.SpStateBits + w.AtomNumberBits);
        }
    }
    if (length == 0) {
        CutNeighBonds();
        return nullptr;
    }

    auto code = std::make_unique<std::vector<bool>>(length, false);
    size_t at = 0;
    Put(*code, at, static_cast<unsigned int>(iBondCount), w.BondCountBits);
    for (int i = 0; i < iAtomCount; ++i) {
        if (higher[i] == 0) continue;
        Atom* a = atoms[i];
        Put(*code, at, static_cast<unsigned int>(a->iCanonicalNumber), w.AtomNumberBits);
        Put(*code, at, static_cast<unsigned int>(degree[i]), w.DegreeBits);
        NeighBonds* first = a->spheres->get(1);
        for (int j = 0; j < first->count->value; ++j) {
            Atom* b = first->bonds[j]->other;
            if (b->iCanonicalNumber <= a->iCanonicalNumber) continue;
            Put(*code, at, static_cast<unsigned int>(b->iSpState), w.SpStateBits);
            Put(*code, at, static_cast<unsigned int>(b->iCanonicalNumber), w.AtomNumberBits);
        }
    }
    if (!built) CutNeighBonds();
    return code;
}
