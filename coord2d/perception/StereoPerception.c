/* Which atoms are tetrahedral stereocentres and which double bonds are
   stereogenic, and what configuration the input gives them: from its
   wedges and 2D coordinates, or from its 3D coordinates. A record with
   zero coordinates (as the structure generator writes them) gives none.

   As a V2000 reader does: a wedge or hash tells the configuration of the
   atom at its narrow end (the bond's first atom) and of no other; a wavy
   bond at that end leaves the atom open, in 3D records too; a crossed double bond (stereo
   field 3), a wavy bond at one of its atoms or a substituent drawn on the
   bond line leaves a double bond open; double bonds in rings of fewer
   than 8 atoms are cis by their ring and have no configuration of their
   own. Where it is unclear whether an atom is a stereocentre (two equal
   branches that are ring branches or hold configurations) or a double
   bond stereogenic (two substituents at one end alike in constitution,
   whose branches hold configurations), the input's configuration there
   is kept rather than dropped. */
#include <math.h>
#include <string.h>

#include "Stereo.h"

/* Coordinates closer to 0 than this count as zero. */
#define ZERO_COORDINATE 1.0E-4

/* ---------------------------------------------------- implicit hydrogens */

/* Main group of an element (13 to 17, 1 for hydrogen), 0 for the others. */
static int MainGroup(int16_t element)
{
  switch (element) {
    case 1: return 1;
    case 5: return 13;
    case 6: case 14: case 32: case 50: return 14;
    case 7: case 15: case 33: case 51: return 15;
    case 8: case 16: case 34: case 52: return 16;
    case 9: case 17: case 35: case 53: return 17;
    default: return 0;
  }
}

void ImplicitHydrogens(const CTBlk *ct, int16_t *hcount)
{
  for (int32_t i = 1; i <= ct->natoms; i++) {
    int32_t used = 0;
    for (int32_t k = 1; k <= ct->nbrCount[i]; k++) {
      int32_t t = ct->nbrType[i][k];
      used += t == 2 || t == 3 ? t : 1;
    }
    int32_t q = ct->formalCharge[i];
    int32_t radical = ct->radical[i] == 2 ? 1 : ct->radical[i] != 0 ? 2 : 0;
    /* The valences the element allows, lowest first; heavier atoms of
       groups 15 to 17 also the higher ones. */
    int32_t allowed[4], n = 0;
    bool heavy = ct->element[i] > 10;
    switch (MainGroup(ct->element[i])) {
      case 1: allowed[n++] = 1 - (q < 0 ? -q : q); break;
      case 13: allowed[n++] = 3 - q; break;
      case 14: allowed[n++] = 4 - (q < 0 ? -q : q); break;
      case 15:
        allowed[n++] = 3 + q;
        if (heavy) allowed[n++] = 5 + q;
        break;
      case 16:
        allowed[n++] = 2 + q;
        if (heavy) allowed[n++] = 4 + q, allowed[n++] = 6 + q;
        break;
      case 17:
        allowed[n++] = 1 + q;
        if (heavy) allowed[n++] = 3 + q, allowed[n++] = 5 + q, allowed[n++] = 7 + q;
        break;
      default: break;
    }
    if (ct->valence[i] >= 1 && ct->valence[i] <= 15) {
      n = 0;
      allowed[n++] = ct->valence[i] == 15 ? 0 : ct->valence[i];
      radical = 0;
    }
    int32_t h = 0;
    for (int32_t k = 0; k < n; k++)
      if (allowed[k] - radical >= used) {
        h = allowed[k] - radical - used;
        break;
      }
    hcount[i] = (int16_t)h;
  }
}

/* ------------------------------------------------------------------ rings */

/* The smallest ring through each bond (length of the shortest other path
   between its atoms, plus one) and the ring systems that ring bonds join. */
/* Where atom v first stands in atom u's list of neighbours. */
static int32_t FirstListed(const CTBlk *ct, int32_t u, int32_t v)
{
  for (int32_t k = 1; k <= ct->nbrCount[u]; k++)
    if (ct->nbr[u][k] == v) return k;
  return 0;
}

/* The atoms joined to their parent in a depth-first search by a bond on no
   cycle (a bridge): no other path leads from the atom's subtree to the
   rest. parent[] receives each atom's parent (0 for a root). */
