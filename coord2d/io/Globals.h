/* Process-wide state of the Ormund library and its one molecule record. */
#ifndef ORMUND_GLOBALS_H
#define ORMUND_GLOBALS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MAXATOMS 255   /* atoms of one connection table, numbered from 1 */
#define MAXBONDS 255   /* bonds of one connection table, numbered from 1 */
#define MAXNBRS 7      /* neighbours of one atom */
#define NAMESIZE 256   /* file name buffers, terminator included */
#define JNISTRSIZE 256 /* status text, terminator included */
#define MSGSIZE 256    /* composed messages, terminator included */
#define NUMELEMENTS 128

/* Connection table. Every per-atom and per-bond array has 256 entries so
   that atoms and bonds can be indexed from 1; entry 0 is never used. */
typedef struct CTBlk {
  char name[128];
  char formula[32];
  int32_t **nbr;      /* [256][8], columns 1..nbrCount */
  int32_t **nbrType;  /* bond type to the neighbour in the same column */
  int32_t **ringNbr;  /* neighbours along ring bonds only */
  double *x, *y, *z;
  double *dir;        /* direction in which the next substituent points */
  uint8_t busy;       /* set while the layout works on this table */
  int32_t natoms;
  int32_t nbonds;
  int32_t nfrag;
  int32_t nringsys;
  int32_t nredcyc;
  int32_t startAtom;  /* fragment table: start atom; whole table: laid-out fragments */
  int32_t *fragStart;
  int32_t *nbrCount;
  int32_t *ringNbrCount;
  int16_t *hField;
  int16_t *charge;
  int16_t *valence;
  int16_t *bondA, *bondB;
  int16_t *bondType;
  int16_t *bondStereo;
  int16_t *bondSide;
  int16_t *element;
  char logkow[16], pka[16], cp[16], cr[16];
  /* What the input said beyond the charge code, so that a written entry
     keeps it: charges and radicals of "M  CHG" / "M  RAD" lines (or of the
     charge code), the mass difference of the atom line, the mass of an
     "M  ISO" line, and the entry's other data items as they were read. */
  int16_t *formalCharge; /* -15..15 */
  int16_t *radical;      /* 0 none, 1 singlet, 2 doublet, 3 triplet */
  int16_t *massDiff;     /* mass difference field of the atom line */
  int16_t *isotope;      /* mass number, 0 when none is given */
  char *items;           /* item lines and their closing blank lines, or NULL */
  size_t itemsLen;
  /* Coordinates of the atom lines as read in mode 0, where x, y and z
     receive the new layout: the drawn or 3D configuration of the input is
     read from them. */
  double *inX, *inY, *inZ;
} CTBlk;

extern char gJNIStr[JNISTRSIZE];
extern uint8_t gServer;
extern uint8_t gEchoStatus; /* set by the console program: server-mode reports are printed too */
extern int32_t *gIndArr;
extern int32_t gIndNum;
extern uint8_t *gElemArr;
extern int32_t gElemNum;
extern const char *const gElementNr[NUMELEMENTS + 1];

/* Preferred orientations of ring systems, keyed by their topological code:
   251 hash chains (chain of a code: code mod 251 + 1) over 4-int records
   of code, mirror flag, rotation in degrees and next record (0 ends). */
#define HASHTABLESIZE 252
#define ORTHOGONALSIZE 1002
#define HASHCHAINS 251
extern const int hashtableMaster[HASHTABLESIZE];
extern const int orthogonalMaster[ORTHOGONALSIZE];
void InitHashtable(int *values);
void InitOrthogonal(int *values);

CTBlk *InitCTBlk(void);
void FreeCTBlk(CTBlk *ct);
int32_t *InitLongArray(int32_t n);
double *InitDoubleArray(int32_t n);
int32_t **InitLongBlock(int32_t n, int32_t m);
void FreeLongBlock(int32_t **block);

#ifdef __cplusplus
}
#endif

#endif
