/* Reading a configuration from coordinates, as a V2000 reader does.

   A tetrahedral centre: its neighbours in increasing atom order, each as
   the unit vector from the centre (in 2D with the height of a wedge whose
   narrow end is at the centre: up +1, down -1, in the plane 0), and for a centre of three neighbours a
   fourth place (its implicit hydrogen or lone pair) opposite their sum,
   taken last. The parity is the sign of the volume these four span. In
   3D a terminal hydrogen among four neighbours is read as that fourth
   place, from the other three, unless they lie flat.

   A double bond: on which side of the bond line each end's reference
   neighbour lies (or, where it lies on the line, the other neighbour on
   the other side); the same side is cis. */
#include <math.h>

#include "Stereo.h"

/* Volumes and sines below these say nothing. */
#define MIN_VOLUME 1.0E-3
#define MIN_SINE 0.1
#define MIN_COSINE 0.2

#define ELEMENT_H 1
#define ELEMENT_D 127
#define ELEMENT_T 128

bool IsHydrogen(int16_t element)
{
  return element == ELEMENT_H || element == ELEMENT_D || element == ELEMENT_T;
}

static int32_t SortedNeighbours(const CTBlk *ct, int32_t a, int32_t *nb, int32_t *bond)
{
  int32_t n = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t other = ct->bondA[b] == a ? ct->bondB[b] : ct->bondB[b] == a ? ct->bondA[b] : 0;
    if (other == 0 || other == a || n == 4) continue;
    int32_t k = n++;
    while (k > 0 && nb[k - 1] > other) {
      nb[k] = nb[k - 1];
      bond[k] = bond[k - 1];
      k--;
    }
    nb[k] = other;
    bond[k] = b;
  }
  return n;
}

static double Det3(const double u[3], const double v[3], const double w[3])
{
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

/* The sign of the volume that the four directions v span, 0 when it is
   too small to say. */
static int8_t Sign(const double v[4][3])
{
  double e[3][3];
  for (int k = 0; k < 3; k++)
    for (int c = 0; c < 3; c++) e[k][c] = v[k + 1][c] - v[0][c];
  double vol = Det3(e[0], e[1], e[2]);
  if (!(fabs(vol) >= MIN_VOLUME)) return 0;
  return (int8_t)(vol > 0.0 ? 1 : -1);
}

bool TerminalHydrogen(const CTBlk *ct, int32_t a)
{
  return IsHydrogen(ct->element[a]) && ct->nbrCount[a] == 1 && !IsHydrogen(ct->element[ct->nbr[a][1]]);
}

/* The place among the four neighbours nb of the one terminal hydrogen,
   -1 when none or more than one are. */
static int32_t TerminalHydrogenAmong(const CTBlk *ct, const int32_t nb[4])
{
  int32_t h = -1;
  for (int32_t k = 0; k < 4; k++) {
    if (!TerminalHydrogen(ct, nb[k])) continue;
    if (h >= 0) return -1;
    h = k;
  }
  return h;
}

int8_t CentreParity(const CTBlk *ct, int32_t centre, const double *x, const double *y, const double *z,
                    const int16_t *stereo)
{
  int32_t nb[4], bond[4];
  int32_t n = SortedNeighbours(ct, centre, nb, bond);
  if (n < 3 || ct->nbrCount[centre] > 4) return 0;
  double v[4][3];
  for (int32_t k = 0; k < n; k++) {
    int32_t a = nb[k];
    double d[3] = {x[a] - x[centre], y[a] - y[centre], stereo == NULL ? z[a] - z[centre] : 0.0};
    double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 1.0E-6)) return 0;
    for (int c = 0; c < 3; c++) v[k][c] = d[c] / len;
    /* A wedge or hash tells the height of its wide end only. */
    if (stereo != NULL && ct->bondA[bond[k]] == centre)
      v[k][2] = stereo[bond[k]] == STEREO_WEDGE ? 1.0 : stereo[bond[k]] == STEREO_HASH ? -1.0 : 0.0;
  }
  if (n == 3)
    for (int c = 0; c < 3; c++) v[3][c] = -(v[0][c] + v[1][c] + v[2][c]);
  int8_t parity = Sign(v);
  /* In 3D a terminal hydrogen is taken as if it were implicit, opposite
     the centre's three other neighbours: the configuration is theirs. A
     conformation that puts the hydrogen beside them says otherwise
     through it alone, and a reader that reads three neighbours reads
     theirs. Where the three lie flat with the centre, the hydrogen tells. */
  int32_t h = n == 4 && stereo == NULL ? TerminalHydrogenAmong(ct, nb) : -1;
  if (h >= 0) {
    double w[4][3];
    for (int32_t k = 0; k < 4; k++)
      for (int c = 0; c < 3; c++) w[k][c] = k == h ? 0.0 : v[k][c];
    for (int32_t k = 0; k < 4; k++)
      for (int c = 0; c < 3; c++)
        if (k != h) w[h][c] -= v[k][c];
    int8_t implicit = Sign(w);
    if (implicit != 0) parity = implicit;
  }
  return parity;
}