static void MarkBridges(const CTBlk *ct, int32_t *parent, bool *bridgeToParent)
{
  int32_t order[MAXATOMS + 1], low[MAXATOMS + 1], next[MAXATOMS + 1], stack[MAXATOMS + 1], time = 0;
  for (int32_t i = 1; i <= ct->natoms; i++) order[i] = 0, parent[i] = 0, bridgeToParent[i] = false;
  for (int32_t root = 1; root <= ct->natoms; root++) {
    if (order[root] != 0) continue;
    int32_t depth = 0;
    stack[depth++] = root;
    order[root] = low[root] = ++time, next[root] = 1;
    while (depth > 0) {
      int32_t u = stack[depth - 1];
      if (next[u] <= ct->nbrCount[u]) {
        int32_t v = ct->nbr[u][next[u]++];
        if (order[v] == 0) {
          parent[v] = u;
          order[v] = low[v] = ++time, next[v] = 1;
          stack[depth++] = v;
        } else if (v != parent[u] || next[u] - 1 != FirstListed(ct, u, v)) {
          /* Any other bond back, also a second bond to the parent. */
          if (order[v] < low[u]) low[u] = order[v];
        }
        continue;
      }
      depth--;
      int32_t p = parent[u];
      if (p == 0) continue;
      if (low[u] < low[p]) low[p] = low[u];
      bridgeToParent[u] = low[u] > order[p];
    }
  }
}

static void FindRings(const CTBlk *ct, StereoInfo *s)
{
  int32_t dist[MAXATOMS + 1], queue[MAXATOMS + 1], parent[MAXATOMS + 1];
  bool bridge[MAXATOMS + 1];
  MarkBridges(ct, parent, bridge);
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    s->ringSize[b] = 0;
    if (A == B) continue;
    /* A bond on no cycle lies in no ring: its search would find no path. */
    if ((parent[B] == A && bridge[B]) || (parent[A] == B && bridge[A])) continue;
    for (int32_t i = 1; i <= ct->natoms; i++) dist[i] = -1;
    int32_t head = 0, tail = 0;
    dist[A] = 0;
    queue[tail++] = A;
    while (head < tail && dist[B] < 0) {
      int32_t u = queue[head++];
      for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
        int32_t v = ct->nbr[u][k];
        if (dist[v] >= 0 || (u == A && v == B)) continue;
        dist[v] = dist[u] + 1;
        queue[tail++] = v;
      }
    }
    if (dist[B] > 0) s->ringSize[b] = dist[B] + 1;
  }
  /* Ring systems: atoms joined by ring bonds, labelled from 1. */
  for (int32_t i = 1; i <= ct->natoms; i++) s->ringSystem[i] = 0;
  int32_t systems = 0;
  for (int32_t start = 1; start <= ct->natoms; start++) {
    if (s->ringSystem[start] != 0) continue;
    bool ringAtom = false;
    for (int32_t b = 1; b <= ct->nbonds; b++)
      if (s->ringSize[b] > 0 && (ct->bondA[b] == start || ct->bondB[b] == start)) ringAtom = true;
    if (!ringAtom) continue;
    int32_t head = 0, tail = 0;
    s->ringSystem[start] = ++systems;
    queue[tail++] = start;
    while (head < tail) {
      int32_t u = queue[head++];
      for (int32_t b = 1; b <= ct->nbonds; b++) {
        if (s->ringSize[b] == 0) continue;
        int32_t v = ct->bondA[b] == u ? ct->bondB[b] : ct->bondB[b] == u ? ct->bondA[b] : 0;
        if (v == 0 || s->ringSystem[v] != 0) continue;
        s->ringSystem[v] = systems;
        queue[tail++] = v;
      }
    }
  }
}

static int32_t BondBetween(const CTBlk *ct, int32_t a, int32_t b)
{
  for (int32_t k = 1; k <= ct->nbonds; k++)
    if ((ct->bondA[k] == a && ct->bondB[k] == b) || (ct->bondA[k] == b && ct->bondB[k] == a)) return k;
  return 0;
}

/* ---------------------------------------------------------------- centres */

/* Whether an atom can be a tetrahedral centre by its element, charge and
   bonds: CENTRE_TRUE for the usual ones (four-bonded carbon, silicon,
   boron(-), ammonium, phosphorus, sulfoxides and sulfonium), with an
   implicit hydrogen or lone pair as fourth neighbour of a three-bonded
   one (also a protonated amine, a borohydride, R2P(=O)H and R3PH+);
   CENTRE_WEDGE_ONLY for a three-bonded nitrogen; else CENTRE_NONE. */
