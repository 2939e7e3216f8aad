// The parsed form of an increment row's substituent notation: a small graph
// of at most 16 atoms whose atom 0 binds to the molecule.
#pragma once

#include <array>
#include <cstdint>

namespace nmr {

inline constexpr int kMaxSubstituentAtoms = 16;

struct SubstituentAtom {
    int16_t type = 0;
    int16_t nH = 0;
    int16_t nNeighbours = 0;
    std::array<int16_t, 6> neighbours{};
    std::array<int16_t, 6> bonds{};
    int16_t bondClass = 0;
    int16_t nAtomRings = 0;
    int16_t smallestRing = 0;
};

struct Substituent {
    int16_t nAtoms = 0;
    int16_t nBonds = 0;
    int16_t nRings = 0;
    std::array<SubstituentAtom, kMaxSubstituentAtoms> atoms{};
};

}  // namespace nmr
