/* Ring systems drawn again. The drawing of a ring system (in its own frame,
   as drsm left it) is checked: ring bonds of length 1.0, no two ring bonds
   crossing, no two atoms on top of each other, and room for every
   substituent outside the small rings. A system that fails is drawn again,
   and the better drawing by the same measures is kept:

   - its small rings (up to SMALLRING atoms) are drawn ring by ring from a
     start ring, each further ring closed by an arc of unit bonds on either
     side of its placed atoms or straight across them, as the trials find
     best, and the result is relaxed towards unit bonds and regular ring
     angles; every ring is tried as the start ring;
   - a system with large rings has its blocks of small rings drawn that way
     first, and each large ring is then closed round what is placed by a
     circular arc of unit bonds on which the blocks still to place ride as
     rigid chords, turned so that they lie outside the arc.

   A large ring holding double bonds that are to be drawn in a configuration
   (a trans one, above all) is not drawn on a plain arc, where every ring
   double bond comes out cis: each turn of its outline at the atoms of such
   a double bond takes the sense its configuration asks for (the same sense
   at both atoms for cis, opposite senses for trans, conjugated double
   bonds joined in a zigzag), and the other turns close the outline. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "RingRedraw.h"

#define MAXSTARTS 10    /* start rings tried */
#define VARIED_RUNS 3   /* runs of a growth whose placement is varied */
#define SMALL_PART 20   /* parts this small get one run more varied */
#define KEPT 4          /* growths relaxed and scored in full */
#ifndef POOL
#define POOL 8          /* growths of one start ring relaxed a little, the best as grown */
#endif
#define KEPT_LARGE 4    /* the same for parts of more than SHORT_RELAX_ATOMS atoms */
/* A large part's growths are kept by their score less their bonds and
   angles, which rounding may leave this far below the terms added before. */
#define LARGE_SLACK 1e-6
#define MAXSEEN 1024    /* growths told apart by their fingerprints */
#define RELAX_SWEEPS 300
#define SHORT_RELAX_SWEEPS 15
#define SHORT_RELAX_ATOMS 40
#define CLEAN_BONDS 0.05 /* summed squared deviations of a clean growth's bonds */
#define RELAX_CONVERGED 1e-3 /* largest step of a sweep */
#define OVER_RELAXATION 1.5
#define CLOSE 0.75      /* atoms nearer than this are penalised */
#define UNIT_TOLERANCE 0.01
#define BOND_WEIGHT 2.0
#define REPULSION_WEIGHT 1.0
#define CONFIG_WEIGHT 0.5
#define LARGE_ANGLE_SPAN 1.5 /* across an angle of large ring: at least about 97 degrees */

/* Penalties of the score; a crossing or a substituent without room weighs
   more than any distortion. */
#define CROSSING_PENALTY 1000.0
#define CONFIG_PENALTY 500.0
#define BLOCKED_PENALTY 3000.0
#define CLOSE_PENALTY 2000.0
#define BOND_PENALTY 200.0
#define ANGLE_PENALTY 20.0

/* The cycles and atoms of a ring system, or of one block of its small
   rings. */
typedef struct Part {
  int32_t ncyc;
  int32_t cyc[MAXREDCYC + 1]; /* store index of each cycle's length word, 0-based */
  int32_t n;
  int32_t atom[MAXATOMS + 1]; /* its atoms, 0-based */
  int32_t local[MAXATOMS + 1]; /* atom number -> index in atom[] + 1, 0 when not in the part */
  int32_t span;                /* its highest atom number + 1: drafts of it are copied that far */
  int32_t nb;
  int32_t ba[MAXBONDS + 1], bb[MAXBONDS + 1]; /* ring bonds among its atoms, 0-based */
  int32_t deg[MAXATOMS + 1];
  int32_t nbr[MAXATOMS + 1][MAXNBRS];        /* ring neighbours within the part */
  int32_t subst[MAXATOMS + 1];                /* other neighbours: room is needed for them */
  SmallRings faces;                           /* its rings of up to SMALLRING atoms without a chord */
  /* Its ring double bonds to be drawn in a configuration: the bond's atoms,
     a ring neighbour of each, and whether those lie on one side of the
     bond (+1) or on either side (-1). */
  int32_t ncfg;
  int32_t cfgA[MAXBONDS + 1], cfgB[MAXBONDS + 1], cfgNA[MAXBONDS + 1], cfgNB[MAXBONDS + 1];
  int8_t cfgRel[MAXBONDS + 1];
} Part;

typedef struct Draft {
  double x[MAXATOMS + 1], y[MAXATOMS + 1];
  uint8_t placed[MAXATOMS + 1];
  double score;
} Draft;

/* A drawing of the part p copied: its atoms, and the atoms numbered between
   them, whose entries no work on the part reads. */
static void CopyDraft(Draft *to, const Draft *from, const Part *p)
{
  size_t span = (size_t)p->span;
  memcpy(to->x, from->x, sizeof(double) * span);
  memcpy(to->y, from->y, sizeof(double) * span);
  memcpy(to->placed, from->placed, span);
  to->score = from->score;
}


/* ---------------------------------------------------------------- parts */

static int32_t CycleLen(const int32_t *store, int32_t s) { return store[s]; }
static int32_t CycleAtom(const int32_t *store, int32_t s, int32_t k) { return store[s + 1 + k]; }

static bool HasRingNbr(const Part *p, int32_t a, int32_t b)
{
  for (int32_t k = 0; k < p->deg[a]; k++)
    if (p->nbr[a][k] == b) return true;
  return false;
}

/* The ring neighbour of atom a in the part, besides its partner b, that
   shows a's side of the bond a=b: its reference neighbour ref when that is
   one (*factor 1), else another (*factor -1: the reference lies opposite).
   0 when a has none. */
static int32_t ShowingNbr(const Part *p, int32_t a, int32_t b, int32_t ref, int *factor)
{
  int32_t other = 0;
  for (int32_t k = 0; k < p->deg[a]; k++) {
    int32_t n = p->nbr[a][k];
    if (n == b) continue;
    if (n == ref) {
      *factor = 1;
      return n;
    }
    if (other == 0) other = n;
  }
  *factor = -1;
  return other;
}

/* The part's ring double bonds with a configuration to draw. */
static void PartConfigurations(const CTBlk *ct, const Wanted *want, Part *p)
{
  p->ncfg = 0;
  if (want == NULL || want->count == 0) return;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (want->config[b] == 0) continue;
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    if (p->local[A] == 0 || p->local[B] == 0 || !HasRingNbr(p, A, B)) continue;
    int fa, fb;
    int32_t na = ShowingNbr(p, A, B, want->refA[b], &fa), nb = ShowingNbr(p, B, A, want->refB[b], &fb);
    if (na == 0 || nb == 0) continue;
    int32_t k = p->ncfg++;
    p->cfgA[k] = A, p->cfgB[k] = B, p->cfgNA[k] = na, p->cfgNB[k] = nb;
    p->cfgRel[k] = (int8_t)(want->config[b] * fa * fb);
  }
}

/* Fills atoms, ring bonds and substituent counts from the cycles listed;
   its small rings are those of the fragment's (faces) that run along its
   ring bonds, or, without those, are found here. */
static void BuildPart(const CTBlk *ct, const int32_t *store, const SmallRings *faces, const Wanted *want, Part *p)
{
  p->n = p->nb = 0;
  p->span = 1;
  memset(p->local, 0, sizeof p->local);
  for (int32_t c = 0; c < p->ncyc; c++) {
    int32_t s = p->cyc[c], len = CycleLen(store, s);
    for (int32_t k = 0; k < len; k++) {
      int32_t a = CycleAtom(store, s, k);
      if (p->local[a] != 0) continue;
      p->atom[p->n++] = a;
      p->local[a] = p->n;
      p->deg[a] = 0;
      if (a + 1 > p->span) p->span = a + 1;
    }
  }
  for (int32_t c = 0; c < p->ncyc; c++) {
    int32_t s = p->cyc[c], len = CycleLen(store, s);
    for (int32_t k = 0; k < len; k++) {
      int32_t a = CycleAtom(store, s, k), b = CycleAtom(store, s, (k + 1) % len);
      if (a == b || HasRingNbr(p, a, b) || p->deg[a] >= MAXNBRS || p->deg[b] >= MAXNBRS) continue;
      p->nbr[a][p->deg[a]++] = b;
      p->nbr[b][p->deg[b]++] = a;
      p->ba[p->nb] = a, p->bb[p->nb] = b;
      p->nb++;
    }
  }
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    p->subst[a] = ct->nbrCount[a] - p->deg[a];
  }
  PartConfigurations(ct, want, p);
  if (faces != NULL) {
    p->faces.count = 0;
    for (int32_t f = 0; f < faces->count; f++) {
      int32_t len = faces->len[f];
      /* Only the part's own atoms have neighbour lists here: a face of
         another ring system is passed over at its first atom. */
      bool along = true;
      for (int32_t k = 0; k < len && along; k++)
        along = p->local[faces->atom[f][k]] != 0 && HasRingNbr(p, faces->atom[f][k], faces->atom[f][(k + 1) % len]);
      if (!along) continue;
      SmallRings *o = &p->faces;
      o->len[o->count] = len;
      for (int32_t k = 0; k < len; k++) o->atom[o->count][k] = faces->atom[f][k];
      o->count++;
    }
    return;
  }
  Graph g;
  for (int32_t a = 0; a <= ct->natoms; a++) {
    g.count[a] = p->local[a] != 0 ? p->deg[a] : 0;
    for (int32_t k = 0; k < g.count[a]; k++) g.nbr[a][k + 1] = p->nbr[a][k];
  }
  FindSmallRings(&g, ct->natoms, &p->faces);
}

/* --------------------------------------------------------------- scoring */

/* atan2 to within 2e-6 radians, for scores (a polynomial for the arctangent
   on [0, 1], after Hastings), several times faster than the library's. */
static double ScoreAtan2(double y, double x)
{
  double ax = fabs(x), ay = fabs(y);
  if (ax == 0.0 && ay == 0.0) return 0.0;
  double z = ax >= ay ? ay / ax : ax / ay, z2 = z * z;
  double a = z * (0.99997726 + z2 * (-0.33262347 + z2 * (0.19354346 + z2 * (-0.11643287 + z2 * (0.05265332 +
                                                                                                   z2 * -0.01172120)))));
  if (ay > ax) a = 0.5 * LAYOUT_PI - a;
  if (x < 0.0) a = LAYOUT_PI - a;
  return y < 0.0 ? -a : a;
}

/* Interior angle of a cycle at its k-th atom, from the cycle's turning sense. */
static double InteriorAngle(const Draft *d, const int32_t *store, int32_t s, int32_t k, double sense)
{
  int32_t len = CycleLen(store, s);
  int32_t a = CycleAtom(store, s, (k + len - 1) % len), b = CycleAtom(store, s, k), c = CycleAtom(store, s, (k + 1) % len);
  double ux = d->x[b] - d->x[a], uy = d->y[b] - d->y[a], vx = d->x[c] - d->x[b], vy = d->y[c] - d->y[b];
  double turnAngle = ScoreAtan2(ux * vy - uy * vx, ux * vx + uy * vy);
  return LAYOUT_PI - sense * turnAngle;
}

static double SignedArea(const Draft *d, const int32_t *store, int32_t s)
{
  int32_t len = CycleLen(store, s);
  double area = 0.0;
  for (int32_t k = 0; k < len; k++) {
    int32_t a = CycleAtom(store, s, k), b = CycleAtom(store, s, (k + 1) % len);
    area += d->x[a] * d->y[b] - d->x[b] * d->y[a];
  }
  return 0.5 * area;
}

static bool InCycle(const int32_t *store, int32_t s, int32_t atom)
{
  for (int32_t k = 0; k < CycleLen(store, s); k++)
    if (CycleAtom(store, s, k) == atom) return true;
  return false;
}

/* The boxes round the part's small rings and bonds in a drawing: a point
   or a segment outside a box is not tested against what it holds. */
