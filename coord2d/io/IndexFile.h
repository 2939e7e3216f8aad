/* Offset index of an SD file: one big-endian 32-bit offset per entry after the first. */
#ifndef ORMUND_INDEXFILE_H
#define ORMUND_INDEXFILE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  INDEX_NO_SDFILE = -2,   /* the SD file cannot be opened */
  INDEX_NO_INDEX = -3,    /* the index cannot be created */
  INDEX_WRITE_FAILED = -4 /* a slot cannot be written */
};

int32_t CreateIndex(const char *sdName);

/* True when path names the file that fp has open, under any name (another
   relative path, a symbolic or a hard link). */
bool NamesOpenFile(const char *path, FILE *fp);
int64_t ReadOneIndex(FILE *indFile, int32_t entry);

/* A cheap test that an offset read from the index still fits its SD file
   (which the caller has open): it lies inside the file and right behind a
   separator line, where an entry starts. An index that fails it was made
   for an older state of the file. The file position is left anywhere. */
bool IndexOffsetStartsEntry(FILE *sdFile, int64_t offset);

#ifdef __cplusplus
}
#endif

#endif
