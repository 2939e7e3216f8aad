/* 2D layout: connected fragments side by side, each grown outwards from its
   start atom, bond length 1.0, angles in radians. */
#include "Coordinates.h"
#include "Hydrogens.h"
#include "RingRedraw.h"
#include "Stereo.h"

#include <math.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

#define RING_KEY 1000000000LL /* ring atoms are served before chain atoms */

enum { NOT_PLACED = 0, PLACED = 1, CHAIN_CANDIDATE = 2, RING_CANDIDATE = 3 };

/* ------------------------------------------------------------- helpers */

void cnml(CTBlk *ct, int32_t *label) { ct->nfrag = labelParts(ct->natoms, ct->nbr, ct->nbrCount, label); }

void rank(CTBlk *ct, int32_t *value) { rankGraph(ct->natoms, ct->nbr, ct->nbrCount, value); }

static void SortRange(int64_t *keys, int32_t *items, int32_t lo, int32_t hi)
{
  int32_t i = lo, j = hi, step = 1;
  while (i < j) {
    if (keys[j] < keys[i]) {
      int64_t k = keys[i];
      keys[i] = keys[j];
      keys[j] = k;
      int32_t t = items[i];
      items[i] = items[j];
      items[j] = t;
      step = step == 1 ? 2 : 1;
    }
    if (step == 1)
      j--;
    else
      i++;
  }
  if (i - 1 - lo >= 1) SortRange(keys, items, lo, i - 1);
  if (hi - (i + 1) >= 1) SortRange(keys, items, i + 1, hi);
}

void db_sort(int64_t *keys, int32_t *items, int32_t n)
{
  if (n >= 2) SortRange(keys, items, 1, n);
}

/* Crowding at a point: weighted inverse squared distances to placed atoms. */
static double Crowding(const CTBlk *ct, const int32_t *state, const double *weight,
                       double px, double py)
{
  double c = 0.0;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (state[i] != PLACED) continue;
    double d2 = (ct->x[i] - px) * (ct->x[i] - px) + (ct->y[i] - py) * (ct->y[i] - py);
    c += weight[i] / (d2 > 0.0001 ? d2 : 0.0001);
  }
  return c;
}

/* Offsets from dir[u] for n new atoms at u; false when no set exists. */
static bool DirectionSet(CTBlk *ct, int32_t u, int32_t n, bool ringAtom, int32_t smallestRing,
                         double *off)
{
  const double pi = LAYOUT_PI;
  if (!ringAtom) {
    switch (n) {
      case 1:
      case 2: {
        int doubles = 0, triples = 0;
        for (int32_t b = 1; b <= ct->nbonds; b++) {
          if (ct->bondA[b] != u && ct->bondB[b] != u) continue;
          if (ct->bondType[b] == 2) doubles++;
          if (ct->bondType[b] == 3) triples++;
        }
        if (doubles >= 2 && triples == 0)
          for (int32_t b = 1; b <= ct->nbonds; b++)
            if ((ct->bondA[b] == u || ct->bondB[b] == u) && ct->bondType[b] == 2)
              ct->bondSide[b] = 1;
        if (doubles >= 2 || triples >= 1) {
          off[1] = 0.0;
          off[2] = -pi;
        } else {
          off[1] = -pi / 3;
          off[2] = pi / 3;
        }
        return true;
      }
      case 3:
        off[1] = -pi / 2, off[2] = 0.0, off[3] = pi / 2;
        return true;
      case 4:
        off[1] = -3 * pi / 5, off[2] = -pi / 5, off[3] = pi / 5, off[4] = 3 * pi / 5;
        return true;
      case 5:
        off[1] = -2 * pi / 3, off[2] = -pi / 3, off[3] = 0.0, off[4] = pi / 3, off[5] = 2 * pi / 3;
        return true;
      case 6:
        off[1] = -2.5 * pi / 4, off[2] = -1.5 * pi / 4, off[3] = -0.5 * pi / 4;
        off[4] = 0.5 * pi / 4, off[5] = 1.5 * pi / 4, off[6] = 2.5 * pi / 4;
        return true;
      default:
        return false;
    }
  }
  switch (n) {
    case 1:
      off[1] = 0.0;
      return true;
    case 2:
      off[1] = -pi / smallestRing, off[2] = pi / smallestRing;
      return true;
    case 3:
      off[1] = -pi / 5, off[2] = 0.0, off[3] = pi / 5;
      return true;
    case 4:
      off[1] = -1.5 * pi / 5, off[2] = -0.5 * pi / 5, off[3] = 0.5 * pi / 5, off[4] = 1.5 * pi / 5;
      return true;
    case 5:
      off[1] = -2 * pi / 5, off[2] = -pi / 5, off[3] = 0.0, off[4] = pi / 5, off[5] = 2 * pi / 5;
      return true;
    default:
      return false;
  }
}

