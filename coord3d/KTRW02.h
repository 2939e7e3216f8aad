// Conformation driver: builds the coordinates of each conformation of the current
// fragment and writes it.
#pragma once

#include <cstdint>

#include "KTRW03.h"
#include "KTRW10.h"
#include "KTRW13.h"
#include "KTRW27.h"

namespace tavrel {

// 0 finished, 1 an error was reported, 2 a distance error of the overlap
// relaxation was reported.
int16_t cstruc(const OptionRecord &opt, MOLECULE &mol, FRAG &frag, RINGS &rings, TORS *tor,
               CONFO &confo);

}  // namespace tavrel
