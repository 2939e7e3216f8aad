/* Explicit hydrogens placed around a laid-out skeleton. Drawn as atoms of
   the layout, hydrogens crowd the ring systems and the overlap repair: a
   ring atom's hydrogens take the room its ring drawing is judged by, and
   the repair stretches bonds to part hydrogens of neighbouring atoms. So
   the skeleton is laid out alone, and each hydrogen is put at bond length
   into the widest angle its atom's bonds leave. */
#include "Hydrogens.h"

#include <math.h>

#include "RingLayout.h"
#include "RingRedraw.h"

#define ELEMENT_H 1
#define ELEMENT_D 127
#define ELEMENT_T 128
#define H_CLOSE 0.5          /* a hydrogen nearer than this to another atom looks for room */
#define ON_BOND 0.25         /* an atom nearer than this to a hydrogen's bond lies on it */
#define CROSSING_COST 1000.0 /* a crossing or an atom on the bond outweighs any crowding */
#define SCAN_STEPS 180       /* directions tried for a hydrogen without room, 2 degrees apart */
#define PASSES 3
#define SET_TURNS 3          /* turns of a set of hydrogens on one bond, each way */
#define OWN_WEIGHT 10.0     /* crowding by the atom's own neighbours against that by other atoms */
#define MIN_BOND_ANGLE (25.0 * LAYOUT_PI / 180.0)

static bool IsHydrogen(int16_t element)
{
  return element == ELEMENT_H || element == ELEMENT_D || element == ELEMENT_T;
}

bool TerminalHydrogen(const CTBlk *ct, int32_t a)
{
  return IsHydrogen(ct->element[a]) && ct->nbrCount[a] == 1 && !IsHydrogen(ct->element[ct->nbr[a][1]]);
}

typedef struct Placing {
  CTBlk *ct;
  int32_t atoms[MAXATOMS], n; /* the fragment's atoms */
  bool placed[MAXATOMS + 1];  /* the skeleton and the hydrogens placed so far */
  enum {
    SIDES_ANY,    /* a hydrogen may go anywhere round its atom */
    SIDES_ACROSS, /* at a double bond only across it from the atom's other substituents */
    SIDES_KEPT    /* at a double bond only on the side of it where the hydrogen is */
  } sides;
} Placing;

static double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
  double ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy;
  double t = len2 > 0.0 ? ((px - ax) * ux + (py - ay) * uy) / len2 : 0.0;
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  return hypot(px - ax - t * ux, py - ay - t * uy);
}

static bool Bonded(const CTBlk *ct, int32_t a, int32_t j)
{
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++)
    if (ct->nbr[a][c] == j) return true;
  return false;
}

/* Cost of a hydrogen of atom a at (hx, hy): its crowding by the placed
   atoms, those bonded to a weighing most (so that the bonds around a are
   spread evenly before other atoms are kept away), and a large cost for
   each bond its bond would cross and each atom on its bond. *bad is set
   when it crosses, or lies nearer than H_CLOSE to an atom. */
static double Cost(const Placing *p, int32_t a, double hx, double hy, bool *bad)
{
  const CTBlk *ct = p->ct;
  double ax = ct->x[a], ay = ct->y[a], cost = 0.0;
  for (int32_t k = 0; k < p->n; k++) {
    int32_t j = p->atoms[k];
    if (j == a || !p->placed[j]) continue;
    double dx = ct->x[j] - hx, dy = ct->y[j] - hy, d2 = dx * dx + dy * dy;
    cost += (Bonded(ct, a, j) ? OWN_WEIGHT : 1.0) / (d2 > 1e-4 ? d2 : 1e-4);
    if (d2 < H_CLOSE * H_CLOSE) {
      /* Nearly on the atom: as bad as a crossing. */
      double near = 1.0 - sqrt(d2) / H_CLOSE;
      cost += CROSSING_COST * near * near;
      *bad = true;
    }
    if (DistanceToSegment(ct->x[j], ct->y[j], ax, ay, hx, hy) < ON_BOND) {
      cost += CROSSING_COST;
      *bad = true;
    }
    for (int32_t c = 1; c <= ct->nbrCount[j]; c++) {
      int32_t e = ct->nbr[j][c];
      if (e < j || e == a || !p->placed[e]) continue;
      if (SegmentsCross(ax, ay, hx, hy, ct->x[j], ct->y[j], ct->x[e], ct->y[e])) {
        cost += CROSSING_COST;
        *bad = true;
      }
    }
  }
  return cost;
}

/* Puts the k hydrogens h at the angles given around a; their cost, each
   one counted with those before it in place. They are left there, not
   marked placed. */
static double SetCost(Placing *p, int32_t a, const int32_t *h, int32_t k, const double *angle)
{
  CTBlk *ct = p->ct;
  double cost = 0.0;
  for (int32_t i = 0; i < k; i++) {
    bool bad = false;
    ct->x[h[i]] = ct->x[a] + cos(angle[i]), ct->y[h[i]] = ct->y[a] + sin(angle[i]);
    cost += Cost(p, a, ct->x[h[i]], ct->y[h[i]], &bad);
    p->placed[h[i]] = true;
  }
  for (int32_t i = 0; i < k; i++) p->placed[h[i]] = false;
  return cost;
}

