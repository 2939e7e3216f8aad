/* Builds and reads the offset index of an SD file (named after it with ".ind"). */
#include "IndexFile.h"

#include <ctype.h>
#include <stdbool.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "Globals.h"
#include "TextFile.h"

/* Stores one offset, most significant byte first. Offsets that do not fit
   the 32-bit slot are refused instead of being stored wrapped. */
static bool WriteSlot(FILE *ind, off_t offset)
{
  if (offset < 0 || (uint64_t)offset > UINT32_MAX) return false;
  uint32_t v = (uint32_t)offset;
  unsigned char b[4] = {(unsigned char)(v >> 24), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 8), (unsigned char)v};
  return fwrite(b, 1, 4, ind) == 4;
}

/* A folder opens for reading but holds no lines: it is no SD file. */
static FILE *OpenSDFile(const char *sdName)
{
  FILE *sd = fopen(sdName, "r");
  struct stat st;
  if (sd != NULL && fstat(fileno(sd), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(sd);
    sd = NULL;
  }
  return sd;
}

bool NamesOpenFile(const char *path, FILE *fp)
{
  struct stat named, open;
  return fp != NULL && stat(path, &named) == 0 && fstat(fileno(fp), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

int32_t CreateIndex(const char *sdName)
{
  char indName[NAMESIZE];
  int len = snprintf(indName, sizeof indName, "%s.ind", sdName);
  FILE *sd = OpenSDFile(sdName);
  if (sd == NULL) return INDEX_NO_SDFILE;
  /* A name that does not fit is refused rather than cut into another name;
     an index name that leads to the SD file itself (a symbolic or hard
     link) is not opened for writing, which would empty the SD file. */
  bool usable = len >= 0 && (size_t)len < sizeof indName && !NamesOpenFile(indName, sd);
  FILE *ind = usable ? fopen(indName, "wb") : NULL;
  if (ind == NULL) {
    fclose(sd);
    return INDEX_NO_INDEX;
  }

  int32_t count = 0;
  bool mEndSeen = false;
  /* Lines are taken a character at a time: a line of any length, or one
     holding a NUL byte (a damaged file), still ends at its line feed, so
     the separator behind it is seen. Separator lines are those the reader
     ends its entries at. */
  char first6[7];
  size_t n = 0;
  int state = SEPARATOR_START;
  bool any = false;
  int32_t result = 0;
  for (;;) {
    int c = getc(sd);
    if (c != EOF && c != '\n') {
      if (n < 6) first6[n++] = (char)c;
      state = SeparatorStep(state, c);
      any = true;
      continue;
    }
    if (c == EOF && !any) break;
    first6[n] = '\0';
    TerminateStr(first6, first6, 7);
    if (IsSeparatorEnd(state)) {
      count++;
      if (!WriteSlot(ind, ftello(sd))) {
        result = INDEX_WRITE_FAILED;
        break;
      }
    } else if (strcmp(first6, "M  END") == 0 || strcmp(first6, "M END") == 0) {
      mEndSeen = true;
    }
    n = 0;
    state = SEPARATOR_START;
    any = false;
    if (c == EOF) break;
  }
  /* A file that cannot be read to its end gives no index that looks whole. */
  if (result == 0 && ferror(sd)) result = INDEX_NO_SDFILE;
  /* A single entry without "$$$$" still counts, ending at the file's end. */
  if (result == 0 && mEndSeen && count == 0) {
    count = 1;
    if (!WriteSlot(ind, ftello(sd))) result = INDEX_WRITE_FAILED;
  }
  fclose(sd);
  if (fclose(ind) != 0 && result == 0) result = INDEX_WRITE_FAILED;
  if (result != 0) remove(indName); /* only what this call wrote */
  return result != 0 ? result : count;
}

int64_t ReadOneIndex(FILE *indFile, int32_t entry)
{
  if (entry < 2) return 0;
  if (fseeko(indFile, (off_t)(entry - 2) * 4, SEEK_SET) != 0) return -1;
  unsigned char b[4];
  if (fread(b, 1, 4, indFile) != 4) return -1;
  return ((int64_t)b[0] << 24) | ((int64_t)b[1] << 16) | ((int64_t)b[2] << 8) | (int64_t)b[3];
}

/* True when the line that ends at offset - 1 (its line feed) is a separator
   line. The line's start is sought backwards as long as its characters can
   belong to a separator; then the line is judged forwards. */
static bool SeparatorLineBefore(FILE *sd, int64_t offset)
{
  if (fseeko(sd, (off_t)(offset - 1), SEEK_SET) != 0 || getc(sd) != '\n') return false;
  int64_t start = offset - 1;
  bool found = false;
  while (start > 0 && !found) {
    unsigned char chunk[256];
    size_t n = start < (int64_t)sizeof chunk ? (size_t)start : sizeof chunk;
    if (fseeko(sd, (off_t)(start - (int64_t)n), SEEK_SET) != 0 || fread(chunk, 1, n, sd) != n) return false;
    for (; n > 0; n--, start--) {
      int c = chunk[n - 1];
      if (c == '\n') {
        found = true;
        break;
      }
      if (c != '$' && !isspace(c)) return false;
    }
  }
  if (fseeko(sd, (off_t)start, SEEK_SET) != 0) return false;
  int state = SEPARATOR_START;
  for (int64_t at = start; at < offset - 1; at++) {
    int c = getc(sd);
    if (c == EOF) return false;
    state = SeparatorStep(state, c);
  }
  return IsSeparatorEnd(state);
}

bool IndexOffsetStartsEntry(FILE *sdFile, int64_t offset)
{
  if (offset == 0) return true;
  struct stat st;
  if (offset < 0 || fstat(fileno(sdFile), &st) != 0 || offset > (int64_t)st.st_size) return false;
  /* The slot behind a last entry that has "M  END" and no "$$$$" holds the
     file's end; no entry starts there, and none is read. */
  if (offset == (int64_t)st.st_size) return true;
  return SeparatorLineBefore(sdFile, offset);
}
