/* Overlap repair: atoms that are not bonded but lie too close are moved
   apart by moving whole branches about the chain bonds on a path between
   them: first by reflecting a branch across its bond, then by stretching the
   bond or bending the branch. A move must lower the layout energy. */
#include <math.h>
#include <stdlib.h>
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

#define SPAN 15.0 /* atoms farther apart than this along x or y are pulled together */

/* energy, and with inverse given, each pair's inverse square distance, in
   both triangles of a matrix of the given stride. */
static double PairEnergies(const double *x, const double *y, int32_t n, double *inverse, int32_t stride)
{
  double e = 0.0;
  for (int32_t i = 1; i <= n; i++)
    for (int32_t j = i + 1; j <= n; j++) {
      double dx = fabs(x[i] - x[j]), dy = fabs(y[i] - y[j]);
      double d2 = dx * dx + dy * dy, inv = 1.0 / (d2 > 0.0001 ? d2 : 0.0001);
      e += inv;
      if (dx > SPAN) e += dx - SPAN;
      if (dy > SPAN) e += dy - SPAN;
      if (inverse != NULL) inverse[i * stride + j] = inverse[j * stride + i] = inv;
    }
  return e;
}

double energy(const double *x, const double *y, int32_t n) { return PairEnergies(x, y, n, NULL, 0); }

/* An atom's coordinate along one axis, for sorting. */
typedef struct Keyed {
  double v;
  int32_t atom;
} Keyed;

/* Sorts by v ascending: quicksort on the middle of three, insertion sort
   for short ranges; for every trial of the repair this costs much less
   than qsort's calls of a comparison. */
static void SortKeyed(Keyed *k, int32_t n)
{
  while (n > 12) {
    double a = k[0].v, b = k[n / 2].v, c = k[n - 1].v;
    double pivot = a < b ? (b < c ? b : a < c ? c : a) : (a < c ? a : b < c ? c : b);
    int32_t i = 0, j = n - 1;
    while (i <= j) {
      while (k[i].v < pivot) i++;
      while (k[j].v > pivot) j--;
      if (i <= j) {
        Keyed s = k[i];
        k[i++] = k[j], k[j--] = s;
      }
    }
    /* The shorter side by recursion, the longer one here. */
    if (j + 1 < n - i) {
      SortKeyed(k, j + 1);
      k += i, n -= i;
    } else {
      SortKeyed(k + i, n - i);
      n = j + 1;
    }
  }
  for (int32_t i = 1; i < n; i++) {
    Keyed x = k[i];
    int32_t j = i;
    for (; j > 0 && k[j - 1].v > x.v; j--) k[j] = k[j - 1];
    k[j] = x;
  }
}

/* The spread part of energy along one axis, from the n coordinates sorted:
   the sum over all pairs of how far they lie more than SPAN apart, each
   value weighed against the prefix of those more than SPAN below it. */
static double SortedSpread(const Keyed *s, int32_t n)
{
  if (n < 2 || s[n - 1].v - s[0].v <= SPAN) return 0.0;
  double prefix[MAXATOMS + 1], sum = 0.0;
  prefix[0] = 0.0;
  for (int32_t k = 0; k < n; k++) prefix[k + 1] = prefix[k] + s[k].v;
  int32_t below = 0; /* values less than s[k] - SPAN */
  for (int32_t k = 0; k < n; k++) {
    while (below < k && s[below].v < s[k].v - SPAN) below++;
    sum += below * (s[k].v - SPAN) - prefix[below];
  }
  return sum;
}

/* The atoms 1..n by their coordinate v, and the spread along that axis. */
static double AxisSpread(const double *v, int32_t n, Keyed *sorted)
{
  for (int32_t i = 1; i <= n; i++) sorted[i - 1] = (Keyed){v[i], i};
  SortKeyed(sorted, n);
  return SortedSpread(sorted, n);
}

/* The spread along one axis of a trial in which the marked atoms moved to
   t: the unmoved ones keep their order from the pass's layout (base), the
   moved ones are sorted alone, and the two are merged. */
static double TrialAxisSpread(const Keyed *base, const double *t, const int32_t *side, int32_t n)
{
  double lo = t[1], hi = t[1];
  for (int32_t i = 2; i <= n; i++) lo = t[i] < lo ? t[i] : lo, hi = t[i] > hi ? t[i] : hi;
  if (hi - lo <= SPAN) return 0.0;
  Keyed still[MAXATOMS], moved[MAXATOMS], all[MAXATOMS];
  int32_t ns = 0, nm = 0;
  for (int32_t k = 0; k < n; k++)
    if (!side[base[k].atom]) still[ns++] = base[k];
  for (int32_t i = 1; i <= n; i++)
    if (side[i]) moved[nm++] = (Keyed){t[i], i};
  SortKeyed(moved, nm);
  int32_t a = 0, b = 0, k = 0;
  while (a < ns || b < nm) all[k++] = b >= nm || (a < ns && still[a].v <= moved[b].v) ? still[a++] : moved[b++];
  return SortedSpread(all, n);
}

/* What the repair of one layout keeps from pass to pass: the inverse
   square distance of every pair of the layout the pass starts from and its
   spread, and the first path findph gives between two clashing atoms (the
   graph does not change, so neither does that path). Without memory for
   them (NULL), each is computed again where it is needed. */
typedef struct RepairWork {
  int32_t stride;  /* natoms + 1 */
  double *inverse; /* inverse square distances of the pass's layout, stride x stride */
  double spread;   /* the spread part of the pass's energy */
  Keyed byX[MAXATOMS], byY[MAXATOMS]; /* the pass's layout's atoms sorted along x and along y */
  int32_t *pathAt; /* per pair i < j: 0 not sought, -1 no path, else 1 + where its path starts in paths */
  int32_t *paths;  /* per path its atom count, then its atoms */
  int32_t used, size;
} RepairWork;

