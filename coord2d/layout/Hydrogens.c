/* Explicit hydrogens placed around a laid-out skeleton. Drawn as atoms of
   the layout, hydrogens crowd the ring systems and the overlap repair: a
   ring atom's hydrogens take the room its ring drawing is judged by, and
   the repair stretches bonds to part hydrogens of neighbouring atoms. So
   the skeleton is laid out alone, and each hydrogen is put at bond length
   into the widest angle its atom's bonds leave. One that has no room there
   (its bond would cross a bond, or it would lie on or near an atom or
   touch a bond) looks for room all round its atom, with a shorter bond
   where the full length has none, as depictions draw hydrogens in crowded
   places; where two atoms' hydrogens take each other's room, they are
   placed again the other way round. The double bonds are drawn in their
   configurations on the skeleton too, as without hydrogens. */
#include "Hydrogens.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "DrawnConfiguration.h"
#include "RingLayout.h"
#include "RingRedraw.h"

#define H_CLOSE 0.5          /* a hydrogen nearer than this to another atom looks for room */
#define ON_ATOM 0.4          /* a hydrogen nearer than this to another atom lies on it */
#define ON_BOND 0.25         /* an atom nearer than this to a bond lies on it */
#define CROSSING_COST 1000.0 /* a crossing or an atom on the bond outweighs any crowding */
#define TOUCH_COST 500.0     /* and so, less, does a hydrogen touching a bond */
#define SCAN_STEP (6.0 * LAYOUT_PI / 180.0) /* directions tried for a hydrogen without room, */
#define SCAN_STEPS_FINE 6                    /* then each degree round the best */
#define MIN_H_BOND 0.5       /* the shortest bond of a hydrogen without room at full length, */
#define H_BOND_STEPS 5       /* tried in steps of 0.1 */
#define PASSES 3             /* placings of every atom's hydrogens, each among those of the pass before */
#define SWEEPS 2             /* then searches for room by each hydrogen without, among all the others */
#define NEAR 4.0             /* atoms farther from a hydrogen's atom crowd it alike all round */
#define SET_TURNS 3          /* turns of a set of hydrogens on one bond, each way */
#define OWN_WEIGHT 10.0      /* crowding by the atom's own neighbours against that by other atoms */
#define MIN_BOND_ANGLE (25.0 * LAYOUT_PI / 180.0)
#define FAULT_WEIGHTS {0, 1, 2, 4} /* the weight of each fault, in touches of a bond */
#define HARD_FAULTS 2        /* an atom whose hydrogens' faults weigh this much untangles them */
#define UNTANGLE_NEAR 2.5    /* from the atoms whose hydrogens may take its hydrogens' room; */
#define UNTANGLE_REACH 6.0   /* placing both again changes the faults of those within this */

/* Copies fragment f of the whole table, without its terminal hydrogens,
   into the fragment table; bondMap receives, for each bond of the whole
   table, its number in the fragment (0 when it lies in another fragment or
   binds a terminal hydrogen). */
void BuildSkeleton(const CTBlk *ct, const int32_t *label, const bool *terminal, int32_t f, CTBlk *frag,
                          int32_t *newNum, int32_t *oldNum, int32_t *bondMap)
{
  int32_t na = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    newNum[i] = 0;
    if (label[i] == f && !terminal[i]) {
      newNum[i] = ++na;
      oldNum[na] = i;
    }
  }
  frag->natoms = na;
  for (int32_t k = 1; k <= na; k++) {
    int32_t i = oldNum[k], n = 0;
    for (int32_t c = 1; c <= ct->nbrCount[i]; c++) {
      if (terminal[ct->nbr[i][c]]) continue;
      n++;
      frag->nbr[k][n] = newNum[ct->nbr[i][c]];
      frag->nbrType[k][n] = ct->nbrType[i][c];
    }
    frag->nbrCount[k] = n;
    frag->element[k] = ct->element[i];
    /* Nothing of the previous fragment may reach this one's layout. */
    frag->x[k] = frag->y[k] = frag->z[k] = frag->dir[k] = 0.0;
    frag->ringNbrCount[k] = 0;
    for (int32_t c = 1; c <= MAXNBRS; c++) frag->ringNbr[k][c] = 0;
  }
  int32_t nb = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    bondMap[b] = 0;
    if (label[ct->bondA[b]] != f || terminal[ct->bondA[b]] || terminal[ct->bondB[b]]) continue;
    nb++;
    frag->bondA[nb] = (int16_t)newNum[ct->bondA[b]];
    frag->bondB[nb] = (int16_t)newNum[ct->bondB[b]];
    frag->bondType[nb] = ct->bondType[b];
    frag->bondStereo[nb] = ct->bondStereo[b];
    frag->bondSide[nb] = 0;
    bondMap[b] = nb;
  }
  frag->nbonds = nb;
  frag->startAtom = 0;
  frag->nringsys = frag->nredcyc = 0;
}

