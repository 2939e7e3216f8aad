/* Clean-up of a laid-out fragment after the overlap repair. The repair sees
   only atoms that lie too close; bonds that cross, atoms drawn inside a
   small ring they do not belong to, and the bonds it stretched to make room
   are left. Here whole branches are moved about chain bonds (a chain bond
   cuts the fragment in two): a stretched bond is shortened to 1.0 by
   moving the smaller side along it, and a branch on the path between two
   crossing bonds is mirrored across its bond or turned about either end.
   A move is kept only when the drawing gets worse in no respect (crossings,
   atoms inside rings, clashes, stretched bonds, double bonds drawn in
   another configuration than the input's) and better in one. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "RingRedraw.h"

#define CLASH 0.6
#define STRETCHED 0.01
#define MAX_PASSES 20
#define TURN_STEP (LAYOUT_PI / 6.0) /* turns of 30 to 150 degrees either way */
#define MIN2(a, b) ((a) < (b) ? (a) : (b))
#define MAX2(a, b) ((a) > (b) ? (a) : (b))

typedef struct Quality {
  int32_t crossings, inside, wrong;
  double clash, stretch;
} Quality;

typedef struct Cleanup {
  CTBlk *ct;
  const int32_t *ringSys;  /* ring system per atom, 0 for none */
  const Wanted *want;
  int32_t n;
  const SmallRings *faces;                    /* the fragment's rings of up to SMALLRING atoms without a chord */
  SmallRings own;                             /* the same found here */
  double x[MAXATOMS + 1], y[MAXATOMS + 1];   /* the trial layout */
  int32_t side[MAXATOMS + 1];
  int32_t path[MAXATOMS + 1];
  int32_t from[MAXBONDS], to[MAXBONDS]; /* the bonds' atoms, from 0 */
} Cleanup;

static bool ChainBond(const CTBlk *ct, int32_t a, int32_t b) { return !bdonsmct(ct, a, b); }

/* Sets up the work of one fragment: its small rings over the ring graph,
   as given or found here. */
static void Begin(Cleanup *c, const CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want)
{
  c->ct = (CTBlk *)ct, c->ringSys = r->ringSys, c->want = want, c->n = ct->natoms;
  if (faces == NULL) FragmentFaces(ct, &c->own);
  c->faces = faces != NULL ? faces : &c->own;
  for (int32_t b = 1; b <= ct->nbonds; b++) c->from[b - 1] = ct->bondA[b], c->to[b - 1] = ct->bondB[b];
}

/* Counts of the layout x, y. With a limit, counting stops as soon as one
   count is worse than the limit's (by more than Better lets pass); *worse
   then says so and the counts are partial. Each count only grows as it is
   counted, so what is left could not make the layout Better than the
   limit. */
