/* Draws each tetrahedral centre whose configuration the input gives with
   one wedge or hash on the new layout: the input's wedges belong to the
   input's coordinates and are taken off first (wavy bonds stay). Each
   centre gets one single bond of its own, its narrow end at the centre,
   chosen so that any reader sees one configuration only: the other
   neighbours surround the centre (a centre of three neighbours: the two
   others are not in line), and where the layout allows it, the bond goes
   to a neighbour that is no centre itself, out of the rings, to an end
   atom. Wedge or hash is then what gives the input's parity. */
#include <math.h>
#include <stdlib.h>

#include "DrawnConfiguration.h"

#define PI 3.141592653589793
/* A wedge whose other bonds leave a gap within this many degrees of a
   straight line (or two bonds in line beside it) shows the configuration
   to some readers only. */
#define CLEAR_DEGREES 10.0

typedef struct Option {
  int32_t bond;
  int8_t wedgeParity; /* parity that a wedge (up) on this bond gives */
  double score;       /* lower is better */
} Option;

typedef struct Centre {
  int32_t atom;
  int32_t count;
  Option option[MAXNBRS];
} Centre;

typedef struct Work {
  Centre centre[MAXATOMS + 1];
  int32_t ncentres;
  int32_t owner[MAXBONDS + 1];  /* centre index (1..) that holds the bond, 0 free */
  int32_t choice[MAXATOMS + 1]; /* option index per centre, -1 none */
  bool visited[MAXBONDS + 1];
} Work;

static int CompareAngles(const void *a, const void *b)
{
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

/* How clearly a wedge on the bond to n shows the configuration of centre
   c, in degrees: with three other neighbours, how far their widest gap
   stays below a straight angle; with two, how far they are from lying in
   line. */
static double Clarity(const CTBlk *ct, int32_t c, int32_t n)
{
  double angle[MAXNBRS];
  int32_t m = 0;
  for (int32_t k = 1; k <= ct->nbrCount[c]; k++) {
    int32_t v = ct->nbr[c][k];
    if (v != n) angle[m++] = atan2(ct->y[v] - ct->y[c], ct->x[v] - ct->x[c]) * 180.0 / PI;
  }
  if (m == 2) {
    double t = fabs(angle[0] - angle[1]);
    if (t > 180.0) t = 360.0 - t;
    return t < 180.0 - t ? t : 180.0 - t;
  }
  if (m != 3) return 0.0;
  qsort(angle, 3, sizeof angle[0], CompareAngles);
  double widest = angle[0] + 360.0 - angle[2];
  for (int k = 1; k < 3; k++)
    if (angle[k] - angle[k - 1] > widest) widest = angle[k] - angle[k - 1];
  return 180.0 - widest;
}

static void PointFrom(CTBlk *ct, int32_t b, int32_t c)
{
  if (ct->bondA[b] == c) return;
  int16_t t = ct->bondA[b];
  ct->bondA[b] = ct->bondB[b];
  ct->bondB[b] = t;
}

/* The parity a wedge on bond b (narrow end at c) gives; the bond is left
   as it was. */
static int8_t WedgeParity(CTBlk *ct, int32_t c, int32_t b)
{
  int16_t a0 = ct->bondA[b], b0 = ct->bondB[b], s0 = ct->bondStereo[b];
  PointFrom(ct, b, c);
  ct->bondStereo[b] = STEREO_WEDGE;
  int8_t p = CentreParity(ct, c, ct->x, ct->y, ct->z, ct->bondStereo);
  ct->bondA[b] = a0;
  ct->bondB[b] = b0;
  ct->bondStereo[b] = s0;
  return p;
}

static void CollectOptions(CTBlk *ct, const StereoInfo *s, Centre *cen)
{
  int32_t c = cen->atom;
  cen->count = 0;
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    if (ct->bondType[b] != 1 || ct->bondStereo[b] != STEREO_NONE) continue;
    int32_t n = ct->bondA[b] == c ? ct->bondB[b] : ct->bondB[b] == c ? ct->bondA[b] : 0;
    if (n == 0 || n == c || cen->count == MAXNBRS) continue;
    int8_t p = WedgeParity(ct, c, b);
    if (p == 0) continue;
    double clarity = Clarity(ct, c, n);
    double score = (clarity < CLEAR_DEGREES ? 1000.0 : 0.0) + (s->centre[n] != CENTRE_NONE ? 40.0 : 0.0) +
                   (s->ringSize[b] > 0 ? 20.0 : 0.0) + (ct->nbrCount[n] > 1 ? 5.0 : 0.0) - clarity / 1000.0;
    Option *o = &cen->option[cen->count++];
    o->bond = b;
    o->wedgeParity = p;
    o->score = score;
    for (int32_t k = cen->count - 1; k > 0 && cen->option[k].score < cen->option[k - 1].score; k--) {
      Option t = cen->option[k];
      cen->option[k] = cen->option[k - 1];
      cen->option[k - 1] = t;
    }
  }
}

