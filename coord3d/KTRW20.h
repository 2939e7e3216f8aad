// Torsion weights: inversion alternatives, reference half-edges, angle profiles
// and types of the torsions of the current fragment.
#pragma once

#include <cstdint>

#include "KTRW10.h"
#include "KTRW13.h"
#include "KTRW15.h"

namespace tavrel {

// 0 done, 1 an error was reported.
int16_t gentor(FRAG &frag, RINGS &rings, PEX &pex, TORS *tor);

}  // namespace tavrel
