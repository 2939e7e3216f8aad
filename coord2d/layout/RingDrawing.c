/* Drawing of ring systems, each in a frame of its own near the origin, as
   regular polygons of bond length 1.0. Fused and spiro systems are drawn
   ring by ring from a start ring; a system with one bridged pair from a
   bicyclic core; a more complex one is first simplified by setting aside the
   rings through one atom, which are fitted in at the end. */
#include <math.h>
#include <string.h>

#include "RingLayout.h"

#define PLACED_X (-99999.0)
#define COINCIDENT 0.1 /* a tenth of a bond */

/* One entry of a drawing order: a cycle, the drawn cycle it attaches to and
   its shared atoms (b is 0 for a spiro attachment). */
typedef struct Step {
  int32_t cycle, ref, a, b;
} Step;

typedef struct Drawing {
  CTBlk *ct;
  Rings *r;
  bool drawn[MAXREDCYC + 1];
  uint8_t mark[MAXATOMS + 1];
  int32_t stack[MAXREDCYC + 1]; /* set-aside cycles to fit in at the end */
  int32_t nstack;
} Drawing;

static bool Placed(const CTBlk *ct, int32_t atom) { return ct->x[atom] >= PLACED_X; }

/* -------------------------------------------------------------- crowding */

/* Crowding of the flagged atoms: weighted inverse squared distances of
   every pair of them. */
double smen(const double *x, const double *y, int32_t n, const int32_t *flags,
            const double *weights)
{
  double e = 0.0;
  for (int32_t i = 1; i <= n; i++) {
    if (flags[i] == 0) continue;
    for (int32_t j = i + 1; j <= n; j++) {
      if (flags[j] == 0) continue;
      double d2 = (x[i] - x[j]) * (x[i] - x[j]) + (y[i] - y[j]) * (y[i] - y[j]);
      e += weights[i] * weights[j] / (d2 > 0.0001 ? d2 : 0.0001);
    }
  }
  return e;
}

/* ------------------------------------------------------- polygon helpers */

void spiro(double theta, double x0, double y0, double len, int32_t n, double *X, double *Y, double *D)
{
  double radius = len / (2.0 * sin(LAYOUT_PI / n));
  double cx = x0 + radius * cos(theta), cy = y0 + radius * sin(theta);
  for (int32_t k = 1; k <= n; k++) {
    D[k] = LAYOUT_PI + theta - (k - 1) * 2.0 * LAYOUT_PI / n;
    X[k] = cx + radius * cos(D[k]);
    Y[k] = cy + radius * sin(D[k]);
  }
}

void fuse(double ax, double ay, double bx, double by, int32_t n, double *X, double *Y, double *D)
{
  double phi = atan2(by - ay, bx - ax);
  double half = (LAYOUT_PI - 2.0 * LAYOUT_PI / n) / 2.0;
  double radius = hypot(bx - ax, by - ay) / (2.0 * sin(LAYOUT_PI / n));
  double cx = ax + radius * cos(phi - half), cy = ay + radius * sin(phi - half);
  D[1] = phi + half;
  for (int32_t k = 1; k <= n; k++) {
    D[k] = D[1] - (k - 1) * 2.0 * LAYOUT_PI / n;
    X[k] = cx + radius * cos(D[k]);
    Y[k] = cy + radius * sin(D[k]);
  }
}

/* ------------------------------------------------------ cycle lists */

void rotate(int32_t *store, int32_t s)
{
  int32_t n = store[s], first = store[s + 1];
  for (int32_t m = 1; m < n; m++) store[s + m] = store[s + m + 1];
  store[s + n] = first;
}

void invrt(int32_t *store, int32_t s)
{
  for (int32_t i = 1, j = store[s]; i < j; i++, j--) {
    int32_t t = store[s + i];
    store[s + i] = store[s + j];
    store[s + j] = t;
  }
}

int32_t atincy(const int32_t *store, int32_t s, int32_t atom)
{
  for (int32_t m = 1; m <= store[s]; m++)
    if (store[s + m] == atom) return m;
  return 0;
}

bool cw(const int32_t *store, int32_t s, int32_t a, int32_t b)
{
  int32_t m = atincy(store, s, a);
  if (m == 0) return true;
  return store[s + (m == store[s] ? 1 : m + 1)] != b;
}

/* Rotates the list until atom stands first; at most one full turn. */
static bool RotateTo(int32_t *store, int32_t s, int32_t atom)
{
  for (int32_t k = 0; k < store[s]; k++) {
    if (store[s + 1] == atom) return true;
    rotate(store, s);
  }
  return false;
}