/* ----------------------------------------------------------------- drct */

typedef struct Growth {
  int32_t state[MAXATOMS + 1];
  int32_t smallest[MAXATOMS + 1]; /* shortest reduced cycle through the atom, 1000 when none */
  double weight[MAXATOMS + 1];
  int32_t placed;
} Growth;

/* Score of the placed atoms for the choice between a ring system and its
   mirror image. Only placed atoms count: atoms still waiting hold no
   position of this layout yet. */
static double PlacedEnergy(const CTBlk *ct, const Growth *g)
{
  int32_t flags[MAXATOMS + 1];
  for (int32_t i = 1; i <= ct->natoms; i++) flags[i] = g->state[i] == PLACED;
  return smen(ct->x, ct->y, ct->natoms, flags, g->weight);
}

/* Attaches the ring system of the ring atom v, reached from u in direction
   theta, so that v lands on the point p. */
static void AttachRingSystem(CTBlk *ct, Rings *r, Growth *g, int32_t v, double theta, double px, double py)
{
  const double pi = LAYOUT_PI;
  int32_t R = r->ringSys[v], s = g->smallest[v];
  double T = theta, vdir = theta + pi + 2.0 * pi / s;

  if (ct->nbrCount[v] - ct->ringNbrCount[v] == 2) {
    int32_t w = 0;
    for (int32_t k = 1; k <= ct->nbrCount[v] && w == 0; k++) {
      int32_t c = ct->nbr[v][k];
      if (g->state[c] != PLACED && r->ringSys[c] != R) w = c;
    }
    if (w != 0) {
      /* The other chain neighbour goes to the less crowded of two spots. */
      double a1 = theta + pi - 2.0 * pi / s, a2 = theta + pi + 2.0 * pi / s;
      double c1 = Crowding(ct, g->state, g->weight, px + cos(a1), py + sin(a1));
      double c2 = Crowding(ct, g->state, g->weight, px + cos(a2), py + sin(a2));
      double spot = c2 <= c1 ? a2 : a1;
      if (r->ringSys[w] == 0) {
        ct->x[w] = px + cos(spot), ct->y[w] = py + sin(spot), ct->dir[w] = spot;
        g->state[w] = PLACED;
        g->placed++;
      } else {
        ct->ringNbr[v][++ct->ringNbrCount[v]] = 0;
        vdir = spot;
      }
      T = (spot + theta + pi) / 2.0 + pi;
    }
  }

  for (int32_t i = 1; i <= ct->natoms; i++)
    if (r->ringSys[i] == R && g->state[i] != PLACED) {
      g->state[i] = PLACED;
      g->placed++;
    }
  turn(ct, r->ringSys, v, pi + T - ct->dir[v]);
  smtran(ct, r->ringSys, v, px, py);
  double scoreA = PlacedEnergy(ct, g);
  double sx[MAXATOMS + 1], sy[MAXATOMS + 1], sd[MAXATOMS + 1];
  size_t bytes = sizeof(double) * (size_t)(ct->natoms + 1);
  memcpy(sx, ct->x, bytes), memcpy(sy, ct->y, bytes), memcpy(sd, ct->dir, bytes);
  flip(ct, r->ringSys, R);
  turn(ct, r->ringSys, v, pi + T - ct->dir[v]);
  smtran(ct, r->ringSys, v, px, py);
  double scoreB = PlacedEnergy(ct, g);
  if (scoreA < scoreB) memcpy(ct->x, sx, bytes), memcpy(ct->y, sy, bytes), memcpy(ct->dir, sd, bytes);
  ct->dir[v] = vdir;
}

