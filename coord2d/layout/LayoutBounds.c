/* What a layout of a fragment cannot do better than, known from the
   drawings of its ring systems alone. The layout turns, mirrors and moves
   each ring system as a whole, and the overlap repair and the clean-up
   move branches about chain bonds; where each chain bond cuts the fragment
   in two, a ring system keeps its shape to the end. Its bonds that cross
   each other still cross, and its bonds keep their lengths: only the bonds
   outside ring systems may take other lengths. */
#include <math.h>

#include "RingRedraw.h"

static bool plainSearch;

void SetPlainSearch(bool plain) { plainSearch = plain; }

bool PlainSearch(void) { return plainSearch; }

/* True when the bond u-v lies on no cycle: no other neighbour of u is on
   v's side of it. */
static bool Bridge(const CTBlk *ct, int32_t u, int32_t v)
{
  int32_t side[MAXATOMS + 1];
  branch(ct, u, v, side);
  for (int32_t k = 1; k <= ct->nbrCount[u]; k++)
    if (ct->nbr[u][k] != v && side[ct->nbr[u][k]]) return false;
  return true;
}

bool RigidRingSystems(const CTBlk *ct)
{
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t u = ct->bondA[b], v = ct->bondB[b];
    if (!bdonsmct(ct, u, v) && !Bridge(ct, u, v)) return false;
  }
  return true;
}

/* Whether bond b joins two atoms of one ring system. */
static bool SystemBond(const CTBlk *ct, const int32_t *ringSys, int32_t b)
{
  int32_t s = ringSys[ct->bondA[b]];
  return s != 0 && ringSys[ct->bondB[b]] == s;
}

DrawingFaults LeastFaults(const CTBlk *ct, const int32_t *ringSys, const double *x, const double *y)
{
  DrawingFaults f = {0, 0, 0, 0.0};
  double s1 = 0.0, s2 = 0.0;
  int32_t fixed = 0, free = 0;
  for (int32_t i = 1; i <= ct->nbonds; i++) {
    if (!SystemBond(ct, ringSys, i)) {
      free++;
      continue;
    }
    int32_t a = ct->bondA[i], b = ct->bondB[i];
    double len = hypot(x[a] - x[b], y[a] - y[b]);
    s1 += len, s2 += len * len, fixed++;
    for (int32_t j = i + 1; j <= ct->nbonds; j++) {
      int32_t c = ct->bondA[j], e = ct->bondB[j];
      if (ringSys[c] != ringSys[a] || !SystemBond(ct, ringSys, j) || a == c || a == e || b == c || b == e) continue;
      f.crossings += SegmentsCross(x[a], y[a], x[b], y[b], x[c], y[c], x[e], y[e]);
    }
  }
  if (fixed == 0 || s1 <= 0.0) return f;
  /* The spread (deviation over mean) of all bond lengths is least when the
     free ones all take the length s2 / s1. */
  double v = free > 0 ? s2 / s1 : 0.0, n = fixed + free;
  double mean = (s1 + free * v) / n, var = (s2 + free * v * v) / n - mean * mean;
  f.spread = sqrt(var > 0.0 ? var : 0.0) / mean;
  return f;
}
