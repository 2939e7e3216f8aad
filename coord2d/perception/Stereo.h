/* The configuration an entry's input defines (tetrahedral centres and
   cis/trans double bonds, as a V2000 reader perceives them from wedges and
   2D coordinates or from 3D coordinates). Its drawing on the new layout of
   mode 0 is DrawnConfiguration.h. */
#ifndef ORMUND_STEREO_H
#define ORMUND_STEREO_H

#include <stdbool.h>
#include <stdint.h>

#include "Globals.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bond stereo fields of the V2000 bond block. */
enum {
  STEREO_NONE = 0,
  STEREO_WEDGE = 1,       /* single bond pointing up from its first atom */
  STEREO_EITHER_DOUBLE = 3, /* double bond: cis or trans, either */
  STEREO_EITHER = 4,      /* single bond: up or down, either (wavy) */
  STEREO_HASH = 6         /* single bond pointing down from its first atom */
};

/* What the input's coordinates are. */
typedef enum { INPUT_NO_COORDINATES = 0, INPUT_2D = 2, INPUT_3D = 3 } InputDimension;

/* How sure it is that an atom is a tetrahedral stereocentre. */
typedef enum {
  CENTRE_NONE = 0,
  CENTRE_TRUE = 1,       /* four different neighbours (an implicit hydrogen or lone pair counts) */
  CENTRE_RING = 2,       /* one pair of equal ring branches, and another such atom or a centre in the
                            ring system (cis/trans on a ring) */
  CENTRE_PSEUDO = 3,     /* two equal branches that hold configurations (pseudo-asymmetric) */
  CENTRE_WEDGE_ONLY = 4  /* a three-bonded nitrogen, or a cage bridgehead with more equal ring
                            branches: a centre only where the input's wedge says so */
} CentreKind;

/* Configuration of a double bond with respect to its reference neighbours. */
enum { CONFIG_TRANS = -1, CONFIG_OPEN = 0, CONFIG_CIS = 1 };

typedef struct StereoInfo {
  InputDimension dimension;
  int16_t hcount[MAXATOMS + 1];   /* implicit hydrogens */
  int32_t cls[MAXATOMS + 1];      /* symmetry class, 1.. */
  int32_t ringSize[MAXBONDS + 1]; /* smallest ring through the bond, 0 when it is in none */
  int32_t ringSystem[MAXATOMS + 1]; /* ring system of a ring atom, 0 for a chain atom */
  int8_t centre[MAXATOMS + 1];    /* CentreKind */
  int8_t parity[MAXATOMS + 1];    /* the input's configuration of a centre: +1, -1, 0 none */
  bool stereoBond[MAXBONDS + 1];  /* stereogenic double bond outside rings of fewer than 8 atoms */
  int8_t bondConfig[MAXBONDS + 1];  /* the input's configuration: CONFIG_CIS, CONFIG_TRANS or CONFIG_OPEN */
  int32_t refA[MAXBONDS + 1], refB[MAXBONDS + 1]; /* reference neighbours at bondA and bondB */
} StereoInfo;

/* Smallest ring a double bond may lie in and still be drawn trans. */
#define MIN_STEREO_RING 8

/* Perception (StereoPerception.c): implicit hydrogens, rings, centres and
   stereogenic double bonds, and the configuration the input gives them. */
void ImplicitHydrogens(const CTBlk *ct, int16_t *hcount);
void PerceiveStereo(const CTBlk *ct, StereoInfo *s);

/* Symmetry classes (SymmetryClasses.c): atoms that no constitutional
   invariant tells apart share a class. */
void SymmetryClasses(const CTBlk *ct, const int16_t *hcount, int32_t *cls);

/* Reading a configuration from coordinates (StereoGeometry.c): with the
   bond stereo fields stereo, from 2D coordinates and the wedges whose
   narrow end is at the centre; with stereo NULL, from 3D coordinates. */
int8_t CentreParity(const CTBlk *ct, int32_t centre, const double *x, const double *y, const double *z,
                    const int16_t *stereo);
int8_t BondConfiguration(const CTBlk *ct, int32_t bond, int32_t refA, int32_t refB, const double *x,
                         const double *y, const double *z);

/* Hydrogen atoms (StereoGeometry.c): H, D or T, any charge or mass; a
   terminal one has one neighbour only, and that neighbour is no
   hydrogen. In 3D a terminal hydrogen at a centre is read as if it were
   implicit wherever its three neighbours say a configuration. */
bool IsHydrogen(int16_t element);
bool TerminalHydrogen(const CTBlk *ct, int32_t a);

#ifdef __cplusplus
}
#endif

#endif
