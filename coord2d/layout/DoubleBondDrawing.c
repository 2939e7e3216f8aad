/* Draws each stereogenic double bond of the new layout in the
   configuration its input gave it. Where the layout drew the other one,
   one side of the bond is mirrored about the bond line: the smaller, or
   the larger where only that one lands on no atom of another fragment.
   Where the mirrored side lands on other atoms, branches are mirrored
   about single bonds, or turned a little about them, until the clashes
   are gone, as long as every double bond keeps its configuration. No
   mirrored side may bring a bond across another or into a ring: where
   branch moves cannot clear that, the drawing stays as the layout made it
   and the bond is written as "either". A double bond in a ring cannot be
   turned so (the layout draws it in its configuration where it can), and
   is written as "either" where the layout could not. A
   double bond whose configuration the input leaves open is written as
   "either" too, so that no reader takes one from the drawing. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "DrawnConfiguration.h"
#include "RingRedraw.h"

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

/* Pairs of atoms closer than the clash distance, over the whole entry. */
static int32_t AllClashes(const CTBlk *ct)
{
  int32_t n = 0;
  for (int32_t i = 1; i <= ct->natoms; i++)
    for (int32_t j = i + 1; j <= ct->natoms; j++) {
      double dx = ct->x[i] - ct->x[j], dy = ct->y[i] - ct->y[j];
      if (dx * dx + dy * dy < CLASH_DISTANCE * CLASH_DISTANCE) n++;
    }
  return n;
}

/* The smaller side of bond b, for mirroring about it. */
static void SmallerSide(const CTBlk *ct, int32_t b, bool *side)
{
  bool other[MAXATOMS + 1];
  int32_t A = ct->bondA[b], B = ct->bondB[b];
  if (Side(ct, A, B, side) > Side(ct, B, A, other))
    for (int32_t i = 1; i <= ct->natoms; i++) side[i] = other[i];
}

/* Turns the atoms of the side about atom a by angle (radians). */
static void Rotate(CTBlk *ct, const bool *side, int32_t a, double angle)
{
  double c = cos(angle), sn = sin(angle);
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (!side[i]) continue;
    double vx = ct->x[i] - ct->x[a], vy = ct->y[i] - ct->y[a];
    ct->x[i] = ct->x[a] + c * vx - sn * vy;
    ct->y[i] = ct->y[a] + sn * vx + c * vy;
  }
}

/* Whether every double bond drawn so far still shows the input's
   configuration. */
static bool ConfigurationsHold(const CTBlk *ct, const StereoInfo *s, int32_t upTo)
{
  for (int32_t b = 1; b <= upTo; b++)
    if (s->stereoBond[b] && s->bondConfig[b] != CONFIG_OPEN && ct->bondStereo[b] != STEREO_EITHER_DOUBLE &&
        BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL) != s->bondConfig[b])
      return false;
  return true;
}

/* Moves of a branch about a chain single bond a-b (the branch on b's
   side): a mirror about the bond (which keeps every angle), or turns about
   a by 20 or 40 degrees either way. */
#define MOVES 5
static void Move(CTBlk *ct, const bool *side, int32_t a, int32_t b, int move, bool undo)
{
  static const double degrees[MOVES] = {0.0, 20.0, -20.0, 40.0, -40.0};
  if (move == 0)
    Mirror(ct, side, a, b);
  else
    Rotate(ct, side, a, (undo ? -degrees[move] : degrees[move]) * 3.141592653589793 / 180.0);
}

/* Clears the clashes a turned double bond brought, as far as single-bond
   moves that keep the configurations drawn so far (bonds 1 to upTo) can:
   each time the move that removes most, a mirror before a turn, until the
   entry has no more clashes than it had before. */