static void BeginRepairWork(RepairWork *w, int32_t n)
{
  size_t cells = (size_t)(n + 1) * (size_t)(n + 1);
  w->stride = n + 1;
  w->inverse = malloc(cells * sizeof(double));
  w->pathAt = calloc(cells, sizeof(int32_t));
  w->paths = NULL;
  w->used = w->size = 0;
}

static void EndRepairWork(RepairWork *w) { free(w->inverse), free(w->pathAt), free(w->paths); }

/* energy of the layout tx, ty, which is the layout bx, by of energy baseE
   with the marked atoms moved as one rigid body (mirrored, turned or
   shifted): only the pairs of a moved and an unmoved atom change their
   distance, and the spread is taken whole. Each trial move of the repair
   costs so much less than weighing every pair. */
static double MovedEnergy(const RepairWork *w, const double *bx, const double *by, double baseE, const double *tx,
                          const double *ty, const int32_t *side, int32_t n)
{
  int32_t moved[MAXATOMS + 1], still[MAXATOMS + 1], nm = 0, ns = 0;
  for (int32_t i = 1; i <= n; i++) {
    if (side[i])
      moved[nm++] = i;
    else
      still[ns++] = i;
  }
  double e = baseE - w->spread + TrialAxisSpread(w->byX, tx, side, n) + TrialAxisSpread(w->byY, ty, side, n);
  for (int32_t a = 0; a < nm; a++) {
    int32_t i = moved[a];
    for (int32_t b = 0; b < ns; b++) {
      int32_t j = still[b];
      double dx = tx[i] - tx[j], dy = ty[i] - ty[j], d2 = dx * dx + dy * dy, inv;
      if (w->inverse != NULL) {
        inv = w->inverse[i * w->stride + j];
      } else {
        double ox = bx[i] - bx[j], oy = by[i] - by[j], o2 = ox * ox + oy * oy;
        inv = 1.0 / (o2 > 0.0001 ? o2 : 0.0001);
      }
      e += 1.0 / (d2 > 0.0001 ? d2 : 0.0001) - inv;
    }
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

/* The first path findph gives between atoms i < j (its atom count, then
   its atoms, in path), remembered; false when there is none. */
static bool ClashPath(RepairWork *w, const Graph *g, int32_t i, int32_t j, int32_t *path)
{
  int32_t *at = w->pathAt != NULL ? &w->pathAt[i * w->stride + j] : NULL;
  if (at != NULL && *at != 0) {
    if (*at < 0) return false;
    memcpy(path, w->paths + *at - 1, sizeof(int32_t) * (size_t)(w->paths[*at - 1] + 1));
    return true;
  }
  int32_t store[MAXPATHATOMS + 1], start[2], next = 1, count = 0;
  findph(g, i, j, &next, &count, start, store, 1, MAXPATHATOMS);
  if (count >= 1) memcpy(path, store + start[1], sizeof(int32_t) * (size_t)(store[start[1]] + 1));
  if (at == NULL) return count >= 1;
  if (count < 1) {
    *at = -1;
    return false;
  }
  int32_t need = path[0] + 1;
  if (w->used + need > w->size) {
    int32_t size = 2 * w->size + need + 256;
    int32_t *grown = realloc(w->paths, sizeof(int32_t) * (size_t)size);
    if (grown == NULL) return true; /* found, not remembered */
    w->paths = grown, w->size = size;
  }
  memcpy(w->paths + w->used, path, sizeof(int32_t) * (size_t)need);
  *at = w->used + 1;
  w->used += need;
  return true;
}

/* Chain bonds on one path between every clashing pair; the last clash met. */
static int32_t CollectBonds(const CTBlk *ct, const Graph *g, RepairWork *w, int32_t *bp, int32_t *bq, int32_t *lastI,
                            int32_t *lastJ, double *lastD2)
{
  int32_t n = ct->natoms, nlist = 0;
  int32_t path[MAXPATHATOMS + 1];
  for (int32_t i = 1; i <= n; i++)
    for (int32_t j = i + 1; j <= n; j++) {
      double d2 = Dist2(ct->x, ct->y, i, j);
      if (d2 > CLASH_DIST2) continue;
      if (ClashPath(w, g, i, j, path)) {
        int32_t len = path[0];
        for (int32_t k = 1; k < len; k++) {
          int32_t p = path[k], q = path[k + 1];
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
  RepairWork work;
  BeginRepairWork(&work, n);

  for (int pass = 0; pass < MAX_REPAIR_PASSES; pass++) {
    int32_t lastI = 0, lastJ = 0;
    double lastD2 = 0.0;
    int32_t nlist = CollectBonds(ct, &g, &work, bp, bq, &lastI, &lastJ, &lastD2);
    if (nlist == 0) break;
    memcpy(best.x, ct->x, sizeof(double) * (size_t)(n + 1));
    memcpy(best.y, ct->y, sizeof(double) * (size_t)(n + 1));
    double baseE = PairEnergies(ct->x, ct->y, n, work.inverse, work.stride);
    work.spread = AxisSpread(ct->x, n, work.byX) + AxisSpread(ct->y, n, work.byY);
    best.e = baseE;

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
        trial.e = MovedEnergy(&work, ct->x, ct->y, baseE, trial.x, trial.y, side, n);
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
      trial.e = MovedEnergy(&work, ct->x, ct->y, baseE, trial.x, trial.y, side, n) + STRETCH_PENALTY;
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
          trial.e = MovedEnergy(&work, ct->x, ct->y, baseE, trial.x, trial.y, side, n);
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
  EndRepairWork(&work);
  if (moved) repairedLayouts++;
}