/* Rotates (and if need be reverses) the list so that it starts a, b. The
   two shared atoms of a fused ring must be neighbours in it; when they are
   not, the answer is false after at most one turn each way, never an
   endless rotation. */
bool AlignFused(int32_t *store, int32_t s, int32_t a, int32_t b)
{
  if (RotateTo(store, s, a) && store[s + 2] == b) return true;
  invrt(store, s);
  return RotateTo(store, s, a) && store[s + 2] == b;
}

static bool RanksAbove(int32_t a, int32_t b, const int32_t *ringRank, const int32_t *fullRank)
{
  return ringRank[a] > ringRank[b] || (ringRank[a] == ringRank[b] && fullRank[a] > fullRank[b]);
}

bool slrgor(int32_t *store, int32_t s, int32_t atom, const int32_t *ringRank, const int32_t *fullRank)
{
  if (!RotateTo(store, s, atom)) return false;
  int32_t n = store[s];
  if (n >= 3 && RanksAbove(store[s + n], store[s + 2], ringRank, fullRank)) {
    invrt(store, s);
    RotateTo(store, s, atom);
  }
  return true;
}

/* Insertion sort; an entry moves in front of its predecessor unless the
   predecessor has both keys not greater. */
static void dbinso(int64_t *keyA, int64_t *keyB, int32_t n, int32_t *itemC, int32_t *itemD)
{
  for (int32_t i = 2; i <= n; i++)
    for (int32_t j = i; j > 1 && !(keyA[j - 1] <= keyA[j] && keyB[j - 1] <= keyB[j]); j--) {
      int64_t ta = keyA[j], tb = keyB[j];
      int32_t tc = itemC[j], td = itemD[j];
      keyA[j] = keyA[j - 1], keyB[j] = keyB[j - 1], itemC[j] = itemC[j - 1], itemD[j] = itemD[j - 1];
      keyA[j - 1] = ta, keyB[j - 1] = tb, itemC[j - 1] = tc, itemD[j - 1] = td;
    }
}

/* Stable insertion sort in descending order; order receives the former
   positions of the keys. */
static void db_bb_so(int32_t n, int32_t *order, int64_t *keys)
{
  for (int32_t i = 1; i <= n; i++) order[i] = i;
  for (int32_t i = 2; i <= n; i++)
    for (int32_t j = i; j > 1 && keys[j - 1] < keys[j]; j--) {
      int64_t k = keys[j];
      keys[j] = keys[j - 1];
      keys[j - 1] = k;
      int32_t o = order[j];
      order[j] = order[j - 1];
      order[j - 1] = o;
    }
}

void cnsmml(const Graph *g, int32_t natoms, int32_t *label)
{
  int32_t *rows[MAXATOMS + 1];
  for (int32_t i = 1; i <= natoms; i++) rows[i] = (int32_t *)g->nbr[i];
  labelParts(natoms, rows, g->count, label);
}

/* ------------------------------------------------------ drawing order */

static void MarkCycle(Drawing *d, int32_t c)
{
  const int32_t *store = d->r->store;
  int32_t s = d->r->redStart[c];
  memset(d->mark, 0, sizeof d->mark);
  for (int32_t m = 1; m <= store[s]; m++) d->mark[store[s + m]] = 1;
}

/* Breadth-first drawing order of the undrawn cycles of a system, starting
   from the first reference; the marks hold the reference's atoms. */