typedef struct Boxes {
  double faceLoX[MAXSMALLRINGS], faceHiX[MAXSMALLRINGS], faceLoY[MAXSMALLRINGS], faceHiY[MAXSMALLRINGS];
  double bondLoX[MAXBONDS + 1], bondHiX[MAXBONDS + 1], bondLoY[MAXBONDS + 1], bondHiY[MAXBONDS + 1];
} Boxes;

#define MIN2(a, b) ((a) < (b) ? (a) : (b))
#define MAX2(a, b) ((a) > (b) ? (a) : (b))
#define TOUCH 1e-4 /* what SegmentsCross lets touch */

static void MakeBoxes(const Part *p, const Draft *d, Boxes *b)
{
  for (int32_t f = 0; f < p->faces.count; f++) {
    const int32_t *ring = p->faces.atom[f];
    double xlo = d->x[ring[0]], xhi = xlo, ylo = d->y[ring[0]], yhi = ylo;
    for (int32_t k = 1; k < p->faces.len[f]; k++) {
      xlo = MIN2(xlo, d->x[ring[k]]), xhi = MAX2(xhi, d->x[ring[k]]);
      ylo = MIN2(ylo, d->y[ring[k]]), yhi = MAX2(yhi, d->y[ring[k]]);
    }
    b->faceLoX[f] = xlo, b->faceHiX[f] = xhi, b->faceLoY[f] = ylo, b->faceHiY[f] = yhi;
  }
  for (int32_t i = 0; i < p->nb; i++) {
    double ax = d->x[p->ba[i]], ay = d->y[p->ba[i]], cx = d->x[p->bb[i]], cy = d->y[p->bb[i]];
    b->bondLoX[i] = MIN2(ax, cx), b->bondHiX[i] = MAX2(ax, cx);
    b->bondLoY[i] = MIN2(ay, cy), b->bondHiY[i] = MAX2(ay, cy);
  }
}

/* True when a point is free for a substituent of atom a: not inside a small
   ring of the part, not on top of one of its atoms, and the bond to it
   crosses none of the part's bonds. A point outside a ring's box is not
   inside it (no edge spans its height, or every one that does lies on the
   same side of it, an even number), and a bond whose box lies apart from
   the new bond's is passed over as SegmentsCross would pass it. */
static bool FreeSpot(const Part *p, const Draft *d, const Boxes *box, int32_t a, double sx, double sy)
{
  for (int32_t i = 0; i < p->n; i++) {
    int32_t b = p->atom[i];
    double dx = d->x[b] - sx, dy = d->y[b] - sy;
    if (b != a && dx * dx + dy * dy < 0.45 * 0.45) return false;
  }
  for (int32_t f = 0; f < p->faces.count; f++) {
    if (sy >= box->faceHiY[f] || sy < box->faceLoY[f] || sx < box->faceLoX[f] - 1e-9 || sx > box->faceHiX[f] + 1e-9)
      continue;
    if (InsidePolygon(sx, sy, d->x, d->y, p->faces.atom[f], p->faces.len[f])) return false;
  }
  double ax = d->x[a], ay = d->y[a];
  double loX = MIN2(ax, sx), hiX = MAX2(ax, sx), loY = MIN2(ay, sy), hiY = MAX2(ay, sy);
  for (int32_t i = 0; i < p->nb; i++) {
    int32_t b = p->ba[i], c = p->bb[i];
    if (b == a || c == a) continue;
    if (hiX < box->bondLoX[i] - TOUCH || box->bondHiX[i] < loX - TOUCH || hiY < box->bondLoY[i] - TOUCH ||
        box->bondHiY[i] < loY - TOUCH)
      continue;
    if (SegmentsCross(ax, ay, sx, sy, d->x[b], d->y[b], d->x[c], d->y[c])) return false;
  }
  return true;
}

/* The direction for the substituents of atom a: in the widest angle
   between its ring bonds that is wide enough for them and has a free point
   (inside no small ring, on no atom) one bond out, the free direction
   nearest its middle. False when there is none. */
static bool SubstituentRoom(const Part *p, const Draft *d, const Boxes *box, int32_t a, double *dir)
{
  static const double at[] = {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8};
  int32_t k = p->deg[a];
  double ang[MAXNBRS + 1];
  for (int32_t i = 0; i < k; i++) ang[i] = atan2(d->y[p->nbr[a][i]] - d->y[a], d->x[p->nbr[a][i]] - d->x[a]);
  for (int32_t i = 1; i < k; i++)
    for (int32_t j = i; j > 0 && ang[j - 1] > ang[j]; j--) {
      double t = ang[j];
      ang[j] = ang[j - 1];
      ang[j - 1] = t;
    }
  double needed = p->subst[a] <= 1 ? 1.2 : 0.6 * (p->subst[a] + 1), best = -1.0;
  for (int32_t i = 0; i < k; i++) {
    double from = ang[i], to = i + 1 < k ? ang[i + 1] : ang[0] + 2.0 * LAYOUT_PI;
    if (to - from < needed || to - from <= best + 1e-6) continue;
    for (size_t t = 0; t < sizeof at / sizeof at[0]; t++) {
      double u = from + at[t] * (to - from), cu = cos(u), su = sin(u);
      if (!FreeSpot(p, d, box, a, d->x[a] + cu, d->y[a] + su)) continue;
      best = to - from, *dir = atan2(su, cu);
      break;
    }
  }
  return best > 0.0;
}

static int32_t PlacedNbrs(const Part *p, const Draft *d, int32_t a, int32_t *out);

/* How near the placed atoms of the part come to the spot one bond out
   from atom a in direction dir, where its first substituent goes: the sum
   of the squared shortfalls below one bond length. */
static double SpotCrowding(const Part *p, const Draft *d, int32_t a, double dir)
{
  double sx = d->x[a] + cos(dir), sy = d->y[a] + sin(dir), c = 0.0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t b = p->atom[i];
    if (b == a || !d->placed[b]) continue;
    double dx = d->x[b] - sx, dy = d->y[b] - sy, d2 = dx * dx + dy * dy;
    if (d2 >= 1.0) continue;
    double short1 = 1.0 - sqrt(d2);
    c += short1 * short1;
  }
  return c;
}

/* Crowding of the substituent spots of the placed atoms whose ring
   neighbours are all placed, each spot in the middle of the atom's widest
   free angle. */
static double PlacedSpotCrowding(const Part *p, const Draft *d)
{
  double c = 0.0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i], nb[MAXNBRS];
    if (p->subst[a] == 0 || !d->placed[a]) continue;
    int32_t k = PlacedNbrs(p, d, a, nb);
    if (k < p->deg[a]) continue;
    double gap, dir = GapDirection(d->x, d->y, a, nb, k, &gap);
    c += SpotCrowding(p, d, a, dir);
  }
  return c;
}

typedef struct Measures {
  int32_t crossings, blocked, wrong;
  double close, spots, bonds, angles;
} Measures;

/* Whether cycle s holds a double bond of the part to be drawn in a
   configuration: such a cycle is no regular polygon. */
static bool CycleConfigured(const Part *p, const int32_t *store, int32_t s)
{
  for (int32_t k = 0; k < p->ncfg; k++)
    if (InCycle(store, s, p->cfgA[k]) && InCycle(store, s, p->cfgB[k])) return true;
  return false;
}

/* Side of the line A -> B on which point s lies: +1 left, -1 right, 0 on it. */
static int LineSide(const Draft *d, int32_t A, int32_t B, int32_t s)
{
  double ux = d->x[B] - d->x[A], uy = d->y[B] - d->y[A], len = sqrt(ux * ux + uy * uy);
  if (len < 1e-9) return 0;
  double across = (ux * (d->y[s] - d->y[A]) - uy * (d->x[s] - d->x[A])) / len;
  return across > 0.05 ? 1 : across < -0.05 ? -1 : 0;
}

/* Whether the k-th configuration of the part is drawn (both atoms placed). */
static bool ConfigurationDrawn(const Part *p, const Draft *d, int32_t k)
{
  int a = LineSide(d, p->cfgA[k], p->cfgB[k], p->cfgNA[k]), b = LineSide(d, p->cfgA[k], p->cfgB[k], p->cfgNB[k]);
  return a != 0 && b != 0 && (a == b ? 1 : -1) == p->cfgRel[k];
}

/* Configurations of the part not drawn, among those whose atoms are placed. */
static int32_t WrongPlaced(const Part *p, const Draft *d)
{
  int32_t wrong = 0;
  for (int32_t k = 0; k < p->ncfg; k++)
    if (d->placed[p->cfgA[k]] && d->placed[p->cfgB[k]] && d->placed[p->cfgNA[k]] && d->placed[p->cfgNB[k]])
      wrong += !ConfigurationDrawn(p, d, k);
  return wrong;
}

/* The first terms of Score, added as Score adds them: its other terms
   are not negative, so Score is never below this. */
static double ScoreSoFar(const Measures *m)
{
  return CROSSING_PENALTY * m->crossings + BLOCKED_PENALTY * m->blocked + CONFIG_PENALTY * m->wrong +
         CLOSE_PENALTY * (m->close + m->spots);
}

/* A drawing that may still be clean (DrawPart stops at a clean one). */
static bool MayBeClean(const Measures *m)
{
  return m->crossings == 0 && m->blocked == 0 && m->wrong == 0 && m->close == 0.0;
}

/* The measures of a drawing of the part; with room false, without the room
   of its substituents (blocked and spots stay 0), which costs most. A
   drawing whose crossings and configurations alone score at least 'bound'
   is measured no further, nor one whose ScoreSoFar, counted atom by atom,
   reaches bound + slack, unless 'clean' and it may still be clean; *cut
   then says so (its measures are partial, and its Score not below
   bound). */
static Measures MeasureOf(const Part *p, const int32_t *store, const Draft *d, bool room, double bound, double slack,
                          bool clean, bool *cut)
{
  *cut = true;
  Measures m = {0, 0, 0, 0.0, 0.0, 0.0, 0.0};
  for (int32_t k = 0; k < p->ncfg; k++) m.wrong += !ConfigurationDrawn(p, d, k);
  if (PlainSearch()) bound = HUGE_VAL;
  /* The crossings are counted no further than the fewest that bring the
     score to the bound. */
  int32_t enough = INT32_MAX;
  if (bound < HUGE_VAL) {
    enough = 0;
    while (enough <= p->nb * p->nb && CROSSING_PENALTY * enough + CONFIG_PENALTY * m.wrong < bound) enough++;
  }
  m.crossings = enough == 0 ? 0 : CrossingBonds(p->ba, p->bb, p->nb, d->x, d->y, enough - 1);
  if (CROSSING_PENALTY * m.crossings + CONFIG_PENALTY * m.wrong >= bound) return m;
  bool bounded = bound < HUGE_VAL;
  Boxes box;
  if (room) MakeBoxes(p, d, &box);
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    double dir;
    if (room && p->subst[a] > 0) {
      if (SubstituentRoom(p, d, &box, a, &dir))
        m.spots += SpotCrowding(p, d, a, dir);
      else
        m.blocked++;
    }
    for (int32_t j = i + 1; j < p->n; j++) {
      int32_t b = p->atom[j];
      double dx = d->x[a] - d->x[b], dy = d->y[a] - d->y[b];
      if (dx * dx + dy * dy >= CLOSE * CLOSE || HasRingNbr(p, a, b)) continue;
      double dd = sqrt(dx * dx + dy * dy);
      m.close += (CLOSE - dd) * (CLOSE - dd);
    }
    if (bounded && ScoreSoFar(&m) >= bound + slack && !(clean && MayBeClean(&m))) return m;
  }
  *cut = false;
  for (int32_t i = 0; i < p->nb; i++) {
    double dx = d->x[p->ba[i]] - d->x[p->bb[i]], dy = d->y[p->ba[i]] - d->y[p->bb[i]], len = sqrt(dx * dx + dy * dy);
    m.bonds += (len - 1.0) * (len - 1.0);
  }
  for (int32_t c = 0; c < p->ncyc; c++) {
    int32_t s = p->cyc[c], len = CycleLen(store, s);
    if (len > SMALLRING || CycleConfigured(p, store, s)) continue;
    double sense = SignedArea(d, store, s) >= 0.0 ? 1.0 : -1.0, ideal = LAYOUT_PI - 2.0 * LAYOUT_PI / len;
    for (int32_t k = 0; k < len; k++) {
      double dev = InteriorAngle(d, store, s, k, sense) - ideal;
      m.angles += dev * dev;
    }
  }
  return m;
}

