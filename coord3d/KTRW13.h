// Ring search: the smallest set of smallest rings and the extended rings of
// the current fragment.
#pragma once

#include <cstdint>

#include "KTRW10.h"

namespace tavrel {

constexpr int kMaxRings = 75;

struct RINGS {
  int16_t sssrCount;               // rings of the smallest set
  int16_t count;                   // all rings, the smallest set first
  int16_t size[kMaxRings];         // atoms (= bonds) of each ring
  BOND **bonds[kMaxRings];         // per ring its half-edges in ring order
  int16_t *nextRing[kMaxRings];    // per position: ring of the bond's next occurrence, -1 none
  int16_t *nextPosition[kMaxRings];// per position: position of that occurrence
};

// 0 done, 1 an error was reported.
int16_t ring(FRAG &frag, RINGS &rings);

}  // namespace tavrel