/* A layout's positions and directions, kept aside. */
typedef struct Kept {
  double x[MAXATOMS + 1], y[MAXATOMS + 1], dir[MAXATOMS + 1];
} Kept;

static void KeepLayout(const CTBlk *ct, Kept *k)
{
  size_t bytes = sizeof(double) * (size_t)(ct->natoms + 1);
  memcpy(k->x, ct->x, bytes), memcpy(k->y, ct->y, bytes), memcpy(k->dir, ct->dir, bytes);
}

static void TakeLayout(CTBlk *ct, const Kept *k)
{
  size_t bytes = sizeof(double) * (size_t)(ct->natoms + 1);
  memcpy(ct->x, k->x, bytes), memcpy(ct->y, k->y, bytes), memcpy(ct->dir, k->dir, bytes);
}

/* What the ring perception and drsm leave in the fragment's table: the
   ring systems drawn in their frames, and the ring graph (which the growth
   adds to). Every layout of the fragment starts from it. */
typedef struct RingStart {
  Kept drawn;
  int32_t ringNbrCount[MAXATOMS + 1];
  int32_t ringNbr[MAXATOMS + 1][MAXNBRS + 1];
} RingStart;

static void SaveStart(const CTBlk *ct, RingStart *s)
{
  KeepLayout(ct, &s->drawn);
  for (int32_t i = 1; i <= ct->natoms; i++) {
    s->ringNbrCount[i] = ct->ringNbrCount[i];
    for (int32_t k = 1; k <= MAXNBRS; k++) s->ringNbr[i][k] = ct->ringNbr[i][k];
  }
}

static void RestoreStart(CTBlk *ct, const RingStart *s)
{
  TakeLayout(ct, &s->drawn);
  for (int32_t i = 1; i <= ct->natoms; i++) {
    ct->ringNbrCount[i] = s->ringNbrCount[i];
    for (int32_t k = 1; k <= MAXNBRS; k++) ct->ringNbr[i][k] = s->ringNbr[i][k];
  }
}

/* Rings: perception and drawing, once per fragment (the same every
   time): the small rings of the ring graph, drsm's drawing of each ring
   system, kept in *start, and the systems that need it drawn again into
   *redrawn. */
static int DrawRings(CTBlk *ct, Rings *r, const Wanted *want, SmallRings *faces, Redrawn *redrawn, RingStart *start)
{
  int code = drstup(ct, r);
  if (code == COORDI_OK) FragmentFaces(ct, faces);
  if (code == COORDI_OK) code = drsm(ct, r);
  if (code == COORDI_OK) SaveStart(ct, start);
  if (code == COORDI_OK) code = RedrawRingSystems(ct, r, faces, want, redrawn);
  return code;
}

/* The start ring system placed and oriented, from the rings as DrawRings
   left them: with alternative -1 drsm's drawing of every ring system, else
   that alternative of *redrawn. */
static void StartWithRings(CTBlk *ct, Rings *r, Growth *g, const int *hashtableValues, const int *orthogonalValues,
                           const Redrawn *redrawn, int32_t alternative, const RingStart *start)
{
  RestoreStart(ct, start);
  if (alternative >= 0) ApplyRedrawn(ct, redrawn, alternative);

  int32_t n = ct->natoms;
  for (int32_t i = 1; i <= n; i++) g->smallest[i] = 1000;
  for (int32_t c = 1; c <= ct->nredcyc; c++) {
    int32_t s = r->redStart[c], len = r->store[s];
    for (int32_t m = 1; m <= len; m++)
      if (len < g->smallest[r->store[s + m]]) g->smallest[r->store[s + m]] = len;
  }
  int64_t rankSum[MAXRINGSYS + 1] = {0};
  for (int32_t i = 1; i <= n; i++)
    if (r->ringSys[i] != 0) rankSum[r->ringSys[i]] += r->fullRank[i];
  int32_t first = 1;
  for (int32_t s = 2; s <= ct->nringsys; s++)
    if (r->code[s] > r->code[first] || (r->code[s] == r->code[first] && rankSum[s] > rankSum[first])) first = s;
  OrientRingSystem(ct, r->ringSys, first, r->code[first], hashtableValues, orthogonalValues);

  for (int32_t i = 1; i <= n; i++) {
    g->state[i] = NOT_PLACED;
    if (r->ringSys[i] != first) continue;
    g->state[i] = PLACED;
    g->placed++;
    ct->startAtom = i;
  }
}

