/* Ring perception for the 2D layout: cycles through every ring-closure bond,
   the reduced set of them, the ring graph, ring systems with their codes and
   the excess of cycles over the cycle rank. */
#include <string.h>

#include "RingPerception.h"

int32_t labelParts(int32_t n, int32_t *const *nbr, const int32_t *count, int32_t *label)
{
  int32_t queue[MAXATOMS + 1], parts = 0;
  for (int32_t i = 1; i <= n; i++) label[i] = 0;
  for (int32_t s = 1; s <= n; s++) {
    if (label[s] != 0) continue;
    int32_t head = 0, tail = 0;
    label[s] = ++parts;
    queue[tail++] = s;
    while (head < tail) {
      int32_t u = queue[head++];
      for (int32_t k = 1; k <= count[u]; k++) {
        int32_t v = nbr[u][k];
        if (label[v] == 0) {
          label[v] = parts;
          queue[tail++] = v;
        }
      }
    }
  }
  return parts;
}

void rankGraph(int32_t n, int32_t *const *nbr, const int32_t *count, int32_t *value)
{
  int32_t prev[MAXATOMS + 1];
  for (int32_t i = 1; i <= n; i++) value[i] = count[i];
  for (int pass = 0; pass < 8; pass++) {
    memcpy(prev, value, sizeof(int32_t) * (size_t)(n + 1));
    for (int32_t i = 1; i <= n; i++) {
      int32_t v = 3 * prev[i];
      for (int32_t k = 1; k <= count[i]; k++) v += prev[nbr[i][k]];
      value[i] = v;
    }
  }
}

/* Breadth-first spanning forest; every other bond is a ring closure
   (the end visited first is listed first). */
int st(const Graph *g, int32_t natoms, int32_t *nclosures, int32_t *parent, int32_t *first,
       int32_t *second)
{
  int32_t queue[MAXATOMS + 1];
  *nclosures = 0;
  for (int32_t i = 1; i <= natoms; i++) parent[i] = 0;
  for (int32_t root = 1; root <= natoms; root++) {
    if (parent[root] != 0 || g->count[root] == 0) continue;
    int32_t head = 0, tail = 0;
    parent[root] = root;
    queue[tail++] = root;
    while (head < tail) {
      int32_t u = queue[head++];
      for (int32_t k = 1; k <= g->count[u]; k++) {
        int32_t v = g->nbr[u][k];
        if (parent[v] == 0) {
          parent[v] = u;
          queue[tail++] = v;
        } else if (v != parent[u] && v >= u) {
          if (*nclosures >= MAXCLOSURES) return COORDI_TOO_MANY_RING_BONDS;
          (*nclosures)++;
          first[*nclosures] = u;
          second[*nclosures] = v;
        }
      }
    }
  }
  return COORDI_OK;
}

static void RemoveNeighbour(Graph *g, int32_t a, int32_t b)
{
  for (int32_t k = 1; k <= g->count[a]; k++) {
    if (g->nbr[a][k] != b) continue;
    for (int32_t m = k; m < g->count[a]; m++) g->nbr[a][m] = g->nbr[a][m + 1];
    g->count[a]--;
    return;
  }
}

void trim(Graph *g, int32_t natoms)
{
  bool removed = true;
  while (removed) {
    removed = false;
    for (int32_t i = 1; i <= natoms; i++) {
      if (g->count[i] != 1) continue;
      RemoveNeighbour(g, g->nbr[i][1], i);
      g->count[i] = 0;
      removed = true;
    }
  }
}

void delbnd(Graph *g, int32_t count, const int32_t *first, const int32_t *second)
{
  for (int32_t c = 1; c <= count; c++) {
    RemoveNeighbour(g, first[c], second[c]);
    RemoveNeighbour(g, second[c], first[c]);
  }
}

/* True when the target can be reached from v without passing an atom of
   the path. */
static bool Reachable(const Graph *g, int32_t v, int32_t target, const bool *onPath)
{
  bool seen[MAXATOMS + 1] = {false};
  int32_t queue[MAXATOMS + 1], head = 0, tail = 0;
  seen[v] = true;
  queue[tail++] = v;
  while (head < tail) {
    int32_t u = queue[head++];
    for (int32_t k = 1; k <= g->count[u]; k++) {
      int32_t w = g->nbr[u][k];
      if (w == target) return true;
      if (seen[w] || onPath[w]) continue;
      seen[w] = true;
      queue[tail++] = w;
    }
  }
  return false;
}

/* All simple paths between a and b, depth first in neighbour-list order,
   each stored as a cycle. A step into an atom from which the target can no
   longer be reached is not taken: it could only end in a dead end, and such
   dead ends alone grow exponentially with the number of rings (a chain of
   spiro rings, a row of fused rings). Every step taken thus leads to a
   stored path, and the limits of the store bound the work. */