static int rgstsr(Drawing *d, int32_t sys, int32_t firstRef, int32_t excl1, int32_t excl2, Step *steps,
                  int32_t *nsteps)
{
  const Rings *r = d->r;
  int32_t ref = firstRef, served = 0;
  *nsteps = 0;
  for (;;) {
    int32_t att[MAXATTACHED + 1], sa[MAXATTACHED + 1], sb[MAXATTACHED + 1], natt = 0;
    for (int32_t c = 1; c <= d->ct->nredcyc; c++) {
      if (r->cycSys[c] != sys || d->drawn[c]) continue;
      if (natt >= MAXATTACHED) return COORDI_TOO_MANY_ATTACHED;
      int32_t s = r->redStart[c], a = 0, b = 0;
      for (int32_t m = 1; m <= r->store[s] && b == 0; m++) {
        int32_t atom = r->store[s + m];
        if (!d->mark[atom]) continue;
        if (a == 0)
          a = atom;
        else
          b = atom;
      }
      if (a == 0 || a == excl2 || (b == 0 && a == excl1)) continue;
      d->drawn[c] = true;
      natt++;
      att[natt] = c, sa[natt] = a, sb[natt] = b;
    }
    /* A spiro attachment at an atom that another new cycle shares waits
       for a later pass. */
    if (natt > 1) {
      bool withdraw[MAXATTACHED + 1] = {false};
      for (int32_t i = 1; i <= natt; i++) {
        if (sb[i] != 0) continue;
        for (int32_t j = 1; j <= natt; j++)
          if (j != i && (sa[j] == sa[i] || sb[j] == sa[i])) withdraw[i] = true;
      }
      int32_t kept = 0;
      for (int32_t i = 1; i <= natt; i++) {
        if (withdraw[i]) {
          d->drawn[att[i]] = false;
          continue;
        }
        kept++;
        att[kept] = att[i], sa[kept] = sa[i], sb[kept] = sb[i];
      }
      natt = kept;
    }
    int64_t keys[MAXATTACHED + 1];
    int32_t order[MAXATTACHED + 1];
    for (int32_t i = 1; i <= natt; i++) keys[i] = codecy(r->store, r->redStart[att[i]], r->ringRank);
    db_bb_so(natt, order, keys);
    for (int32_t i = natt; i >= 1; i--) {
      int32_t k = order[i];
      (*nsteps)++;
      steps[*nsteps] = (Step){att[k], ref, sa[k], sb[k]};
    }
    served++;
    if (served > *nsteps) return COORDI_OK;
    if (served >= MAXSTEPS) return COORDI_TOO_MANY_SPANNING;
    ref = steps[served].cycle;
    MarkCycle(d, ref);
  }
}

/* Draws the steps of a drawing order onto the cycles already drawn. */
static int drst(Drawing *d, const Step *steps, int32_t nsteps)
{
  CTBlk *ct = d->ct;
  Rings *r = d->r;
  double X[MAXREDCYC + 1], Y[MAXREDCYC + 1], D[MAXREDCYC + 1];
  for (int32_t i = 1; i <= nsteps; i++) {
    int32_t s = r->redStart[steps[i].cycle], n = r->store[s];
    if (n > MAXREDCYC) return COORDI_TOO_MANY_REDUCED;
    int32_t a = steps[i].a, b = steps[i].b;
    if (b == 0) {
      if (!slrgor(r->store, s, a, r->ringRank, r->fullRank)) return COORDI_SHARED_NOT_ADJACENT;
      spiro(ct->dir[a], ct->x[a], ct->y[a], 1.0, n, X, Y, D);
      for (int32_t k = 2; k <= n; k++) {
        int32_t atom = r->store[s + k];
        ct->x[atom] = X[k], ct->y[atom] = Y[k], ct->dir[atom] = D[k];
      }
      continue;
    }
    /* The reference runs b -> a; the new ring goes on the other side. */
    if (!cw(r->store, r->redStart[steps[i].ref], a, b)) {
      int32_t t = a;
      a = b;
      b = t;
    }
    if (!AlignFused(r->store, s, a, b)) return COORDI_SHARED_NOT_ADJACENT;
    fuse(ct->x[a], ct->y[a], ct->x[b], ct->y[b], n, X, Y, D);
    for (int32_t k = 3; k <= n; k++) {
      int32_t atom = r->store[s + k];
      ct->x[atom] = X[k - 1], ct->y[atom] = Y[k - 1], ct->dir[atom] = D[k - 1];
    }
    ct->dir[a] = atan2(ct->y[a] - ct->y[b], ct->x[a] - ct->x[b]);
    ct->dir[b] = ct->dir[a] + LAYOUT_PI;
  }
  return COORDI_OK;
}

/* ------------------------------------------------- fused and spiro systems */

static int DrawFused(Drawing *d, int32_t sys)
{
  CTBlk *ct = d->ct;
  Rings *r = d->r;
  int32_t start = 0;
  int64_t bestCode = 0, bestFull = 0;
  for (int32_t c = 1; c <= ct->nredcyc; c++) {
    if (r->cycSys[c] != sys) continue;
    int64_t code = codecy(r->store, r->redStart[c], r->ringRank);
    int64_t full = codecy(r->store, r->redStart[c], r->fullRank);
    if (start == 0 || code > bestCode || (code == bestCode && full > bestFull)) {
      start = c, bestCode = code, bestFull = full;
    }
  }
  if (start == 0) return COORDI_OK; /* every cycle set aside: left to the fitting */
  d->drawn[start] = true;
  MarkCycle(d, start);
  Step steps[MAXREDCYC + 1];
  int32_t nsteps;
  int code = rgstsr(d, sys, start, 0, 0, steps, &nsteps);
  if (code != COORDI_OK) return code;

  int32_t s = r->redStart[start], n = r->store[s], atom = r->store[s + 1];
  for (int32_t m = 2; m <= n; m++)
    if (RanksAbove(r->store[s + m], atom, r->ringRank, r->fullRank)) atom = r->store[s + m];
  slrgor(r->store, s, atom, r->ringRank, r->fullRank);
  if (n > MAXREDCYC) return COORDI_TOO_MANY_REDUCED;
  double X[MAXREDCYC + 1], Y[MAXREDCYC + 1], D[MAXREDCYC + 1];
  spiro(1.5708, 0.0, 0.0, 1.0, n, X, Y, D);
  for (int32_t k = 1; k <= n; k++) {
    int32_t a = r->store[s + k];
    ct->x[a] = X[k], ct->y[a] = Y[k], ct->dir[a] = D[k];
  }
  return drst(d, steps, nsteps);
}