/* Tree: the highest-ranked atom and its highest-ranked neighbour. */
static void StartTree(CTBlk *ct, Rings *r, Growth *g)
{
  int32_t n = ct->natoms;
  for (int32_t i = 1; i <= n; i++) {
    g->state[i] = NOT_PLACED;
    g->smallest[i] = 1000;
    r->ringSys[i] = 0;
    ct->ringNbrCount[i] = 0;
  }
  ct->nringsys = ct->nredcyc = 0;
  rank(ct, r->fullRank);
  const int32_t *rk = r->fullRank;
  int32_t a = 1;
  for (int32_t i = 2; i <= n; i++)
    if (rk[i] > rk[a]) a = i;
  int32_t b = ct->nbr[a][1];
  for (int32_t k = 2; k <= ct->nbrCount[a]; k++)
    if (rk[ct->nbr[a][k]] > rk[b]) b = ct->nbr[a][k];
  ct->x[a] = 0.0, ct->y[a] = 0.0, ct->dir[a] = 3.66519;
  ct->x[b] = 0.866026, ct->y[b] = 0.5, ct->dir[b] = 0.523598;
  g->state[a] = g->state[b] = PLACED;
  g->placed = 2;
  ct->startAtom = a;
}

/* Grows the fragment outwards from the placed atoms, pass by pass. */
static int Grow(CTBlk *ct, Rings *r, Growth *g)
{
  int32_t n = ct->natoms;
  const int32_t *rk = r->fullRank;
  while (g->placed < n) {
    /* Frontier: placed atoms with unplaced neighbours. */
    int64_t fkey[MAXATOMS + 1];
    int32_t front[MAXATOMS + 1], nfront = 0;
    for (int32_t u = 1; u <= n; u++) {
      if (g->state[u] != PLACED) continue;
      bool marked = false, lastRing = false;
      for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
        int32_t v = ct->nbr[u][k];
        if (g->state[v] != NOT_PLACED) continue;
        g->state[v] = r->ringSys[v] != 0 ? RING_CANDIDATE : CHAIN_CANDIDATE;
        marked = true;
        lastRing = r->ringSys[v] != 0;
      }
      if (marked) {
        nfront++;
        front[nfront] = u;
        fkey[nfront] = rk[u] + (lastRing ? RING_KEY : 0);
      }
    }
    if (nfront == 0) return COORDI_STALLED;
    db_sort(fkey, front, nfront);

    for (int32_t f = nfront; f >= 1; f--) {
      int32_t u = front[f];
      int64_t ckey[MAXNBRS + 1];
      int32_t cand[MAXNBRS + 1], ncand = 0;
      for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
        int32_t v = ct->nbr[u][k];
        if (g->state[v] != CHAIN_CANDIDATE && g->state[v] != RING_CANDIDATE) continue;
        ncand++;
        cand[ncand] = v;
        ckey[ncand] = rk[v] + (g->state[v] == RING_CANDIDATE ? RING_KEY : 0);
      }
      if (ncand == 0) continue;
      db_sort(ckey, cand, ncand);

      double off[MAXNBRS + 1];
      if (!DirectionSet(ct, u, ncand, r->ringSys[u] != 0, g->smallest[u], off)) return COORDI_TOO_MANY_NEIGHBOURS;
      int32_t ndir = ncand == 1 && r->ringSys[u] == 0 ? 2 : ncand;
      int64_t score[MAXNBRS + 1];
      int32_t order[MAXNBRS + 1];
      for (int32_t k = 1; k <= ndir; k++) {
        double theta = ct->dir[u] + off[k];
        double c = Crowding(ct, g->state, g->weight, ct->x[u] + cos(theta), ct->y[u] + sin(theta));
        score[k] = llrint(c * 1000.0);
        order[k] = k;
      }
      db_sort(score, order, ndir);

      /* The highest-keyed candidate takes the least crowded direction. */
      for (int32_t c = ncand, k = 1; c >= 1; c--, k++) {
        int32_t v = cand[c];
        if (g->state[v] == PLACED) continue; /* placed with its ring system meanwhile */
        double theta = ct->dir[u] + off[order[k]];
        double px = ct->x[u] + cos(theta), py = ct->y[u] + sin(theta);
        if (g->state[v] == RING_CANDIDATE) {
          AttachRingSystem(ct, r, g, v, theta, px, py);
          continue;
        }
        ct->x[v] = px, ct->y[v] = py, ct->dir[v] = theta;
        g->state[v] = PLACED;
        g->placed++;
      }
    }
  }
  return COORDI_OK;
}