static Measures Measure(const Part *p, const int32_t *store, const Draft *d)
{
  bool cut;
  return MeasureOf(p, store, d, true, HUGE_VAL, 0.0, false, &cut);
}

static double Score(const Measures *m)
{
  return CROSSING_PENALTY * m->crossings + BLOCKED_PENALTY * m->blocked + CONFIG_PENALTY * m->wrong +
         CLOSE_PENALTY * (m->close + m->spots) + BOND_PENALTY * m->bonds + ANGLE_PENALTY * m->angles;
}

/* A drawing that needs no mending: unit ring bonds, nothing crossing,
   nothing on top of anything, room for every substituent, every ring
   double bond in its configuration. */
static bool Sound(const Part *p, const Draft *d, const Measures *m)
{
  if (m->crossings > 0 || m->blocked > 0 || m->wrong > 0) return false;
  for (int32_t i = 0; i < p->nb; i++) {
    double len = hypot(d->x[p->ba[i]] - d->x[p->bb[i]], d->y[p->ba[i]] - d->y[p->bb[i]]);
    if (fabs(len - 1.0) > UNIT_TOLERANCE) return false;
  }
  for (int32_t i = 0; i < p->n; i++)
    for (int32_t j = i + 1; j < p->n; j++) {
      int32_t a = p->atom[i], b = p->atom[j];
      if (hypot(d->x[a] - d->x[b], d->y[a] - d->y[b]) < 0.6) return false;
    }
  return true;
}

/* ------------------------------------------------------------ relaxation */

/* Stress relaxation of the part towards unit bonds, the angles of regular
   polygons in small rings (as distances across each angle) and a distance
   of at least 1.0 between other atoms; each atom in turn moves to where the
   distances to its partners are best kept (majorisation). Large rings keep
   the distances across their angles as they are, but open angles narrower
   than about 97 degrees; so do rings that hold a double bond to be drawn
   in a configuration. A ring double bond drawn in its configuration
   keeps the distance between the ring neighbours that show it, which
   differs between cis and trans. */
/* The relaxation of one drawing: each atom's partners with a target, as
   lists in the order of the atoms, the other atoms within NEAR of each,
   and the atoms' positions. Two drawings of one part whose partners are
   the same (the usual case) are relaxed side by side, atom by atom, their
   square roots and quotients taken two at a time: each is rounded exactly
   as alone, and every sum adds its terms in the same order, so each
   drawing comes out the same to the last bit as relaxed alone. */
#define RELAX_LANES 2
#define RELAX_PAIRS (2 * MAXBONDS + MAXCYCLEWORDS) /* bonds, angles of cycles, configurations */
typedef struct RelaxLane {
  Draft *d;
  bool active, stale; /* stale: the near lists are to be made */
  int sweep;          /* sweeps done */
  double moved;       /* largest step of the sweep */
  int32_t first[MAXATOMS + 1], partner[2 * RELAX_PAIRS];
  double goal[2 * RELAX_PAIRS], pull[2 * RELAX_PAIRS], pullSum[MAXATOMS];
  int32_t nearFirst[MAXATOMS + 1], near[MAXATOMS * MAXATOMS]; /* other atoms within NEAR of each */
  double x[MAXATOMS], y[MAXATOMS];
  double listX[MAXATOMS], listY[MAXATOMS]; /* the positions the near lists were made from */
} RelaxLane;

/* Working space of the relaxation: targets and weights between the part's
   atoms (indexed in the part) while a drawing's lists are made. Only the
   pairs with a target are set in the two matrices, and they are cleared
   again once the lists are made: the matrices stay zero over the first
   'cleared' cells between calls. */
typedef struct RelaxSpace {
  double target[MAXATOMS * MAXATOMS], weight[MAXATOMS * MAXATOMS];
  int32_t cleared;
  int32_t pairs, pairI[RELAX_PAIRS], pairJ[RELAX_PAIRS]; /* the cells set, i < j */
  int32_t nearI[MAXATOMS * MAXATOMS / 2], nearJ[MAXATOMS * MAXATOMS / 2]; /* near pairs, i < j */
  RelaxLane lane[RELAX_LANES];
} RelaxSpace;

/* Atoms without a target push apart only nearer than 1.0. Those within
   NEAR are listed, and the list is made again as soon as an atom has moved
   by NEAR_MARGIN (less than half of NEAR - 1.0) from where it was then: no
   pair beyond the list comes nearer than 1.0 before, so the list gives
   what a scan of all pairs would, in the same order. */
#define NEAR 2.0
#define NEAR_MARGIN 0.45

static void ListNear(RelaxLane *l, int32_t n, int32_t *pairI, int32_t *pairJ)
{
  /* Each pair is weighed once: atom i's list takes the atoms before it as
     their rows are made and then those after it, so every list runs in
     the order of the atoms. Partners with a target are left out; their
     list runs in the order of the atoms too. */
  int32_t count[MAXATOMS + 1] = {0}, m = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t q = l->first[i], qEnd = l->first[i + 1];
    double xi = l->x[i], yi = l->y[i];
    for (int32_t j = i + 1; j < n; j++) {
      while (q < qEnd && l->partner[q] < j) q++;
      if (q < qEnd && l->partner[q] == j) continue;
      double dx = xi - l->x[j], dy = yi - l->y[j];
      if (dx * dx + dy * dy >= NEAR * NEAR) continue;
      pairI[m] = i, pairJ[m++] = j;
      count[i]++, count[j]++;
    }
    l->listX[i] = xi, l->listY[i] = yi;
  }
  int32_t fill[MAXATOMS + 1];
  l->nearFirst[0] = 0;
  for (int32_t i = 0; i < n; i++) l->nearFirst[i + 1] = l->nearFirst[i] + count[i], fill[i] = l->nearFirst[i];
  for (int32_t q = 0; q < m; q++) l->near[fill[pairJ[q]]++] = pairI[q];
  for (int32_t q = 0; q < m; q++) l->near[fill[pairI[q]]++] = pairJ[q];
}

/* Sets the target t and weight w of the pair i, j (both ways). */
static void SetPair(RelaxSpace *sp, int32_t n, int32_t i, int32_t j, double t, double w)
{
  if (sp->weight[i * n + j] == 0.0) sp->pairI[sp->pairs] = i < j ? i : j, sp->pairJ[sp->pairs++] = i < j ? j : i;
  sp->target[i * n + j] = sp->target[j * n + i] = t;
  sp->weight[i * n + j] = sp->weight[j * n + i] = w;
}

/* The targets of the drawing d, as lists of the lane. */
static void SetUpLane(const Part *p, const int32_t *store, Draft *d, RelaxSpace *sp, RelaxLane *l)
{
  int32_t n = p->n;
  double *target = sp->target, *weight = sp->weight;
  if (sp->cleared < n * n) {
    memset(target + sp->cleared, 0, sizeof(double) * (size_t)(n * n - sp->cleared));
    memset(weight + sp->cleared, 0, sizeof(double) * (size_t)(n * n - sp->cleared));
    sp->cleared = n * n;
  }
  sp->pairs = 0;
#define AT(i, j) ((i) * n + (j))
  for (int32_t b = 0; b < p->nb; b++) {
    int32_t i = p->local[p->ba[b]] - 1, j = p->local[p->bb[b]] - 1;
    SetPair(sp, n, i, j, 1.0, BOND_WEIGHT);
  }
  for (int32_t c = 0; c < p->ncyc; c++) {
    int32_t s = p->cyc[c], len = CycleLen(store, s);
    bool regular = len <= SMALLRING && !CycleConfigured(p, store, s);
    /* The distance across an angle of a regular polygon. */
    double across = regular ? 2.0 * sin(0.5 * (LAYOUT_PI - 2.0 * LAYOUT_PI / len)) : 0.0;
    for (int32_t k = 0; k < len; k++) {
      int32_t a = CycleAtom(store, s, k), e = CycleAtom(store, s, (k + 2) % len);
      int32_t i = p->local[a] - 1, j = p->local[e] - 1;
      if (i == j || weight[AT(i, j)] == BOND_WEIGHT) continue;
      double t, w;
      if (regular) {
        t = across, w = 0.3;
        if (weight[AT(i, j)] == 0.3 && target[AT(i, j)] < t) continue; /* the smaller ring's angle */
      } else {
        if (weight[AT(i, j)] > 0.0) continue;
        t = hypot(d->x[a] - d->x[e], d->y[a] - d->y[e]), w = 0.1;
        if (t < LARGE_ANGLE_SPAN) t = LARGE_ANGLE_SPAN;
      }
      SetPair(sp, n, i, j, t, w);
    }
  }
  for (int32_t k = 0; k < p->ncfg; k++) {
    int32_t a = p->cfgNA[k], e = p->cfgNB[k], i = p->local[a] - 1, j = p->local[e] - 1;
    if (i == j || weight[AT(i, j)] >= BOND_WEIGHT || !ConfigurationDrawn(p, d, k)) continue;
    SetPair(sp, n, i, j, hypot(d->x[a] - d->x[e], d->y[a] - d->y[e]), CONFIG_WEIGHT);
  }
  /* Each atom's partners with a target, as lists in the order of the
     atoms; the others only push away atoms nearer than 1.0. */
  int32_t count[MAXATOMS + 1] = {0};
  for (int32_t q = 0; q < sp->pairs; q++) count[sp->pairI[q]]++, count[sp->pairJ[q]]++;
  l->first[0] = 0;
  for (int32_t i = 0; i < n; i++) l->first[i + 1] = l->first[i] + count[i];
  int32_t fill[MAXATOMS + 1];
  for (int32_t i = 0; i < n; i++) fill[i] = l->first[i];
  for (int32_t q = 0; q < sp->pairs; q++) {
    int32_t i = sp->pairI[q], j = sp->pairJ[q];
    l->partner[fill[i]++] = j, l->partner[fill[j]++] = i;
  }
  for (int32_t i = 0; i < n; i++) {
    int32_t *list = l->partner + l->first[i], m = count[i];
    for (int32_t u = 1; u < m; u++)
      for (int32_t v = u; v > 0 && list[v - 1] > list[v]; v--) {
        int32_t t = list[v];
        list[v] = list[v - 1], list[v - 1] = t;
      }
    l->pullSum[i] = 0.0;
    for (int32_t q = l->first[i]; q < l->first[i + 1]; q++) {
      l->goal[q] = target[AT(i, l->partner[q])], l->pull[q] = weight[AT(i, l->partner[q])];
      l->pullSum[i] += l->pull[q];
    }
    l->x[i] = d->x[p->atom[i]], l->y[i] = d->y[p->atom[i]];
  }
  for (int32_t q = 0; q < sp->pairs; q++) {
    int32_t i = sp->pairI[q], j = sp->pairJ[q];
    target[AT(i, j)] = target[AT(j, i)] = weight[AT(i, j)] = weight[AT(j, i)] = 0.0;
  }
#undef AT
  l->d = d, l->active = true, l->stale = true, l->sweep = 0;
}

/* Two atoms on the same spot are parted along a fixed direction of the
   pair. */
static inline void Apart(int32_t i, int32_t j, double *dx, double *dy, double *dist)
{
  *dx = cos(0.7 * (i + 1) + 0.3 * (j + 1)), *dy = sin(0.7 * (i + 1) + 0.3 * (j + 1)), *dist = 1.0;
}

/* One partner's pull on atom i of the lane, added to *sx, *sy. */
static inline void PartnerPull(const RelaxLane *l, int32_t i, int32_t q, double *sx, double *sy)
{
  const double *X = l->x, *Y = l->y;
  int32_t j = l->partner[q];
  double dx = X[i] - X[j], dy = Y[i] - Y[j], dist = sqrt(dx * dx + dy * dy);
  if (dist < 1e-6) Apart(i, j, &dx, &dy, &dist);
  double f = l->goal[q] / dist, w = l->pull[q];
  *sx += w * (X[j] + f * dx), *sy += w * (Y[j] + f * dy);
}

