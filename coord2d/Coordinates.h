/* 2D depiction layout of a connection table. */
#ifndef ORMUND_COORDINATES_H
#define ORMUND_COORDINATES_H

#include <stdint.h>

#include "Globals.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Layout codes. */
enum {
  COORDI_OK = 0,
  COORDI_NO_MEMORY = 1,
  COORDI_OVERFLOW = 10,        /* coordinates out of range (CheckCoordi) */
  COORDI_RINGS_NOT_DRAWN = 11, /* ring systems are not drawn by this layout yet */
  COORDI_STALLED = 12,         /* atoms left that no placed atom can reach */
  COORDI_TOO_MANY_NEIGHBOURS = 13
};

#define LAYOUT_PI 3.141592654

int coordi(CTBlk *ct);
int drct(CTBlk *ct);
void cnml(CTBlk *ct, int32_t *label);
void rank(CTBlk *ct, int32_t *value);
void db_sort(int64_t *keys, int32_t *items, int32_t n);
double smen(const double *x, const double *y, int32_t n, const int32_t *flags,
            const double *weights);
void modify(CTBlk *ct);

#ifdef __cplusplus
}
#endif

#endif
