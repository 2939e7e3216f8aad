/* Explicit hydrogens in the 2D layout. A hydrogen bound to one heavy atom
   is left out of its fragment's layout, so that the heavy-atom skeleton is
   drawn as it is without hydrogens, and is placed afterwards in the
   freest direction around its atom. Hydrogens bridging two atoms and
   those of H2 are laid out like any other atom (TerminalHydrogen,
   Stereo.h). */
#ifndef ORMUND_HYDROGENS_H
#define ORMUND_HYDROGENS_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"
#include "Stereo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Places the terminal hydrogens of fragment f (the atoms whose label is f)
   around their atoms, which are placed already: at distance 1.0, spread
   over the widest angles their atom's bonds leave, at least 25 degrees
   from the atom's other bonds; where that crosses a bond, comes within
   0.5 of an atom or within 0.25 of a bond, anywhere round the atom clear
   of all that, with a bond down to 0.5 long where the full length has no
   room. Only x and y of the hydrogens change. */
void PlaceHydrogens(CTBlk *ct, const bool *terminal, const int32_t *label, int32_t f);

/* Copies fragment f of the whole table (the atoms whose label is f),
   without its terminal hydrogens, into the table frag: atoms and bonds in
   the whole table's order, neighbour lists, elements, bond types and
   stereo fields; coordinates 0. newNum and oldNum receive the numbers of
   atoms in frag and back (newNum 0 for atoms left out), bondMap each
   bond's number in frag (0 when it is left out). */
void BuildSkeleton(const CTBlk *ct, const int32_t *label, const bool *terminal, int32_t f, CTBlk *frag,
                   int32_t *newNum, int32_t *oldNum, int32_t *bondMap);

/* The reference neighbour of a double bond's end (end, its partner) in the
   skeleton: ref itself, or, when ref is a terminal hydrogen, the end's
   other neighbour, on the other side of the bond (*config, +1 cis or -1
   trans, is turned over); 0 when the end has no other. */
int32_t SkeletonReference(const CTBlk *ct, const bool *terminal, int32_t end, int32_t partner, int32_t ref,
                          int8_t *config);

/* Draws the stereogenic double bonds of a laid-out table in the
   configurations s gives them (DrawDoubleBonds) on its skeleton, as on the
   molecule without hydrogens, and places the hydrogens anew where the
   skeleton moved; a double bond that only hydrogens show (an end bearing
   nothing else, as =CHD) is drawn by mirroring them. The number of
   configurations written as "either", or -1 when memory runs out. */
int32_t DrawDoubleBondsOfSkeleton(CTBlk *ct, const StereoInfo *s);

#ifdef __cplusplus
}
#endif

#endif