/* The push of the listed atoms nearer than 1.0 to atom i of the lane,
   added to *sx, *sy and its weights to *sw. */
static inline void NearPush(const RelaxLane *l, int32_t i, double *sx, double *sy, double *sw)
{
  const double *X = l->x, *Y = l->y;
  double xi = X[i], yi = Y[i];
  for (int32_t q = l->nearFirst[i]; q < l->nearFirst[i + 1]; q++) {
    int32_t j = l->near[q];
    double dx = xi - X[j], dy = yi - Y[j], d2 = dx * dx + dy * dy;
    if (d2 >= 1.0) continue;
    double dist = sqrt(d2);
    if (dist < 1e-6) Apart(i, j, &dx, &dy, &dist);
    *sx += REPULSION_WEIGHT * (X[j] + dx / dist), *sy += REPULSION_WEIGHT * (Y[j] + dy / dist);
    *sw += REPULSION_WEIGHT;
  }
}

/* Atom i of the lane moved towards (nx, ny). Over-relaxed: the step goes
   half as far again, which converges in fewer sweeps. The lane's largest
   step is kept, and its near lists are to be made again once the atom is
   NEAR_MARGIN from where they were made. */
static inline void StepTo(RelaxLane *l, int32_t i, double nx, double ny)
{
  double xi = l->x[i], yi = l->y[i], step = fabs(nx - xi) + fabs(ny - yi);
  if (step > l->moved) l->moved = step;
  l->x[i] = xi + OVER_RELAXATION * (nx - xi), l->y[i] = yi + OVER_RELAXATION * (ny - yi);
  double ox = l->x[i] - l->listX[i], oy = l->y[i] - l->listY[i];
  if (ox * ox + oy * oy >= NEAR_MARGIN * NEAR_MARGIN) l->stale = true;
}

/* Atom i of the lane's drawing moved where its partners and the atoms too
   near it pull it. */
static inline void MoveAtom(RelaxSpace *sp, RelaxLane *l, int32_t n, int32_t i)
{
  if (l->stale) ListNear(l, n, sp->nearI, sp->nearJ), l->stale = false;
  /* The weights of the partners add up the same every sweep. */
  double sx = 0.0, sy = 0.0, sw = l->pullSum[i];
  for (int32_t q = l->first[i]; q < l->first[i + 1]; q++) PartnerPull(l, i, q, &sx, &sy);
  NearPush(l, i, &sx, &sy, &sw);
  if (sw == 0.0) return;
  StepTo(l, i, sx / sw, sy / sw);
}

#ifdef __SSE2__
/* MoveAtom for atom i of both lanes, whose partners are the same: the
   partners' pulls and the last quotients two at a time (lane 0 low, lane
   1 high), the atoms too near each one by one. */
static inline void MoveAtomPair(RelaxSpace *sp, int32_t n, int32_t i)
{
  RelaxLane *l[2] = {&sp->lane[0], &sp->lane[1]};
  for (int k = 0; k < 2; k++)
    if (l[k]->stale) ListNear(l[k], n, sp->nearI, sp->nearJ), l[k]->stale = false;
  const double *X0 = l[0]->x, *Y0 = l[0]->y, *X1 = l[1]->x, *Y1 = l[1]->y;
  const __m128d xi = _mm_set_pd(X1[i], X0[i]), yi = _mm_set_pd(Y1[i], Y0[i]), tiny = _mm_set1_pd(1e-6);
  __m128d sx = _mm_setzero_pd(), sy = _mm_setzero_pd();
  for (int32_t q = l[0]->first[i]; q < l[0]->first[i + 1]; q++) {
    int32_t j = l[0]->partner[q];
    __m128d xj = _mm_set_pd(X1[j], X0[j]), yj = _mm_set_pd(Y1[j], Y0[j]);
    __m128d dx = _mm_sub_pd(xi, xj), dy = _mm_sub_pd(yi, yj);
    __m128d dist = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
    if (_mm_movemask_pd(_mm_cmplt_pd(dist, tiny)) != 0) {
      /* On the same spot in either drawing: each partner alone. */
      double s[4];
      _mm_storeu_pd(s, sx), _mm_storeu_pd(s + 2, sy);
      PartnerPull(l[0], i, q, &s[0], &s[2]);
      PartnerPull(l[1], i, q, &s[1], &s[3]);
      sx = _mm_loadu_pd(s), sy = _mm_loadu_pd(s + 2);
      continue;
    }
    __m128d f = _mm_div_pd(_mm_set_pd(l[1]->goal[q], l[0]->goal[q]), dist);
    __m128d w = _mm_set_pd(l[1]->pull[q], l[0]->pull[q]);
    sx = _mm_add_pd(sx, _mm_mul_pd(w, _mm_add_pd(xj, _mm_mul_pd(f, dx))));
    sy = _mm_add_pd(sy, _mm_mul_pd(w, _mm_add_pd(yj, _mm_mul_pd(f, dy))));
  }
  double sxs[2], sys[2], sws[2] = {l[0]->pullSum[i], l[1]->pullSum[i]};
  _mm_storeu_pd(sxs, sx), _mm_storeu_pd(sys, sy);
  for (int k = 0; k < 2; k++) NearPush(l[k], i, &sxs[k], &sys[k], &sws[k]);
  /* A lane whose weights add up to 0 is not moved: its quotients are not
     used. */
  const __m128d sw = _mm_loadu_pd(sws);
  double nxs[2], nys[2];
  _mm_storeu_pd(nxs, _mm_div_pd(_mm_loadu_pd(sxs), sw));
  _mm_storeu_pd(nys, _mm_div_pd(_mm_loadu_pd(sys), sw));
  for (int k = 0; k < 2; k++)
    if (sws[k] != 0.0) StepTo(l[k], i, nxs[k], nys[k]);
}
#else
/* Without SSE2, each lane in turn. */
static inline void MoveAtomPair(RelaxSpace *sp, int32_t n, int32_t i)
{
  MoveAtom(sp, &sp->lane[0], n, i);
  MoveAtom(sp, &sp->lane[1], n, i);
}
#endif

/* Whether the two lanes' atoms have the same partners, in the same order. */
static bool SamePartners(const RelaxLane *a, const RelaxLane *b, int32_t n)
{
  return memcmp(a->first, b->first, sizeof(int32_t) * (size_t)(n + 1)) == 0 &&
         memcmp(a->partner, b->partner, sizeof(int32_t) * (size_t)a->first[n]) == 0;
}

/* Relaxes the count drawings d[] of the part, each up to 'sweeps' sweeps
   over its atoms, until no atom of a sweep moves by RELAX_CONVERGED. Two
   are relaxed at a time, side by side where they have the same partners;
   as soon as one is done, the next drawing takes its lane. */
static void RelaxAll(const Part *p, const int32_t *store, Draft *const *d, int32_t count, RelaxSpace *sp, int sweeps)
{
  int32_t n = p->n, next = 0;
  RelaxLane *lane = sp->lane;
  bool same = false;
  if (sweeps <= 0) return;
  for (int32_t k = 0; k < RELAX_LANES; k++) lane[k].active = false;
  for (;;) {
    bool taken = false;
    for (int32_t k = 0; k < RELAX_LANES; k++)
      if (!lane[k].active && next < count) SetUpLane(p, store, d[next++], sp, &lane[k]), taken = true;
    if (!lane[0].active && !lane[1].active) break;
    for (int32_t k = 0; k < RELAX_LANES; k++) lane[k].moved = 0.0;
    if (taken) same = lane[0].active && lane[1].active && SamePartners(&lane[0], &lane[1], n);
    if (same && lane[0].active && lane[1].active) {
      for (int32_t i = 0; i < n; i++) MoveAtomPair(sp, n, i);
    } else {
      for (int32_t k = 0; k < RELAX_LANES; k++)
        for (int32_t i = 0; i < n && lane[k].active; i++) MoveAtom(sp, &lane[k], n, i);
    }
    for (int32_t k = 0; k < RELAX_LANES; k++) {
      RelaxLane *l = &lane[k];
      if (!l->active || (++l->sweep < sweeps && !(l->moved < RELAX_CONVERGED))) continue;
      for (int32_t i = 0; i < n; i++) l->d->x[p->atom[i]] = l->x[i], l->d->y[p->atom[i]] = l->y[i];
      l->active = false;
    }
  }
}

static void Relax(const Part *p, const int32_t *store, Draft *d, RelaxSpace *sp, int sweeps)
{
  RelaxAll(p, store, &d, 1, sp, sweeps);
}

/* ---------------------------------------------------------------- growth */

/* The positions of the placed atoms of the part, in the order of its
   atoms. */
static int32_t PlacedPositions(const Part *p, const Draft *d, double *px, double *py)
{
  int32_t m = 0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    if (d->placed[a]) px[m] = d->x[a], py[m++] = d->y[a];
  }
  return m;
}

/* Crowding of the points against the m placed atoms at px, py. */
static double PointsCrowding(const double *px, const double *py, int32_t m, const double *X, const double *Y,
                             int32_t from, int32_t to)
{
  double c = 0.0;
  for (int32_t k = from; k <= to; k++)
    for (int32_t i = 0; i < m; i++) {
      double d2 = (px[i] - X[k]) * (px[i] - X[k]) + (py[i] - Y[k]) * (py[i] - Y[k]);
      c += 1.0 / (d2 > 0.0001 ? d2 : 0.0001);
    }
  return c;
}

/* A run that unit bonds cannot span: its atoms on a quarter circle from P
   to Q, for the relaxation to lengthen. */
static void BentRun(double px, double py, double qx, double qy, int32_t m, int side, double *X, double *Y)
{
  double d = hypot(qx - px, qy - py), theta = 0.5 * LAYOUT_PI;
  if (d < 1e-6) d = 1e-6;
  double R = d / (2.0 * sin(0.5 * theta)), h = sqrt(R * R - 0.25 * d * d);
  double nx = -(qy - py) / d * side, ny = (qx - px) / d * side;
  double cx = 0.5 * (px + qx) - h * nx, cy = 0.5 * (py + qy) - h * ny;
  double a = atan2(py - cy, px - cx);
  for (int32_t k = 0; k <= m; k++) {
    double t = a - side * theta * k / m;
    X[k] = cx + R * cos(t), Y[k] = cy + R * sin(t);
  }
}

/* Placed ring neighbours (within the part) of an atom. */
static int32_t PlacedNbrs(const Part *p, const Draft *d, int32_t a, int32_t *out)
{
  int32_t k = 0;
  for (int32_t i = 0; i < p->deg[a]; i++)
    if (d->placed[p->nbr[a][i]]) out[k++] = p->nbr[a][i];
  return k;
}

/* ------------------------------------------------ turns for configurations */

/* The configuration asked of the double bond between path vertices i and
   i+1, as the relation of the vertices before and after it (vert[i-1] and
   vert[i+2]): +1 on one side of the bond, -1 on either side, 0 when no
   configuration of the part lies there or those are not ring bonds. */
static int PathRelation(const Part *p, int32_t u, int32_t a, int32_t b, int32_t v)
{
  if (u == b || v == a || u == v || !HasRingNbr(p, u, a) || !HasRingNbr(p, b, v)) return 0;
  for (int32_t k = 0; k < p->ncfg; k++) {
    int32_t sa, sb;
    if (p->cfgA[k] == a && p->cfgB[k] == b)
      sa = p->cfgNA[k], sb = p->cfgNB[k];
    else if (p->cfgA[k] == b && p->cfgB[k] == a)
      sa = p->cfgNB[k], sb = p->cfgNA[k];
    else
      continue;
    /* Another ring neighbour than the one that shows the configuration lies
       on the other side of the bond. */
    return p->cfgRel[k] * (u == sa ? 1 : -1) * (v == sb ? 1 : -1);
  }
  return 0;
}

