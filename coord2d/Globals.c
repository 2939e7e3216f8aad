/* Process-wide state, the element table and the connection-table allocation. */
#include "Globals.h"

#include <stdlib.h>

char gJNIStr[JNISTRSIZE];
uint8_t gServer;
int32_t *gIndArr;
int32_t gIndNum;
uint8_t *gElemArr;
int32_t gElemNum;

/* Element symbols by element number; 0 means no element. */
const char *const gElementNr[NUMELEMENTS + 1] = {
  " ",
  "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne",
  "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca",
  "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
  "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr",
  "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",
  "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
  "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",
  "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
  "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
  "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm",
  "Md", "No", "Lr",
  "Ku", "X",  "R",
  "Qa", "Qb", "Qc", "Qd", "Qe", "Qf", "Qg", "Qh", "Qi", "Qj",
  "Qk", "Ql", "Qm", "Qn", "Qo", "Qp", "Qq", "Qr", "Qs",
  "Uu", "D",  "T"
};

int32_t *InitLongArray(int32_t n)
{
  if (n <= 0) return NULL;
  return calloc((size_t)n, sizeof(int32_t));
}

double *InitDoubleArray(int32_t n)
{
  if (n <= 0) return NULL;
  return calloc((size_t)n, sizeof(double));
}

int32_t **InitLongBlock(int32_t n, int32_t m)
{
  if (n <= 0 || m <= 0) return NULL;
  int32_t **rows = malloc((size_t)n * sizeof(int32_t *));
  int32_t *block = calloc((size_t)n * (size_t)m, sizeof(int32_t));
  if (rows == NULL || block == NULL) {
    free(rows);
    free(block);
    return NULL;
  }
  for (int32_t i = 0; i < n; i++) rows[i] = block + (size_t)i * (size_t)m;
  return rows;
}

void FreeLongBlock(int32_t **block)
{
  if (block == NULL) return;
  free(block[0]);
  free(block);
}

static int16_t *InitShortArray(int32_t n)
{
  return calloc((size_t)n, sizeof(int16_t));
}

CTBlk *InitCTBlk(void)
{
  CTBlk *ct = calloc(1, sizeof(CTBlk));
  if (ct == NULL) return NULL;
  ct->nbr = InitLongBlock(MAXATOMS + 1, MAXNBRS + 1);
  ct->nbrType = InitLongBlock(MAXATOMS + 1, MAXNBRS + 1);
  ct->ringNbr = InitLongBlock(MAXATOMS + 1, MAXNBRS + 1);
  ct->x = InitDoubleArray(MAXATOMS + 1);
  ct->y = InitDoubleArray(MAXATOMS + 1);
  ct->z = InitDoubleArray(MAXATOMS + 1);
  ct->dir = InitDoubleArray(MAXATOMS + 1);
  ct->fragStart = InitLongArray(MAXATOMS + 1);
  ct->nbrCount = InitLongArray(MAXATOMS + 1);
  ct->ringNbrCount = InitLongArray(MAXATOMS + 1);
  ct->hField = InitShortArray(MAXATOMS + 1);
  ct->charge = InitShortArray(MAXATOMS + 1);
  ct->valence = InitShortArray(MAXATOMS + 1);
  ct->bondA = InitShortArray(MAXBONDS + 1);
  ct->bondB = InitShortArray(MAXBONDS + 1);
  ct->bondType = InitShortArray(MAXBONDS + 1);
  ct->bondStereo = InitShortArray(MAXBONDS + 1);
  ct->bondSide = InitShortArray(MAXBONDS + 1);
  ct->element = InitShortArray(MAXATOMS + 1);
  if (!ct->nbr || !ct->nbrType || !ct->ringNbr || !ct->x || !ct->y || !ct->z ||
      !ct->dir || !ct->fragStart || !ct->nbrCount || !ct->ringNbrCount ||
      !ct->hField || !ct->charge || !ct->valence || !ct->bondA || !ct->bondB ||
      !ct->bondType || !ct->bondStereo || !ct->bondSide || !ct->element) {
    FreeCTBlk(ct);
    return NULL;
  }
  return ct;
}

void FreeCTBlk(CTBlk *ct)
{
  if (ct == NULL) return;
  FreeLongBlock(ct->nbr);
  FreeLongBlock(ct->nbrType);
  FreeLongBlock(ct->ringNbr);
  free(ct->x);
  free(ct->y);
  free(ct->z);
  free(ct->dir);
  free(ct->fragStart);
  free(ct->nbrCount);
  free(ct->ringNbrCount);
  free(ct->hField);
  free(ct->charge);
  free(ct->valence);
  free(ct->bondA);
  free(ct->bondB);
  free(ct->bondType);
  free(ct->bondStereo);
  free(ct->bondSide);
  free(ct->element);
  free(ct);
}
