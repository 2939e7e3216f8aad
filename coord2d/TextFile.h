/* Text routines and the SD file reader and writer of Ormund. */
#ifndef ORMUND_TEXTFILE_H
#define ORMUND_TEXTFILE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "Globals.h"
#include "TextRoutines.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reader codes. */
enum {
  SDF_OK = 0,
  SDF_NO_MEMORY = 1,
  SDF_TOO_MANY_ATOMS = 2,
  SDF_TOO_MANY_NEIGHBOURS = 3,
  SDF_UNKNOWN_ELEMENT = 4,
  SDF_ATOM_BLOCK = 8,
  SDF_BOND_BLOCK = 9,
  SDF_EOF_IN_ENTRY = 11,
  SDF_EOF_BEFORE_ENTRY = 12
};

#define SDF_LINESIZE 128 /* lines and tokens keep at most 127 characters */

bool FirstWordStr(char *target, const char *source, int16_t size);

uint8_t ReadSDF(FILE *fp, CTBlk *ct, int32_t mode);
uint8_t GetAtomInfo(char *symbol, CTBlk *ct, int16_t atom);
int16_t GetElementNr(const char *symbol);
const char *GetElementStr(int16_t number);
void JumpToNextEntry(FILE *fp, CTBlk *ct);

/* 1, or 0 when the output stream has met a write error. */
int WriteSDF(CTBlk *ct, FILE *fp, long entry, const char *comment, int32_t mode);
void DrawingCoordi(CTBlk *ct);

#ifdef __cplusplus
}
#endif

#endif