/* Turns at the vertices of a path of the part's atoms vert[0..nv-1] (open:
   at its inner vertices 1..nv-2; closed: at all of them, going round) that
   show the configurations of the double bonds between them. The vertex
   before a double bond lies on the side of the turn at its first atom, the
   vertex after it on the side of the turn at its second: a configuration
   links the senses of those two turns (the same for one side, opposite for
   either side), and the single bond between two such double bonds links
   them as opposite (a conjugated chain is drawn as a zigzag). Each group of
   linked turns takes the senses that agree with 'sense' at most of its
   vertices (on a tie, pattern 0 gives its first vertex 'sense', pattern 1
   the other); a group with both senses is fixed at turns of 60 degrees.
   Returns the number of fixed vertices, or -1 when every turn of a closed
   path is linked. */
static int32_t PlanTurns(const Part *p, const int32_t *vert, int32_t nv, bool closed, int sense, int pattern,
                         double *turn, uint8_t *fixed)
{
  int8_t link[MAXATOMS + 2] = {0}; /* link[i]: between vertices i and i+1 */
  bool doubleBond[MAXATOMS + 2] = {false};
  for (int32_t i = 0; i < nv; i++) fixed[i] = 0, turn[i] = 0.0;
  if (p->ncfg == 0 || nv < 4) return 0;
#define V(i) vert[((i) + nv) % nv]
  int32_t first = closed ? 0 : 1, last = closed ? nv - 1 : nv - 3; /* edges whose ends both turn */
  bool any = false;
  for (int32_t i = first; i <= last; i++) {
    link[i] = (int8_t)PathRelation(p, V(i - 1), V(i), V(i + 1), V(i + 2));
    doubleBond[i] = link[i] != 0;
    any = any || doubleBond[i];
  }
  if (!any) return 0;
  for (int32_t i = first; i <= last; i++) {
    int32_t before = closed ? (i + nv - 1) % nv : i - 1, after = closed ? (i + 1) % nv : i + 1;
    if (link[i] == 0 && before >= first && after <= last && doubleBond[before] && doubleBond[after]) link[i] = -1;
  }
  /* Groups of linked vertices, walked from a vertex whose edge before it
     holds no link. */
  int32_t start = first;
  if (closed) {
    start = -1;
    for (int32_t v = 0; v < nv && start < 0; v++)
      if (link[(v + nv - 1) % nv] == 0) start = v;
    if (start < 0) return -1;
  }
  int32_t count = closed ? nv : nv - 2, fixedCount = 0;
  int8_t sign[MAXATOMS + 2];
  for (int32_t t = 0; t < count;) {
    /* One group: vertices start+t .. start+t+size-1. */
    int32_t size = 1, agree;
    int32_t v0 = (start + t) % (closed ? nv : nv + 1);
    sign[v0] = 1;
    while (t + size < count) {
      int32_t prev = closed ? (start + t + size - 1) % nv : start + t + size - 1;
      if (link[prev] == 0) break;
      int32_t v = closed ? (prev + 1) % nv : prev + 1;
      sign[v] = (int8_t)(sign[prev] * link[prev]);
      size++;
    }
    agree = 0;
    for (int32_t k = 0; k < size; k++) agree += sign[closed ? (v0 + k) % nv : v0 + k] == sense;
    bool flip = 2 * agree < size || (2 * agree == size && (sign[v0] == sense) != (pattern == 0));
    bool mixed = agree != 0 && agree != size;
    for (int32_t k = 0; k < size; k++) {
      int32_t v = closed ? (v0 + k) % nv : v0 + k;
      if (flip) sign[v] = (int8_t)-sign[v];
      if (!mixed) continue;
      fixed[v] = 1, turn[v] = sign[v] * LAYOUT_PI / 3.0;
      fixedCount++;
    }
    t += size;
  }
#undef V
  return fixedCount;
}

/* Draws cycle s of the part as a closed outline whose turns show the
   configurations of its double bonds (PlanTurns, the outline turning
   left), in place of a regular polygon. False when it holds none or its
   outline does not close. */
static bool ConfiguredPolygon(const Part *p, const int32_t *store, int32_t s, int pattern, Draft *d)
{
  if (p->ncfg == 0) return false;
  int32_t len = CycleLen(store, s), vert[MAXREDCYC + 1], rv[MAXREDCYC + 1];
  double turn[MAXREDCYC + 1], rt[MAXREDCYC + 1], chord[MAXREDCYC + 1], X[MAXREDCYC + 2], Y[MAXREDCYC + 2];
  uint8_t fixed[MAXREDCYC + 1], rf[MAXREDCYC + 1];
  for (int32_t k = 0; k < len; k++) vert[k] = CycleAtom(store, s, k);
  if (PlanTurns(p, vert, len, true, 1, pattern, turn, fixed) <= 0) return false;
  /* The outline starts at a fixed vertex: its turn closes it. */
  int32_t f0 = 0, nfree = 0;
  while (!fixed[f0]) f0++;
  double fixedSum = 0.0;
  for (int32_t k = 0; k < len; k++) {
    rv[k] = vert[(f0 + k) % len], rt[k] = turn[(f0 + k) % len], rf[k] = fixed[(f0 + k) % len];
    chord[k] = 1.0;
    if (rf[k])
      fixedSum += rt[k];
    else
      nfree++;
  }
  if (nfree == 0) return false;
  for (int32_t k = 0; k < len; k++)
    if (!rf[k]) rt[k] = (2.0 * LAYOUT_PI - fixedSum) / nfree;
  if (!TurnedPath(0.0, 0.0, 0.0, 0.0, chord, len, true, 1, 0.0, rt, rf, X, Y)) return false;
  for (int32_t k = 0; k < len; k++) d->x[rv[k]] = X[k], d->y[rv[k]] = Y[k], d->placed[rv[k]] = 1;
  return true;
}

/* Turns a run of path vertices vert[0..m] placed on an arc (X, Y) so that
   its turns show the configurations of the double bonds among its inner
   vertices; the other turns keep the arc's as nearly as the path allows.
   False, with X and Y untouched, when it holds none or the turned path
   does not reach the run's end. */
static bool ConfiguredRun(const Part *p, const int32_t *vert, const double *chord, int32_t m, int pattern, double *X,
                          double *Y)
{
  if (p->ncfg == 0 || m < 3) return false;
  double turn[MAXATOMS + 2], arc[MAXATOMS + 2], total = 0.0, TX[MAXATOMS + 2], TY[MAXATOMS + 2];
  uint8_t fixed[MAXATOMS + 2];
  for (int32_t i = 1; i < m; i++) {
    double ux = X[i] - X[i - 1], uy = Y[i] - Y[i - 1], vx = X[i + 1] - X[i], vy = Y[i + 1] - Y[i];
    arc[i] = atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    total += arc[i];
  }
  int sense = total >= 0.0 ? 1 : -1;
  if (PlanTurns(p, vert, m + 1, false, sense, pattern, turn, fixed) <= 0) return false;
  double moved = 0.0;
  int32_t nfree = 0;
  for (int32_t i = 1; i < m; i++) {
    if (fixed[i])
      moved += arc[i] - turn[i];
    else
      nfree++;
  }
  if (nfree == 0) return false;
  for (int32_t i = 1; i < m; i++)
    if (!fixed[i]) turn[i] = arc[i] + moved / nfree;
  for (int32_t i = 0; i <= m; i++) TX[i] = X[i], TY[i] = Y[i];
  if (!TurnedPath(X[0], Y[0], X[m], Y[m], chord, m, false, sense, 0.0, turn, fixed, TX, TY)) return false;
  for (int32_t i = 0; i <= m; i++) X[i] = TX[i], Y[i] = TY[i];
  return true;
}

/* Draws a cycle with a single placed atom as a regular polygon through it,
   its centre in the widest free direction of that atom. */
static void PolygonAt(const Part *p, Draft *d, const int32_t *store, int32_t s, int32_t at)
{
  int32_t len = CycleLen(store, s), nb[MAXNBRS];
  double gap, dir = GapDirection(d->x, d->y, CycleAtom(store, s, at), nb, PlacedNbrs(p, d, CycleAtom(store, s, at), nb), &gap);
  double X[MAXREDCYC + 1], Y[MAXREDCYC + 1], D[MAXREDCYC + 1];
  int32_t a0 = CycleAtom(store, s, at);
  spiro(dir, d->x[a0], d->y[a0], 1.0, len, X, Y, D);
  for (int32_t k = 1; k < len; k++) {
    int32_t a = CycleAtom(store, s, (at + k) % len);
    d->x[a] = X[k + 1], d->y[a] = Y[k + 1], d->placed[a] = 1;
  }
}

/* A run across the middle: its atoms on the line from P to Q, stepped
   aside in turn, for the relaxation to open into a zigzag. */
static void StraightRun(double px, double py, double qx, double qy, int32_t m, double *X, double *Y)
{
  double d = hypot(qx - px, qy - py), nx = 0.0, ny = 0.0;
  if (d > 1e-9) nx = -(qy - py) / d, ny = (qx - px) / d;
  for (int32_t k = 0; k <= m; k++) {
    double t = (double)k / m, off = k == 0 || k == m ? 0.0 : (k % 2 == 1 ? 0.3 : -0.3);
    X[k] = px + t * (qx - px) + off * nx, Y[k] = py + t * (qy - py) + off * ny;
  }
}

/* Arcs of unit bonds solved so far: the growths of a part share their
   first runs, and so the arcs they are drawn on. */
#define ARC_MEMO 64
typedef struct ArcMemo {
  int32_t count, next;
  int32_t m[ARC_MEMO];
  double span[ARC_MEMO], radius[ARC_MEMO], angle[ARC_MEMO];
  bool ok[ARC_MEMO];
} ArcMemo;

/* SolveArc for m unit chords, remembered. */
static bool UnitArc(ArcMemo *memo, const double *chord, int32_t m, double span, double *radius, double *angle)
{
  for (int32_t i = 0; i < memo->count; i++)
    if (memo->m[i] == m && memo->span[i] == span) {
      *radius = memo->radius[i], *angle = memo->angle[i];
      return memo->ok[i];
    }
  bool ok = SolveArc(chord, m, span, radius, angle);
  int32_t i = memo->next;
  memo->next = (memo->next + 1) % ARC_MEMO;
  if (memo->count < ARC_MEMO) memo->count++;
  memo->m[i] = m, memo->span[i] = span, memo->radius[i] = *radius, memo->angle[i] = *angle, memo->ok[i] = ok;
  return ok;
}

/* A growth of the part from one start cycle. Each further cycle is taken
   when it has atoms placed: with one, it is drawn as a polygon there; with
   more, each run of its unplaced atoms is closed between the placed atoms
   on either side, on an arc of unit bonds on the side its crowding
   prefers; digit i (base 3) of a variant puts the i-th run on the other
   side (1) or straight across (2) instead. A cycle that holds double bonds
   to be drawn in a configuration gets turns that show them (pattern 0 or
   1, as PlanTurns). Which cycle comes next and which atoms a step places
   depend only on which atoms are placed, so the steps are planned once and
   the variants share the steps before their first different digit. */
typedef struct Step {
  int32_t s, k;   /* the cycle and the position in it of the placed atom the step starts from */
  int32_t run;    /* unplaced atoms of a run; 0 for a polygon */
} Step;
#define MAXGROWSTEPS (MAXATOMS + MAXCYCLEWORDS)
#define MAXVARIANTS 81 /* 3 to the power VARIED_RUNS + 1 */

/* The steps of a growth from cycle first; returns how many (*runs of them
   runs, each a choice of a variant). */