/* ------------------------------------------------------- bridged systems */

typedef struct Path {
  int32_t atom[MAXATOMS + 2];
  int32_t len;
  int32_t cycle;
} Path;

static void ReversePath(Path *p)
{
  for (int32_t i = 1, j = p->len; i < j; i++, j--) {
    int32_t t = p->atom[i];
    p->atom[i] = p->atom[j];
    p->atom[j] = t;
  }
}

/* Places the interior atoms of a path on vertices 2.. n-1 of a polygon on
   the anchor edge from A to B. */
static void PlaceOnAnchor(CTBlk *ct, const Path *p, double ax, double ay, double bx, double by)
{
  double X[MAXATOMS + 2], Y[MAXATOMS + 2], D[MAXATOMS + 2];
  fuse(ax, ay, bx, by, p->len, X, Y, D);
  for (int32_t k = 2; k < p->len; k++) {
    int32_t a = p->atom[k];
    ct->x[a] = X[k], ct->y[a] = Y[k], ct->dir[a] = D[k];
  }
}

static int bicycl(CTBlk *ct, Path *paths, double len)
{
  int32_t h = paths[1].atom[1], l = paths[1].atom[paths[1].len];
  for (int i = 1; i <= 3; i++)
    if (paths[i].len > MAXCLOSURES) return COORDI_TOO_MANY_RING_BONDS;
  ct->x[h] = 0.0, ct->y[h] = 0.0, ct->dir[h] = 4.45059;
  ct->x[l] = 0.25882 * len, ct->y[l] = 0.96593 * len, ct->dir[l] = 1.30833;
  PlaceOnAnchor(ct, &paths[1], 0.38823 * len, 1.44854 * len, -0.47780 * len, 0.94854 * len);
  PlaceOnAnchor(ct, &paths[2], 0.86603 * len, -0.5 * len, ct->x[l] + 0.86603 * len, ct->y[l] - 0.5 * len);
  PlaceOnAnchor(ct, &paths[3], -1.36603 * len, 0.36603 * len, -0.86603 * len, -0.5 * len);
  return COORDI_OK;
}

static int bicyc2(CTBlk *ct, Path *paths, double len)
{
  Path *p1 = &paths[1], *p2 = &paths[2], *p3 = &paths[3];
  int32_t n = p2->len + p3->len - 2;
  if (n > MAXREDCYC) return COORDI_TOO_MANY_REDUCED;
  double X[MAXATOMS + 2], Y[MAXATOMS + 2], D[MAXATOMS + 2];
  spiro(1.5708, 0.0, 0.0, len, n, X, Y, D);
  int32_t v = 0;
  for (int32_t k = 1; k <= p3->len; k++) {
    int32_t a = p3->atom[k];
    v++;
    ct->x[a] = X[v], ct->y[a] = Y[v], ct->dir[a] = D[v];
  }
  for (int32_t k = 2; k < p2->len; k++) {
    int32_t a = p2->atom[k];
    v++;
    ct->x[a] = X[v], ct->y[a] = Y[v], ct->dir[a] = D[v];
  }
  /* The inner bridge across the outer ring. */
  int32_t P = p1->atom[1], Q = p1->atom[p1->len];
  ct->dir[Q] = atan2(ct->y[Q] - ct->y[P], ct->x[Q] - ct->x[P]);
  ct->dir[P] = ct->dir[Q] + LAYOUT_PI;
  double s = len;
  if (n - p1->len == 1 || n - p1->len == 2) s *= 0.8;
  double mx = 0.5 * (ct->x[P] + ct->x[Q]), my = 0.5 * (ct->y[P] + ct->y[Q]);
  if (p3->len < p2->len) {
    mx += 0.5 * s * cos(ct->dir[Q] + 1.5708), my += 0.5 * s * sin(ct->dir[Q] + 1.5708);
    fuse(mx + 0.5 * s * cos(ct->dir[P]), my + 0.5 * s * sin(ct->dir[P]), mx + 0.5 * s * cos(ct->dir[Q]),
         my + 0.5 * s * sin(ct->dir[Q]), p1->len, X, Y, D);
    for (int32_t k = 2; k < p1->len; k++) {
      int32_t a = p1->atom[p1->len + 1 - k];
      ct->x[a] = X[k], ct->y[a] = Y[k], ct->dir[a] = D[k];
    }
  } else {
    mx += 0.5 * s * cos(ct->dir[Q] - 1.5708), my += 0.5 * s * sin(ct->dir[Q] - 1.5708);
    fuse(mx + 0.5 * s * cos(ct->dir[Q]), my + 0.5 * s * sin(ct->dir[Q]), mx + 0.5 * s * cos(ct->dir[P]),
         my + 0.5 * s * sin(ct->dir[P]), p1->len, X, Y, D);
    for (int32_t k = 2; k < p1->len; k++) {
      int32_t a = p1->atom[k];
      ct->x[a] = X[k], ct->y[a] = Y[k], ct->dir[a] = D[k];
    }
  }
  return COORDI_OK;
}

