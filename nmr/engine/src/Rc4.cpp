// RC4 key schedule and keystream.
#include "Rc4.h"

#include <utility>

namespace nmr {

void Rc4Init(const uint8_t* key, std::size_t length, Rc4State& state)
{
    for (int k = 0; k < 256; ++k) state.s[k] = static_cast<uint8_t>(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = static_cast<uint8_t>(j + state.s[k] + key[k % length]);
        std::swap(state.s[k], state.s[j]);
    }
    state.i = 0;
    state.j = 0;
}

void Rc4Crypt(uint8_t* buffer, std::size_t length, Rc4State& state)
{
    for (std::size_t n = 0; n < length; ++n) {
        state.i = static_cast<uint8_t>(state.i + 1);
        state.j = static_cast<uint8_t>(state.j + state.s[state.i]);
        std::swap(state.s[state.i], state.s[state.j]);
        buffer[n] ^= state.s[static_cast<uint8_t>(state.s[state.i] + state.s[state.j])];
    }
}

}  // namespace nmr
