/* Symmetry classes of the atoms of a connection table: atoms start with a
   class from their own invariants (element, charge, mass, radical,
   neighbours, hydrogens, bond orders) and are split by the classes of
   their neighbours and the bonds to them until no class splits further.
   Two neighbours of a tetrahedral centre or two substituents at one end of
   a double bond in the same class make no configuration there. */
#include <stdlib.h>
#include <string.h>

#include "Stereo.h"

/* Invariant words of one atom: its class, then per neighbour the pair of
   the neighbour's class and the bond type, in increasing order. */
#define KEYWORDS (1 + 2 * MAXNBRS)

typedef struct Keys {
  int32_t word[MAXATOMS + 1][KEYWORDS];
} Keys;

/* Order of two atoms' keys: below 0, 0 or above 0. */
static int CompareKeys(const Keys *keys, int32_t a, int32_t b)
{
  const int32_t *ka = keys->word[a], *kb = keys->word[b];
  for (int k = 0; k < KEYWORDS; k++)
    if (ka[k] != kb[k]) return ka[k] < kb[k] ? -1 : 1;
  return 0;
}

/* Numbers the distinct keys 1, 2, ... in key order; returns how many. The
   atoms are sorted by their keys (a merge sort: the numbers do not depend
   on the order of atoms with equal keys). */
static int32_t RankKeys(int32_t natoms, const Keys *keys, int32_t *cls)
{
  int32_t order[MAXATOMS + 1], other[MAXATOMS + 1];
  int32_t *from = order, *to = other;
  for (int32_t i = 0; i < natoms; i++) order[i] = i + 1;
  for (int32_t width = 1; width < natoms; width *= 2) {
    for (int32_t lo = 0; lo < natoms; lo += 2 * width) {
      int32_t mid = lo + width < natoms ? lo + width : natoms, hi = lo + 2 * width < natoms ? lo + 2 * width : natoms;
      int32_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) to[k++] = CompareKeys(keys, from[b], from[a]) < 0 ? from[b++] : from[a++];
      while (a < mid) to[k++] = from[a++];
      while (b < hi) to[k++] = from[b++];
    }
    int32_t *t = from;
    from = to, to = t;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < natoms; i++) {
    if (i == 0 || CompareKeys(keys, from[i - 1], from[i]) != 0) n++;
    cls[from[i]] = n;
  }
  return n;
}

static void SortPairs(int32_t *pairs, int32_t n)
{
  for (int32_t i = 1; i < n; i++)
    for (int32_t j = i; j > 0; j--) {
      int32_t *p = pairs + 2 * (j - 1), *q = pairs + 2 * j;
      if (p[0] < q[0] || (p[0] == q[0] && p[1] <= q[1])) break;
      int32_t t0 = p[0], t1 = p[1];
      p[0] = q[0], p[1] = q[1];
      q[0] = t0, q[1] = t1;
    }
}

void SymmetryClasses(const CTBlk *ct, const int16_t *hcount, int32_t *cls)
{
  int32_t n = ct->natoms;
  if (n <= 0) return;
  Keys *keys = calloc(1, sizeof *keys);
  if (keys == NULL) {
    /* Without room to compare, every atom is a class of its own: no
       configuration is dropped for want of a comparison. */
    for (int32_t i = 1; i <= n; i++) cls[i] = i;
    return;
  }
  for (int32_t i = 1; i <= n; i++) {
    int32_t order = 0;
    for (int32_t k = 1; k <= ct->nbrCount[i]; k++) order += ct->nbrType[i][k];
    int32_t *w = keys->word[i];
    w[0] = ct->element[i];
    w[1] = ct->formalCharge[i];
    w[2] = ct->isotope[i] != 0 ? ct->isotope[i] : 1000 + ct->massDiff[i];
    w[3] = ct->radical[i];
    w[4] = ct->nbrCount[i];
    w[5] = hcount[i];
    w[6] = order;
  }
  int32_t classes = RankKeys(n, keys, cls);
  for (int32_t round = 0; round < n; round++) {
    for (int32_t i = 1; i <= n; i++) {
      int32_t *w = keys->word[i];
      memset(w, 0, sizeof keys->word[i]);
      w[0] = cls[i];
      for (int32_t k = 1; k <= ct->nbrCount[i]; k++) {
        w[2 * k - 1] = cls[ct->nbr[i][k]];
        w[2 * k] = ct->nbrType[i][k];
      }
      SortPairs(w + 1, ct->nbrCount[i]);
    }
    int32_t next[MAXATOMS + 1];
    int32_t split = RankKeys(n, keys, next);
    memcpy(cls + 1, next + 1, (size_t)n * sizeof cls[0]);
    if (split == classes) break;
    classes = split;
  }
  free(keys);
}