/* True when the fragment has no ring. */
static bool IsTree(const CTBlk *ct)
{
  int32_t degreeSum = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) degreeSum += ct->nbrCount[i];
  return ct->natoms - 1 == degreeSum / 2 && degreeSum % 2 == 0;
}

/* One layout of a fragment, from its start to the clean-up: a tree, or
   from the rings DrawRings drew (alternative as StartWithRings). */
static int LayOutOnce(CTBlk *ct, Rings *r, Growth *g, const int *hashtableValues, const int *orthogonalValues,
                      const Wanted *want, SmallRings *faces, const Redrawn *redrawn, int32_t alternative,
                      const RingStart *start)
{
  int32_t n = ct->natoms;
  memset(g, 0, sizeof *g);
  ct->busy = 1;
  if (IsTree(ct)) {
    StartTree(ct, r, g);
    faces->count = 0;
  } else {
    StartWithRings(ct, r, g, hashtableValues, orthogonalValues, redrawn, alternative, start);
  }
  int32_t lowest = r->fullRank[1], highest = r->fullRank[1];
  for (int32_t i = 2; i <= n; i++) {
    if (r->fullRank[i] < lowest) lowest = r->fullRank[i];
    if (r->fullRank[i] > highest) highest = r->fullRank[i];
  }
  for (int32_t i = 1; i <= n; i++)
    g->weight[i] = highest == lowest ? 1.0 : (double)(r->fullRank[i] - lowest) / (double)(highest - lowest) + 0.5;
  int code = Grow(ct, r, g);
  ct->busy = 0;
  if (code == COORDI_OK) {
    modify(ct);
    CleanUpLayout(ct, r, faces, want);
  }
  return code;
}

/* True when drawing b is better than drawing a: fewer atoms inside rings,
   or as many and fewer crossing bonds, or as many of both and fewer ring
   double bonds in another configuration than the input's, or as many of
   each and a narrower spread of bond lengths. */
static bool Preferred(const DrawingFaults *b, const DrawingFaults *a)
{
  if (b->inside != a->inside) return b->inside < a->inside;
  if (b->crossings != a->crossings) return b->crossings < a->crossings;
  if (b->wrong != a->wrong) return b->wrong < a->wrong;
  return b->spread < a->spread - 1e-9;
}

/* What the spread of a laid-out drawing may differ by from the spread its
   ring systems promise, the sums being rounded otherwise. */
#define SPREAD_ROUNDING 1e-7

/* Whether some drawing with no fewer faults than 'least' (LeastFaults)
   could be Preferred to 'best'. */
static bool MayBePreferred(const DrawingFaults *least, const DrawingFaults *best)
{
  if (best->inside > 0 || least->crossings < best->crossings) return true;
  if (least->crossings > best->crossings) return false;
  return best->wrong > 0 || least->spread - SPREAD_ROUNDING < best->spread - 1e-9;
}