int findph(const Graph *g, int32_t a, int32_t b, int32_t *next, int32_t *count, int32_t *start,
           int32_t *store, int32_t maxCount, int32_t maxIndex)
{
  int32_t from = a, target = b;
  if (g->count[b] < g->count[a]) from = b, target = a;
  bool onPath[MAXATOMS + 1] = {false};
  int32_t path[MAXPATHATOMS + 1], col[MAXPATHATOMS + 1];
  int32_t len = 1;
  path[1] = from;
  col[1] = 0;
  onPath[from] = true;
  while (len > 0) {
    int32_t u = path[len];
    if (col[len] >= g->count[u]) {
      onPath[u] = false;
      len--;
      continue;
    }
    int32_t v = g->nbr[u][++col[len]];
    if (onPath[v]) continue;
    if (v == target) {
      int32_t plen = len + 1;
      (*count)++;
      if (*count > maxCount || *next + plen > maxIndex) {
        int result = *count > maxCount ? FINDPH_COUNT : FINDPH_INDEX;
        *next += plen;
        return result;
      }
      start[*count] = *next;
      store[*next] = plen;
      for (int32_t k = 1; k <= len; k++) store[*next + k] = path[k];
      store[*next + plen] = target;
      *next += plen + 1;
      continue;
    }
    if (len + 2 > MAXPATHATOMS) continue; /* v and then the target must still fit */
    if (!Reachable(g, v, target, onPath)) continue;
    len++;
    path[len] = v;
    col[len] = 0;
    onPath[v] = true;
  }
  return FINDPH_OK;
}

/* Keeps the cycles that hold no smaller cycle's atoms. */
int32_t reduce(int32_t natoms, int32_t count, const int32_t *start, const int32_t *store,
               int32_t *redStart)
{
  int32_t kept[MAXCYCLES + 1], nkept = 0;
  uint8_t inK[MAXATOMS + 1];
  if (count <= 0) return 0;
  kept[++nkept] = start[1];
  for (int32_t c = 2; c <= count; c++) {
    int32_t k = start[c], klen = store[k];
    memset(inK, 0, sizeof(uint8_t) * (size_t)(natoms + 1));
    for (int32_t m = 1; m <= klen; m++) inK[store[k + m]] = 1;
    bool keep = true;
    for (int32_t j = 1; j <= nkept;) {
      int32_t J = kept[j], jlen = store[J];
      if (jlen == klen) {
        j++;
        continue;
      }
      int32_t common = 0;
      for (int32_t m = 1; m <= jlen; m++) common += inK[store[J + m]];
      if (common == klen && jlen > klen) { /* K lies inside J: J goes */
        for (int32_t m = j; m < nkept; m++) kept[m] = kept[m + 1];
        nkept--;
        continue;
      }
      if (common == jlen && klen > jlen) { /* J lies inside K: K goes */
        keep = false;
        break;
      }
      j++;
    }
    if (keep) kept[++nkept] = k;
  }
  for (int32_t j = 1; j <= nkept && j <= MAXREDCYC; j++) redStart[j] = kept[j];
  return nkept;
}

int64_t codecy(const int32_t *store, int32_t s, const int32_t *values)
{
  int64_t sum = 0;
  for (int32_t m = 1; m <= store[s]; m++) sum += values[store[s + m]];
  return sum;
}

bool bdonsmct(const CTBlk *ct, int32_t a, int32_t b)
{
  for (int32_t k = 1; k <= ct->ringNbrCount[a] && k <= MAXNBRS; k++)
    if (ct->ringNbr[a][k] == b) return true;
  return false;
}

static void AddNeighbour(Graph *g, int32_t a, int32_t b)
{
  if (g->count[a] < MAXNBRS) g->nbr[a][++g->count[a]] = b;
}

/* Moves the reduced cycles to the front of the store; they become the list
   of cycles found so far. */
static int32_t Compact(Rings *r, int32_t natoms, int32_t count, int32_t *next)
{
  int32_t red[MAXREDCYC + 1];
  int32_t nred = reduce(natoms, count, r->start, r->store, red);
  if (nred > MAXREDCYC) return -1;
  int32_t words[MAXCYCLEWORDS + 1], w = 1;
  for (int32_t c = 1; c <= nred; c++) {
    int32_t s = red[c], len = r->store[s];
    for (int32_t m = 0; m <= len; m++) words[w + m] = r->store[s + m];
    r->start[c] = w;
    w += len + 1;
  }
  memcpy(&r->store[1], &words[1], sizeof(int32_t) * (size_t)(w - 1));
  *next = w;
  return nred;
}

