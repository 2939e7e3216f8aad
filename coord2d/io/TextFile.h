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
  SDF_V3000 = 5, /* a V3000 record: skipped, not read */
  SDF_ATOM_BLOCK = 8,
  SDF_BOND_BLOCK = 9,
  SDF_EOF_IN_ENTRY = 11,
  SDF_EOF_BEFORE_ENTRY = 12,
  SDF_EOF_IN_HEADER = 13 /* lines that are not blank and no counts line before the end of the file */
};

#define SDF_LINESIZE 128 /* lines and tokens keep at most 127 characters */

bool FirstWordStr(char *target, const char *source, int16_t size);

/* The line that ends an SD entry: "$$$$" with blanks or tabs before it and
   nothing but white space behind it. The reader and the index builder both
   judge lines by it, so that they count the same entries. A line is fed one
   character at a time (its line feed left out), so a line of any length is
   judged whole without being kept: start with SEPARATOR_START, feed every
   character, then ask IsSeparatorEnd. */
enum { SEPARATOR_START = 0 };
int SeparatorStep(int state, int c);
bool IsSeparatorEnd(int state);
bool IsSeparatorText(const char *line, size_t len);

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
