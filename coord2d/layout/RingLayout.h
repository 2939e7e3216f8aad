/* Rings of the 2D layout: drawing of ring systems in frames of their own,
   their rigid moves and preferred orientation, and the overlap repair. Their
   perception is RingPerception.h. */
#ifndef ORMUND_RINGLAYOUT_H
#define ORMUND_RINGLAYOUT_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"
#include "RingPerception.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAXATTACHED 15      /* cycles attached to one reference */
#define MAXSTEPS 24         /* drawing order of one ring system */
#define SETASIDE 1000       /* subtracted from a set-aside cycle's system */
#define UNPLACED_X (-100000.0)
#define LAYOUT_PI 3.141592654

/* Drawing. */
double smen(const double *x, const double *y, int32_t n, const int32_t *flags,
            const double *weights);
int drsm(CTBlk *ct, Rings *r);
void spiro(double theta, double x0, double y0, double len, int32_t n, double *X, double *Y, double *D);
void fuse(double ax, double ay, double bx, double by, int32_t n, double *X, double *Y, double *D);
void rotate(int32_t *store, int32_t s);
void invrt(int32_t *store, int32_t s);
bool cw(const int32_t *store, int32_t s, int32_t a, int32_t b);
int32_t atincy(const int32_t *store, int32_t s, int32_t atom);
bool AlignFused(int32_t *store, int32_t s, int32_t a, int32_t b);
bool slrgor(int32_t *store, int32_t s, int32_t atom, const int32_t *ringRank, const int32_t *fullRank);
void cnsmml(const Graph *g, int32_t natoms, int32_t *label);

/* Rigid moves and orientation. */
int32_t bmat(const int32_t *ringSys, int32_t natoms, int32_t system);
void flip(CTBlk *ct, const int32_t *ringSys, int32_t system);
void turn(CTBlk *ct, const int32_t *ringSys, int32_t a, double phi);
bool zero(double value);
void smtran(CTBlk *ct, const int32_t *ringSys, int32_t a, double tx, double ty);
bool LookupOrientation(const int *hashtableValues, const int *orthogonalValues, int64_t code,
                       int *mirror, int *degrees);
void OrientRingSystem(CTBlk *ct, const int32_t *ringSys, int32_t system, int64_t code,
                      const int *hashtableValues, const int *orthogonalValues);

/* Overlap repair. */
void modify(CTBlk *ct);
double energy(const double *x, const double *y, int32_t n);
void branch(const CTBlk *ct, int32_t a, int32_t b, int32_t *side);
void cmbm(int32_t *side, int32_t n);
void rotat(const CTBlk *ct, int32_t p, int32_t q, const int32_t *side, double *x, double *y);
void stret(const CTBlk *ct, int32_t p, int32_t q, const int32_t *side, double *x, double *y);
void bend(const CTBlk *ct, int32_t pivot, const int32_t *side, double *x, double *y, double factor);
int32_t RepairedLayouts(void);

#ifdef __cplusplus
}
#endif

#endif
