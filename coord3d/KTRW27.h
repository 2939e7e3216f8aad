// Conformation data structure of the current fragment: the units of
// conformational choice, their side conditions, candidates and the tree
// that combines them.
#pragma once

#include <cstdint>

#include "KTRW10.h"
#include "KTRW13.h"

namespace tavrel {

struct TOPAT;  // torsion candidate (KTRW21.h)
struct PTRN;   // ring model candidate (KTRW21.h)

struct TCONF {
  int16_t torsion;  // index into tor
  int16_t count;    // TOPAT entries
  TOPAT *list;
};

struct RCONF {
  int16_t ring;     // index into RINGS
  int16_t count;    // PTRN entries
  PTRN *list;
};

struct SYPSE {
  int16_t first;    // index into the first child's candidates
  int16_t second;   // index into the second child's candidates
  int16_t partner;  // -1 when stored
  int32_t energy;
  int32_t penalty;
  int16_t score;
};

// Node of the combination tree. Child kind 0: RCONF index; 1: TCONF index;
// 2: another node, the link holding twice its index.
struct HORN {
  int16_t stored;
  int16_t released;
  int16_t reserved;
  int16_t limit;     // score limit, 30000 when built
  int16_t finished;
  int16_t link1, kind1, link2, kind2;
  SYPSE *sypse;
};

struct NEBEN {
  uint8_t type;      // 0..5
  uint8_t state;     // 255 unassigned, 0 ring model, 1 excluded, 2 node
  int16_t owner;
  int16_t reference;
  int16_t start;
  int16_t end;
  uint16_t mask;
};

struct CONFO {
  int16_t nodeCount;
  int16_t tconfCount;
  int16_t rconfCount;
  int16_t nebenCount;
  int16_t nebenCapacity;
  HORN *horn;
  TCONF *tconf;
  RCONF *rconf;
  NEBEN *neben;
};

// 0 success, 1 an error was reported.
int16_t contur(FRAG &frag, RINGS &rings, TORS *tor, int16_t hbond, CONFO &confo);

}  // namespace tavrel
