// A set of structure codes for duplicate removal: a hash table over codes
// packed eight bits to a byte. Only membership and the number of codes are
// asked, so the codes are kept unordered, back to back in large blocks, and
// the table holds one 64-bit word per slot: a few dozen bytes per code beyond
// the code itself, and no allocation per code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CodeBits.h"

class CodeSet {
public:
    CodeSet() = default;
    CodeSet(const CodeSet&) = delete;
    CodeSet& operator=(const CodeSet&) = delete;

    // Adds the code; true when it was not in the set yet.
    bool Insert(const CodeBits& code);
    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    // Removes every code and gives back the memory.
    void Clear();

private:
    // A stored code: its length in bits (7 bits a byte, low first, the high
    // bit set on every byte but the last), then its bytes.
    const unsigned char* Stored(uint64_t slot) const;
    bool Equals(uint64_t slot, const CodeBits& code) const;
    uint64_t Store(const CodeBits& code, uint64_t hash);
    void Grow();

    // 0 for an empty slot; else the top bits of the code's hash, the block
    // number + 1 and the place in the block.
    std::vector<uint64_t> slots;
    std::vector<std::vector<unsigned char>> blocks;
    size_t count = 0;
};
