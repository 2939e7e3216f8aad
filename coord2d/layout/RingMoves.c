/* Rigid moves of a whole ring system (mirror, rotation about one of its
   atoms, translation) and the preferred orientation of the first one. */
#include <math.h>

#include "RingLayout.h"

int32_t bmat(const int32_t *ringSys, int32_t natoms, int32_t system)
{
  for (int32_t i = 1; i <= natoms; i++)
    if (ringSys[i] == system) return i;
  return 0;
}

bool zero(double value) { return value > -0.0001 && value < 0.0001; }

void flip(CTBlk *ct, const int32_t *ringSys, int32_t system)
{
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (ringSys[i] != system) continue;
    ct->y[i] = -ct->y[i];
    /* The mirrored tip of the direction, seen from the mirrored atom. */
    ct->dir[i] = atan2(-sin(ct->dir[i]), cos(ct->dir[i]));
  }
}

/* Rotates (px, py) about (cx, cy) by phi, by way of its polar angle; a point
   on the centre keeps angle 0.0. */
static void RotateAbout(double cx, double cy, double phi, double *px, double *py)
{
  double dx = *px - cx, dy = *py - cy;
  double r = hypot(dx, dy);
  double angle = zero(dx) && zero(dy) ? 0.0 : atan2(dy, dx);
  *px = cx + r * cos(angle + phi);
  *py = cy + r * sin(angle + phi);
}

void turn(CTBlk *ct, const int32_t *ringSys, int32_t a, double phi)
{
  int32_t system = ringSys[a];
  double cx = ct->x[a], cy = ct->y[a];
  ct->dir[a] += phi;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (i == a || ringSys[i] != system) continue;
    double tx = ct->x[i] + cos(ct->dir[i]), ty = ct->y[i] + sin(ct->dir[i]);
    RotateAbout(cx, cy, phi, &tx, &ty);
    RotateAbout(cx, cy, phi, &ct->x[i], &ct->y[i]);
    ct->dir[i] = atan2(ty - ct->y[i], tx - ct->x[i]);
  }
}

void smtran(CTBlk *ct, const int32_t *ringSys, int32_t a, double tx, double ty)
{
  int32_t system = ringSys[a];
  double dx = tx - ct->x[a], dy = ty - ct->y[a];
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (ringSys[i] != system) continue;
    ct->x[i] += dx;
    ct->y[i] += dy;
  }
}

bool LookupOrientation(const int *hashtableValues, const int *orthogonalValues, int64_t code,
                       int *mirror, int *degrees)
{
  if (code < 0 || code > INT32_MAX) return false;
  int32_t record = hashtableValues[code % HASHCHAINS + 1];
  if (record == 0) return false;
  for (int guard = 0; guard < ORTHOGONALSIZE / 4; guard++) {
    if (record < 2 || record + 3 >= ORTHOGONALSIZE) return false;
    if (orthogonalValues[record] == code) {
      *mirror = orthogonalValues[record + 1];
      *degrees = orthogonalValues[record + 2];
      return true;
    }
    if (orthogonalValues[record + 3] == 0) return false;
    record = orthogonalValues[record + 3];
  }
  return false;
}

/* Mirror first, then rotate about the system's lowest-numbered atom, both in
   the frame the system was drawn in. */
void OrientRingSystem(CTBlk *ct, const int32_t *ringSys, int32_t system, int64_t code,
                      const int *hashtableValues, const int *orthogonalValues)
{
  int mirror = 0, degrees = 0;
  if (!LookupOrientation(hashtableValues, orthogonalValues, code, &mirror, &degrees)) return;
  if (mirror == 1) flip(ct, ringSys, system);
  if (degrees != 0) turn(ct, ringSys, bmat(ringSys, ct->natoms, system), degrees * LAYOUT_PI * (1.0 / 180));
}