/* Whether 'f' is Preferred to every drawing with no fewer faults than
   'least'. */
static bool SurelyPreferred(const DrawingFaults *f, const DrawingFaults *least)
{
  if (f->inside > 0 || f->crossings > least->crossings) return false;
  if (f->crossings < least->crossings) return true;
  return f->wrong == 0 && f->spread < least->spread - SPREAD_ROUNDING - 1e-9;
}

/* Whether alternative alt draws every ring system as an alternative before
   it does: its layout would come out as that one's. */
static bool SameAsEarlier(const CTBlk *ct, const Redrawn *rd, int32_t alt)
{
  for (int32_t k = 0; k < alt; k++) {
    bool same = true;
    for (int32_t a = 1; a <= ct->natoms && same; a++)
      same = rd->changed[alt][a] == rd->changed[k][a] &&
             (!rd->changed[alt][a] ||
              (rd->x[alt][a] == rd->x[k][a] && rd->y[alt][a] == rd->y[k][a] && rd->dir[alt][a] == rd->dir[k][a]));
    if (same) return true;
  }
  return false;
}

/* The least faults of the layouts of drsm's drawing (least[0]) and of each
   alternative (least[1 + alt]). */
static void LeastOfEach(const CTBlk *ct, const Rings *r, const Redrawn *rd, const RingStart *start,
                        DrawingFaults *least)
{
  double x[MAXATOMS + 1], y[MAXATOMS + 1];
  least[0] = LeastFaults(ct, r->ringSys, start->drawn.x, start->drawn.y);
  for (int32_t alt = 0; alt < rd->count; alt++) {
    for (int32_t a = 1; a <= ct->natoms; a++) {
      x[a] = rd->changed[alt][a] ? rd->x[alt][a] : start->drawn.x[a];
      y[a] = rd->changed[alt][a] ? rd->y[alt][a] : start->drawn.y[a];
    }
    least[1 + alt] = LeastFaults(ct, r->ringSys, x, y);
  }
}

/* Lays out a fragment whose ring systems were drawn again with drsm's
   drawing and with the redrawn alternatives, in that order, and keeps the
   first drawing with the fewest faults: one Preferred to all before it
   replaces the one kept. Beyond the first two, alternatives are laid out
   only while the drawing kept has faults. Layouts that cannot change what
   is kept are not made (unless PlainSearch): one whose ring systems are
   drawn as in one before, and one whose ring systems alone show that it
   cannot be Preferred to the drawing kept. drsm's comes after the first
   alternative's then, and is not made when that one is Preferred to
   whatever drsm's could be. */
static int LayOutAlternatives(CTBlk *ct, Rings *r, Growth *g, const int *hashtableValues, const int *orthogonalValues,
                              const Wanted *want, SmallRings *faces, const Redrawn *redrawn, const RingStart *start,
                              Kept *keep)
{
  DrawingFaults least[REDRAWN_ALTERNATIVES + 1], best = {0, 0, 0, 0.0};
  bool plain = PlainSearch(), bounded = !plain && RigidRingSystems(ct);
  if (bounded) LeastOfEach(ct, r, redrawn, start, least);
  /* Whether a layout can be made does not depend on the drawings of the
     ring systems: drsm's fails where the first alternative's does. */
  int code = COORDI_OK;
  if (!bounded) {
    code = LayOutOnce(ct, r, g, hashtableValues, orthogonalValues, want, faces, redrawn, -1, start);
    if (code != COORDI_OK) return code;
    best = MeasureDrawing(ct, r, faces, want);
    KeepLayout(ct, keep);
  }
  for (int32_t alt = 0; alt < redrawn->count; alt++) {
    /* The further alternatives are tried only while the drawing has faults. */
    if (alt >= 2 && best.inside == 0 && best.crossings == 0 && best.wrong == 0) break;
    if (alt > 0 && ((!plain && SameAsEarlier(ct, redrawn, alt)) || (bounded && !MayBePreferred(&least[1 + alt], &best))))
      continue;
    code = LayOutOnce(ct, r, g, hashtableValues, orthogonalValues, want, faces, redrawn, alt, start);
    if (code != COORDI_OK && bounded && alt == 0) return code;
    if (code != COORDI_OK) continue;
    DrawingFaults f = MeasureDrawing(ct, r, faces, want);
    if (bounded && alt == 0) {
      /* drsm's layout, unless this one is sure to be preferred to it. */
      best = f;
      KeepLayout(ct, keep);
      if (SurelyPreferred(&f, &least[0])) continue;
      code = LayOutOnce(ct, r, g, hashtableValues, orthogonalValues, want, faces, redrawn, -1, start);
      if (code != COORDI_OK) return code;
      best = MeasureDrawing(ct, r, faces, want);
      if (Preferred(&f, &best))
        best = f;
      else
        KeepLayout(ct, keep);
      continue;
    }
    if (!Preferred(&f, &best)) continue;
    best = f;
    KeepLayout(ct, keep);
  }
  TakeLayout(ct, keep);
  return COORDI_OK;
}