typedef struct Best {
  double cost;
  double angle[MAXNBRS];
} Best;

/* Whether a hydrogen of atom a may go in direction angle (it was in
   direction was) by the rule p->sides. The side a double bond's
   substituents take shows its configuration: a double bond whose
   substituents lie on one side says none. */
static bool SidesKept(const Placing *p, int32_t a, double angle, double was)
{
  const CTBlk *ct = p->ct;
  if (p->sides == SIDES_ANY) return true;
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++) {
    int32_t b = ct->nbr[a][c];
    if (ct->nbrType[a][c] != 2 || !p->placed[b]) continue;
    double ux = ct->x[b] - ct->x[a], uy = ct->y[b] - ct->y[a];
    double side = ux * sin(angle) - uy * cos(angle);
    if (p->sides == SIDES_KEPT) {
      if (side * (ux * sin(was) - uy * cos(was)) <= 0.0) return false;
      continue;
    }
    for (int32_t d = 1; d <= ct->nbrCount[a]; d++) {
      int32_t o = ct->nbr[a][d];
      if (o == b || !p->placed[o] || IsHydrogen(ct->element[o])) continue;
      if (side * (ux * (ct->y[o] - ct->y[a]) - uy * (ct->x[o] - ct->x[a])) >= 0.0) return false;
    }
  }
  return true;
}

static void Consider(Placing *p, int32_t a, const int32_t *h, int32_t k, const double *angle, Best *best)
{
  for (int32_t i = 0; i < k; i++)
    if (!SidesKept(p, a, angle[i], angle[i])) return;
  double cost = SetCost(p, a, h, k, angle);
  if (cost >= best->cost) return;
  best->cost = cost;
  for (int32_t i = 0; i < k; i++) best->angle[i] = angle[i];
}

/* Every way of sharing the k hydrogens among the m angles between a's
   bonds (directions dir[0..m-1], ascending), each angle's share spread
   evenly over it; count[0..g-1] are shared out already. */
static void Share(Placing *p, int32_t a, const int32_t *h, int32_t k, const double *dir, int32_t m, int32_t g,
                  int32_t left, int32_t *count, Best *best)
{
  if (g < m - 1) {
    for (int32_t c = left; c >= 0; c--) {
      count[g] = c;
      Share(p, a, h, k, dir, m, g + 1, left - c, count, best);
    }
    return;
  }
  count[g] = left;
  double angle[MAXNBRS] = {0.0};
  int32_t i = 0;
  for (int32_t s = 0; s < m; s++) {
    double from = dir[s], to = s + 1 < m ? dir[s + 1] : dir[0] + 2.0 * LAYOUT_PI;
    for (int32_t j = 1; j <= count[s]; j++) angle[i++] = from + (to - from) * j / (count[s] + 1);
  }
  Consider(p, a, h, k, angle, best);
}

/* A triple bond or two double bonds: the atom's bonds run straight on. */
static bool Linear(const CTBlk *ct, int32_t a)
{
  int32_t doubles = 0;
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++) {
    if (ct->nbrType[a][c] == 3) return true;
    doubles += ct->nbrType[a][c] == 2;
  }
  return doubles >= 2;
}

/* Directions of the bonds from a to placed atoms, ascending; their count. */
static int32_t BondDirections(const Placing *p, int32_t a, double *dir)
{
  const CTBlk *ct = p->ct;
  int32_t m = 0;
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++) {
    int32_t v = ct->nbr[a][c];
    if (!p->placed[v]) continue;
    double d = atan2(ct->y[v] - ct->y[a], ct->x[v] - ct->x[a]);
    int32_t i = m++;
    for (; i > 0 && dir[i - 1] > d; i--) dir[i] = dir[i - 1];
    dir[i] = d;
  }
  return m;
}

/* A hydrogen that crosses a bond or lies on or near an atom where it is:
   the direction around its atom where it costs least, away from the
   atom's other bonds and on the sides p->sides allows. */
static void FindRoom(Placing *p, int32_t a, int32_t h)
{
  CTBlk *ct = p->ct;
  bool bad = false;
  double best = Cost(p, a, ct->x[h], ct->y[h], &bad);
  if (!bad) return;
  double dir[MAXNBRS + 1], bx = ct->x[h], by = ct->y[h];
  double was = atan2(by - ct->y[a], bx - ct->x[a]);
  int32_t m = BondDirections(p, a, dir);
  for (int32_t s = 0; s < SCAN_STEPS; s++) {
    double angle = 2.0 * LAYOUT_PI * s / SCAN_STEPS;
    bool near = false;
    for (int32_t i = 0; i < m && !near; i++) near = fabs(remainder(angle - dir[i], 2.0 * LAYOUT_PI)) < MIN_BOND_ANGLE;
    if (near || !SidesKept(p, a, angle, was)) continue;
    double hx = ct->x[a] + cos(angle), hy = ct->y[a] + sin(angle);
    double cost = Cost(p, a, hx, hy, &bad);
    if (cost >= best) continue;
    best = cost, bx = hx, by = hy;
  }
  ct->x[h] = bx, ct->y[h] = by;
}