/* Gives centre i a bond, moving the holders of taken bonds on to other
   ones where that frees one for it. */
static bool Assign(Work *w, int32_t i)
{
  Centre *cen = &w->centre[i];
  for (int32_t k = 0; k < cen->count; k++) {
    int32_t b = cen->option[k].bond;
    if (w->visited[b]) continue;
    w->visited[b] = true;
    if (w->owner[b] == 0 || Assign(w, w->owner[b])) {
      w->owner[b] = i;
      w->choice[i] = k;
      return true;
    }
  }
  return false;
}

static bool FreeChoice(Work *w, int32_t i)
{
  Centre *cen = &w->centre[i];
  for (int32_t k = 0; k < cen->count && cen->option[k].score < 1000.0; k++)
    if (w->owner[cen->option[k].bond] == 0) {
      w->owner[cen->option[k].bond] = i;
      w->choice[i] = k;
      return true;
    }
  return false;
}

/* A wavy bond from the centre on a free single bond: its configuration is
   open. */
static void DrawEither(CTBlk *ct, const Work *w, int32_t c)
{
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (ct->bondType[b] == 1 && ct->bondStereo[b] == STEREO_NONE && w->owner[b] == 0 &&
        (ct->bondA[b] == c || ct->bondB[b] == c)) {
      PointFrom(ct, b, c);
      ct->bondStereo[b] = STEREO_EITHER;
      return;
    }
}

int32_t DrawWedges(CTBlk *ct, const StereoInfo *s)
{
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (ct->bondStereo[b] == STEREO_WEDGE || ct->bondStereo[b] == STEREO_HASH) ct->bondStereo[b] = STEREO_NONE;
  Work *w = calloc(1, sizeof *w);
  if (w == NULL) return -1;
  for (int32_t a = 1; a <= ct->natoms; a++) {
    if (s->parity[a] == 0) continue;
    Centre *cen = &w->centre[++w->ncentres];
    cen->atom = a;
    CollectOptions(ct, s, cen);
    w->choice[w->ncentres] = -1;
  }
  /* Centres with the fewest clear bonds choose first. */
  int32_t order[MAXATOMS + 1], clear[MAXATOMS + 1];
  for (int32_t i = 1; i <= w->ncentres; i++) {
    clear[i] = 0;
    for (int32_t k = 0; k < w->centre[i].count; k++) clear[i] += w->centre[i].option[k].score < 1000.0;
    int32_t j = i - 1;
    while (j >= 1 && clear[order[j]] > clear[i]) {
      order[j + 1] = order[j];
      j--;
    }
    order[j + 1] = i;
  }
  for (int32_t k = 1; k <= w->ncentres; k++) {
    int32_t i = order[k];
    if (FreeChoice(w, i)) continue;
    for (int32_t b = 1; b <= ct->nbonds; b++) w->visited[b] = false;
    Assign(w, i);
  }

  int32_t undrawn = 0;
  for (int32_t i = 1; i <= w->ncentres; i++) {
    if (w->choice[i] < 0) continue;
    const Option *o = &w->centre[i].option[w->choice[i]];
    int32_t c = w->centre[i].atom;
    PointFrom(ct, o->bond, c);
    ct->bondStereo[o->bond] = (int16_t)(o->wedgeParity == s->parity[c] ? STEREO_WEDGE : STEREO_HASH);
  }
  for (int32_t i = 1; i <= w->ncentres; i++) {
    int32_t c = w->centre[i].atom;
    if (w->choice[i] >= 0 && CentreParity(ct, c, ct->x, ct->y, ct->z, ct->bondStereo) == s->parity[c]) continue;
    if (w->choice[i] >= 0) ct->bondStereo[w->centre[i].option[w->choice[i]].bond] = STEREO_EITHER;
    else
      DrawEither(ct, w, c);
    undrawn++;
  }
  free(w);
  return undrawn;
}