/* Lays out one connected fragment of three or more atoms with the given
   working copies of the orientation table. When ring systems had to be
   drawn again, the fragment is laid out with the redrawn alternatives too
   (LayOutAlternatives), and the drawing with the fewest faults is kept
   (drsm's on a tie). */
static int LayOutFragment(CTBlk *ct, const int *hashtableValues, const int *orthogonalValues, const Wanted *want)
{
  Rings *r = calloc(1, sizeof(Rings));
  Growth *g = calloc(1, sizeof(Growth));
  Redrawn *redrawn = malloc(sizeof(Redrawn));
  SmallRings *faces = malloc(sizeof(SmallRings));
  RingStart *start = malloc(sizeof(RingStart));
  Kept *keep = malloc(sizeof(Kept));
  if (r == NULL || g == NULL || redrawn == NULL || faces == NULL || start == NULL || keep == NULL) {
    free(r), free(g), free(redrawn), free(faces), free(start), free(keep);
    return COORDI_NO_MEMORY;
  }
  redrawn->count = 0;
  int code = COORDI_OK;
  if (!IsTree(ct)) {
    ct->busy = 1;
    code = DrawRings(ct, r, want, faces, redrawn, start);
    ct->busy = 0;
  }
  if (code == COORDI_OK && redrawn->count > 0)
    code = LayOutAlternatives(ct, r, g, hashtableValues, orthogonalValues, want, faces, redrawn, start, keep);
  else if (code == COORDI_OK)
    code = LayOutOnce(ct, r, g, hashtableValues, orthogonalValues, want, faces, redrawn, -1, start);
  free(r), free(g), free(redrawn), free(faces), free(start), free(keep);
  return code;
}

int drct(CTBlk *ct)
{
  int hashtableValues[HASHTABLESIZE], orthogonalValues[ORTHOGONALSIZE];
  InitHashtable(hashtableValues);
  InitOrthogonal(orthogonalValues);
  return LayOutFragment(ct, hashtableValues, orthogonalValues, NULL);
}

/* ---------------------------------------------------------------- coordi */

/* The configurations of the input that the layout of fragment f draws:
   its stereogenic double bonds that the input gives one, in the
   fragment's numbering. */
static void FragmentConfigurations(const CTBlk *ct, const StereoInfo *s, const bool *terminal, const int32_t *bondMap,
                                   const int32_t *newNum, int32_t nbonds, Wanted *want)
{
  want->count = 0;
  for (int32_t b = 0; b <= nbonds; b++) want->config[b] = 0;
  if (s == NULL) return;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t fb = bondMap[b];
    if (fb == 0 || !s->stereoBond[b] || s->bondConfig[b] == CONFIG_OPEN) continue;
    int8_t config = s->bondConfig[b] == CONFIG_CIS ? 1 : -1;
    int32_t refA = SkeletonReference(ct, terminal, ct->bondA[b], ct->bondB[b], s->refA[b], &config);
    int32_t refB = SkeletonReference(ct, terminal, ct->bondB[b], ct->bondA[b], s->refB[b], &config);
    if (refA == 0 || refB == 0) continue;
    want->config[fb] = config;
    want->refA[fb] = newNum[refA], want->refB[fb] = newNum[refB];
    want->count++;
  }
}

