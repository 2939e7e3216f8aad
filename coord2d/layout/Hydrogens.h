/* Explicit hydrogens in the 2D layout. A hydrogen bound to one heavy atom
   is left out of its fragment's layout, so that the heavy-atom skeleton is
   drawn as it is without hydrogens, and is placed afterwards at bond
   length in the freest direction around its atom. */
#ifndef ORMUND_HYDROGENS_H
#define ORMUND_HYDROGENS_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"

#ifdef __cplusplus
extern "C" {
#endif

/* True when atom a is a hydrogen (H, D or T, any charge or mass) with one
   neighbour only, and that neighbour is no hydrogen. Bridging hydrogens and
   those of H2 are laid out like any other atom. */
bool TerminalHydrogen(const CTBlk *ct, int32_t a);

/* Places the terminal hydrogens of fragment f (the atoms whose label is f)
   around their atoms, which are placed already: at distance 1.0, spread
   over the widest angles their atom's bonds leave, away from other atoms
   and crossing no bond where there is room. Only x and y of the hydrogens
   change. */
void PlaceHydrogens(CTBlk *ct, const bool *terminal, const int32_t *label, int32_t f);

/* After the double bonds are drawn in their configurations by mirroring
   sides of them, hydrogens brought onto other atoms or across bonds are
   moved round their atoms, each on its side of its atom's double bonds
   (their configurations stay). */
void TidyHydrogens(CTBlk *ct);

#ifdef __cplusplus
}
#endif

#endif
