/* Overlap repair: atoms that are not bonded but lie too close are moved
   apart by moving whole branches about the chain bonds on a path between
   them: first by reflecting a branch across its bond, then by stretching the
   bond or bending the branch. A move must lower the layout energy. */
#include <math.h>
#include <string.h>

#include "RingLayout.h"

#define CLASH_DIST2 0.36
#define REQUIRED_GAIN 0.001
#define STRETCH 1.18
#define STRETCH_PENALTY 40.0
#define BEND_ANGLE 0.523598
#define BEND_FACTOR 0.33
#define FALLBACK_START 1.0E35
#define GIVE_UP 1.0E33
/* Each pass lowers the energy or widens the last clash; the number of
   passes is capped all the same, so a crowded layout cannot keep the repair
   going for ever. */
#define MAX_REPAIR_PASSES 50

static int32_t repairedLayouts; /* layouts that modify changed, for the figures of a run */

int32_t RepairedLayouts(void) { return repairedLayouts; }

double energy(const double *x, const double *y, int32_t n)
{
  double e = 0.0;
  for (int32_t i = 1; i <= n; i++)
    for (int32_t j = i + 1; j <= n; j++) {
      double dx = fabs(x[i] - x[j]), dy = fabs(y[i] - y[j]);
      double d2 = dx * dx + dy * dy;
      e += 1.0 / (d2 > 0.0001 ? d2 : 0.0001);
      if (dx > 15.0) e += dx - 15.0;
      if (dy > 15.0) e += dy - 15.0;
    }
  return e;
}

void branch(const CTBlk *ct, int32_t a, int32_t b, int32_t *side)
{
  int32_t queue[MAXATOMS + 1], head = 0, tail = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) side[i] = 0;
  side[b] = 1;
  queue[tail++] = b;
  while (head < tail) {
    int32_t u = queue[head++];
    for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
      int32_t v = ct->nbr[u][k];
      if (v == a || side[v]) continue;
      side[v] = 1;
      queue[tail++] = v;
    }
  }
}

void cmbm(int32_t *side, int32_t n)
{
  for (int32_t i = 1; i <= n; i++) side[i] = !side[i];
}

void rotat(const CTBlk *ct, int32_t p, int32_t q, const int32_t *side, double *x, double *y)
{
  double ux = ct->x[q] - ct->x[p], uy = ct->y[q] - ct->y[p], len = hypot(ux, uy);
  if (len > 0.0) ux /= len, uy /= len;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    x[i] = ct->x[i], y[i] = ct->y[i];
    if (!side[i]) continue;
    double vx = ct->x[i] - ct->x[p], vy = ct->y[i] - ct->y[p];
    double along = vx * ux + vy * uy;
    x[i] = ct->x[p] + 2.0 * along * ux - vx;
    y[i] = ct->y[p] + 2.0 * along * uy - vy;
  }
}

void stret(const CTBlk *ct, int32_t p, int32_t q, const int32_t *side, double *x, double *y)
{
  double ux = ct->x[q] - ct->x[p], uy = ct->y[q] - ct->y[p], len = hypot(ux, uy);
  if (len > 0.0) ux /= len, uy /= len;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    x[i] = ct->x[i], y[i] = ct->y[i];
    if (side[i]) x[i] += STRETCH * ux, y[i] += STRETCH * uy;
  }
}

void bend(const CTBlk *ct, int32_t pivot, const int32_t *side, double *x, double *y, double factor)
{
  double c = cos(BEND_ANGLE * factor), s = sin(BEND_ANGLE * factor);
  for (int32_t i = 1; i <= ct->natoms; i++) {
    x[i] = ct->x[i], y[i] = ct->y[i];
    if (!side[i]) continue;
    double vx = ct->x[i] - ct->x[pivot], vy = ct->y[i] - ct->y[pivot];
    x[i] = ct->x[pivot] + c * vx - s * vy;
    y[i] = ct->y[pivot] + s * vx + c * vy;
  }
}

typedef struct Layout {
  double x[MAXATOMS + 1], y[MAXATOMS + 1];
  double e;
} Layout;

static double Dist2(const double *x, const double *y, int32_t i, int32_t j)
{
  return (x[i] - x[j]) * (x[i] - x[j]) + (y[i] - y[j]) * (y[i] - y[j]);
}

static void Apply(CTBlk *ct, const Layout *l)
{
  memcpy(ct->x, l->x, sizeof(double) * (size_t)(ct->natoms + 1));
  memcpy(ct->y, l->y, sizeof(double) * (size_t)(ct->natoms + 1));
}