static int32_t PlanGrowth(const Part *p, const int32_t *store, int32_t first, Step *steps, int32_t *runs)
{
  bool drawn[MAXREDCYC + 1] = {false};
  uint8_t placed[MAXATOMS + 1] = {0};
  int32_t s0 = p->cyc[first], n0 = CycleLen(store, s0), nsteps = 0;
  for (int32_t k = 0; k < n0; k++) placed[CycleAtom(store, s0, k)] = 1;
  drawn[first] = true;
  *runs = 0;
  for (;;) {
    int32_t next = -1, bestPlaced = 0, bestOpen = 0;
    for (int32_t c = 0; c < p->ncyc; c++) {
      if (drawn[c]) continue;
      int32_t s = p->cyc[c], len = CycleLen(store, s), count = 0;
      for (int32_t k = 0; k < len; k++) count += placed[CycleAtom(store, s, k)];
      if (count == len) {
        drawn[c] = true;
        continue;
      }
      if (count == 0) continue;
      if (next < 0 || count > bestPlaced || (count == bestPlaced && len - count < bestOpen))
        next = c, bestPlaced = count, bestOpen = len - count;
    }
    if (next < 0) break;
    drawn[next] = true;
    int32_t s = p->cyc[next], len = CycleLen(store, s);
    if (bestPlaced == 1) {
      /* Drawn at its placed atom, and again at each placed atom after it. */
      for (int32_t k = 0; k < len; k++) {
        if (!placed[CycleAtom(store, s, k)]) continue;
        steps[nsteps++] = (Step){s, k, 0};
        for (int32_t m = 0; m < len; m++) placed[CycleAtom(store, s, m)] = 1;
      }
      continue;
    }
    for (int32_t k = 0; k < len; k++) {
      if (!placed[CycleAtom(store, s, k)] || placed[CycleAtom(store, s, (k + 1) % len)]) continue;
      int32_t run = 0;
      while (!placed[CycleAtom(store, s, (k + 1 + run) % len)]) run++;
      for (int32_t i = 1; i <= run; i++) placed[CycleAtom(store, s, (k + i) % len)] = 1;
      steps[nsteps++] = (Step){s, k, run};
      (*runs)++;
    }
  }
  return nsteps;
}

/* The start cycle of a growth, as a regular polygon or in the turns of
   its configured double bonds. */
static void StartGrowth(const Part *p, const int32_t *store, int32_t first, int pattern, Draft *d)
{
  memset(d->placed, 0, sizeof d->placed);
  int32_t s0 = p->cyc[first], n0 = CycleLen(store, s0);
  double X[MAXATOMS + 2], Y[MAXATOMS + 2], D[MAXATOMS + 2];
  if (ConfiguredPolygon(p, store, s0, pattern, d)) return;
  spiro(1.5708, 0.0, 0.0, 1.0, n0, X, Y, D);
  for (int32_t k = 0; k < n0; k++) {
    int32_t a = CycleAtom(store, s0, k);
    d->x[a] = X[k + 1], d->y[a] = Y[k + 1], d->placed[a] = 1;
  }
}

/* The three placements of a run (AX, AY rows 0 and 1 on arcs, 2 straight
   across) and the arc its crowding prefers. */
static int RunPlacements(const Part *p, const int32_t *store, const Step *st, ArcMemo *memo, const Draft *d,
                         double AX[3][MAXATOMS + 2], double AY[3][MAXATOMS + 2])
{
  int32_t len = CycleLen(store, st->s), run = st->run;
  int32_t before = CycleAtom(store, st->s, st->k), after = CycleAtom(store, st->s, (st->k + 1 + run) % len);
  double chord[MAXATOMS + 1], cx, cy;
  for (int32_t i = 0; i <= run; i++) chord[i] = 1.0;
  double crowd[2], R, theta, span = hypot(d->x[after] - d->x[before], d->y[after] - d->y[before]);
  bool arc = UnitArc(memo, chord, run + 1, span, &R, &theta);
  double px[MAXATOMS + 1], py[MAXATOMS + 1];
  int32_t placed = PlacedPositions(p, d, px, py);
  for (int side = 0; side < 2; side++) {
    int sgn = side == 0 ? 1 : -1;
    if (arc)
      PlaceSolvedArc(d->x[before], d->y[before], d->x[after], d->y[after], chord, run + 1, sgn, 0.0, R, theta,
                     AX[side], AY[side], &cx, &cy);
    else
      BentRun(d->x[before], d->y[before], d->x[after], d->y[after], run + 1, sgn, AX[side], AY[side]);
    crowd[side] = PointsCrowding(px, py, placed, AX[side], AY[side], 1, run);
  }
  StraightRun(d->x[before], d->y[before], d->x[after], d->y[after], run + 1, AX[2], AY[2]);
  return crowd[1] < crowd[0] ? 1 : 0;
}

/* Places the run in the placement the digit asks for. */
static void PlaceRun(const Part *p, const int32_t *store, const Step *st, int preferred, uint32_t digit, int pattern,
                     double AX[3][MAXATOMS + 2], double AY[3][MAXATOMS + 2], Draft *d)
{
  int32_t len = CycleLen(store, st->s), run = st->run;
  int take = digit == 2 ? 2 : digit == 1 ? 1 - preferred : preferred;
  double X[MAXATOMS + 2], Y[MAXATOMS + 2];
  memcpy(X, AX[take], sizeof(double) * (size_t)(run + 2));
  memcpy(Y, AY[take], sizeof(double) * (size_t)(run + 2));
  if (take < 2 && p->ncfg > 0) {
    int32_t vert[MAXATOMS + 2];
    double chord[MAXATOMS + 1];
    for (int32_t i = 0; i <= run; i++) chord[i] = 1.0;
    for (int32_t i = 0; i <= run + 1; i++) vert[i] = CycleAtom(store, st->s, (st->k + i) % len);
    ConfiguredRun(p, vert, chord, run + 1, pattern, X, Y);
  }
  for (int32_t i = 1; i <= run; i++) {
    int32_t a = CycleAtom(store, st->s, (st->k + i) % len);
    d->x[a] = X[i], d->y[a] = Y[i], d->placed[a] = 1;
  }
}

/* Grows the variants from step 'from' on, the growth so far in d, its
   choices so far making the variant number 'variant' (the next digit
   weighing 'weight'); the first 'varied' runs take each digit, the others
   the preferred arc. Each finished variant goes to leaves[variant]. */
static void GrowVariants(const Part *p, const int32_t *store, const Step *steps, int32_t nsteps, int32_t from,
                         int32_t varied, uint32_t variant, uint32_t weight, int pattern, ArcMemo *memo, Draft *d,
                         Draft *leaves)
{
  double AX[3][MAXATOMS + 2], AY[3][MAXATOMS + 2];
  for (int32_t i = from; i < nsteps; i++) {
    const Step *st = &steps[i];
    if (st->run == 0) {
      PolygonAt(p, d, store, st->s, st->k);
      continue;
    }
    int preferred = RunPlacements(p, store, st, memo, d, AX, AY);
    if (varied == 0) {
      PlaceRun(p, store, st, preferred, 0, pattern, AX, AY, d);
      continue;
    }
    Draft grown;
    for (uint32_t digit = 0; digit < 3; digit++) {
      CopyDraft(&grown, d, p);
      PlaceRun(p, store, st, preferred, digit, pattern, AX, AY, &grown);
      GrowVariants(p, store, steps, nsteps, i + 1, varied - 1, variant + digit * weight, 3u * weight, pattern, memo,
                   &grown, leaves);
    }
    return;
  }
  CopyDraft(&leaves[variant], d, p);
}

/* ------------------------------------------------------- drawing a part */

typedef struct Work {
  Draft trial, kept[KEPT], pool[POOL];
  Draft leaves[MAXVARIANTS]; /* the variants of one growth */
  Step steps[MAXGROWSTEPS];
  int32_t nkept;
  ArcMemo arcs;
  RelaxSpace *space;
} Work;

/* A fingerprint of a drawing of the part, to the third decimal, the same
   for the same drawing turned, moved or mirrored as a whole (a ring system
   is placed in the layout either way round). */
static uint64_t Signature(const Part *p, const Draft *d)
{
  int32_t a0 = p->atom[0], a1 = p->atom[1];
  double ux = d->x[a1] - d->x[a0], uy = d->y[a1] - d->y[a0], len = hypot(ux, uy);
  if (len < 1e-9) len = 1.0;
  ux /= len, uy /= len;
  uint64_t sig = 0, mirrored = 0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    double vx = d->x[a] - d->x[a0], vy = d->y[a] - d->y[a0];
    int64_t along = llround(1000.0 * (vx * ux + vy * uy)), across = llround(1000.0 * (vy * ux - vx * uy));
    sig = sig * 1000003u + (uint64_t)along * 7919u + (uint64_t)across;
    mirrored = mirrored * 1000003u + (uint64_t)along * 7919u + (uint64_t)-across;
  }
  return sig < mirrored ? sig : mirrored;
}

/* The fingerprints of the growths weighed, the first MAXSEEN of them, in
   an open-addressed table. */
#define SEENSLOTS (2 * MAXSEEN)
typedef struct Seen {
  int32_t count;
  uint64_t sig[SEENSLOTS];
  uint8_t used[SEENSLOTS];
} Seen;

/* True when the fingerprint has not been seen before; it is then taken in
   while there is room. */
static bool FirstSeen(Seen *s, uint64_t sig)
{
  uint32_t slot = (uint32_t)((sig ^ (sig >> 29)) * 0x9E3779B97F4A7C15u >> 40) % SEENSLOTS;
  while (s->used[slot]) {
    if (s->sig[slot] == sig) return false;
    slot = (slot + 1) % SEENSLOTS;
  }
  if (s->count < MAXSEEN) s->used[slot] = 1, s->sig[slot] = sig, s->count++;
  return true;
}

/* The highest score of n drawings. */
static double Worst(const Draft *d, int32_t n)
{
  double worst = 0.0;
  for (int32_t i = 0; i < n; i++) worst = d[i].score > worst ? d[i].score : worst;
  return worst;
}

/* Keeps the drawing among the 'room' best so far in kept[]. */
static void Keep(const Part *p, Draft *kept, int32_t *nkept, int32_t room, const Draft *d)
{
  int32_t worst = 0;
  if (*nkept < room) {
    CopyDraft(&kept[(*nkept)++], d, p);
    return;
  }
  for (int32_t i = 1; i < room; i++)
    if (kept[i].score > kept[worst].score) worst = i;
  if (d->score < kept[worst].score) CopyDraft(&kept[worst], d, p);
}

/* Takes a scored drawing into the best one, and into the best one that has
   no more crossings and blocked substituents than 'limit' (when given). */
static void Consider(const Part *p, const Draft *d, const Measures *m, Draft *best, Draft *safe,
                     const Measures *limit)
{
  if (d->score < best->score) CopyDraft(best, d, p);
  if (safe != NULL && m->crossings <= limit->crossings && m->blocked <= limit->blocked && m->wrong <= limit->wrong &&
      d->score < safe->score)
    CopyDraft(safe, d, p);
}

/* The best drawing of a part found: its present drawing (when given), that
   drawing relaxed, and growths from each start cycle with the placements
   of their first runs varied, relaxed. With a present drawing, *safe
   receives the best one that has no more crossings and blocked
   substituents than it. */