static Quality AssessWithin(const Cleanup *c, const double *x, const double *y, const Quality *limit, bool *worse)
{
  const CTBlk *ct = c->ct;
  const int32_t *ringSys = c->ringSys;
  Quality q = {0, 0, 0, 0.0, 0.0};
  *worse = true;
  q.wrong = WrongConfigurations(ct, c->want, x, y, false);
  if (limit != NULL && q.wrong > limit->wrong) return q;
  for (int32_t i = 1; i <= ct->nbonds; i++) {
    int32_t a = ct->bondA[i], b = ct->bondB[i];
    double dx = x[a] - x[b], dy = y[a] - y[b], len = sqrt(dx * dx + dy * dy);
    if (ChainBond(ct, a, b) && fabs(len - 1.0) > STRETCHED) q.stretch += fabs(len - 1.0);
  }
  if (limit != NULL && q.stretch > limit->stretch + 1e-9) return q;
  q.crossings = CrossingBonds(c->from, c->to, ct->nbonds, x, y, limit != NULL ? limit->crossings : INT32_MAX);
  if (limit != NULL && q.crossings > limit->crossings) return q;
  for (int32_t i = 1; i <= c->n; i++) {
    for (int32_t j = i + 1; j <= c->n; j++) {
      double dx = x[i] - x[j], dy = y[i] - y[j];
      if (dx * dx + dy * dy < CLASH * CLASH) q.clash += CLASH - sqrt(dx * dx + dy * dy);
    }
    if (limit != NULL && q.clash > limit->clash + 1e-9) return q;
  }
  /* Atoms, and middles of bonds, inside a small ring of another system (or
     of none). */
  for (int32_t k = 0; k < c->faces->count; k++) {
    const int32_t *ring = c->faces->atom[k];
    int32_t len = c->faces->len[k], sys = ringSys[ring[0]];
    double xlo = x[ring[0]], xhi = xlo, ylo = y[ring[0]], yhi = ylo;
    for (int32_t m = 1; m < len; m++) {
      xlo = MIN2(xlo, x[ring[m]]), xhi = MAX2(xhi, x[ring[m]]);
      ylo = MIN2(ylo, y[ring[m]]), yhi = MAX2(yhi, y[ring[m]]);
    }
    for (int32_t i = 1; i <= c->n; i++)
      if (ringSys[i] != sys && x[i] > xlo && x[i] < xhi && y[i] > ylo && y[i] < yhi &&
          InsidePolygon(x[i], y[i], x, y, ring, len))
        q.inside++;
    /* Bonds not of the ring's system, at nine points along them. */
    for (int32_t b = 1; b <= ct->nbonds; b++) {
      int32_t u = ct->bondA[b], v = ct->bondB[b];
      if (ringSys[u] == sys && ringSys[v] == sys) continue;
      if (MAX2(x[u], x[v]) <= xlo || MIN2(x[u], x[v]) >= xhi || MAX2(y[u], y[v]) <= ylo || MIN2(y[u], y[v]) >= yhi)
        continue;
      for (int t = 1; t <= 9; t++)
        if (InsidePolygon(x[u] + 0.1 * t * (x[v] - x[u]), y[u] + 0.1 * t * (y[v] - y[u]), x, y, ring, len)) {
          q.inside++;
          break;
        }
    }
    if (limit != NULL && q.inside > limit->inside) return q;
  }
  *worse = false;
  return q;
}

static Quality Assess(const Cleanup *c, const double *x, const double *y)
{
  bool worse;
  return AssessWithin(c, x, y, NULL, &worse);
}

/* True when b is no worse than a in any respect and better in one. */
static bool Better(const Quality *b, const Quality *a)
{
  if (b->crossings > a->crossings || b->inside > a->inside || b->wrong > a->wrong || b->clash > a->clash + 1e-9 ||
      b->stretch > a->stretch + 1e-9)
    return false;
  return b->crossings < a->crossings || b->inside < a->inside || b->wrong < a->wrong || b->clash < a->clash - 1e-6 ||
         b->stretch < a->stretch - 1e-6;
}

/* Marks the side of the chain bond p-q that holds q, and returns its size;
   the other side when that is smaller (then *pivot is q, else p). */
static int32_t SmallerSide(Cleanup *c, int32_t p, int32_t q, int32_t *pivot)
{
  branch(c->ct, p, q, c->side);
  int32_t count = 0;
  for (int32_t i = 1; i <= c->n; i++) count += c->side[i] != 0;
  *pivot = p;
  if (2 * count > c->n) {
    cmbm(c->side, c->n);
    *pivot = q;
    count = c->n - count;
  }
  return count;
}

/* Tries the moves of the marked side about the chain bond pivot-near (near
   on the marked side): mirrored across the bond, or turned about the pivot
   by 30 to 150 degrees either way, each after the side has been moved
   'shift' along the bond towards the pivot. Keeps the best trial when it is
   Better than *now. */