static CentreKind Candidate(const CTBlk *ct, const StereoInfo *s, int32_t a)
{
  int32_t n = ct->nbrCount[a], h = s->hcount[a], q = ct->formalCharge[a];
  if (n < 3 || n > 4 || h > 1 || n + h > 4 || ct->radical[a] != 0) return CENTRE_NONE;
  int32_t doubles = 0;
  for (int32_t k = 1; k <= n; k++) {
    int32_t t = ct->nbrType[a][k];
    if (t == 2)
      doubles++;
    else if (t != 1)
      return CENTRE_NONE;
  }
  switch (ct->element[a]) {
    case 6: case 14: case 32: case 50:
      return q == 0 && doubles == 0 && n + h == 4 ? CENTRE_TRUE : CENTRE_NONE;
    case 5:
      /* Borate, also a borohydride with its hydrogen implicit. */
      return q == -1 && doubles == 0 && n + h == 4 ? CENTRE_TRUE : CENTRE_NONE;
    case 7:
      /* Ammonium, also a protonated amine with its hydrogen implicit. */
      if (n + h == 4 && q == 1 && doubles == 0) return CENTRE_TRUE;
      return n == 3 && h == 0 && q == 0 && doubles == 0 ? CENTRE_WEDGE_ONLY : CENTRE_NONE;
    case 15: case 33:
      /* Phosphines, phosphonium and phosphoryl centres, also those with a
         hydrogen (R2P(=O)H, R3PH+). */
      if (n == 3 && h == 0 && q == 0 && doubles == 0) return CENTRE_TRUE;
      if (n + h == 4 && ((q == 1 && doubles == 0) || (q == 0 && doubles == 1))) return CENTRE_TRUE;
      return CENTRE_NONE;
    case 16: case 34:
      if (h != 0) return CENTRE_NONE;
      if (n == 3 && ((q == 0 && doubles == 1) || (q == 1 && doubles == 0))) return CENTRE_TRUE;
      return n == 4 && q == 0 && doubles == 2 ? CENTRE_TRUE : CENTRE_NONE;
    default:
      return CENTRE_NONE;
  }
}

/* The two neighbours of a that share a class, when exactly two do and the
   others differ from them and from each other. */
static bool OneEqualPair(const CTBlk *ct, const StereoInfo *s, int32_t a, int32_t *n1, int32_t *n2)
{
  int32_t pairs = 0;
  for (int32_t i = 1; i <= ct->nbrCount[a]; i++)
    for (int32_t j = i + 1; j <= ct->nbrCount[a]; j++)
      if (s->cls[ct->nbr[a][i]] == s->cls[ct->nbr[a][j]]) {
        pairs++;
        *n1 = ct->nbr[a][i];
        *n2 = ct->nbr[a][j];
      }
  return pairs == 1;
}

static bool AllDifferent(const CTBlk *ct, const StereoInfo *s, int32_t a)
{
  for (int32_t i = 1; i <= ct->nbrCount[a]; i++)
    for (int32_t j = i + 1; j <= ct->nbrCount[a]; j++)
      if (s->cls[ct->nbr[a][i]] == s->cls[ct->nbr[a][j]]) return false;
  return true;
}

static bool IsRingBond(const CTBlk *ct, const StereoInfo *s, int32_t a, int32_t n)
{
  int32_t b = BondBetween(ct, a, n);
  return b != 0 && s->ringSize[b] > 0;
}

/* A ring atom whose neighbours of one class are all its ring neighbours
   (as C1 and C4 of a 1,4-disubstituted cyclohexane, or the bridgeheads of
   a cage). */
static bool EqualRingBranches(const CTBlk *ct, const StereoInfo *s, int32_t a)
{
  if (s->ringSystem[a] == 0) return false;
  for (int32_t i = 1; i <= ct->nbrCount[a]; i++)
    for (int32_t j = i + 1; j <= ct->nbrCount[a]; j++)
      if (s->cls[ct->nbr[a][i]] == s->cls[ct->nbr[a][j]] &&
          (!IsRingBond(ct, s, a, ct->nbr[a][i]) || !IsRingBond(ct, s, a, ct->nbr[a][j])))
        return false;
  return true;
}

/* Whether the branch from a through n (not back through a, nor through
   the atom avoid when it is not 0) holds a stereocentre or an atom of a
   stereogenic double bond. */