static void DrawPart(const Part *p, const int32_t *store, const Draft *given, Work *w, Draft *best, Draft *safe)
{
  int32_t nkept = 0;
  Measures limit = {0, 0, 0, 0.0, 0.0, 0.0, 0.0};
  best->score = 1.0e300;
  w->arcs.count = w->arcs.next = 0;
  if (given != NULL) {
    limit = Measure(p, store, given);
    CopyDraft(best, given, p);
    best->score = Score(&limit);
    CopyDraft(safe, best, p);
  }
  /* Start cycles: the longest first. */
  int32_t order[MAXREDCYC + 1];
  for (int32_t c = 0; c < p->ncyc; c++) order[c] = c;
  for (int32_t i = 1; i < p->ncyc; i++)
    for (int32_t j = i; j > 0 && CycleLen(store, p->cyc[order[j - 1]]) < CycleLen(store, p->cyc[order[j]]); j--) {
      int32_t t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  int32_t starts = p->ncyc < MAXSTARTS ? p->ncyc : MAXSTARTS;
  bool clean = false;
  Seen seen;
  seen.count = 0;
  memset(seen.used, 0, sizeof seen.used);
  int patterns = p->ncfg > 0 ? 2 : 1;
  bool large = p->n > SHORT_RELAX_ATOMS;
  for (int32_t st = 0; st < starts * patterns; st++) {
    int pattern = st % patterns;
    int32_t choices, npool = 0;
    int32_t nsteps = PlanGrowth(p, store, order[st / patterns], w->steps, &choices);
    uint32_t variants = 1u;
    int32_t varied = p->n <= SMALL_PART ? VARIED_RUNS + 1 : VARIED_RUNS;
    if (varied > choices) varied = choices;
    for (int32_t i = 0; i < varied; i++) variants *= 3u;
    StartGrowth(p, store, order[st / patterns], pattern, &w->trial);
    GrowVariants(p, store, w->steps, nsteps, 0, varied, 0u, 1u, pattern, &w->arcs, &w->trial, w->leaves);
    for (uint32_t variant = 0; variant < variants; variant++) {
      Draft *grown = &w->leaves[variant];
      /* Variants often grow the same drawing (a run whose other side is
         the same arc, a start ring like one tried): each is weighed once. */
      uint64_t sig = Signature(p, grown);
      if (!FirstSeen(&seen, sig)) continue;
      /* Growths are pooled by their shape alone; room for substituents is
         weighed for the pooled ones. A growth that cannot enter the pool
         is not measured in full, nor one of a large part that could not
         be kept (room only adds to its score). */
      double bound = npool < POOL ? HUGE_VAL : Worst(w->pool, npool);
      if (large && nkept == KEPT_LARGE && Worst(w->kept, nkept) < bound) bound = Worst(w->kept, nkept);
      bool cut;
      Measures m = MeasureOf(p, store, grown, false, bound, large ? LARGE_SLACK : 0.0, false, &cut);
      grown->score = Score(&m);
      if (large) grown->score -= BOND_PENALTY * m.bonds + ANGLE_PENALTY * m.angles;
      Keep(p, w->pool, &npool, POOL, grown);
    }
    /* The best growths of this start ring: those of small parts are ranked
       after a short relaxation (an arc that runs into other atoms often
       only needs it), those of large parts as grown. */
    if (!large) {
      Draft *relaxed[POOL];
      for (int32_t i = 0; i < npool; i++) relaxed[i] = &w->pool[i];
      RelaxAll(p, store, relaxed, npool, w->space, SHORT_RELAX_SWEEPS);
    }
    for (int32_t i = 0; i < npool; i++) {
      /* What could not be kept is measured no further than it takes to
         tell (and to tell whether it is clean). */
      double bound = HUGE_VAL;
      if (nkept == (large ? KEPT_LARGE : KEPT) && Worst(w->kept, nkept) > 0.0) bound = Worst(w->kept, nkept);
      if (large && w->pool[i].score >= bound + LARGE_SLACK && !PlainSearch()) continue;
      bool cut;
      Measures m = MeasureOf(p, store, &w->pool[i], true, bound, large ? LARGE_SLACK : 0.0, true, &cut);
      w->pool[i].score = Score(&m);
      if (large) {
        w->pool[i].score -= BOND_PENALTY * m.bonds + ANGLE_PENALTY * m.angles;
        Keep(p, w->kept, &nkept, KEPT_LARGE, &w->pool[i]);
        continue;
      }
      Keep(p, w->kept, &nkept, KEPT, &w->pool[i]);
      clean = clean || (m.crossings == 0 && m.blocked == 0 && m.wrong == 0 && m.close == 0.0 && m.bonds < CLEAN_BONDS);
    }
    /* A start ring that gave a clean drawing is enough. */
    if (clean) break;
  }
  w->nkept = nkept;
  /* The present drawing relaxed, and the kept growths, relaxed side by
     side; each is then weighed in that order. */
  Draft *relaxed[KEPT + 1];
  int32_t nrelaxed = 0;
  if (given != NULL) CopyDraft(&w->trial, given, p), relaxed[nrelaxed++] = &w->trial;
  for (int32_t i = 0; i < nkept; i++) relaxed[nrelaxed++] = &w->kept[i];
  RelaxAll(p, store, relaxed, nrelaxed, w->space, RELAX_SWEEPS);
  if (given != NULL) {
    Measures m = Measure(p, store, &w->trial);
    w->trial.score = Score(&m);
    Consider(p, &w->trial, &m, best, safe, &limit);
  }
  for (int32_t i = 0; i < nkept; i++) {
    Measures m = Measure(p, store, &w->kept[i]);
    w->kept[i].score = Score(&m);
    Consider(p, &w->kept[i], &m, best, given != NULL ? safe : NULL, &limit);
  }
}

/* ----------------------------------------------------------- large rings */

typedef struct Blocks {
  int32_t count;
  int32_t of[MAXATOMS + 1];     /* block of small rings per atom, 0 for none */
  bool placed[MAXREDCYC + 2];
  Draft frame;                  /* every block drawn in a frame of its own (blocks share no atom) */
} Blocks;

/* Crossings among the part's bonds whose atoms are both placed. */
static int32_t PlacedCrossings(const Part *p, const Draft *d)
{
  int32_t count = 0;
  for (int32_t i = 0; i < p->nb; i++) {
    int32_t a = p->ba[i], b = p->bb[i];
    if (!d->placed[a] || !d->placed[b]) continue;
    for (int32_t j = i + 1; j < p->nb; j++) {
      int32_t c = p->ba[j], e = p->bb[j];
      if (!d->placed[c] || !d->placed[e] || a == c || a == e || b == c || b == e) continue;
      count += SegmentsCross(d->x[a], d->y[a], d->x[b], d->y[b], d->x[c], d->y[c], d->x[e], d->y[e]);
    }
  }
  return count;
}

/* Crowding of the atoms flagged 'fresh' against those placed before. */
static double FreshCrowding(const Part *p, const Draft *d, const uint8_t *fresh)
{
  double c = 0.0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    if (!fresh[a]) continue;
    for (int32_t j = 0; j < p->n; j++) {
      int32_t b = p->atom[j];
      if (!d->placed[b] || fresh[b]) continue;
      double d2 = (d->x[a] - d->x[b]) * (d->x[a] - d->x[b]) + (d->y[a] - d->y[b]) * (d->y[a] - d->y[b]);
      c += 1.0 / (d2 > 0.0001 ? d2 : 0.0001);
    }
  }
  return c;
}

/* Puts block b rigidly on the arc: its entry atom on (ex, ey) and its exit
   atom on (xx, xy) (or, when they are one atom, its bulk pointing away from
   the arc's centre), mirrored or not, whichever lies outside the arc's
   circle and crowds the placed atoms less. */
static void PlaceBlock(const Part *p, const Blocks *bl, int32_t b, int32_t entry, int32_t exit, double ex, double ey,
                       double xx, double xy, double cx, double cy, double radius, Draft *d, uint8_t *fresh)
{
  const Draft *f = &bl->frame;
  double fcx = 0.0, fcy = 0.0;
  int32_t members = 0;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    if (bl->of[a] != b) continue;
    fcx += f->x[a], fcy += f->y[a], members++;
  }
  fcx /= members, fcy /= members;
  double bestScore = 0.0, bestPhi = 0.0;
  int bestMirror = 1;
  for (int m = 0; m < 2; m++) {
    double ms = m == 0 ? 1.0 : -1.0, phi;
    if (entry != exit)
      phi = atan2(xy - ey, xx - ex) - atan2(ms * (f->y[exit] - f->y[entry]), f->x[exit] - f->x[entry]);
    else
      phi = atan2(ey - cy, ex - cx) - atan2(ms * (fcy - f->y[entry]), fcx - f->x[entry]);
    double c = cos(phi), s = sin(phi);
    double vx = fcx - f->x[entry], vy = ms * (fcy - f->y[entry]);
    double gx = ex + c * vx - s * vy, gy = ey + s * vx + c * vy;
    double score = hypot(gx - cx, gy - cy) < radius ? 1.0e6 : 0.0;
    for (int32_t i = 0; i < p->n; i++) {
      int32_t a = p->atom[i];
      if (bl->of[a] != b) continue;
      double ux = f->x[a] - f->x[entry], uy = ms * (f->y[a] - f->y[entry]);
      double px = ex + c * ux - s * uy, py = ey + s * ux + c * uy;
      for (int32_t j = 0; j < p->n; j++) {
        int32_t o = p->atom[j];
        if (!d->placed[o] || bl->of[o] == b) continue;
        double d2 = (px - d->x[o]) * (px - d->x[o]) + (py - d->y[o]) * (py - d->y[o]);
        score += 1.0 / (d2 > 0.0001 ? d2 : 0.0001);
      }
    }
    if (m == 0 || score < bestScore) bestScore = score, bestPhi = phi, bestMirror = m == 0 ? 1 : -1;
  }
  double c = cos(bestPhi), s = sin(bestPhi);
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    if (bl->of[a] != b) continue;
    double ux = f->x[a] - f->x[entry], uy = bestMirror * (f->y[a] - f->y[entry]);
    d->x[a] = ex + c * ux - s * uy, d->y[a] = ey + s * ux + c * uy;
    d->placed[a] = 1, fresh[a] = 1;
  }
}

/* Closes one large cycle round what is placed: each run of unplaced atoms
   goes on a circular arc between the placed atoms at its ends, unplaced
   blocks riding on it as chords, on the side with fewer crossings and less
   crowding. False when a run cannot be placed so. */
static bool CloseLargeCycle(const Part *p, const int32_t *store, int32_t s, Blocks *bl, Draft *d, Draft trial[2])
{
  int32_t len = CycleLen(store, s);
  for (int32_t k = 0; k < len; k++) {
    int32_t before = CycleAtom(store, s, k);
    if (!d->placed[before] || d->placed[CycleAtom(store, s, (k + 1) % len)]) continue;
    int32_t run = 0;
    while (run < len && !d->placed[CycleAtom(store, s, (k + 1 + run) % len)]) run++;
    int32_t after = CycleAtom(store, s, (k + 1 + run) % len);

    /* Vertices of the arc: free atoms, and the entry and exit atoms of
       each block on the way. */
    int32_t vert[MAXATOMS + 2], blockAt[MAXATOMS + 2], nv = 0;
    double chord[MAXATOMS + 2];
    bool used[MAXREDCYC + 2] = {false};
    vert[nv] = before, blockAt[nv++] = 0;
    for (int32_t i = 0; i < run;) {
      int32_t a = CycleAtom(store, s, (k + 1 + i) % len), b = bl->of[a];
      if (b == 0) {
        chord[nv - 1] = 1.0, vert[nv] = a, blockAt[nv++] = 0;
        i++;
        continue;
      }
      if (used[b] || bl->placed[b]) return false; /* the cycle enters the block twice */
      used[b] = true;
      int32_t j = i;
      while (j + 1 < run && bl->of[CycleAtom(store, s, (k + 2 + j) % len)] == b) j++;
      int32_t exit = CycleAtom(store, s, (k + 1 + j) % len);
      chord[nv - 1] = 1.0, vert[nv] = a, blockAt[nv++] = b;
      if (exit != a) {
        chord[nv - 1] = hypot(bl->frame.x[exit] - bl->frame.x[a], bl->frame.y[exit] - bl->frame.y[a]);
        vert[nv] = exit, blockAt[nv++] = -b;
      }
      i = j + 1;
    }
    chord[nv - 1] = 1.0, vert[nv] = after, blockAt[nv++] = 0;

    int32_t nbr[MAXNBRS];
    double gap, centreDir = GapDirection(d->x, d->y, before, nbr, PlacedNbrs(p, d, before, nbr), &gap);
    double bestScore = 0.0;
    bool any = false;
    for (int trialNo = 0; trialNo < 4; trialNo++) {
      /* Either side, and for double bonds to be drawn in a configuration
         both patterns of turns. */
      int side = trialNo % 2 == 0 ? 1 : -1, pattern = trialNo / 2;
      double X[MAXATOMS + 2], Y[MAXATOMS + 2], cx, cy;
      if (!PlaceArc(d->x[before], d->y[before], d->x[after], d->y[after], chord, nv - 1, side, centreDir, X, Y, &cx, &cy))
        continue;
      if (!ConfiguredRun(p, vert, chord, nv - 1, pattern, X, Y) && pattern > 0) continue;
      CopyDraft(trial, d, p);
      uint8_t fresh[MAXATOMS + 1] = {0};
      double radius = hypot(X[0] - cx, Y[0] - cy);
      for (int32_t v = 1; v < nv - 1; v++) {
        if (blockAt[v] < 0) continue;
        int32_t a = vert[v];
        if (blockAt[v] == 0) {
          trial->x[a] = X[v], trial->y[a] = Y[v], trial->placed[a] = 1, fresh[a] = 1;
          continue;
        }
        bool single = blockAt[v + 1] != -blockAt[v];
        int32_t exit = single ? a : vert[v + 1];
        double xx = single ? X[v] : X[v + 1], xy = single ? Y[v] : Y[v + 1];
        PlaceBlock(p, bl, blockAt[v], a, exit, X[v], Y[v], xx, xy, cx, cy, radius, trial, fresh);
      }
      double score = CROSSING_PENALTY * PlacedCrossings(p, trial) + CONFIG_PENALTY * WrongPlaced(p, trial) +
                     CLOSE_PENALTY * PlacedSpotCrowding(p, trial) + FreshCrowding(p, trial, fresh);
      if (!any || score < bestScore) {
        bestScore = score, any = true;
        trial[0].score = score;
        CopyDraft(&trial[1], &trial[0], p);
      }
    }
    if (!any) return false;
    CopyDraft(d, &trial[1], p);
    for (int32_t v = 1; v < nv - 1; v++)
      if (blockAt[v] > 0) bl->placed[blockAt[v]] = true;
  }
  return true;
}