static void RelieveClashes(CTBlk *ct, const StereoInfo *s, int32_t target, int32_t upTo)
{
  bool side[MAXATOMS + 1];
  for (int pass = 0; pass < 8 && AllClashes(ct) > target; pass++) {
    int32_t bestBond = 0, bestMove = 0, gain = 0;
    for (int32_t b = 1; b <= ct->nbonds; b++) {
      int32_t A = ct->bondA[b], B = ct->bondB[b];
      if (ct->bondType[b] != 1 || s->ringSize[b] != 0 || ct->nbrCount[A] < 2 || ct->nbrCount[B] < 2) continue;
      SmallerSide(ct, b, side);
      int32_t before = Clashes(ct, side);
      if (before == 0) continue;
      int32_t pivot = side[A] ? B : A, far = side[A] ? A : B;
      for (int move = 0; move < MOVES; move++) {
        Move(ct, side, pivot, far, move, false);
        int32_t after = Clashes(ct, side);
        bool holds = ConfigurationsHold(ct, s, upTo);
        Move(ct, side, pivot, far, move, true);
        if (holds && before - after > gain) gain = before - after, bestBond = b, bestMove = move;
      }
    }
    if (bestBond == 0) return;
    SmallerSide(ct, bestBond, side);
    int32_t A = ct->bondA[bestBond], B = ct->bondB[bestBond];
    Move(ct, side, side[A] ? B : A, side[A] ? A : B, bestMove, false);
  }
}

/* Bonds that cross and atoms or bonds inside rings, weighed far above
   clashes, beyond those of the drawing before. */
static int32_t NewFaults(const FaultCount *now, const FaultCount *before)
{
  int32_t n = 0;
  if (now->crossings > before->crossings) n += now->crossings - before->crossings;
  if (now->inside > before->inside) n += now->inside - before->inside;
  return n;
}

/* Clears crossings and atoms inside rings that a turned double bond
   brought, as far as single-bond moves that keep the configurations drawn
   so far (bonds 1 to upTo) can: each time the move that leaves fewest
   faults (then fewest clashes), until none is new. True when none is. */
static bool RelieveFaults(CTBlk *ct, const StereoInfo *s, const FaultCheck *fc, const FaultCount *before,
                          int32_t upTo)
{
  bool side[MAXATOMS + 1];
  for (int pass = 0; pass < 8; pass++) {
    FaultCount now = CountFaults(fc, ct->x, ct->y);
    int32_t best = NewFaults(&now, before), bestClashes = AllClashes(ct);
    if (best == 0) return true;
    int32_t bestBond = 0, bestMove = 0;
    for (int32_t b = 1; b <= ct->nbonds; b++) {
      int32_t A = ct->bondA[b], B = ct->bondB[b];
      if (ct->bondType[b] != 1 || s->ringSize[b] != 0 || ct->nbrCount[A] < 2 || ct->nbrCount[B] < 2) continue;
      SmallerSide(ct, b, side);
      int32_t pivot = side[A] ? B : A, far = side[A] ? A : B;
      for (int move = 0; move < MOVES; move++) {
        Move(ct, side, pivot, far, move, false);
        FaultCount f = CountFaults(fc, ct->x, ct->y);
        int32_t faults = NewFaults(&f, before), clashes = AllClashes(ct);
        bool holds = ConfigurationsHold(ct, s, upTo);
        Move(ct, side, pivot, far, move, true);
        if (holds && (faults < best || (faults == best && bestBond != 0 && clashes < bestClashes)))
          best = faults, bestClashes = clashes, bestBond = b, bestMove = move;
      }
    }
    if (bestBond == 0) return false;
    SmallerSide(ct, bestBond, side);
    int32_t A = ct->bondA[bestBond], B = ct->bondB[bestBond];
    Move(ct, side, side[A] ? B : A, side[A] ? A : B, bestMove, false);
  }
  FaultCount now = CountFaults(fc, ct->x, ct->y);
  return NewFaults(&now, before) == 0;
}

