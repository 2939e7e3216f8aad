/* Ring perception of the 2D layout: cycles through every ring-closure bond,
   the reduced set of them, the ring graph, and the ring systems with their
   codes. */
#ifndef ORMUND_RINGPERCEPTION_H
#define ORMUND_RINGPERCEPTION_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"
#include "LayoutCodes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAXCLOSURES 95      /* ring-closure bonds of a fragment */
#define MAXCYCLES 199       /* cycles found before reduction */
#define MAXCYCLEWORDS 1999  /* words of the cycle store, indices 1..1999 */
#define MAXREDCYC 111       /* reduced cycles; also the longest cycle drawn */
#define MAXRINGSYS 47       /* ring systems of a fragment */
#define MAXPATHATOMS 255    /* atoms of one path */

/* Results of findph. */
enum { FINDPH_OK = 0, FINDPH_COUNT = 1, FINDPH_INDEX = 2 };

/* A working graph: neighbour lists, columns 1..count. */
typedef struct Graph {
  int32_t nbr[MAXATOMS + 1][MAXNBRS + 1];
  int32_t count[MAXATOMS + 1];
} Graph;

/* Ring perception of one fragment. A cycle in the store is its length n
   followed by its n atoms in ring order. */
typedef struct Rings {
  int32_t store[MAXCYCLEWORDS + 1];
  int32_t start[MAXCYCLES + 1];     /* every cycle found, 1-based */
  int32_t redStart[MAXREDCYC + 1];  /* the reduced cycles, 1..nredcyc */
  int32_t ringSys[MAXATOMS + 1];    /* ring system per atom, 0 when none */
  int32_t ringRank[MAXATOMS + 1];   /* extended connectivity in the ring graph */
  int32_t fullRank[MAXATOMS + 1];   /* extended connectivity in the fragment */
  int64_t code[MAXRINGSYS + 1];     /* sum of ring ranks per system */
  int32_t cycSys[MAXREDCYC + 1];    /* ring system per reduced cycle */
  int32_t excess[MAXRINGSYS + 1];   /* cycles over cycle rank per system */
} Rings;

/* Perception. */
void rankGraph(int32_t n, int32_t *const *nbr, const int32_t *count, int32_t *value);
/* Numbers the connected parts of a graph 1, 2, ... in the order of their
   lowest atom (label[1..n]); returns how many there are. */
int32_t labelParts(int32_t n, int32_t *const *nbr, const int32_t *count, int32_t *label);
int st(const Graph *g, int32_t natoms, int32_t *nclosures, int32_t *parent, int32_t *first,
       int32_t *second);
void trim(Graph *g, int32_t natoms);
void delbnd(Graph *g, int32_t count, const int32_t *first, const int32_t *second);
int findph(const Graph *g, int32_t a, int32_t b, int32_t *next, int32_t *count, int32_t *start,
           int32_t *store, int32_t maxCount, int32_t maxIndex);
int32_t reduce(int32_t natoms, int32_t count, const int32_t *start, const int32_t *store,
               int32_t *redStart);
int64_t codecy(const int32_t *store, int32_t s, const int32_t *values);
bool bdonsmct(const CTBlk *ct, int32_t a, int32_t b);
int rdcy(CTBlk *ct, Rings *r);
int drstup(CTBlk *ct, Rings *r);

#ifdef __cplusplus
}
#endif

#endif