/* The reference neighbour of a double bond's end in the fragment table:
   the input's own, or, when that is a terminal hydrogen, the end's other
   neighbour, on the other side of the bond (*config is turned over); 0
   when the end has no other (the configuration is then drawn after the
   hydrogens are placed). */
int32_t SkeletonReference(const CTBlk *ct, const bool *terminal, int32_t end, int32_t partner, int32_t ref,
                                 int8_t *config)
{
  if (!terminal[ref]) return ref;
  for (int32_t c = 1; c <= ct->nbrCount[end]; c++) {
    int32_t v = ct->nbr[end][c];
    if (v == partner || v == ref || terminal[v]) continue;
    *config = (int8_t)-*config;
    return v;
  }
  return 0;
}

typedef struct Placing {
  CTBlk *ct;
  int32_t atoms[MAXATOMS], n; /* the fragment's atoms */
  bool placed[MAXATOMS + 1];  /* the skeleton and the hydrogens placed so far */
  int32_t near[MAXATOMS], nnear; /* those near the atom whose hydrogens are placed, and its neighbours */
  double weight[MAXATOMS];       /* their weights in the crowding: OWN_WEIGHT for the neighbours */
  bool seek;   /* a hydrogen without room where its set puts it looks for room */
  bool across; /* hydrogens of an atom with a double bond only across it from the atom's other substituents */
} Placing;

static bool Bonded(const CTBlk *ct, int32_t a, int32_t j)
{
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++)
    if (ct->nbr[a][c] == j) return true;
  return false;
}

/* The atoms whose hydrogens may come near a hydrogen of atom a, or whose
   bonds may cross its bond: those within NEAR of a, and a's neighbours.
   Farther ones crowd every direction round a alike. */
static void Gather(Placing *p, int32_t a)
{
  const CTBlk *ct = p->ct;
  p->nnear = 0;
  for (int32_t k = 0; k < p->n; k++) {
    int32_t j = p->atoms[k];
    double dx = ct->x[j] - ct->x[a], dy = ct->y[j] - ct->y[a];
    bool bonded = Bonded(ct, a, j);
    if (j == a || (dx * dx + dy * dy >= NEAR * NEAR && !bonded)) continue;
    p->weight[p->nnear] = bonded ? OWN_WEIGHT : 1.0;
    p->near[p->nnear++] = j;
  }
}

/* How badly a hydrogen sits: clear of everything; within ON_BOND of a
   bond, or with another hydrogen within ON_BOND of its bond; nearer than
   H_CLOSE to an atom; crossing a bond, nearer than ON_ATOM to an atom, or
   with a heavy atom on its bond. */
enum { FAULT_NONE = 0, FAULT_TOUCH = 1, FAULT_NEAR = 2, FAULT_CROSS = 3, FAULT_LEVELS = 4 };

static void Raise(int *fault, int level)
{
  if (*fault < level) *fault = level;
}

/* Cost of a hydrogen of atom a at (hx, hy): its crowding by the placed
   atoms, those bonded to a weighing most (so that the bonds around a are
   spread evenly before other atoms are kept away), and a large cost for
   each bond its bond would cross or it would touch and each atom on its
   bond. *fault is raised to the worst fault found. */
