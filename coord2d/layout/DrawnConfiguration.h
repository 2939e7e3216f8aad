/* The configuration an entry's input defines, drawn on the new layout of
   mode 0. */
#ifndef ORMUND_DRAWNCONFIGURATION_H
#define ORMUND_DRAWNCONFIGURATION_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"
#include "Stereo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Drawing on the new layout: double bonds (DoubleBondDrawing.c) and wedges
   (WedgeDrawing.c). Each returns the number of configurations it could
   not draw (written as "either"). */
int32_t DrawDoubleBonds(CTBlk *ct, const StereoInfo *s);
int32_t DrawWedges(CTBlk *ct, const StereoInfo *s);

/* Mode 0 (DrawnConfiguration.c): the configuration of the input, perceived
   once before the layout (which draws ring double bonds in it; NULL when
   memory runs out; released with free), and the step after the layout,
   for a layout that succeeded (laidOut) or failed: the number of
   configurations written as "either" because the new layout cannot show
   them, or -1 when memory runs out. */
StereoInfo *InputConfiguration(const CTBlk *ct);
int32_t KeepConfiguration(CTBlk *ct, const StereoInfo *s, bool laidOut);

#ifdef __cplusplus
}
#endif

#endif