static bool TryMoves(Cleanup *c, int32_t pivot, int32_t near, double shift, Quality *now)
{
  CTBlk *ct = c->ct;
  double bx[MAXATOMS + 1], by[MAXATOMS + 1];
  Quality best = *now;
  bool found = false;
  double px = ct->x[pivot], py = ct->y[pivot];
  double ux = ct->x[near] - px, uy = ct->y[near] - py, len = hypot(ux, uy);
  if (len < 1e-9) return false;
  ux /= len, uy /= len;
  for (int move = 0; move <= 11; move++) {
    if (move == 0 && shift == 0.0) continue;
    double phi = move <= 1 ? 0.0 : (move % 2 == 0 ? 1.0 : -1.0) * (move / 2) * TURN_STEP;
    double cs = cos(phi), sn = sin(phi);
    for (int32_t i = 1; i <= c->n; i++) {
      c->x[i] = ct->x[i], c->y[i] = ct->y[i];
      if (!c->side[i]) continue;
      double vx = ct->x[i] - px - shift * ux, vy = ct->y[i] - py - shift * uy;
      if (move == 1) {
        double along = vx * ux + vy * uy;
        vx = 2.0 * along * ux - vx, vy = 2.0 * along * uy - vy;
      }
      c->x[i] = px + cs * vx - sn * vy, c->y[i] = py + sn * vx + cs * vy;
    }
    bool worse;
    Quality q = AssessWithin(c, c->x, c->y, &best, &worse);
    if (worse || !Better(&q, &best)) continue;
    best = q, found = true;
    memcpy(bx, c->x, sizeof(double) * (size_t)(c->n + 1));
    memcpy(by, c->y, sizeof(double) * (size_t)(c->n + 1));
  }
  if (!found) return false;
  memcpy(ct->x, bx, sizeof(double) * (size_t)(c->n + 1));
  memcpy(ct->y, by, sizeof(double) * (size_t)(c->n + 1));
  *now = best;
  return true;
}

/* Shortest path from a to b over the neighbour lists; its length in atoms. */
static int32_t ShortestPath(Cleanup *c, int32_t a, int32_t b)
{
  const CTBlk *ct = c->ct;
  int32_t from[MAXATOMS + 1], queue[MAXATOMS + 1], head = 0, tail = 0;
  for (int32_t i = 1; i <= c->n; i++) from[i] = 0;
  from[a] = a;
  queue[tail++] = a;
  while (head < tail && from[b] == 0) {
    int32_t u = queue[head++];
    for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
      int32_t v = ct->nbr[u][k];
      if (from[v] != 0) continue;
      from[v] = u;
      queue[tail++] = v;
    }
  }
  if (from[b] == 0) return 0;
  int32_t len = 0;
  for (int32_t v = b; v != a; v = from[v]) c->path[len++] = v;
  c->path[len++] = a;
  return len;
}

/* Shortens stretched chain bonds. */
static bool Unstretch(Cleanup *c, Quality *now)
{
  CTBlk *ct = c->ct;
  bool moved = false;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t p = ct->bondA[b], q = ct->bondB[b];
    if (!ChainBond(ct, p, q)) continue;
    double len = hypot(ct->x[p] - ct->x[q], ct->y[p] - ct->y[q]);
    if (len - 1.0 <= STRETCHED) continue;
    int32_t pivot;
    SmallerSide(c, p, q, &pivot);
    moved = TryMoves(c, pivot, pivot == p ? q : p, len - 1.0, now) || moved;
  }
  return moved;
}

