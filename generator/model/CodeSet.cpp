#include "CodeSet.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockBytes = size_t{1} << 16;
constexpr int kPlaceBits = 16;
constexpr int kBlockBits = 24;
constexpr int kTagShift = kPlaceBits + kBlockBits;
constexpr uint64_t kPlaceMask = (uint64_t{1} << kPlaceBits) - 1;
constexpr uint64_t kBlockMask = (uint64_t{1} << kBlockBits) - 1;

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

uint64_t HashBytes(const unsigned char* data, size_t n, uint64_t length) {
    uint64_t h = Mix(length + 0x9e3779b97f4a7c15ULL);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ Mix(w)) * 0x9e3779b97f4a7c15ULL;
    }
    uint64_t rest = 0;
    for (size_t k = 0; i < n; ++i, ++k) rest |= uint64_t{data[i]} << (8 * k);
    h = (h ^ Mix(rest)) * 0x9e3779b97f4a7c15ULL;
    return Mix(h);
}

// Writes the length prefix of a stored code; returns the bytes it took.
size_t PutLength(unsigned char* at, uint64_t length) {
    size_t n = 0;
    do {
        unsigned char b = length & 0x7f;
        length >>= 7;
        at[n++] = static_cast<unsigned char>(length != 0 ? b | 0x80 : b);
    } while (length != 0);
    return n;
}

const unsigned char* GetLength(const unsigned char* at, uint64_t& length) {
    length = 0;
    int shift = 0;
    for (;;) {
        unsigned char b = *at++;
        length |= uint64_t{b & 0x7fu} << shift;
        if ((b & 0x80) == 0) return at;
        shift += 7;
    }
}

uint64_t Tag(uint64_t hash) { return hash >> kTagShift; }

}  // namespace

const unsigned char* CodeSet::Stored(uint64_t slot) const {
    const uint64_t block = ((slot >> kPlaceBits) & kBlockMask) - 1;
    return blocks[block].data() + (slot & kPlaceMask);
}

bool CodeSet::Equals(uint64_t slot, const CodeBits& code) const {
    uint64_t length;
    const unsigned char* bits = GetLength(Stored(slot), length);
    return length == code.Length() &&
           (code.ByteCount() == 0 || std::memcmp(bits, code.Data(), code.ByteCount()) == 0);
}

uint64_t CodeSet::Store(const CodeBits& code, uint64_t hash) {
    // Room for the longest length prefix and the bytes. A code is never
    // split over two blocks; one longer than a block gets a block of its own.
    const size_t need = 10 + code.ByteCount();
    if (blocks.empty() || blocks.back().size() + need > kBlockBytes) {
        blocks.emplace_back();
        // The first block starts small, so that a small set stays small.
        blocks.back().reserve(std::max(need, blocks.size() == 1 ? size_t{256} : kBlockBytes));
    }
    std::vector<unsigned char>& block = blocks.back();
    if (block.size() + need > block.capacity())
        block.reserve(std::min(kBlockBytes, std::max(block.capacity() * 2, block.size() + need)));
    const size_t place = block.size();
    block.resize(place + need);
    const size_t n = PutLength(block.data() + place, code.Length());
    // The code of a single atom has no bytes (and may have no buffer).
    if (code.ByteCount() > 0) std::memcpy(block.data() + place + n, code.Data(), code.ByteCount());
    block.resize(place + n + code.ByteCount());
    return (Tag(hash) << kTagShift) | (uint64_t{blocks.size()} << kPlaceBits) | place;
}

void CodeSet::Grow() {
    std::vector<uint64_t> old = std::move(slots);
    slots.assign(old.empty() ? 16 : old.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint64_t slot : old) {
        if (slot == 0) continue;
        uint64_t length;
        const unsigned char* bits = GetLength(Stored(slot), length);
        size_t at = HashBytes(bits, (length + 7) / 8, length) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
}

bool CodeSet::Insert(const CodeBits& code) {
    // At most three slots in four in use keeps the probe runs short.
    if ((count + 1) * 4 > slots.size() * 3) Grow();
    const uint64_t hash = HashBytes(code.Data(), code.ByteCount(), code.Length());
    const size_t mask = slots.size() - 1;
    size_t at = hash & mask;
    for (; slots[at] != 0; at = (at + 1) & mask)
        if (Tag(slots[at]) == Tag(hash) && Equals(slots[at], code)) return false;
    slots[at] = Store(code, hash);
    count += 1;
    return true;
}

void CodeSet::Clear() {
    std::vector<uint64_t>().swap(slots);
    std::vector<std::vector<unsigned char>>().swap(blocks);
    count = 0;
}
