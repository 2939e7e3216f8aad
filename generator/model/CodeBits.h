// The bits of one structure code, packed eight to a byte in writing order:
// the first bit written is the most significant bit of the first byte. The
// buffer is reused from code to code.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CodeBits {
public:
    void Clear() {
        bytes.clear();
        length = 0;
    }
    // Appends bits w - 1 down to 0 of x, most significant first; bits at
    // position 32 and above are 0.
    void Put(unsigned int x, int w) {
        // Whole pieces at a time: as many bits as the last byte has room for.
        while (w > 0) {
            const int used = static_cast<int>(length % 8);
            if (used == 0) bytes.push_back(0);
            const int take = std::min(8 - used, w);
            const int shift = w - take;
            const unsigned int piece = shift >= 32 ? 0u : (x >> shift) & ((1u << take) - 1u);
            bytes.back() |= static_cast<unsigned char>(piece << (8 - used - take));
            length += static_cast<size_t>(take);
            w -= take;
        }
    }
    void PutBit(bool b) {
        if (length % 8 == 0) bytes.push_back(0);
        if (b) bytes.back() |= static_cast<unsigned char>(0x80u >> (length % 8));
        length += 1;
    }
    size_t Length() const { return length; }
    const unsigned char* Data() const { return bytes.data(); }
    size_t ByteCount() const { return bytes.size(); }
    // The code one bit per element.
    std::vector<bool> ToBits() const {
        std::vector<bool> bits(length);
        for (size_t i = 0; i < length; ++i) bits[i] = (bytes[i / 8] & (0x80u >> (i % 8))) != 0;
        return bits;
    }
private:
    std::vector<unsigned char> bytes;
    size_t length = 0;
};