static bool InCycle(const Rings *r, int32_t c, int32_t atom) { return atincy(r->store, r->redStart[c], atom) != 0; }

/* Draws a system with one bridged pair; *redo is set when no bicyclic core
   is found and the system is to be simplified instead. */
static int DrawBridged(Drawing *d, int32_t sys, bool *redo)
{
  CTBlk *ct = d->ct;
  Rings *r = d->r;
  int32_t *store = r->store;
  *redo = false;

  int32_t c1 = 0, c2 = 0, shared = 0;
  for (int32_t i = 1; i <= ct->nredcyc && c1 == 0; i++) {
    if (r->cycSys[i] != sys) continue;
    for (int32_t j = i + 1; j <= ct->nredcyc; j++) {
      if (r->cycSys[j] != sys) continue;
      int32_t common = 0, sj = r->redStart[j];
      for (int32_t m = 1; m <= store[sj]; m++) common += InCycle(r, i, store[sj + m]);
      if (common > 2) {
        c1 = i, c2 = j, shared = common;
        break;
      }
    }
  }
  *redo = true;
  if (c1 == 0) return COORDI_OK;

  /* Path 1: the shared run of the second cycle, from X to Y. */
  int32_t s1 = r->redStart[c1], s2 = r->redStart[c2], n1 = store[s1], n2 = store[s2];
  bool found = false;
  for (int32_t k = 0; k < n2 && !found; k++) {
    found = !InCycle(r, c1, store[s2 + n2]);
    for (int32_t m = 1; m <= shared && found; m++) found = InCycle(r, c1, store[s2 + m]);
    if (!found) rotate(store, s2);
  }
  if (!found) return COORDI_OK; /* the shared atoms are not one run */
  Path paths[4];
  paths[1].len = shared;
  for (int32_t m = 1; m <= shared; m++) paths[1].atom[m] = store[s2 + m];
  int32_t X = store[s2 + 1], Y = store[s2 + shared];
  /* Path 2: from Y through the other atoms of the second cycle back to X. */
  paths[2].len = 0;
  paths[2].atom[++paths[2].len] = Y;
  for (int32_t m = shared + 1; m <= n2; m++) paths[2].atom[++paths[2].len] = store[s2 + m];
  paths[2].atom[++paths[2].len] = X;
  /* Path 3: through the first cycle's own atoms from one bridgehead to the other. */
  found = false;
  for (int32_t k = 0; k < n1 && !found; k++) {
    int32_t head = store[s1 + 1];
    found = (head == X || head == Y) && n1 >= 2 && !InCycle(r, c2, store[s1 + 2]);
    if (!found) rotate(store, s1);
  }
  if (!found) return COORDI_OK;
  paths[3].len = 0;
  paths[3].atom[++paths[3].len] = store[s1 + 1];
  for (int32_t m = 2; m <= n1; m++) {
    paths[3].atom[++paths[3].len] = store[s1 + m];
    if (InCycle(r, c2, store[s1 + m])) break;
  }
  int32_t other = store[s1 + 1] == X ? Y : X;
  if (paths[3].atom[paths[3].len] != other) return COORDI_OK;

  int32_t H = X, L = Y;
  if (RanksAbove(Y, X, r->ringRank, r->fullRank)) H = Y, L = X;

  /* The third cycle: the atoms of paths 2 and 3 together. */
  uint8_t inSet[MAXATOMS + 1] = {0};
  int32_t setSize = 0;
  for (int p = 2; p <= 3; p++)
    for (int32_t k = 1; k <= paths[p].len; k++)
      if (!inSet[paths[p].atom[k]]) inSet[paths[p].atom[k]] = 1, setSize++;
  int32_t c3 = 0;
  for (int32_t c = 1; c <= ct->nredcyc && c3 == 0; c++) {
    if (r->cycSys[c] != sys || c == c1 || c == c2) continue;
    int32_t s = r->redStart[c];
    if (store[s] != setSize) continue;
    bool all = true;
    for (int32_t m = 1; m <= store[s] && all; m++) all = inSet[store[s + m]];
    if (all) c3 = c;
  }
  if (c3 == 0) return COORDI_OK;
  *redo = false;
  d->drawn[c1] = d->drawn[c2] = d->drawn[c3] = true;

  /* Order the paths: a path whose only branching interior atom is its last
     one comes first, then by ring ranks and full ranks. */
  paths[1].cycle = c2, paths[2].cycle = c1, paths[3].cycle = c3;
  int64_t keyA[4], keyB[4];
  int32_t item[4], unused[4];
  for (int p = 1; p <= 3; p++) {
    keyA[p] = keyB[p] = 0;
    int32_t firstBranch = 0;
    for (int32_t k = 1; k <= paths[p].len; k++) {
      int32_t a = paths[p].atom[k];
      keyA[p] += r->ringRank[a];
      keyB[p] += r->fullRank[a];
      if (k > 1 && k < paths[p].len && firstBranch == 0 && ct->ringNbrCount[a] >= 3) firstBranch = k;
    }
    if (firstBranch == 0 || firstBranch != paths[p].len - 1) keyA[p] += 1000000000LL;
    item[p] = p, unused[p] = 0;
  }
  dbinso(keyA, keyB, 3, item, unused);
  Path sorted[4];
  for (int p = 1; p <= 3; p++) sorted[p] = paths[item[p]];
  for (int p = 1; p <= 3; p++)
    if (sorted[p].atom[1] != (p == 2 ? L : H)) ReversePath(&sorted[p]);

  int code = ct->ringNbrCount[H] <= 3 && ct->ringNbrCount[L] <= 3 ? bicycl(ct, sorted, 1.0) : bicyc2(ct, sorted, 1.0);
  if (code != COORDI_OK) return code;

  for (int p = 1; p <= 3; p++) {
    int32_t s = r->redStart[sorted[p].cycle];
    if (!RotateTo(store, s, sorted[p].atom[1])) continue;
    if (store[s] >= 2 && store[s + 2] != sorted[p].atom[2]) {
      invrt(store, s);
      RotateTo(store, s, sorted[p].atom[1]);
    }
  }
  for (int p = 3; p >= 1; p--) {
    memset(d->mark, 0, sizeof d->mark);
    for (int32_t k = 1; k <= sorted[p].len; k++) d->mark[sorted[p].atom[k]] = 1;
    Step steps[MAXREDCYC + 1];
    int32_t nsteps;
    code = rgstsr(d, sys, sorted[p].cycle, H, L, steps, &nsteps);
    if (code == COORDI_OK) code = drst(d, steps, nsteps);
    if (code != COORDI_OK) return code;
  }
  return COORDI_OK;
}

