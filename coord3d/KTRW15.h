// Pi module: charges, bond orders and aromaticity averaged over the
// resonance structures of the current fragment.
#pragma once

#include <cstdint>

#include "KTRW10.h"
#include "KTRW13.h"

namespace tavrel {

// All values scaled by 10000; freed by FreeFragmentData.
struct PEX {
  int16_t *charge;          // per fragment atom index
  int16_t *order;           // per bond number
  int16_t *aromaticity;     // per bond number
  int16_t *antiaromaticity; // per bond number
};

// 0 done, 1 an error was reported.
int16_t primus(FRAG &frag, RINGS &rings, PEX &pex);

}  // namespace tavrel