/* Draws a system with large rings: blocks of small rings first, each in a
   frame of its own, then the large cycles closed round them one by one,
   the longest first, then those with the most atoms placed. */
static bool DrawLarge(const CTBlk *ct, const Wanted *want, const Part *p, const int32_t *store, const Draft *given,
                      Work *w, Part *sub,
                      Blocks *bl, Draft *d, Draft *scratch)
{
  /* Blocks: small cycles that share atoms, joined. */
  int32_t parent[MAXREDCYC + 1];
  for (int32_t c = 0; c < p->ncyc; c++) parent[c] = c;
  for (int32_t c = 0; c < p->ncyc; c++) {
    if (CycleLen(store, p->cyc[c]) > SMALLRING) continue;
    for (int32_t e = c + 1; e < p->ncyc; e++) {
      if (CycleLen(store, p->cyc[e]) > SMALLRING) continue;
      bool share = false;
      for (int32_t k = 0; k < CycleLen(store, p->cyc[e]) && !share; k++)
        share = InCycle(store, p->cyc[c], CycleAtom(store, p->cyc[e], k));
      if (!share) continue;
      int32_t a = c, b = e;
      while (parent[a] != a) a = parent[a];
      while (parent[b] != b) b = parent[b];
      if (a != b) parent[b] = a;
    }
  }
  int32_t label[MAXREDCYC + 1] = {0};
  memset(bl->of, 0, sizeof bl->of);
  memset(bl->placed, 0, sizeof bl->placed);
  bl->count = 0;
  int32_t largest = -1;
  for (int32_t c = 0; c < p->ncyc; c++) {
    int32_t len = CycleLen(store, p->cyc[c]);
    if (len > SMALLRING) {
      if (largest < 0 || len > CycleLen(store, p->cyc[largest])) largest = c;
      continue;
    }
    int32_t root = c;
    while (parent[root] != root) root = parent[root];
    if (label[root] == 0) label[root] = ++bl->count;
  }
  if (largest < 0) return false;
  for (int32_t blk = 1; blk <= bl->count; blk++) {
    sub->ncyc = 0;
    for (int32_t c = 0; c < p->ncyc; c++) {
      int32_t root = c;
      while (parent[root] != root) root = parent[root];
      if (CycleLen(store, p->cyc[c]) <= SMALLRING && label[root] == blk) sub->cyc[sub->ncyc++] = p->cyc[c];
    }
    BuildPart(ct, store, NULL, want, sub);
    DrawPart(sub, store, given, w, scratch, &scratch[1]);
    for (int32_t i = 0; i < sub->n; i++) {
      int32_t a = sub->atom[i];
      bl->of[a] = blk;
      bl->frame.x[a] = scratch->x[a], bl->frame.y[a] = scratch->y[a];
    }
  }

  /* The longest large cycle: from its first block, or as a regular polygon. */
  memset(d->placed, 0, sizeof d->placed);
  int32_t s0 = p->cyc[largest], n0 = CycleLen(store, s0), first = 0;
  for (int32_t k = 0; k < n0 && first == 0; k++) first = bl->of[CycleAtom(store, s0, k)];
  if (first != 0) {
    for (int32_t i = 0; i < p->n; i++) {
      int32_t a = p->atom[i];
      if (bl->of[a] != first) continue;
      d->x[a] = bl->frame.x[a], d->y[a] = bl->frame.y[a], d->placed[a] = 1;
    }
    bl->placed[first] = true;
  } else if (!ConfiguredPolygon(p, store, s0, 0, d)) {
    double X[MAXATOMS + 2], Y[MAXATOMS + 2], D[MAXATOMS + 2];
    spiro(1.5708, 0.0, 0.0, 1.0, n0, X, Y, D);
    for (int32_t k = 0; k < n0; k++) {
      int32_t a = CycleAtom(store, s0, k);
      d->x[a] = X[k + 1], d->y[a] = Y[k + 1], d->placed[a] = 1;
    }
  }
  bool done[MAXREDCYC + 1] = {false};
  for (int32_t next = largest; next >= 0;) {
    done[next] = true;
    if (!CloseLargeCycle(p, store, p->cyc[next], bl, d, scratch)) return false;
    next = -1;
    int32_t most = 0;
    for (int32_t c = 0; c < p->ncyc; c++) {
      if (done[c] || CycleLen(store, p->cyc[c]) <= SMALLRING) continue;
      int32_t placed = 0;
      for (int32_t k = 0; k < CycleLen(store, p->cyc[c]); k++) placed += d->placed[CycleAtom(store, p->cyc[c], k)];
      if (placed > most) most = placed, next = c;
    }
  }
  for (int32_t i = 0; i < p->n; i++)
    if (!d->placed[p->atom[i]]) return false;
  return true;
}

/* ----------------------------------------------------------------- driver */

typedef struct Redraw {
  Part part, sub;
  Blocks blocks;
  Draft given, best, safe, other, scratch[2];
  Work work;
} Redraw;

/* Keeps a drawing of the part as an alternative: positions, and directions
   into the widest free angle of each atom. */
static void Hold(const Part *p, const Draft *d, Redrawn *out, int32_t alt)
{
  Boxes box;
  MakeBoxes(p, d, &box);
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    double gap;
    out->x[alt][a] = d->x[a], out->y[alt][a] = d->y[a], out->changed[alt][a] = 1;
    if (!SubstituentRoom(p, d, &box, a, &out->dir[alt][a]))
      out->dir[alt][a] = GapDirection(d->x, d->y, a, p->nbr[a], p->deg[a], &gap);
  }
}

/* Alternative 'from' of the part held again as alternative alt. */
static void HoldAgain(const Part *p, Redrawn *out, int32_t from, int32_t alt)
{
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atom[i];
    out->x[alt][a] = out->x[from][a], out->y[alt][a] = out->y[from][a], out->changed[alt][a] = 1;
    out->dir[alt][a] = out->dir[from][a];
  }
}

int RedrawRingSystems(const CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want, Redrawn *out)
{
  Redraw *rd = NULL;
  const int32_t *store = r->store;
  memset(out->changed, 0, sizeof out->changed);
  out->count = 0;
  bool any = false;
  int32_t distinct = 0; /* alternatives that differ, beyond the first */
  for (int32_t sys = 1; sys <= ct->nringsys; sys++) {
    if (rd == NULL) {
      /* Every field is written before it is read: no need to clear the lot. */
      rd = malloc(sizeof(Redraw));
      if (rd == NULL) return COORDI_NO_MEMORY;
      rd->work.space = NULL;
    }
    Part *p = &rd->part;
    p->ncyc = 0;
    for (int32_t c = 1; c <= ct->nredcyc; c++)
      if (r->cycSys[c] == sys) p->cyc[p->ncyc++] = r->redStart[c];
    if (p->ncyc == 0) continue;
    BuildPart(ct, store, faces, want, p);
    Draft *given = &rd->given;
    memset(given->placed, 0, sizeof given->placed);
    for (int32_t i = 0; i < p->n; i++) {
      int32_t a = p->atom[i];
      given->x[a] = ct->x[a], given->y[a] = ct->y[a], given->placed[a] = 1;
    }
    Measures limit = Measure(p, store, given);
    if (Sound(p, given, &limit)) continue;
    given->score = Score(&limit);

    if (rd->work.space == NULL) {
      rd->work.space = malloc(sizeof(RelaxSpace));
      if (rd->work.space == NULL) {
        free(rd);
        return COORDI_NO_MEMORY;
      }
      rd->work.space->cleared = 0;
    }
    /* Large rings round blocks of small ones first: the blocks are drawn
       with the same working space as the whole part after them. */
    bool large = false, small = false;
    for (int32_t c = 0; c < p->ncyc; c++) {
      large = large || CycleLen(store, p->cyc[c]) > SMALLRING;
      small = small || CycleLen(store, p->cyc[c]) <= SMALLRING;
    }
    bool arcs = large && small && DrawLarge(ct, want, p, store, given, &rd->work, &rd->sub, &rd->blocks, &rd->other,
                                             rd->scratch);
    DrawPart(p, store, given, &rd->work, &rd->best, &rd->safe);
    int32_t ncand = rd->work.nkept;
    const Draft *cand[KEPT + 1];
    for (int32_t i = 0; i < ncand; i++) cand[i] = &rd->work.kept[i];
    if (arcs) {
      for (int round = 0; round < 2; round++) {
        if (round == 1) Relax(p, store, &rd->other, rd->work.space, RELAX_SWEEPS);
        Measures m = Measure(p, store, &rd->other);
        rd->other.score = Score(&m);
        Consider(p, &rd->other, &m, &rd->best, &rd->safe, &limit);
      }
      cand[ncand++] = &rd->other;
    }
    bool bestTaken = rd->best.score < given->score, safeTaken = rd->safe.score < given->score;
    uint64_t sig[REDRAWN_ALTERNATIVES];
    if (bestTaken) Hold(p, &rd->best, out, 0), any = true, sig[0] = Signature(p, &rd->best);
    if (safeTaken) Hold(p, &rd->safe, out, 1), sig[1] = Signature(p, &rd->safe);
    if (bestTaken != safeTaken || (safeTaken && rd->safe.score != rd->best.score)) distinct = distinct > 2 ? distinct : 2;
    if (!bestTaken) continue;
    if (!safeTaken) sig[1] = sig[0];
    /* The next best drawings, each unlike those held, best first. */
    for (int32_t i = 1; i < ncand; i++)
      for (int32_t j = i; j > 0 && cand[j - 1]->score > cand[j]->score; j--) {
        const Draft *t = cand[j];
        cand[j] = cand[j - 1];
        cand[j - 1] = t;
      }
    int32_t alt = 2;
    for (int32_t i = 0; i < ncand && alt < REDRAWN_ALTERNATIVES; i++) {
      if (cand[i]->score >= given->score) break;
      uint64_t s = Signature(p, cand[i]);
      bool known = false;
      for (int32_t k = 0; k < alt && !known; k++) known = sig[k] == s;
      if (known) continue;
      Hold(p, cand[i], out, alt);
      sig[alt++] = s;
      distinct = distinct > alt ? distinct : alt;
    }
    for (; alt < REDRAWN_ALTERNATIVES; alt++) HoldAgain(p, out, 0, alt);
  }
  out->count = !any ? 0 : distinct > 1 ? distinct : 1;
  if (rd != NULL) {
    free(rd->work.space);
    free(rd);
  }
  return COORDI_OK;
}

void ApplyRedrawn(CTBlk *ct, const Redrawn *rd, int32_t alt)
{
  for (int32_t a = 1; a <= ct->natoms; a++)
    if (rd->changed[alt][a]) ct->x[a] = rd->x[alt][a], ct->y[a] = rd->y[alt][a], ct->dir[a] = rd->dir[alt][a];
}