/* ---------------------------------------------------- simplification */

/* Chooses the atom whose rings are set aside: an atom of two ring bonds in
   the most cycles whose removal leaves the rest of the system connected. */
static int32_t stat_(Drawing *d, int32_t sys, int32_t *ncycles)
{
  const CTBlk *ct = d->ct;
  const Rings *r = d->r;
  int32_t n = ct->natoms;
  Graph g;
  int32_t inCycles[MAXATOMS + 1];
  bool tried[MAXATOMS + 1];
  memset(g.count, 0, sizeof g.count);
  for (int32_t i = 1; i <= n; i++) inCycles[i] = 0, tried[i] = false;

  /* Adds the distinct ring bonds of the system's cycles, skipping cycles
     through 'skip'. */
  for (int pass = 0;; pass++) {
    int32_t candidate = 0;
    if (pass == 0) {
      for (int32_t c = 1; c <= ct->nredcyc; c++) {
        if (r->cycSys[c] != sys) continue;
        int32_t s = r->redStart[c], len = r->store[s];
        for (int32_t m = 1; m <= len; m++) {
          int32_t a = r->store[s + m], b = r->store[s + (m == len ? 1 : m + 1)];
          inCycles[a]++;
          bool known = false;
          for (int32_t k = 1; k <= g.count[a]; k++) known = known || g.nbr[a][k] == b;
          if (known || a == b || g.count[a] >= MAXNBRS || g.count[b] >= MAXNBRS) continue;
          g.nbr[a][++g.count[a]] = b;
          g.nbr[b][++g.count[b]] = a;
        }
      }
    }
    for (int32_t i = 1; i <= n; i++) {
      if (g.count[i] != 2 || tried[i]) continue;
      if (candidate == 0 || inCycles[i] > inCycles[candidate] ||
          (inCycles[i] == inCycles[candidate] && r->ringRank[i] < r->ringRank[candidate]))
        candidate = i;
    }
    if (candidate == 0) return 0;
    tried[candidate] = true;

    Graph rest;
    memset(rest.count, 0, sizeof rest.count);
    for (int32_t c = 1; c <= ct->nredcyc; c++) {
      if (r->cycSys[c] != sys || InCycle(r, c, candidate)) continue;
      int32_t s = r->redStart[c], len = r->store[s];
      for (int32_t m = 1; m <= len; m++) {
        int32_t a = r->store[s + m], b = r->store[s + (m == len ? 1 : m + 1)];
        bool known = false;
        for (int32_t k = 1; k <= rest.count[a]; k++) known = known || rest.nbr[a][k] == b;
        if (known || a == b || rest.count[a] >= MAXNBRS || rest.count[b] >= MAXNBRS) continue;
        rest.nbr[a][++rest.count[a]] = b;
        rest.nbr[b][++rest.count[b]] = a;
      }
    }
    int32_t label[MAXATOMS + 1], common = 0;
    bool connected = true;
    cnsmml(&rest, n, label);
    for (int32_t i = 1; i <= n && connected; i++) {
      if (rest.count[i] == 0) continue;
      if (common == 0) common = label[i];
      connected = label[i] == common;
    }
    if (connected) {
      *ncycles = inCycles[candidate];
      return candidate;
    }
  }
}

