/* Cis/trans configurations on a drawing: on which sides of a double bond
   its substituents are drawn, and how many of the configurations a layout
   is to draw a drawing misses. */
#include <math.h>

#include "RingRedraw.h"

/* A substituent nearer the bond line than this (in bond lengths) shows no
   side. */
#define ON_LINE 0.05

/* Side of the line A -> B on which atom s lies: +1 left, -1 right, 0 on it. */
static int SideOf(const double *x, const double *y, int32_t A, int32_t B, int32_t s)
{
  double ux = x[B] - x[A], uy = y[B] - y[A], len = hypot(ux, uy);
  if (len < 1e-9) return 0;
  double across = (ux * (y[s] - y[A]) - uy * (x[s] - x[A])) / len;
  return across > ON_LINE ? 1 : across < -ON_LINE ? -1 : 0;
}

/* Side of the substituent s at end E of the bond line, or the opposite of
   the side of E's other substituent when s lies on the line. */
static int EndSide(const CTBlk *ct, const double *x, const double *y, int32_t A, int32_t B, int32_t E, int32_t partner,
                   int32_t s)
{
  int side = SideOf(x, y, A, B, s);
  if (side != 0) return side;
  for (int32_t k = 1; k <= ct->nbrCount[E]; k++) {
    int32_t o = ct->nbr[E][k];
    if (o != partner && o != s) return -SideOf(x, y, A, B, o);
  }
  return 0;
}

int8_t DrawnRelation(const CTBlk *ct, int32_t A, int32_t B, int32_t sa, int32_t sb, const double *x,
                     const double *y)
{
  int a = EndSide(ct, x, y, A, B, A, B, sa), b = EndSide(ct, x, y, A, B, B, A, sb);
  if (a == 0 || b == 0) return 0;
  return a == b ? 1 : -1;
}

int32_t WrongConfigurations(const CTBlk *ct, const Wanted *w, const double *x, const double *y, bool ringOnly)
{
  if (w == NULL || w->count == 0) return 0;
  int32_t wrong = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (w->config[b] == 0) continue;
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    if (ringOnly && !bdonsmct(ct, A, B)) continue;
    wrong += DrawnRelation(ct, A, B, w->refA[b], w->refB[b], x, y) != w->config[b];
  }
  return wrong;
}