int coordi(CTBlk *ct) { return coordiKeeping(ct, NULL); }

int coordiKeeping(CTBlk *ct, const StereoInfo *s)
{
  /* One fragment table serves all fragments in turn; the two orientation
     arrays are the working copies of the ring-system orientation table. */
  CTBlk *frag = InitCTBlk();
  int *hashtableValues = calloc(HASHTABLESIZE, sizeof(int));
  int *orthogonalValues = calloc(ORTHOGONALSIZE, sizeof(int));
  Wanted *want = malloc(sizeof(Wanted));
  if (frag == NULL || hashtableValues == NULL || orthogonalValues == NULL || want == NULL) {
    FreeCTBlk(frag);
    free(hashtableValues);
    free(orthogonalValues);
    free(want);
    return COORDI_NO_MEMORY;
  }

  int32_t label[MAXATOMS + 1], newNum[MAXATOMS + 1], oldNum[MAXATOMS + 1];
  int32_t bondMap[MAXBONDS + 1], fragSide[MAXBONDS + 1];
  bool terminal[MAXATOMS + 1];
  for (int32_t b = 1; b <= ct->nbonds; b++) fragSide[b] = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) terminal[i] = TerminalHydrogen(ct, i);
  cnml(ct, label);
  double offset = 0.0;
  int code = COORDI_OK;

  for (int32_t f = 1; f <= ct->nfrag && code == COORDI_OK; f++) {
    /* The fragment's skeleton is laid out as if it had no terminal
       hydrogens: one atom at the origin, two along the x axis, more by
       drct. */
    BuildSkeleton(ct, label, terminal, f, frag, newNum, oldNum, bondMap);
    int32_t na = frag->natoms;
    if (na == 2) frag->x[2] = 1.0;
    if (na >= 3) {
      ct->startAtom++;
      InitHashtable(hashtableValues);
      InitOrthogonal(orthogonalValues);
      FragmentConfigurations(ct, s, terminal, bondMap, newNum, frag->nbonds, want);
      code = LayOutFragment(frag, hashtableValues, orthogonalValues, want);
      if (code != COORDI_OK) break;
      ct->fragStart[ct->startAtom] = oldNum[frag->startAtom];
      for (int32_t b = 1; b <= ct->nbonds; b++)
        if (bondMap[b] != 0) fragSide[b] = frag->bondSide[bondMap[b]];
    }
    for (int32_t k = 1; k <= na; k++) ct->x[oldNum[k]] = frag->x[k], ct->y[oldNum[k]] = frag->y[k];
    PlaceHydrogens(ct, terminal, label, f);

    /* Beside the fragments before, 2.0 to the right of them, centred on
       the x axis. */
    double xlo = HUGE_VAL, xhi = -HUGE_VAL, ylo = HUGE_VAL, yhi = -HUGE_VAL;
    for (int32_t i = 1; i <= ct->natoms; i++) {
      if (label[i] != f) continue;
      if (ct->x[i] < xlo) xlo = ct->x[i];
      if (ct->x[i] > xhi) xhi = ct->x[i];
      if (ct->y[i] < ylo) ylo = ct->y[i];
      if (ct->y[i] > yhi) yhi = ct->y[i];
    }
    double dx = offset - xlo + 2.0, dy = -(yhi + ylo) * 0.5;
    for (int32_t i = 1; i <= ct->natoms; i++)
      if (label[i] == f) ct->x[i] += dx, ct->y[i] += dy;
    offset = xhi + dx;
  }

  if (code == COORDI_OK)
    for (int32_t b = 1; b <= ct->nbonds; b++) ct->bondSide[b] = (int16_t)fragSide[b];
  FreeCTBlk(frag);
  free(hashtableValues);
  free(orthogonalValues);
  free(want);
  return code;
}