/* Separates crossing bonds by moving a branch on the path between them. */
static bool Untangle(Cleanup *c, Quality *now)
{
  CTBlk *ct = c->ct;
  for (int32_t i = 1; i <= ct->nbonds; i++) {
    int32_t a = ct->bondA[i], b = ct->bondB[i];
    for (int32_t j = i + 1; j <= ct->nbonds; j++) {
      int32_t e = ct->bondA[j], f = ct->bondB[j];
      if (a == e || a == f || b == e || b == f) continue;
      if (!SegmentsCross(ct->x[a], ct->y[a], ct->x[b], ct->y[b], ct->x[e], ct->y[e], ct->x[f], ct->y[f])) continue;
      int32_t len = ShortestPath(c, a, e);
      int32_t path[MAXATOMS + 1];
      memcpy(path, c->path, sizeof(int32_t) * (size_t)len);
      for (int32_t k = 0; k + 1 < len; k++) {
        int32_t p = path[k], q = path[k + 1];
        if (!ChainBond(ct, p, q)) continue;
        int32_t pivot;
        SmallerSide(c, p, q, &pivot);
        int32_t near = pivot == p ? q : p;
        if (TryMoves(c, pivot, near, 0.0, now)) return true;
        /* The side without the near atom turned about it instead. */
        c->side[near] = 0;
        if (TryMoves(c, near, pivot, 0.0, now)) return true;
      }
    }
  }
  return false;
}

DrawingFaults MeasureDrawing(const CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want)
{
  Cleanup *c = malloc(sizeof(Cleanup));
  DrawingFaults f = {0, 0, 0, 0.0};
  if (c == NULL) return f;
  Begin(c, ct, r, faces, NULL);
  Quality q = Assess(c, ct->x, ct->y);
  free(c);
  f.crossings = q.crossings, f.inside = q.inside;
  f.wrong = WrongConfigurations(ct, want, ct->x, ct->y, true);
  double sum = 0.0, sum2 = 0.0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    double len = hypot(ct->x[ct->bondA[b]] - ct->x[ct->bondB[b]], ct->y[ct->bondA[b]] - ct->y[ct->bondB[b]]);
    sum += len, sum2 += len * len;
  }
  if (ct->nbonds > 0 && sum > 0.0) {
    double mean = sum / ct->nbonds, var = sum2 / ct->nbonds - mean * mean;
    f.spread = sqrt(var > 0.0 ? var : 0.0) / mean;
  }
  return f;
}

struct FaultCheck {
  Cleanup c;
};

FaultCheck *BeginFaultCheck(const CTBlk *ct, const int32_t *ringSys, const bool *ringBond)
{
  FaultCheck *f = malloc(sizeof(FaultCheck));
  if (f == NULL) return NULL;
  Graph g;
  for (int32_t a = 0; a <= ct->natoms; a++) g.count[a] = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t u = ct->bondA[b], v = ct->bondB[b];
    if (!ringBond[b] || g.count[u] >= MAXNBRS || g.count[v] >= MAXNBRS) continue;
    g.nbr[u][++g.count[u]] = v;
    g.nbr[v][++g.count[v]] = u;
  }
  f->c.ct = (CTBlk *)ct, f->c.ringSys = ringSys, f->c.want = NULL, f->c.n = ct->natoms;
  for (int32_t b = 1; b <= ct->nbonds; b++) f->c.from[b - 1] = ct->bondA[b], f->c.to[b - 1] = ct->bondB[b];
  FindSmallRings(&g, ct->natoms, &f->c.own);
  f->c.faces = &f->c.own;
  return f;
}

FaultCount CountFaults(const FaultCheck *f, const double *x, const double *y)
{
  Quality q = Assess(&f->c, x, y);
  FaultCount n = {q.crossings, q.inside};
  return n;
}

void EndFaultCheck(FaultCheck *f) { free(f); }

void CleanUpLayout(CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want)
{
  if (ct->natoms < 3) return;
  Cleanup *c = malloc(sizeof(Cleanup));
  if (c == NULL) return; /* the drawing stays as the repair left it */
  Begin(c, ct, r, faces, want);
  Quality now = Assess(c, ct->x, ct->y);
  for (int pass = 0; pass < MAX_PASSES; pass++) {
    if (now.crossings == 0 && now.inside == 0 && now.wrong == 0 && now.clash == 0.0 && now.stretch == 0.0) break;
    bool moved = Unstretch(c, &now);
    if (now.crossings > 0 || now.inside > 0) moved = Untangle(c, &now) || moved;
    if (!moved) break;
  }
  free(c);
}