static double Cost(const Placing *p, int32_t a, double hx, double hy, int *fault)
{
  const CTBlk *ct = p->ct;
  double ax = ct->x[a], ay = ct->y[a], cost = 0.0;
  /* Box of the hydrogen's bond: bonds and atoms outside it (by ON_BOND)
     neither cross it nor lie on it. */
  double lox = (ax < hx ? ax : hx) - ON_BOND, hix = (ax < hx ? hx : ax) + ON_BOND;
  double loy = (ay < hy ? ay : hy) - ON_BOND, hiy = (ay < hy ? hy : ay) + ON_BOND;
  for (int32_t k = 0; k < p->nnear; k++) {
    int32_t j = p->near[k];
    if (!p->placed[j]) continue;
    double jx = ct->x[j], jy = ct->y[j], dx = jx - hx, dy = jy - hy, d2 = dx * dx + dy * dy;
    cost += p->weight[k] / (d2 > 1e-4 ? d2 : 1e-4);
    if (d2 < H_CLOSE * H_CLOSE) {
      /* Near the atom: nearer than ON_ATOM worse than a crossing. */
      cost += CROSSING_COST * (H_CLOSE - sqrt(d2)) / (H_CLOSE - ON_ATOM);
      Raise(fault, d2 < ON_ATOM * ON_ATOM ? FAULT_CROSS : FAULT_NEAR);
    }
    bool inBox = jx >= lox && jx <= hix && jy >= loy && jy <= hiy;
    if (inBox && PointToSegment2(jx, jy, ax, ay, hx, hy) < ON_BOND * ON_BOND) {
      /* Another hydrogen there touches this bond, as this one would
         touch its bond; a heavy atom lies on it. */
      bool hydrogen = TerminalHydrogen(ct, j);
      cost += hydrogen ? TOUCH_COST : CROSSING_COST;
      Raise(fault, hydrogen ? FAULT_TOUCH : FAULT_CROSS);
    }
    for (int32_t c = 1; c <= ct->nbrCount[j]; c++) {
      int32_t e = ct->nbr[j][c];
      if (e < j || e == a || !p->placed[e]) continue;
      double ex = ct->x[e], ey = ct->y[e];
      if ((jx < lox && ex < lox) || (jx > hix && ex > hix) || (jy < loy && ey < loy) || (jy > hiy && ey > hiy))
        continue;
      if (SegmentsCross(ax, ay, hx, hy, jx, jy, ex, ey)) {
        cost += CROSSING_COST;
        Raise(fault, FAULT_CROSS);
      } else if (PointToSegment2(hx, hy, jx, jy, ex, ey) < ON_BOND * ON_BOND) {
        cost += TOUCH_COST;
        Raise(fault, FAULT_TOUCH);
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
    int fault = FAULT_NONE;
    ct->x[h[i]] = ct->x[a] + cos(angle[i]), ct->y[h[i]] = ct->y[a] + sin(angle[i]);
    cost += Cost(p, a, ct->x[h[i]], ct->y[h[i]], &fault);
    p->placed[h[i]] = true;
  }
  for (int32_t i = 0; i < k; i++) p->placed[h[i]] = false;
  return cost;
}

typedef struct Best {
  double cost;
  double angle[MAXNBRS];
} Best;

/* Whether a hydrogen of atom a may go in direction angle: with
   p->across, across each double bond of a from a's other substituents.
   The sides a double bond's substituents take show its configuration: a
   double bond whose substituents lie on one side says none. */
static bool SidesKept(const Placing *p, int32_t a, double angle)
{
  const CTBlk *ct = p->ct;
  if (!p->across) return true;
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++) {
    int32_t b = ct->nbr[a][c];
    if (ct->nbrType[a][c] != 2 || !p->placed[b]) continue;
    double ux = ct->x[b] - ct->x[a], uy = ct->y[b] - ct->y[a];
    double side = ux * sin(angle) - uy * cos(angle);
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
    if (!SidesKept(p, a, angle[i])) return;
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

/* A direction round an atom for a hydrogen, and its cost. */
typedef struct Spot {
  double cost, angle;
} Spot;

/* Tries the directions round atom a at distance len, away from a's other
   bonds (and with p->across, across its double bonds from its other
   substituents): every SCAN_STEP round the atom, then each degree round
   the best of those clear of everything. best[f] receives the least costly
   direction with no fault worse than f. */
static void ScanAround(Placing *p, int32_t a, double len, Spot best[FAULT_LEVELS])
{
  CTBlk *ct = p->ct;
  double dir[MAXNBRS + 1], ux[MAXNBRS + 1], uy[MAXNBRS + 1], minCos = cos(MIN_BOND_ANGLE);
  int32_t m = BondDirections(p, a, dir);
  for (int32_t i = 0; i < m; i++) ux[i] = cos(dir[i]), uy[i] = sin(dir[i]);
  for (int f = 0; f < FAULT_LEVELS; f++) best[f].cost = HUGE_VAL;
  for (int round = 0; round < 2; round++) {
    if (round == 1 && best[FAULT_NONE].cost == HUGE_VAL) break;
    double from = round == 0 ? 0.0 : best[FAULT_NONE].angle - SCAN_STEP;
    double step = round == 0 ? SCAN_STEP : SCAN_STEP / SCAN_STEPS_FINE;
    int32_t steps = round == 0 ? (int32_t)lround(2.0 * LAYOUT_PI / SCAN_STEP) - 1 : 2 * SCAN_STEPS_FINE;
    for (int32_t s = 0; s <= steps; s++) {
      double angle = from + step * s, c = cos(angle), sn = sin(angle);
      bool near = false;
      for (int32_t i = 0; i < m && !near; i++) near = c * ux[i] + sn * uy[i] > minCos;
      if (near || !SidesKept(p, a, angle)) continue;
      int fault = FAULT_NONE;
      double cost = Cost(p, a, ct->x[a] + len * c, ct->y[a] + len * sn, &fault);
      for (int f = fault; f < FAULT_LEVELS; f++)
        if (cost < best[f].cost) best[f].cost = cost, best[f].angle = angle;
    }
  }
}

static void Put(CTBlk *ct, int32_t a, int32_t h, double len, double angle)
{
  ct->x[h] = ct->x[a] + len * cos(angle), ct->y[h] = ct->y[a] + len * sin(angle);
}

/* A hydrogen that crosses a bond, lies on or near an atom or touches a
   bond where it is: the least costly place clear of everything, at full
   length or else at the longest bond down to MIN_H_BOND that has room;
   failing that, the same with the least fault below the one where it is;
   failing that, the least costly place no worse than where it is. */
static void FindRoom(Placing *p, int32_t a, int32_t h)
{
  CTBlk *ct = p->ct;
  int fault = FAULT_NONE;
  double now = Cost(p, a, ct->x[h], ct->y[h], &fault);
  if (fault == FAULT_NONE) return;
  Spot best[H_BOND_STEPS + 1][FAULT_LEVELS];
  double len[H_BOND_STEPS + 1];
  for (int32_t k = 0; k <= H_BOND_STEPS; k++) {
    len[k] = 1.0 - (1.0 - MIN_H_BOND) * k / H_BOND_STEPS;
    ScanAround(p, a, len[k], best[k]);
    if (best[k][FAULT_NONE].cost < HUGE_VAL) {
      Put(ct, a, h, len[k], best[k][FAULT_NONE].angle);
      return;
    }
  }
  for (int level = FAULT_TOUCH; level < fault; level++)
    for (int32_t k = 0; k <= H_BOND_STEPS; k++)
      if (best[k][level].cost < HUGE_VAL) {
        Put(ct, a, h, len[k], best[k][level].angle);
        return;
      }
  int32_t pick = -1;
  for (int32_t k = 0; k <= H_BOND_STEPS; k++)
    if (best[k][fault].cost < (pick < 0 ? now : best[pick][fault].cost)) pick = k;
  if (pick >= 0) Put(ct, a, h, len[pick], best[pick][fault].angle);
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
  Gather(p, a);
  double dir[MAXNBRS + 1];
  int32_t m = BondDirections(p, a, dir);
  Best best = {HUGE_VAL, {0.0}};
  p->across = true;
  TrySets(p, a, h, k, dir, m, &best);
  if (best.cost == HUGE_VAL) {
    /* No set keeps the sides (the skeleton drew a double bond's
       substituents on one side): the best of any. */
    p->across = false;
    TrySets(p, a, h, k, dir, m, &best);
  }
  CTBlk *ct = p->ct;
  for (int32_t i = 0; i < k; i++) {
    ct->x[h[i]] = ct->x[a] + cos(best.angle[i]), ct->y[h[i]] = ct->y[a] + sin(best.angle[i]);
    p->placed[h[i]] = true;
  }
  for (int32_t i = 0; i < k && p->seek; i++) {
    p->placed[h[i]] = false;
    FindRoom(p, a, h[i]);
    p->placed[h[i]] = true;
  }
}

/* The terminal hydrogens of atom a; their number. */
static int32_t HydrogensOf(const CTBlk *ct, const bool *terminal, int32_t a, int32_t *h)
{
  int32_t k = 0;
  if (terminal[a]) return 0;
  for (int32_t c = 1; c <= ct->nbrCount[a]; c++)
    if (terminal[ct->nbr[a][c]]) h[k++] = ct->nbr[a][c];
  return k;
}

/* The faults of the hydrogens of atom a where they are, each weighing
   FAULT_WEIGHTS. */
static int32_t Faults(Placing *p, int32_t a, const int32_t *h, int32_t k)
{
  static const int32_t weights[FAULT_LEVELS] = FAULT_WEIGHTS;
  CTBlk *ct = p->ct;
  int32_t sum = 0;
  Gather(p, a);
  for (int32_t i = 0; i < k; i++) {
    int fault = FAULT_NONE;
    p->placed[h[i]] = false;
    Cost(p, a, ct->x[h[i]], ct->y[h[i]], &fault);
    p->placed[h[i]] = true;
    sum += weights[fault];
  }
  return sum;
}

/* The faults of the hydrogens of the atoms within UNTANGLE_REACH of atom
   a: all those that placing again the hydrogens of a and of an atom within
   UNTANGLE_NEAR of it can change. */
static int32_t FaultsAround(Placing *p, const bool *terminal, int32_t a)
{
  const CTBlk *ct = p->ct;
  int32_t sum = 0, h[MAXNBRS];
  for (int32_t i = 0; i < p->n; i++) {
    int32_t c = p->atoms[i], k = HydrogensOf(ct, terminal, c, h);
    double dx = ct->x[c] - ct->x[a], dy = ct->y[c] - ct->y[a];
    if (k > 0 && dx * dx + dy * dy <= UNTANGLE_REACH * UNTANGLE_REACH) sum += Faults(p, c, h, k);
  }
  return sum;
}

/* Hydrogens of atom a that still cross a bond or lie near an atom, where
   those of a neighbouring atom b took the room first: the hydrogens of
   both placed again, a's first, kept where that leaves fewer faults. */
static void Untangle(Placing *p, const bool *terminal)
{
  CTBlk *ct = p->ct;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atoms[i], ha[MAXNBRS], ka = HydrogensOf(ct, terminal, a, ha);
    if (ka == 0 || Faults(p, a, ha, ka) < HARD_FAULTS) continue;
    int32_t before = FaultsAround(p, terminal, a);
    for (int32_t j = 0; j < p->n; j++) {
      int32_t b = p->atoms[j], hb[MAXNBRS], kb = HydrogensOf(ct, terminal, b, hb);
      double dx = ct->x[b] - ct->x[a], dy = ct->y[b] - ct->y[a];
      if (b == a || kb == 0 || dx * dx + dy * dy > UNTANGLE_NEAR * UNTANGLE_NEAR) continue;
      double was[2 * MAXNBRS][2];
      for (int32_t m = 0; m < ka; m++) was[m][0] = ct->x[ha[m]], was[m][1] = ct->y[ha[m]], p->placed[ha[m]] = false;
      for (int32_t m = 0; m < kb; m++)
        was[ka + m][0] = ct->x[hb[m]], was[ka + m][1] = ct->y[hb[m]], p->placed[hb[m]] = false;
      PlaceAround(p, a, ha, ka);
      PlaceAround(p, b, hb, kb);
      if (FaultsAround(p, terminal, a) < before) break;
      for (int32_t m = 0; m < ka; m++) ct->x[ha[m]] = was[m][0], ct->y[ha[m]] = was[m][1];
      for (int32_t m = 0; m < kb; m++) ct->x[hb[m]] = was[ka + m][0], ct->y[hb[m]] = was[ka + m][1];
    }
  }
}

/* Every hydrogen without room where it is looks for room among all the
   others. */
static void Sweep(Placing *p, const bool *terminal)
{
  /* Only across double bonds from the other substituents: a double bond
     drawn with its substituents on one side keeps its hydrogens where
     their set put them. */
  p->across = true;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atoms[i], h[MAXNBRS], k = HydrogensOf(p->ct, terminal, a, h);
    if (k == 0) continue;
    Gather(p, a);
    for (int32_t j = 0; j < k; j++) {
      p->placed[h[j]] = false;
      FindRoom(p, a, h[j]);
      p->placed[h[j]] = true;
    }
  }
}

/* A hydrogen drawn short where the placing of others has since made room:
   the longest bond in its direction with no worse fault. */
static void Lengthen(Placing *p, const bool *terminal)
{
  CTBlk *ct = p->ct;
  for (int32_t i = 0; i < p->n; i++) {
    int32_t a = p->atoms[i], h[MAXNBRS], k = HydrogensOf(ct, terminal, a, h);
    bool gathered = false;
    for (int32_t j = 0; j < k; j++) {
      double ux = ct->x[h[j]] - ct->x[a], uy = ct->y[h[j]] - ct->y[a], now = hypot(ux, uy);
      if (now >= 1.0 - 1e-9 || now <= 0.0) continue;
      if (!gathered) Gather(p, a), gathered = true;
      p->placed[h[j]] = false;
      int fault = FAULT_NONE;
      Cost(p, a, ct->x[h[j]], ct->y[h[j]], &fault);
      for (int32_t s = 0; s < H_BOND_STEPS; s++) {
        double len = 1.0 - (1.0 - MIN_H_BOND) * s / H_BOND_STEPS;
        if (len <= now + 1e-9) break;
        int there = FAULT_NONE;
        Cost(p, a, ct->x[a] + ux * len / now, ct->y[a] + uy * len / now, &there);
        if (there > fault) continue;
        ct->x[h[j]] = ct->x[a] + ux * len / now, ct->y[h[j]] = ct->y[a] + uy * len / now;
        break;
      }
      p->placed[h[j]] = true;
    }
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
     atoms placed first do not take the room of those after them. Each
     atom's hydrogens are spread evenly over the angles its bonds leave;
     those without room there then look for it among all the others. */
  bool moved = true;
  p.seek = false;
  for (int32_t pass = 0; pass < PASSES && moved; pass++) {
    moved = false;
    for (int32_t i = 0; i < p.n; i++) {
      int32_t a = p.atoms[i], h[MAXNBRS];
      int32_t k = HydrogensOf(ct, terminal, a, h);
      if (k == 0) continue;
      double was[MAXNBRS][2];
      for (int32_t j = 0; j < k; j++) p.placed[h[j]] = false, was[j][0] = ct->x[h[j]], was[j][1] = ct->y[h[j]];
      PlaceAround(&p, a, h, k);
      for (int32_t j = 0; j < k; j++) moved = moved || ct->x[h[j]] != was[j][0] || ct->y[h[j]] != was[j][1];
    }
  }
  p.seek = true;
  for (int32_t sweep = 0; sweep < SWEEPS; sweep++) Sweep(&p, terminal);
  Untangle(&p, terminal);
  Lengthen(&p, terminal);
}

/* A stereogenic double bond whose configuration the skeleton shows: both
   ends keep a reference neighbour in it. */
static bool ShownBySkeleton(const CTBlk *ct, const StereoInfo *s, const bool *terminal, int32_t b)
{
  int8_t config = 1;
  return SkeletonReference(ct, terminal, ct->bondA[b], ct->bondB[b], s->refA[b], &config) != 0 &&
         SkeletonReference(ct, terminal, ct->bondB[b], ct->bondA[b], s->refB[b], &config) != 0;
}

/* The configurations of the double bonds of the skeleton, in its numbering. */
static void SkeletonConfigurations(const CTBlk *ct, const StereoInfo *s, const bool *terminal,
                                   const int32_t *newNum, const int32_t *oldNum, const int32_t *bondMap,
                                   const CTBlk *sk, StereoInfo *ss)
{
  memset(ss, 0, sizeof *ss);
  ss->dimension = s->dimension;
  for (int32_t k = 1; k <= sk->natoms; k++) ss->ringSystem[k] = s->ringSystem[oldNum[k]];
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t k = bondMap[b];
    if (k == 0) continue;
    ss->ringSize[k] = s->ringSize[b];
    if (!s->stereoBond[b]) continue;
    if (s->bondConfig[b] == CONFIG_OPEN) {
      ss->stereoBond[k] = true;
      continue;
    }
    int8_t config = s->bondConfig[b];
    int32_t refA = SkeletonReference(ct, terminal, ct->bondA[b], ct->bondB[b], s->refA[b], &config);
    int32_t refB = SkeletonReference(ct, terminal, ct->bondB[b], ct->bondA[b], s->refB[b], &config);
    if (refA == 0 || refB == 0) continue;
    ss->stereoBond[k] = true;
    ss->bondConfig[k] = config;
    ss->refA[k] = newNum[refA], ss->refB[k] = newNum[refB];
  }
}

/* Reflects the terminal hydrogens of atom end about the line of its bond
   to partner. */
static void MirrorHydrogens(CTBlk *ct, const bool *terminal, int32_t end, int32_t partner)
{
  double ux = ct->x[partner] - ct->x[end], uy = ct->y[partner] - ct->y[end], len2 = ux * ux + uy * uy;
  if (len2 <= 0.0) return;
  for (int32_t c = 1; c <= ct->nbrCount[end]; c++) {
    int32_t h = ct->nbr[end][c];
    if (!terminal[h]) continue;
    double vx = ct->x[h] - ct->x[end], vy = ct->y[h] - ct->y[end], along = (vx * ux + vy * uy) / len2;
    ct->x[h] = ct->x[end] + 2.0 * along * ux - vx;
    ct->y[h] = ct->y[end] + 2.0 * along * uy - vy;
  }
}

int32_t DrawDoubleBondsOfSkeleton(CTBlk *ct, const StereoInfo *s)
{
  bool terminal[MAXATOMS + 1], any = false;
  for (int32_t i = 1; i <= ct->natoms; i++) any = (terminal[i] = TerminalHydrogen(ct, i)) || any;
  if (!any) return DrawDoubleBonds(ct, s);

  CTBlk *sk = InitCTBlk();
  StereoInfo *ss = malloc(sizeof *ss);
  if (sk == NULL || ss == NULL) {
    FreeCTBlk(sk);
    free(ss);
    return -1;
  }
  int32_t label[MAXATOMS + 1], newNum[MAXATOMS + 1], oldNum[MAXATOMS + 1], bondMap[MAXBONDS + 1];
  for (int32_t i = 1; i <= ct->natoms; i++) label[i] = 1;
  BuildSkeleton(ct, label, terminal, 1, sk, newNum, oldNum, bondMap);
  for (int32_t k = 1; k <= sk->natoms; k++) sk->x[k] = ct->x[oldNum[k]], sk->y[k] = ct->y[oldNum[k]];
  SkeletonConfigurations(ct, s, terminal, newNum, oldNum, bondMap, sk, ss);
  int32_t undrawn = DrawDoubleBonds(sk, ss);

  /* The skeleton as drawn, and its hydrogens placed anew where it moved. */
  bool moved = false;
  for (int32_t k = 1; k <= sk->natoms; k++) {
    int32_t i = oldNum[k];
    moved = moved || ct->x[i] != sk->x[k] || ct->y[i] != sk->y[k];
    ct->x[i] = sk->x[k], ct->y[i] = sk->y[k];
  }
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (bondMap[b] != 0) ct->bondStereo[b] = sk->bondStereo[bondMap[b]];
  if (moved) PlaceHydrogens(ct, terminal, label, 1);
  FreeCTBlk(sk);
  free(ss);
  if (undrawn < 0) return -1;

  /* Double bonds whose configuration only hydrogens show (one end bears
     nothing else): the hydrogens of that end mirrored about the bond. */
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (!s->stereoBond[b] || s->bondConfig[b] == CONFIG_OPEN || ShownBySkeleton(ct, s, terminal, b)) continue;
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    if (BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL) == -s->bondConfig[b])
      MirrorHydrogens(ct, terminal, terminal[s->refA[b]] ? A : B, terminal[s->refA[b]] ? B : A);
    if (BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL) != s->bondConfig[b]) {
      ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
      undrawn++;
    }
  }
  return undrawn;
}