/* Sets aside every cycle of the system through the chosen atom and keeps
   the shortest of them to fit in at the end. */
static int Simplify(Drawing *d, int32_t sys)
{
  Rings *r = d->r;
  int32_t ncycles = 0;
  int32_t atom = stat_(d, sys, &ncycles);
  if (atom == 0) return COORDI_CANT_SIMPLIFY;
  if (r->excess[sys] == SETASIDE) r->excess[sys] = 1;
  r->excess[sys] -= ncycles - 1;
  int32_t shortest = 0;
  for (int32_t c = 1; c <= d->ct->nredcyc; c++) {
    if (r->cycSys[c] != sys || !InCycle(r, c, atom)) continue;
    r->cycSys[c] -= SETASIDE;
    if (shortest == 0 || r->store[r->redStart[c]] < r->store[r->redStart[shortest]]) shortest = c;
  }
  if (d->nstack >= MAXREDCYC) return COORDI_TOO_MANY_REDUCED;
  d->stack[++d->nstack] = shortest;
  return COORDI_OK;
}

/* Fits a set-aside cycle onto the atoms already placed: the unplaced run is
   drawn as part of a regular polygon on the two placed atoms before it, on
   the side (of four trials) that crowds the system least. */
static void FitCycle(Drawing *d, int32_t c)
{
  CTBlk *ct = d->ct;
  Rings *r = d->r;
  int32_t s = r->redStart[c], n = r->store[s];
  int32_t sys = r->cycSys[c] + SETASIDE;
  int32_t placed = 0;
  for (int32_t m = 1; m <= n; m++) placed += Placed(ct, r->store[s + m]);
  if (placed == 0) return;
  if (placed == n || n > MAXREDCYC) {
    r->cycSys[c] = sys;
    return;
  }

  int32_t flags[MAXATOMS + 1];
  double weight[MAXATOMS + 1], tx[MAXATOMS + 1], ty[MAXATOMS + 1];
  for (int32_t i = 1; i <= ct->natoms; i++) flags[i] = 0, weight[i] = 1.0;
  for (int32_t k = 1; k <= ct->nredcyc; k++) {
    if (r->cycSys[k] != sys && k != c) continue;
    int32_t sk = r->redStart[k];
    for (int32_t m = 1; m <= r->store[sk]; m++) flags[r->store[sk + m]] = 1;
  }
  double best = 1.0E35, bx[MAXREDCYC + 1], by[MAXREDCYC + 1], bd[MAXREDCYC + 1];
  int32_t batom[MAXREDCYC + 1], nbest = 0, run = 0;
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) invrt(r->store, s);
    bool found = false;
    for (int32_t k = 0; k < n && !found; k++) {
      found = Placed(ct, r->store[s + 1]) && !Placed(ct, r->store[s + n]);
      if (!found) rotate(r->store, s);
    }
    if (!found || !Placed(ct, r->store[s + 2])) continue;
    int32_t a1 = r->store[s + 1], a2 = r->store[s + 2];
    run = 0;
    while (run < n - 2 && !Placed(ct, r->store[s + n - run])) run++;
    for (int trial = 0; trial < 2; trial++) {
      double X[MAXREDCYC + 1], Y[MAXREDCYC + 1], D[MAXREDCYC + 1];
      if (trial == 0)
        fuse(ct->x[a1], ct->y[a1], ct->x[a2], ct->y[a2], n, X, Y, D);
      else
        fuse(ct->x[a2], ct->y[a2], ct->x[a1], ct->y[a1], n, X, Y, D);
      memcpy(tx, ct->x, sizeof(double) * (size_t)(ct->natoms + 1));
      memcpy(ty, ct->y, sizeof(double) * (size_t)(ct->natoms + 1));
      int32_t atoms[MAXREDCYC + 1];
      double vx[MAXREDCYC + 1], vy[MAXREDCYC + 1], vd[MAXREDCYC + 1];
      for (int32_t j = 0; j < run; j++) {
        int32_t v = trial == 0 ? n - 1 - j : 2 + j, atom = r->store[s + n - j];
        atoms[j] = atom, vx[j] = X[v], vy[j] = Y[v], vd[j] = D[v];
        tx[atom] = X[v], ty[atom] = Y[v];
      }
      double score = smen(tx, ty, ct->natoms, flags, weight);
      if (score <= best) {
        best = score;
        nbest = run;
        memcpy(batom, atoms, sizeof(int32_t) * (size_t)run);
        memcpy(bx, vx, sizeof(double) * (size_t)run);
        memcpy(by, vy, sizeof(double) * (size_t)run);
        memcpy(bd, vd, sizeof(double) * (size_t)run);
      }
    }
  }
  if (nbest == 0) return;
  for (int32_t j = 0; j < nbest; j++) ct->x[batom[j]] = bx[j], ct->y[batom[j]] = by[j], ct->dir[batom[j]] = bd[j];
  /* The placed atoms at both ends of the run point away from their first
     ring neighbour when they join three ring bonds. */
  int32_t ends[2] = {r->store[s + 1], r->store[s + n - run]};
  for (int e = 0; e < 2; e++) {
    int32_t a = ends[e];
    if (ct->ringNbrCount[a] != 3) continue;
    int32_t w = ct->ringNbr[a][1];
    if (Placed(ct, w)) ct->dir[a] = atan2(ct->y[a] - ct->y[w], ct->x[a] - ct->x[w]);
  }
  r->cycSys[c] = sys;
}

