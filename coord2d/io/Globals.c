/* Process-wide state, the element table and the connection-table allocation. */
#include "Globals.h"

#include <stdlib.h>
#include <string.h>

/* Holds the globals through which the driver and its callers share a run's settings and status,
   and the helpers that allocate its working memory. Constant master tables are handed out as
   writable copies. The array helpers return zeroed memory, or NULL on failure, and the connection
   table is built from them as a whole or not at all. InitCTBlk and FreeCTBlk form a pair, and the
   second also clears up after a failed first. */
char gJNIStr[JNISTRSIZE];
uint8_t gServer;
/* Set to 1 by the console program when it is given file arguments; it starts at 0 like the other
   globals here. */
uint8_t gEchoStatus;
/* Allocated by the JNI entry and freed by it after the run. NULL means no entry list was given, so
   test the pointer and not only the count. */
int32_t *gIndArr;
int32_t gIndNum;
uint8_t *gElemArr;
/* Counts records of 8 bytes in gElemArr, not bytes. */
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

/* Orientation of ring systems, 86 entries. */
const int hashtableMaster[HASHTABLESIZE] = {
  -1, 302, 0, 0, 0, 0, 0, 0, 214, 0, 0, 0,
  0, 0, 0, 0, 0, 94, 58, 0, 0, 90, 0, 114,
  0, 0, 0, 0, 98, 0, 0, 0, 278, 0, 0, 0,
  0, 0, 0, 0, 0, 150, 0, 0, 0, 250, 166, 162,
  0, 0, 0, 6, 334, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 314, 74, 0, 0, 0, 178, 0,
  0, 154, 0, 0, 14, 0, 258, 0, 110, 0, 0, 138,
  194, 0, 38, 0, 0, 238, 338, 0, 0, 0, 0, 0,
  0, 0, 0, 130, 0, 22, 210, 0, 0, 0, 182, 0,
  46, 0, 0, 0, 0, 242, 142, 230, 0, 78, 0, 0,
  106, 0, 0, 274, 0, 0, 0, 0, 0, 0, 0, 322,
  34, 0, 306, 0, 0, 226, 0, 146, 0, 30, 0, 318,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 186, 0, 2, 0, 0, 0,
  0, 86, 294, 170, 0, 0, 0, 0, 54, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 66, 0, 0, 10, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 102, 134, 0,
  0, 0, 0, 0, 190, 286, 290, 218, 0, 0, 18, 0,
  0, 174, 0, 126, 0, 0, 70, 0, 0, 0, 342, 50,
  0, 118, 0, 0, 0, 262, 0, 0, 0, 0, 0, 26,
  0, 198, 0, 282, 42, 270, 0, 0, 0, 0, 0, 0,
};

/* Two header words, then records of code, mirror flag, degrees, next record. */
const int orthogonalMaster[ORTHOGONALSIZE] = {
  -1, 370,
  2343750, 0, 90, 0,
  3125000, 0, 90, 0,
  3906250, 1, 0, 82,
  4687500, 1, 0, 0,
  5468750, 0, 90, 0,
  6250000, 0, 90, 0,
  7031250, 0, 90, 0,
  9807212, 0, 135, 0,
  10059458, 0, 360, 246,
  10389728, 0, 135, 310,
  10545004, 0, 126, 0,
  10699484, 0, 360, 0,
  10807784, 0, 360, 62,
  10937500, 0, 90, 0,
  11129106, 0, 0, 0,
  11319322, 0, 120, 0,
  11349150, 0, 360, 0,
  11449084, 0, 360, 0,
  11868600, 0, 126, 122,
  11903540, 0, 120, 202,
  12198788, 0, 360, 0,
  12643038, 0, 120, 0,
  13417476, 1, 240, 0,
  13423496, 0, 116, 0,
  14869518, 0, 90, 0,
  15650552, 0, 90, 0,
  15767186, 0, 108, 0,
  16431794, 0, 90, 206,
  18569504, 0, 360, 0,
  21112340, 0, 360, 254,
  21782096, 0, 240, 0,
  21864326, 0, 120, 0,
  22420422, 0, 240, 158,
  22638644, 0, 120, 0,
  22674418, 0, 60, 0,
  22681728, 1, 45, 0,
  22694052, 1, 300, 0,
  22798370, 0, 119, 0,
  23136248, 0, 300, 0,
  23194004, 0, 240, 326,
  23246662, 0, 295, 0,
  23419098, 1, 60, 330,
  23455116, 1, 288, 0,
  23520924, 0, 126, 222,
  23815200, 0, 0, 0,
  24583798, 1, 342, 0,
  25802208, 0, 120, 0,
  28547190, 0, 234, 298,
  30374848, 0, 120, 0,
  31102654, 0, 120, 234,
  31490074, 1, 120, 0,
  31700626, 0, 120, 0,
  31847232, 0, 120, 0,
  31865210, 1, 120, 0,
  31885242, 0, 120, 0,
  31988660, 0, 360, 0,
  32240584, 1, 125, 0,
  32263654, 0, 360, 0,
  32367694, 0, 296, 0,
  32509608, 0, 300, 0,
  33037234, 1, 120, 0,
  33308082, 0, 356, 266,
  34022592, 1, 90, 0,
  35633694, 0, 300, 0,
  40376690, 0, 120, 0,
  40380610, 0, 296, 0,
  40455056, 0, 360, 0,
  40969970, 0, 240, 0,
  41115428, 0, 120, 0,
  41180346, 0, 240, 0,
  41743550, 0, 240, 0,
  41791708, 1, 120, 0,
  42108722, 0, 60, 0,
  42546426, 0, 300, 0,
  42882302, 1, 180, 0,
  43315070, 1, 0, 0,
  43411838, 0, 98, 0,
  43517712, 1, 120, 0,
  44271444, 0, 120, 0,
  44534068, 1, 0, 0,
  44545602, 0, 108, 0,
  45185118, 0, 258, 0,
  45785708, 1, 278, 0,
  52832790, 1, 324, 0,
  53680204, 0, 120, 0,
  57255082, 0, 90, 0,
};

