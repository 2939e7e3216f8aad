// Formal stereochemistry: the position code of every half-edge of the current
// fragment in its atom's polyhedron.
#pragma once

#include <cstdint>

#include "KTRW10.h"
#include "KTRW13.h"

namespace tavrel {

// 0 done, 1 an error was reported.
int16_t brhead(FRAG &frag, RINGS &rings);

}  // namespace tavrel