static bool BranchHoldsStereo(const CTBlk *ct, const StereoInfo *s, int32_t a, int32_t n, int32_t avoid)
{
  bool seen[MAXATOMS + 1] = {false};
  bool stereoAtom[MAXATOMS + 1] = {false};
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (s->stereoBond[b]) stereoAtom[ct->bondA[b]] = stereoAtom[ct->bondB[b]] = true;
  int32_t queue[MAXATOMS + 1], head = 0, tail = 0;
  seen[a] = seen[n] = seen[avoid] = true;
  queue[tail++] = n;
  while (head < tail) {
    int32_t u = queue[head++];
    if (s->centre[u] == CENTRE_TRUE || stereoAtom[u]) return true;
    for (int32_t k = 1; k <= ct->nbrCount[u]; k++) {
      int32_t v = ct->nbr[u][k];
      if (seen[v]) continue;
      seen[v] = true;
      queue[tail++] = v;
    }
  }
  return false;
}

static void FindCentres(const CTBlk *ct, StereoInfo *s)
{
  CentreKind kind[MAXATOMS + 1];
  bool ringBranches[MAXATOMS + 1] = {false}, equalPair[MAXATOMS + 1] = {false};
  int32_t n1[MAXATOMS + 1], n2[MAXATOMS + 1];
  for (int32_t a = 1; a <= ct->natoms; a++) {
    s->centre[a] = CENTRE_NONE;
    kind[a] = Candidate(ct, s, a);
    if (kind[a] == CENTRE_NONE) continue;
    if (AllDifferent(ct, s, a)) {
      s->centre[a] = (int8_t)kind[a];
      continue;
    }
    ringBranches[a] = EqualRingBranches(ct, s, a);
    equalPair[a] = OneEqualPair(ct, s, a, &n1[a], &n2[a]);
  }
  /* Cis/trans on a ring: an atom with equal ring branches and another such
     atom or a centre in its ring system. With one pair of equal branches
     it is a centre as a reader takes it from 3D coordinates too; the
     bridgeheads of a cage (and a three-bonded nitrogen) only where the
     input's wedge says so. */
  for (int32_t a = 1; a <= ct->natoms; a++) {
    if (!ringBranches[a]) continue;
    for (int32_t o = 1; o <= ct->natoms; o++) {
      if (o == a || s->ringSystem[o] != s->ringSystem[a]) continue;
      if (s->centre[o] == CENTRE_TRUE || ringBranches[o]) {
        s->centre[a] = kind[a] == CENTRE_TRUE && equalPair[a] ? CENTRE_RING : CENTRE_WEDGE_ONLY;
        break;
      }
    }
  }
  /* Equal branches that hold configurations: the atom may be a
     pseudo-asymmetric centre. */
  for (int32_t a = 1; a <= ct->natoms; a++)
    if (kind[a] == CENTRE_TRUE && s->centre[a] == CENTRE_NONE && equalPair[a] &&
        BranchHoldsStereo(ct, s, a, n1[a], 0))
      s->centre[a] = CENTRE_PSEUDO;
}

/* ----------------------------------------------------------- double bonds */

/* An end of a double bond that can carry a configuration: one or two
   substituents besides its partner, joined by single bonds; two must
   differ, one needs a hydrogen or a lone pair beside it. With
   equalBranches, two substituents alike in constitution count too where
   their branches hold stereocentres or stereogenic double bonds, which can
   make them differ (the ring of a cis-3,5-dimethylcyclohexylidene, or two
   branches that carry centres of opposite configuration). The reference
   substituent is the lowest-numbered one. */
static bool StereoEnd(const CTBlk *ct, const StereoInfo *s, int32_t end, int32_t partner, bool equalBranches,
                      int32_t *ref)
{
  int32_t others[MAXNBRS], k = 0;
  for (int32_t c = 1; c <= ct->nbrCount[end]; c++) {
    int32_t v = ct->nbr[end][c];
    if (v == partner) continue;
    if (ct->nbrType[end][c] != 1) return false;
    others[k++] = v;
  }
  if (k == 0 || k > 2) return false;
  if (k == 2 && s->cls[others[0]] == s->cls[others[1]] &&
      !(equalBranches && BranchHoldsStereo(ct, s, end, others[0], partner)))
    return false;
  if (k == 1) {
    bool lonePair = s->hcount[end] == 0 && (ct->element[end] == 7 || ct->element[end] == 15) &&
                    ct->formalCharge[end] == 0;
    if (s->hcount[end] != 1 && !lonePair) return false;
  }
  *ref = k == 1 || others[0] < others[1] ? others[0] : others[1];
  return true;
}