/* The caller's array must have room for HASHTABLESIZE ints, as the whole master is copied without
   a length check. */
void InitHashtable(int *values)
{
  memcpy(values, hashtableMaster, sizeof hashtableMaster);
}

/* Needs room for ORTHOGONALSIZE ints. The last word of a record is a position in this array, so
   the record at 10 (code 3906250) leads to the one at 82 (code 12198788). Inserting or removing a
   record shifts these positions and the links must be adjusted. */
void InitOrthogonal(int *values)
{
  memcpy(values, orthogonalMaster, sizeof orthogonalMaster);
}

/* The elements start at zero. NULL stands both for a size below 1 and for lack of memory, so a
   caller cannot tell them apart. */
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

/* Builds an n by m table from two allocations, a list of row pointers and one zeroed block for all
   the elements, so it can be indexed as rows[i][j] and freed with two calls. */
int32_t **InitLongBlock(int32_t n, int32_t m)
{
  if (n <= 0 || m <= 0) return NULL;
  int32_t **rows = malloc((size_t)n * sizeof(int32_t *));
  /* The factors are widened before the multiplication, so the product is not formed in 32 bits. */
  int32_t *block = calloc((size_t)n * (size_t)m, sizeof(int32_t));
  /* Either allocation may have succeeded alone; free accepts NULL, so both are released without
     asking which one failed. */
  if (rows == NULL || block == NULL) {
    free(rows);
    free(block);
    return NULL;
  }
  /* With n = 3 and m = 4 the rows start at elements 0, 4 and 8. Row 0 is the start of the block,
     and FreeLongBlock relies on that. */
  for (int32_t i = 0; i < n; i++) rows[i] = block + (size_t)i * (size_t)m;
  return rows;
}

void FreeLongBlock(int32_t **block)
{
  if (block == NULL) return;
  /* The element block is reachable only through row 0, so it goes before the row list. Code that
     swaps or replaces row pointers must leave row 0 in place. */
  free(block[0]);
  free(block);
}

/* Unlike the two helpers above it does not check n, so callers must pass a positive size, as the
   constants below do. */
static int16_t *InitShortArray(int32_t n)
{
  return calloc((size_t)n, sizeof(int16_t));
}

CTBlk *InitCTBlk(void)
{
  /* Zeroing the structure makes every pointer NULL at first, which lets FreeCTBlk take a table
     that is only partly filled. */
  CTBlk *ct = calloc(1, sizeof(CTBlk));
  if (ct == NULL) return NULL;
  /* One more than the maximum in both directions makes the indices MAXATOMS and MAXNBRS themselves
     valid. The atom and bond arrays below are sized the same way. */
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
  ct->formalCharge = InitShortArray(MAXATOMS + 1);
  ct->radical = InitShortArray(MAXATOMS + 1);
  ct->massDiff = InitShortArray(MAXATOMS + 1);
  ct->isotope = InitShortArray(MAXATOMS + 1);
  ct->inX = InitDoubleArray(MAXATOMS + 1);
  ct->inY = InitDoubleArray(MAXATOMS + 1);
  ct->inZ = InitDoubleArray(MAXATOMS + 1);
  /* Failures are gathered here instead of after each call. A new array needs its allocation above,
     a term in this test and a free in FreeCTBlk; without the term a NULL array would go out as a
     success. */
  if (!ct->nbr || !ct->nbrType || !ct->ringNbr || !ct->x || !ct->y || !ct->z ||
      !ct->dir || !ct->fragStart || !ct->nbrCount || !ct->ringNbrCount ||
      !ct->hField || !ct->charge || !ct->valence || !ct->bondA || !ct->bondB ||
      !ct->bondType || !ct->bondStereo || !ct->bondSide || !ct->element ||
      !ct->formalCharge || !ct->radical || !ct->massDiff || !ct->isotope ||
      !ct->inX || !ct->inY || !ct->inZ) {
    FreeCTBlk(ct);
    return NULL;
  }
  return ct;
}

/* Accepts NULL and incomplete tables. The structure itself is freed last, since the pointers to
   the arrays are read from it. */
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
  free(ct->formalCharge);
  free(ct->radical);
  free(ct->massDiff);
  free(ct->isotope);
  /* InitCTBlk leaves this pointer NULL. Whatever is stored here later belongs to the table and
     must come from malloc or its relatives. */
  free(ct->items);
  free(ct->inX);
  free(ct->inY);
  free(ct->inZ);
  free(ct);
}
