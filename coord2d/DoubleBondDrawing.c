/* Draws each stereogenic double bond of the new layout in the
   configuration its input gave it. Where the layout drew the other one,
   the smaller side of the bond is mirrored about the bond line (the
   larger side when the smaller one would land on other atoms); a double
   bond in a ring cannot be turned so, and is written as "either". A
   double bond whose configuration the input leaves open is written as
   "either" too, so that no reader takes one from the drawing. */
#include <stdlib.h>
#include <string.h>

#include "Stereo.h"

/* Atoms closer than this (in bond lengths) clash. */
#define CLASH_DISTANCE 0.6

/* The atoms reached from end without crossing to partner; their count. */
static int32_t Side(const CTBlk *ct, int32_t end, int32_t partner, bool *side)
{
  int32_t queue[MAXATOMS + 1], head = 0, tail = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) side[i] = false;
  side[end] = true;
  queue[tail++] = end;
  while (head < tail) {
    int32_t u = queue[head++];
    for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
      int32_t v = ct->nbr[u][k];
      if (side[v] || (u == end && v == partner)) continue;
      side[v] = true;
      queue[tail++] = v;
    }
  }
  return tail;
}

/* Pairs of an atom of the side and one off it that lie closer than the
   clash distance. */
static int32_t Clashes(const CTBlk *ct, const bool *side)
{
  int32_t n = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (!side[i]) continue;
    for (int32_t j = 1; j <= ct->natoms; j++) {
      if (side[j]) continue;
      double dx = ct->x[i] - ct->x[j], dy = ct->y[i] - ct->y[j];
      if (dx * dx + dy * dy < CLASH_DISTANCE * CLASH_DISTANCE) n++;
    }
  }
  return n;
}

/* Reflects the atoms of the side about the line through atoms A and B. */
static void Mirror(CTBlk *ct, const bool *side, int32_t A, int32_t B)
{
  double ux = ct->x[B] - ct->x[A], uy = ct->y[B] - ct->y[A];
  double len2 = ux * ux + uy * uy;
  if (len2 <= 0.0) return;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (!side[i]) continue;
    double vx = ct->x[i] - ct->x[A], vy = ct->y[i] - ct->y[A];
    double along = (vx * ux + vy * uy) / len2;
    ct->x[i] = ct->x[A] + 2.0 * along * ux - vx;
    ct->y[i] = ct->y[A] + 2.0 * along * uy - vy;
  }
}

/* Turns the layout's configuration of a chain double bond into the other
   one; false when the coordinates cannot be kept (no memory). */
static bool TurnBond(CTBlk *ct, int32_t A, int32_t B)
{
  bool sideA[MAXATOMS + 1], sideB[MAXATOMS + 1];
  int32_t na = Side(ct, A, B, sideA), nb = Side(ct, B, A, sideB);
  const bool *order[2] = {na <= nb ? sideA : sideB, na <= nb ? sideB : sideA};
  size_t bytes = (size_t)(ct->natoms + 1) * sizeof(double);
  double *x0 = malloc(bytes), *y0 = malloc(bytes);
  if (x0 == NULL || y0 == NULL) {
    free(x0);
    free(y0);
    return false;
  }
  memcpy(x0, ct->x, bytes);
  memcpy(y0, ct->y, bytes);
  /* New clashes of each choice: mirrored, less those the layout had. */
  int32_t fresh[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    int32_t before = Clashes(ct, order[k]);
    Mirror(ct, order[k], A, B);
    fresh[k] = Clashes(ct, order[k]) - before;
    if (fresh[k] <= 0) break;
    memcpy(ct->x, x0, bytes);
    memcpy(ct->y, y0, bytes);
  }
  if (fresh[0] > 0 && fresh[1] > 0) Mirror(ct, order[fresh[1] < fresh[0] ? 1 : 0], A, B);
  free(x0);
  free(y0);
  return true;
}

int32_t DrawDoubleBonds(CTBlk *ct, const StereoInfo *s)
{
  int32_t undrawn = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (!s->stereoBond[b]) continue;
    if (s->bondConfig[b] == CONFIG_OPEN) {
      ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
      continue;
    }
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    int8_t drawn = BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL);
    if (drawn == s->bondConfig[b]) continue;
    if (drawn == -s->bondConfig[b] && s->ringSize[b] == 0 && TurnBond(ct, A, B))
      drawn = BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL);
    if (drawn != s->bondConfig[b]) {
      /* Never the other configuration: say "either" and count it. */
      ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
      undrawn++;
    }
  }
  return undrawn;
}
