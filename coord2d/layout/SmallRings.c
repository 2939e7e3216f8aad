/* Every ring of at most SMALLRING atoms without a chord. These are the
   faces a drawing of a ring system shows, whichever cycles the ring
   perception kept: what lies inside one of them is drawn inside a ring. */
#include "RingRedraw.h"

static bool Bonded(const Graph *g, int32_t a, int32_t b)
{
  for (int32_t k = 1; k <= g->count[a]; k++)
    if (g->nbr[a][k] == b) return true;
  return false;
}

typedef struct Walk {
  const Graph *g;
  SmallRings *out;
  int32_t path[SMALLRING + 1];
  bool on[MAXATOMS + 1];
} Walk;

/* Extends the path (path[0] its start, the lowest atom of the ring) by the
   neighbours of its last atom; a path that closes on its start is kept
   once (its second atom below its last) when no two of its atoms that are
   not next to each other are bonded. */
static void Extend(Walk *w, int32_t len)
{
  const Graph *g = w->g;
  int32_t start = w->path[0], u = w->path[len - 1];
  for (int32_t k = 1; k <= g->count[u]; k++) {
    int32_t v = g->nbr[u][k];
    if (v == start && len >= 3 && w->path[1] < u) {
      bool chordless = true;
      for (int32_t i = 0; i < len && chordless; i++)
        for (int32_t j = i + 2; j < len && chordless; j++)
          if (!(i == 0 && j == len - 1) && Bonded(g, w->path[i], w->path[j])) chordless = false;
      if (chordless && w->out->count < MAXSMALLRINGS) {
        SmallRings *o = w->out;
        o->len[o->count] = len;
        for (int32_t i = 0; i < len; i++) o->atom[o->count][i] = w->path[i];
        o->count++;
      }
      continue;
    }
    if (v <= start || w->on[v] || len >= SMALLRING) continue;
    w->on[v] = true;
    w->path[len] = v;
    Extend(w, len + 1);
    w->on[v] = false;
  }
}

void FindSmallRings(const Graph *g, int32_t natoms, SmallRings *out)
{
  Walk w;
  w.g = g;
  w.out = out;
  out->count = 0;
  for (int32_t i = 0; i <= natoms; i++) w.on[i] = false;
  for (int32_t s = 1; s <= natoms; s++) {
    if (g->count[s] < 2) continue;
    w.path[0] = s;
    w.on[s] = true;
    Extend(&w, 1);
    w.on[s] = false;
  }
}

void FragmentFaces(const CTBlk *ct, SmallRings *out)
{
  Graph g;
  for (int32_t a = 0; a <= ct->natoms; a++) {
    g.count[a] = 0;
    if (a == 0) continue;
    for (int32_t k = 1; k <= ct->ringNbrCount[a]; k++)
      if (ct->ringNbr[a][k] != 0 && g.count[a] < MAXNBRS) g.nbr[a][++g.count[a]] = ct->ringNbr[a][k];
  }
  FindSmallRings(&g, ct->natoms, out);
}
