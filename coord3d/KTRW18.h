// Bond lengths and polyhedral geometries of the current fragment.
#pragma once

#include <cstdint>

#include "KTRW10.h"
#include "KTRW13.h"
#include "KTRW15.h"

namespace tavrel {

// 0 done, 1 an error was reported.
int16_t anglen(FRAG &frag, RINGS &rings, PEX &pex);

}  // namespace tavrel