int rdcy(CTBlk *ct, Rings *r)
{
  Graph g;
  int32_t parent[MAXATOMS + 1], first[MAXCLOSURES + 1], second[MAXCLOSURES + 1], nclosures;
  int32_t n = ct->natoms;
  for (int32_t i = 1; i <= n; i++) {
    g.count[i] = ct->nbrCount[i];
    for (int32_t k = 1; k <= ct->nbrCount[i]; k++) g.nbr[i][k] = ct->nbr[i][k];
  }
  ct->nredcyc = 0;
  int code = st(&g, n, &nclosures, parent, first, second);
  if (code != COORDI_OK) return code;

  int32_t count = 0, next = 1;
  if (nclosures > 0) {
    trim(&g, n);
    delbnd(&g, nclosures, first, second);
  }
  for (int32_t c = 1; c <= nclosures; c++) {
    int32_t before = count, nextBefore = next;
    int found = findph(&g, first[c], second[c], &next, &count, r->start, r->store, MAXCYCLES, MAXCYCLEWORDS);
    if (found != FINDPH_OK) {
      count = before;
      next = nextBefore;
      int32_t nred = Compact(r, n, count, &next);
      if (nred < 0) return COORDI_TOO_MANY_REDUCED;
      count = nred;
      found = findph(&g, first[c], second[c], &next, &count, r->start, r->store, MAXCYCLES, MAXCYCLEWORDS);
      if (found == FINDPH_COUNT) return COORDI_TOO_MANY_CYCLES;
      if (found == FINDPH_INDEX) return COORDI_TOO_MUCH_CYCLE_INFO;
    }
    AddNeighbour(&g, first[c], second[c]);
    AddNeighbour(&g, second[c], first[c]);
  }
  int32_t nred = reduce(n, count, r->start, r->store, r->redStart);
  if (nred > MAXREDCYC) return COORDI_TOO_MANY_REDUCED;
  ct->nredcyc = nred;
  return COORDI_OK;
}

int drstup(CTBlk *ct, Rings *r)
{
  int32_t n = ct->natoms;
  int code = rdcy(ct, r);
  if (code != COORDI_OK) return code;

  /* Ring graph: neighbours in some reduced cycle. */
  for (int32_t i = 1; i <= n; i++) {
    ct->ringNbrCount[i] = 0;
    r->ringSys[i] = 0;
  }
  for (int32_t c = 1; c <= ct->nredcyc; c++) {
    int32_t s = r->redStart[c], len = r->store[s];
    for (int32_t m = 1; m <= len; m++) {
      int32_t a = r->store[s + m], b = r->store[s + (m == len ? 1 : m + 1)];
      if (a == b || bdonsmct(ct, a, b)) continue;
      if (ct->ringNbrCount[a] >= MAXNBRS || ct->ringNbrCount[b] >= MAXNBRS) continue;
      ct->ringNbr[a][++ct->ringNbrCount[a]] = b;
      ct->ringNbr[b][++ct->ringNbrCount[b]] = a;
    }
  }
  rankGraph(n, ct->ringNbr, ct->ringNbrCount, r->ringRank);

  /* Ring systems: components of the ring graph. */
  int32_t atoms[MAXRINGSYS + 1], degrees[MAXRINGSYS + 1], cycles[MAXRINGSYS + 1];
  int32_t queue[MAXATOMS + 1];
  ct->nringsys = 0;
  for (int32_t i = 1; i <= n; i++) {
    if (ct->ringNbrCount[i] == 0 || r->ringSys[i] != 0) continue;
    if (ct->nringsys >= MAXRINGSYS) return COORDI_TOO_MANY_RING_SYSTEMS;
    int32_t sys = ++ct->nringsys, head = 0, tail = 0;
    atoms[sys] = degrees[sys] = cycles[sys] = 0;
    r->code[sys] = 0;
    r->ringSys[i] = sys;
    queue[tail++] = i;
    while (head < tail) {
      int32_t u = queue[head++];
      atoms[sys]++;
      degrees[sys] += ct->ringNbrCount[u];
      r->code[sys] += r->ringRank[u];
      for (int32_t k = 1; k <= ct->ringNbrCount[u]; k++) {
        int32_t v = ct->ringNbr[u][k];
        if (r->ringSys[v] == 0) {
          r->ringSys[v] = sys;
          queue[tail++] = v;
        }
      }
    }
  }
  for (int32_t c = 1; c <= ct->nredcyc; c++) {
    int32_t sys = r->ringSys[r->store[r->redStart[c] + 1]];
    r->cycSys[c] = sys;
    if (sys > 0) cycles[sys]++;
  }
  for (int32_t s = 1; s <= ct->nringsys; s++) r->excess[s] = cycles[s] - degrees[s] / 2 + atoms[s] - 1;

  rankGraph(n, ct->nbr, ct->nbrCount, r->fullRank);
  return COORDI_OK;
}