/* Component of the bond from end to s across the double bond's axis u,
   scaled to the bond's length; false when s lies on the axis. */
static bool Across(const double *x, const double *y, const double *z, int32_t end, int32_t s, const double u[3],
                   double w[3])
{
  double d[3] = {x[s] - x[end], y[s] - y[end], z != NULL ? z[s] - z[end] : 0.0};
  double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(len > 1.0E-6)) return false;
  double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
  for (int c = 0; c < 3; c++) w[c] = (d[c] - along * u[c]) / len;
  return sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) >= MIN_SINE;
}

/* The side of the reference neighbour at one end: its own component across
   the axis, or the reverse of the other neighbour's when it lies on the
   axis. False when the end says nothing (both on the axis, or both on one
   side). */
static bool EndSide(const CTBlk *ct, const double *x, const double *y, const double *z, int32_t end,
                    int32_t partner, int32_t ref, const double u[3], double w[3])
{
  int32_t other = 0;
  for (int32_t k = 1; k <= ct->nbrCount[end]; k++) {
    int32_t s = ct->nbr[end][k];
    if (s != partner && s != ref) other = s;
  }
  double wr[3], wo[3];
  bool hasRef = Across(x, y, z, end, ref, u, wr);
  bool hasOther = other != 0 && Across(x, y, z, end, other, u, wo);
  if (hasRef && hasOther && wr[0] * wo[0] + wr[1] * wo[1] + wr[2] * wo[2] > 0.0) return false;
  if (hasRef) {
    for (int c = 0; c < 3; c++) w[c] = wr[c];
    return true;
  }
  if (hasOther) {
    for (int c = 0; c < 3; c++) w[c] = -wo[c];
    return true;
  }
  return false;
}

int8_t BondConfiguration(const CTBlk *ct, int32_t bond, int32_t refA, int32_t refB, const double *x,
                         const double *y, const double *z)
{
  int32_t A = ct->bondA[bond], B = ct->bondB[bond];
  double u[3] = {x[B] - x[A], y[B] - y[A], z != NULL ? z[B] - z[A] : 0.0};
  double len = sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  if (!(len > 1.0E-6)) return CONFIG_OPEN;
  for (int c = 0; c < 3; c++) u[c] /= len;
  double wa[3], wb[3];
  if (!EndSide(ct, x, y, z, A, B, refA, u, wa) || !EndSide(ct, x, y, z, B, A, refB, u, wb)) return CONFIG_OPEN;
  double la = sqrt(wa[0] * wa[0] + wa[1] * wa[1] + wa[2] * wa[2]);
  double lb = sqrt(wb[0] * wb[0] + wb[1] * wb[1] + wb[2] * wb[2]);
  double cosine = (wa[0] * wb[0] + wa[1] * wb[1] + wa[2] * wb[2]) / (la * lb);
  if (cosine >= MIN_COSINE) return CONFIG_CIS;
  if (cosine <= -MIN_COSINE) return CONFIG_TRANS;
  return CONFIG_OPEN;
}
