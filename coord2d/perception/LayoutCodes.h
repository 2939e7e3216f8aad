/* Codes of the 2D layout, returned by its steps from ring perception up to
   the layout's entry. */
#ifndef ORMUND_LAYOUTCODES_H
#define ORMUND_LAYOUTCODES_H

enum {
  COORDI_OK = 0,
  COORDI_NO_MEMORY = 1,
  COORDI_CANT_SIMPLIFY = 2,        /* a complex ring system cannot be reduced to a drawable one */
  COORDI_TOO_MANY_CYCLES = 3,      /* more than 199 cycles */
  COORDI_TOO_MANY_RING_BONDS = 4,  /* more than 95 ring closures, or a bridge of more than 95 atoms */
  COORDI_TOO_MANY_RING_SYSTEMS = 5,
  COORDI_TOO_MANY_REDUCED = 6,     /* more than 111 reduced cycles, or a longer cycle to draw */
  COORDI_TOO_MANY_ATTACHED = 7,    /* more than 15 cycles on one reference cycle */
  COORDI_TOO_MANY_SPANNING = 8,    /* a drawing order needing a 24th reference */
  COORDI_TOO_MUCH_CYCLE_INFO = 9,  /* cycle store beyond 1999 words */
  COORDI_OVERFLOW = 10,            /* coordinates out of range (CheckCoordi) */
  COORDI_SHARED_NOT_ADJACENT = 11, /* a fused ring whose shared atoms are not neighbours in it */
  COORDI_STALLED = 12,             /* atoms left that no placed atom can reach */
  COORDI_TOO_MANY_NEIGHBOURS = 13
};

#endif
