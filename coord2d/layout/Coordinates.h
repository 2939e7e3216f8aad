/* 2D depiction layout of a connection table. */
#ifndef ORMUND_COORDINATES_H
#define ORMUND_COORDINATES_H

#include <stdint.h>

#include "Globals.h"
#include "LayoutCodes.h"
#include "RingLayout.h"

#ifdef __cplusplus
extern "C" {
#endif

struct StereoInfo;

int coordi(CTBlk *ct);
/* coordi drawing the configurations the input defines (perceived before the
   layout, Stereo.h) where the layout decides them: the double bonds of
   rings, which no later mirroring can turn. coordi is coordiKeeping
   without any. */
int coordiKeeping(CTBlk *ct, const struct StereoInfo *s);
int drct(CTBlk *ct);
void cnml(CTBlk *ct, int32_t *label);
void rank(CTBlk *ct, int32_t *value);
void db_sort(int64_t *keys, int32_t *items, int32_t n);

#ifdef __cplusplus
}
#endif

#endif