/* ------------------------------------------------------------------ drsm */

int drsm(CTBlk *ct, Rings *r)
{
  Drawing d;
  memset(&d, 0, sizeof d);
  d.ct = ct;
  d.r = r;
  for (int32_t i = 1; i <= ct->natoms; i++) ct->x[i] = UNPLACED_X, ct->y[i] = 0.0, ct->dir[i] = 0.0;

  for (int32_t sys = 1; sys <= ct->nringsys; sys++) {
    /* Each redo sets aside at least one cycle, so this ends; the guard only
       protects against a system that would not shrink. */
    for (int32_t redo = 0;; redo++) {
      if (redo > 4 * MAXREDCYC) return COORDI_CANT_SIMPLIFY;
      int code;
      if (r->excess[sys] <= 0) {
        code = DrawFused(&d, sys);
        if (code != COORDI_OK) return code;
        break;
      }
      if (r->excess[sys] == 1) {
        bool again;
        code = DrawBridged(&d, sys, &again);
        if (code != COORDI_OK) return code;
        if (!again) break;
        r->excess[sys] = SETASIDE;
        continue;
      }
      code = Simplify(&d, sys);
      if (code != COORDI_OK) return code;
    }
  }
  for (int32_t k = d.nstack; k >= 1; k--) FitCycle(&d, d.stack[k]);

  /* A ring atom left without a place, or two atoms of one system drawn on
     the same spot (which no later move can part), mean that the system could
     not be drawn: it is refused rather than written as a success. */
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (r->ringSys[i] == 0) continue;
    if (!Placed(ct, i)) return COORDI_CANT_SIMPLIFY;
    for (int32_t j = i + 1; j <= ct->natoms; j++)
      if (r->ringSys[j] == r->ringSys[i] && hypot(ct->x[i] - ct->x[j], ct->y[i] - ct->y[j]) < COINCIDENT)
        return COORDI_CANT_SIMPLIFY;
  }
  return COORDI_OK;
}