/* Chain bonds on one path between every clashing pair; the last clash met. */
static int32_t CollectBonds(const CTBlk *ct, const Graph *g, int32_t *bp, int32_t *bq, int32_t *lastI,
                            int32_t *lastJ, double *lastD2)
{
  int32_t n = ct->natoms, nlist = 0;
  int32_t store[MAXPATHATOMS + 1], start[2];
  for (int32_t i = 1; i <= n; i++)
    for (int32_t j = i + 1; j <= n; j++) {
      double d2 = Dist2(ct->x, ct->y, i, j);
      if (d2 > CLASH_DIST2) continue;
      int32_t next = 1, count = 0;
      findph(g, i, j, &next, &count, start, store, 1, MAXPATHATOMS);
      if (count >= 1) {
        int32_t s = start[1], len = store[s];
        for (int32_t k = 1; k < len; k++) {
          int32_t p = store[s + k], q = store[s + k + 1];
          if (bdonsmct(ct, p, q)) continue;
          bool listed = false;
          for (int32_t m = 1; m <= nlist && !listed; m++)
            listed = (bp[m] == p && bq[m] == q) || (bp[m] == q && bq[m] == p);
          if (!listed && nlist < MAXBONDS) {
            nlist++;
            bp[nlist] = p, bq[nlist] = q;
          }
        }
      }
      *lastI = i, *lastJ = j, *lastD2 = d2;
    }
  return nlist;
}

void modify(CTBlk *ct)
{
  int32_t n = ct->natoms, start = ct->startAtom;
  if (n < 2) return;
  Graph g;
  for (int32_t i = 1; i <= n; i++) {
    g.count[i] = ct->nbrCount[i];
    for (int32_t k = 1; k <= ct->nbrCount[i]; k++) g.nbr[i][k] = ct->nbr[i][k];
  }
  Layout best, fallback, trial;
  int32_t bp[MAXBONDS + 1], bq[MAXBONDS + 1], side[MAXATOMS + 1];
  bool stretching = false, moved = false;

  for (int pass = 0; pass < MAX_REPAIR_PASSES; pass++) {
    int32_t lastI = 0, lastJ = 0;
    double lastD2 = 0.0;
    int32_t nlist = CollectBonds(ct, &g, bp, bq, &lastI, &lastJ, &lastD2);
    if (nlist == 0) break;
    memcpy(best.x, ct->x, sizeof(double) * (size_t)(n + 1));
    memcpy(best.y, ct->y, sizeof(double) * (size_t)(n + 1));
    best.e = energy(ct->x, ct->y, n);

    if (!stretching) {
      /* Reflections of a branch across its bond; the start atom's side stays. */
      stretching = true;
      bool improved = false;
      for (int32_t m = 1; m <= nlist; m++) {
        int32_t p = bp[m], q = bq[m];
        if (ct->nbrCount[p] == 1 || ct->nbrCount[q] == 1) continue;
        branch(ct, p, q, side);
        if (side[start]) {
          cmbm(side, n);
          int32_t t = p;
          p = q;
          q = t;
        }
        rotat(ct, p, q, side, trial.x, trial.y);
        trial.e = energy(trial.x, trial.y, n);
        if (trial.e <= best.e - REQUIRED_GAIN) best = trial, improved = true;
      }
      Apply(ct, &best);
      moved = moved || improved;
      continue;
    }

    /* Stretches and bends; a trial must widen the last clash. */
    fallback.e = FALLBACK_START;
    for (int32_t m = 1; m <= nlist; m++) {
      int32_t p = bp[m], q = bq[m];
      branch(ct, p, q, side);
      stret(ct, p, q, side, trial.x, trial.y);
      trial.e = energy(trial.x, trial.y, n) + STRETCH_PENALTY;
      if (Dist2(trial.x, trial.y, lastI, lastJ) >= lastD2 + REQUIRED_GAIN) {
        if (trial.e <= best.e - REQUIRED_GAIN) best = trial, stretching = false;
        if (trial.e <= fallback.e - REQUIRED_GAIN) fallback = trial;
      }
      for (int end = 0; end < 2; end++) {
        int32_t pivot = end == 0 ? p : q;
        if (end == 1) branch(ct, q, p, side);
        if (side[start]) cmbm(side, n);
        if (ct->nbrCount[pivot] == 1) continue;
        for (int k = 0; k < 2; k++) {
          bend(ct, pivot, side, trial.x, trial.y, k == 0 ? -BEND_FACTOR : BEND_FACTOR);
          if (Dist2(trial.x, trial.y, lastI, lastJ) < lastD2 + REQUIRED_GAIN) continue;
          trial.e = energy(trial.x, trial.y, n);
          if (trial.e <= best.e - REQUIRED_GAIN) best = trial, stretching = false;
        }
      }
    }
    if (stretching) {
      if (fallback.e > GIVE_UP) break;
      Apply(ct, &fallback);
      stretching = false;
    } else {
      Apply(ct, &best);
    }
    moved = true;
  }
  if (moved) repairedLayouts++;
}