/* Stereogenic double bonds: those whose ends differ in constitution, and
   with equalBranches also those that only the stereocentres and double
   bonds found so far make differ (all judged on what was found before). */
static void FindStereoBonds(const CTBlk *ct, StereoInfo *s, bool equalBranches)
{
  bool found[MAXBONDS + 1];
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    int32_t A = ct->bondA[b], B = ct->bondB[b];
    found[b] = false;
    if (ct->bondType[b] != 2 || A == B) continue;
    if (s->ringSize[b] > 0 && s->ringSize[b] < MIN_STEREO_RING) continue;
    int32_t refA, refB;
    if (!StereoEnd(ct, s, A, B, equalBranches, &refA) || !StereoEnd(ct, s, B, A, equalBranches, &refB)) continue;
    found[b] = true;
    s->refA[b] = refA;
    s->refB[b] = refB;
  }
  for (int32_t b = 1; b <= ct->nbonds; b++) s->stereoBond[b] = found[b];
}

/* ---------------------------------------------------------- configuration */

static InputDimension Dimension(const CTBlk *ct)
{
  bool flat = false, deep = false;
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (!isfinite(ct->inX[i]) || !isfinite(ct->inY[i]) || !isfinite(ct->inZ[i])) return INPUT_NO_COORDINATES;
    if (fabs(ct->inX[i]) > ZERO_COORDINATE || fabs(ct->inY[i]) > ZERO_COORDINATE) flat = true;
    if (fabs(ct->inZ[i]) > ZERO_COORDINATE) deep = true;
  }
  return deep ? INPUT_3D : flat ? INPUT_2D : INPUT_NO_COORDINATES;
}

/* A wavy bond at the atom: for a centre, one with its narrow end there;
   for a double bond's atom, either end. */
static bool WavyAt(const CTBlk *ct, int32_t a, bool narrowEndOnly)
{
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (ct->bondType[b] == 1 && ct->bondStereo[b] == STEREO_EITHER &&
        (ct->bondA[b] == a || (!narrowEndOnly && ct->bondB[b] == a)))
      return true;
  return false;
}

static bool WedgedAt(const CTBlk *ct, int32_t a)
{
  for (int32_t b = 1; b <= ct->nbonds; b++)
    if (ct->bondA[b] == a && ct->bondType[b] == 1 &&
        (ct->bondStereo[b] == STEREO_WEDGE || ct->bondStereo[b] == STEREO_HASH))
      return true;
  return false;
}

void PerceiveStereo(const CTBlk *ct, StereoInfo *s)
{
  memset(s, 0, sizeof *s);
  s->dimension = Dimension(ct);
  ImplicitHydrogens(ct, s->hcount);
  SymmetryClasses(ct, s->hcount, s->cls);
  FindRings(ct, s);
  FindStereoBonds(ct, s, false);
  FindCentres(ct, s);
  FindStereoBonds(ct, s, true);

  for (int32_t a = 1; a <= ct->natoms; a++) {
    s->parity[a] = 0;
    if (s->centre[a] == CENTRE_NONE) continue;
    if (s->dimension == INPUT_2D && WedgedAt(ct, a) && !WavyAt(ct, a, true))
      s->parity[a] = CentreParity(ct, a, ct->inX, ct->inY, ct->inZ, ct->bondStereo);
    else if (s->dimension == INPUT_3D && s->centre[a] != CENTRE_WEDGE_ONLY && !WavyAt(ct, a, true))
      s->parity[a] = CentreParity(ct, a, ct->inX, ct->inY, ct->inZ, NULL);
  }
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    s->bondConfig[b] = CONFIG_OPEN;
    if (!s->stereoBond[b] || s->dimension == INPUT_NO_COORDINATES) continue;
    if (ct->bondStereo[b] == STEREO_EITHER_DOUBLE || WavyAt(ct, ct->bondA[b], false) ||
        WavyAt(ct, ct->bondB[b], false))
      continue;
    s->bondConfig[b] = BondConfiguration(ct, b, s->refA[b], s->refB[b], ct->inX, ct->inY,
                                         s->dimension == INPUT_3D ? ct->inZ : NULL);
  }
}
