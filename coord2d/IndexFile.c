/* Builds and reads the offset index of an SD file (named after it with ".ind"). */
#include "IndexFile.h"

#include <stdbool.h>
#include <string.h>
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

int32_t CreateIndex(const char *sdName)
{
  char indName[NAMESIZE];
  int len = snprintf(indName, sizeof indName, "%s.ind", sdName);
  FILE *sd = fopen(sdName, "r");
  if (sd == NULL) return INDEX_NO_SDFILE;
  /* A name that does not fit is refused rather than cut into another name. */
  FILE *ind = (len < 0 || (size_t)len >= sizeof indName) ? NULL : fopen(indName, "wb");
  if (ind == NULL) {
    fclose(sd);
    return INDEX_NO_INDEX;
  }

  int32_t count = 0;
  bool mEndSeen = false;
  /* Lines are taken a character at a time: a line of any length, or one
     holding a NUL byte (a damaged file), still ends at its line feed, so
     the separator behind it is seen. */
  char first6[7];
  size_t n = 0;
  for (;;) {
    int c = getc(sd);
    if (c != EOF && c != '\n') {
      if (n < 6) first6[n++] = (char)c;
      continue;
    }
    if (c == EOF && n == 0) break;
    first6[n] = '\0';
    n = 0;
    TerminateStr(first6, first6, 7);
    if (strcmp(first6, "$$$$") == 0) {
      count++;
      if (!WriteSlot(ind, ftello(sd))) {
        fclose(sd);
        fclose(ind);
        return INDEX_WRITE_FAILED;
      }
    } else if (strcmp(first6, "M  END") == 0 || strcmp(first6, "M END") == 0) {
      mEndSeen = true;
    }
    if (c == EOF) break;
  }
  /* A single entry without "$$$$" still counts, ending at the file's end. */
  if (mEndSeen && count == 0) {
    count = 1;
    if (!WriteSlot(ind, ftello(sd))) {
      fclose(sd);
      fclose(ind);
      return INDEX_WRITE_FAILED;
    }
  }
  fclose(sd);
  if (fclose(ind) != 0) return INDEX_WRITE_FAILED;
  return count;
}

int64_t ReadOneIndex(FILE *indFile, int32_t entry)
{
  if (entry < 2) return 0;
  if (fseeko(indFile, (off_t)(entry - 2) * 4, SEEK_SET) != 0) return -1;
  unsigned char b[4];
  if (fread(b, 1, 4, indFile) != 4) return -1;
  return ((int64_t)b[0] << 24) | ((int64_t)b[1] << 16) | ((int64_t)b[2] << 8) | (int64_t)b[3];
}