/* The sets of directions tried for the k hydrogens h of atom a, whose
   bonds to placed atoms point in the m directions dir; the best. */
static void TrySets(Placing *p, int32_t a, const int32_t *h, int32_t k, const double *dir, int32_t m, Best *best)
{
  const double pi = LAYOUT_PI;
  double angle[MAXNBRS];
  if (m == 0) {
    /* An atom alone: two hydrogens bent, more of them evenly round it. */
    for (int32_t i = 0; i < k; i++) angle[i] = k == 2 ? -pi / 2.0 + (i == 0 ? -pi / 3.0 : pi / 3.0)
                                                      : pi / 2.0 + 2.0 * pi * i / k;
    Consider(p, a, h, k, angle, best);
  } else if (m == 1 && k == 1 && !Linear(p->ct, a)) {
    /* One bond and one hydrogen: a bend of 120 degrees to the freer side. */
    for (int32_t side = -1; side <= 1; side += 2) {
      angle[0] = dir[0] + side * 2.0 * pi / 3.0;
      Consider(p, a, h, k, angle, best);
    }
  } else if (m == 1) {
    /* One bond and several hydrogens: spread evenly round the rest of the
       circle, the set turned a little either way where that costs less. */
    double spacing = 2.0 * pi / (k + 1);
    for (int32_t turn = 0; turn <= 2 * SET_TURNS; turn++) {
      double off = (turn % 2 == 0 ? 1 : -1) * ((turn + 1) / 2) * spacing / (2.0 * SET_TURNS + 2.0);
      for (int32_t i = 0; i < k; i++) angle[i] = dir[0] + spacing * (i + 1) + off;
      Consider(p, a, h, k, angle, best);
    }
  } else {
    int32_t count[MAXNBRS + 1];
    Share(p, a, h, k, dir, m, 0, k, count, best);
  }
}

/* Places the k hydrogens h of atom a. */
static void PlaceAround(Placing *p, int32_t a, const int32_t *h, int32_t k)
{
  double dir[MAXNBRS + 1];
  int32_t m = BondDirections(p, a, dir);
  Best best = {HUGE_VAL, {0.0}};
  p->sides = SIDES_ACROSS;
  TrySets(p, a, h, k, dir, m, &best);
  if (best.cost == HUGE_VAL) {
    /* No set keeps the sides (the skeleton drew a double bond's
       substituents on one side): the best of any. */
    p->sides = SIDES_ANY;
    TrySets(p, a, h, k, dir, m, &best);
  }
  CTBlk *ct = p->ct;
  for (int32_t i = 0; i < k; i++) {
    ct->x[h[i]] = ct->x[a] + cos(best.angle[i]), ct->y[h[i]] = ct->y[a] + sin(best.angle[i]);
    p->placed[h[i]] = true;
  }
  for (int32_t i = 0; i < k; i++) {
    p->placed[h[i]] = false;
    FindRoom(p, a, h[i]);
    p->placed[h[i]] = true;
  }
}

void PlaceHydrogens(CTBlk *ct, const bool *terminal, const int32_t *label, int32_t f)
{
  Placing p;
  p.ct = ct, p.n = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    p.placed[i] = label[i] == f && !terminal[i];
    if (label[i] == f) p.atoms[p.n++] = i;
  }
  /* The first pass places each atom's hydrogens among those placed before;
     the next ones place them again among all the others, so that the
     atoms placed first do not take the room of those after them. */
  for (int32_t pass = 0; pass < PASSES; pass++)
    for (int32_t i = 0; i < p.n; i++) {
      int32_t a = p.atoms[i], h[MAXNBRS], k = 0;
      if (terminal[a]) continue;
      for (int32_t c = 1; c <= ct->nbrCount[a]; c++)
        if (terminal[ct->nbr[a][c]]) h[k++] = ct->nbr[a][c];
      for (int32_t j = 0; j < k; j++) p.placed[h[j]] = false;
      if (k > 0) PlaceAround(&p, a, h, k);
    }
}

void TidyHydrogens(CTBlk *ct)
{
  Placing p;
  p.ct = ct, p.n = ct->natoms, p.sides = SIDES_KEPT;
  for (int32_t i = 1; i <= ct->natoms; i++) p.atoms[i - 1] = i, p.placed[i] = true;
  for (int32_t h = 1; h <= ct->natoms; h++) {
    if (!TerminalHydrogen(ct, h)) continue;
    p.placed[h] = false;
    FindRoom(&p, ct->nbr[h][1], h);
    p.placed[h] = true;
  }
}
