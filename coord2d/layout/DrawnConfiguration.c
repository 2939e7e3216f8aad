/* After the layout of mode 0: the entry keeps the configuration its input
   defines. The input's wedges and double-bond fields belong to the input's
   coordinates; read with the new ones, they would give another
   configuration. So the configuration is read from the input (wedges and
   2D coordinates, or 3D coordinates), the double bonds are drawn in it,
   and the centres get wedges that give it on the new coordinates. An
   entry whose layout failed is written with the coordinates the layout
   left (zeros, or some fragments only): it keeps no wedge, and its
   stereogenic double bonds are written as "either". */
#include <stdlib.h>

#include "DrawnConfiguration.h"
#include "Hydrogens.h"

/* Takes off every wedge and hash, and marks every stereogenic double bond
   "either". */
static void DropConfiguration(CTBlk *ct, const StereoInfo *s)
{
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (ct->bondStereo[b] == STEREO_WEDGE || ct->bondStereo[b] == STEREO_HASH) ct->bondStereo[b] = STEREO_NONE;
    if (s->stereoBond[b]) ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
  }
}

StereoInfo *InputConfiguration(const CTBlk *ct)
{
  StereoInfo *s = malloc(sizeof *s);
  if (s != NULL) PerceiveStereo(ct, s);
  return s;
}

int32_t KeepConfiguration(CTBlk *ct, const StereoInfo *s, bool laidOut)
{
  int32_t undrawn = 0;
  if (laidOut) {
    int32_t bonds = DrawDoubleBondsOfSkeleton(ct, s);
    int32_t centres = DrawWedges(ct, s);
    undrawn = bonds < 0 || centres < 0 ? -1 : bonds + centres;
  } else {
    DropConfiguration(ct, s);
  }
  return undrawn;
}
