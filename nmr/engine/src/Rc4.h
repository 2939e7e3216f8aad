// The published stream cipher RC4: key schedule and keystream. The
// similarity table is stored enciphered with it; enciphering and
// deciphering are the same operation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nmr {

struct Rc4State {
    std::array<uint8_t, 256> s{};
    uint8_t i = 0;
    uint8_t j = 0;
};

// The key schedule; the key holds 1 to 256 bytes.
void Rc4Init(const uint8_t* key, std::size_t length, Rc4State& state);

// XORs the buffer with the next bytes of the keystream.
void Rc4Crypt(uint8_t* buffer, std::size_t length, Rc4State& state);

}  // namespace nmr