/* Turns the layout's configuration of a chain double bond into the other
   one by mirroring one of its sides about it: the smaller, or the larger
   when only that one lands on no other atom (the two drawings are mirror
   images of each other, so they differ only towards other fragments). When
   both land on other atoms, branches are mirrored about single bonds to
   clear them. A mirrored side must bring no bond across another and no
   atom or bond into a ring: where it does, branches are moved about single
   bonds to clear that, and where they cannot, the other side is tried, and
   where that fails too the drawing is left as it was (false). */
static bool TurnBond(CTBlk *ct, const StereoInfo *s, const FaultCheck *fc, int32_t bond)
{
  int32_t A = ct->bondA[bond], B = ct->bondB[bond];
  bool sideA[MAXATOMS + 1], sideB[MAXATOMS + 1];
  int32_t na = Side(ct, A, B, sideA), nb = Side(ct, B, A, sideB);
  const bool *order[2] = {na <= nb ? sideA : sideB, na <= nb ? sideB : sideA};
  size_t bytes = (size_t)(ct->natoms + 1) * sizeof(double);
  double *x0 = malloc(bytes), *y0 = malloc(bytes), *bx = malloc(bytes), *by = malloc(bytes);
  bool turned = false;
  if (x0 == NULL || y0 == NULL || bx == NULL || by == NULL) goto done;
  memcpy(x0, ct->x, bytes);
  memcpy(y0, ct->y, bytes);
  int32_t target = AllClashes(ct);
  FaultCount before = CountFaults(fc, ct->x, ct->y);
  /* Each side mirrored: new clashes cleared as far as moves can, then new
     faults. The first without new clashes or faults is taken, else the one
     without new faults that has fewest clashes. */
  int32_t bestClashes = -1;
  for (int k = 0; k < 2; k++) {
    memcpy(ct->x, x0, bytes);
    memcpy(ct->y, y0, bytes);
    Mirror(ct, order[k], A, B);
    if (AllClashes(ct) > target) RelieveClashes(ct, s, target, bond);
    FaultCount after = CountFaults(fc, ct->x, ct->y);
    if (NewFaults(&after, &before) > 0 && !RelieveFaults(ct, s, fc, &before, bond)) continue;
    if (BondConfiguration(ct, bond, s->refA[bond], s->refB[bond], ct->x, ct->y, NULL) != s->bondConfig[bond])
      continue;
    int32_t clashes = AllClashes(ct) - target;
    if (clashes < 0) clashes = 0;
    if (bestClashes < 0 || clashes < bestClashes) {
      bestClashes = clashes;
      memcpy(bx, ct->x, bytes);
      memcpy(by, ct->y, bytes);
    }
    if (clashes == 0) break;
  }
  turned = bestClashes >= 0;
  memcpy(ct->x, turned ? bx : x0, bytes);
  memcpy(ct->y, turned ? by : y0, bytes);
done:
  free(x0);
  free(y0);
  free(bx);
  free(by);
  return turned;
}

int32_t DrawDoubleBonds(CTBlk *ct, const StereoInfo *s)
{
  int32_t undrawn = 0;
  FaultCheck *fc = NULL;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (!s->stereoBond[b]) continue;
    if (s->bondConfig[b] == CONFIG_OPEN) {
      ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
      continue;
    }
    int8_t drawn = BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL);
    if (drawn == s->bondConfig[b]) continue;
    if (drawn == -s->bondConfig[b] && s->ringSize[b] == 0) {
      if (fc == NULL) {
        bool ringBond[MAXBONDS + 1];
        for (int32_t k = 1; k <= ct->nbonds; k++) ringBond[k] = s->ringSize[k] > 0;
        fc = BeginFaultCheck(ct, s->ringSystem, ringBond);
        if (fc == NULL) return -1;
      }
      if (TurnBond(ct, s, fc, b)) drawn = BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->x, ct->y, NULL);
    }
    if (drawn != s->bondConfig[b]) {
      /* Never the other configuration: say "either" and count it. */
      ct->bondStereo[b] = STEREO_EITHER_DOUBLE;
      undrawn++;
    }
  }
  EndFaultCheck(fc);
  return undrawn;
}
