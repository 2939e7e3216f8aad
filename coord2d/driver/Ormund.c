/* Run driver of Ormund: reads the entries of an SD file, lays them out or
   rewrites them, and reports through ShowDialog. The same main serves the
   console program and, in server mode, the JNI entry. */
#include "Ormund.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "Coordinates.h"
#include "DrawnConfiguration.h"
#include "IndexFile.h"
#include "TextFile.h"

/* ------------------------------------------------------------- messages */

/* Every message shown, so that a run knows whether an entry was reported
   (by the reader, the layout or any later step of the entry). */
static unsigned long reportCount;

/* Appends to a composed message; what does not fit the buffer is cut. */
static void AppendText(char *buf, size_t size, const char *fmt, const char *text)
{
  size_t len = strlen(buf);
  if (len + 1 < size) snprintf(buf + len, size - len, fmt, text);
}

static void AppendNumber(char *buf, size_t size, const char *fmt, long number)
{
  size_t len = strlen(buf);
  if (len + 1 < size) snprintf(buf + len, size - len, fmt, number);
}

int ShowDialog(int16_t kind, const char *text, const char *detail, long first, long second)
{
  char msg[MSGSIZE] = "";
  reportCount++;
  bool hasDetail = detail != NULL && detail[0] != '\0';
  if (text == NULL) text = "";
  switch (kind) {
    case DIALOG_ERROR:
    case DIALOG_INFO:
      AppendText(msg, sizeof msg, "%s", text);
      if (hasDetail) AppendText(msg, sizeof msg, "\n%s", detail);
      break;
    case DIALOG_REPORT:
      AppendText(msg, sizeof msg, "%s reports and error !", text);
      if (hasDetail) AppendText(msg, sizeof msg, "\n%s", detail);
      AppendNumber(msg, sizeof msg, "%5ld", first);
      break;
    case DIALOG_NUMBER:
      AppendText(msg, sizeof msg, "%s", text);
      AppendNumber(msg, sizeof msg, "%6ld", first);
      if (hasDetail) AppendText(msg, sizeof msg, "\n%s", detail);
      break;
    case DIALOG_SUMMARY:
      AppendText(msg, sizeof msg, "%s", text);
      AppendNumber(msg, sizeof msg, "%6ld", first);
      if (hasDetail) AppendText(msg, sizeof msg, "\n%s", detail);
      AppendNumber(msg, sizeof msg, "%6ld", second);
      break;
    default:
      AppendText(msg, sizeof msg, "Unknown dialog type: %s", text);
      AppendText(msg, sizeof msg, "\n%s", detail != NULL ? detail : "");
      break;
  }
  if (gServer) {
    gJNIStr[0] = '\0';
    AppendText(gJNIStr, sizeof gJNIStr, "Error in Ormund: %s", msg); /* cut to the buffer */
    if (gEchoStatus) {
      printf("\n%s\n\n", gJNIStr);
      fflush(stdout);
    }
  } else {
    if (kind == DIALOG_ERROR) putchar(7);
    printf("\n%s\n\n", msg);
    fflush(stdout);
  }
  return 1;
}

void SpinCursorStop(void)
{
  static int64_t lastProgress;
  if (gServer) return;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t now = (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
  if (now < lastProgress + 16) return;
  lastProgress = now;
  printf(".");
  fflush(stdout);
}

void GetSDFErrStr(uint8_t code, char *buf, size_t size)
{
  switch (code) {
    case 1: snprintf(buf, size, "Not enough memory to read SD-file"); break;
    case 2: snprintf(buf, size, "Number of atoms or bonds exceeds %d", MAXATOMS); break;
    case 3: snprintf(buf, size, "Number of neighbour atoms exceeds %d", MAXNBRS); break;
    case 4: snprintf(buf, size, "Unknown atomic element(s) in molecule"); break;
    case 5: snprintf(buf, size, "V3000 records are not read"); break;
    case 7: snprintf(buf, size, "Can't read floating value in SD-file"); break;
    case 8: snprintf(buf, size, "Atom block of molecule is incomplete or empty"); break;
    case 9: snprintf(buf, size, "Bond block of molecule is incomplete or empty"); break;
    case 10: snprintf(buf, size, "Can't prune protons of molecule"); break;
    case 11: snprintf(buf, size, "Unexpected eof at end of molecule"); break;
    case 12: snprintf(buf, size, "Unexpected eof at begin of molecule"); break;
    default: snprintf(buf, size, "Reading SD-file. Code: %hd", (short)code); break;
  }
}

void GetCoordiErrStr(uint8_t code, char *buf, size_t size)
{
  switch (code) {
    case 1: snprintf(buf, size, "Not enough memory to calculate coordinates"); break;
    case 2: snprintf(buf, size, "Can't simplify complex ring system"); break;
    case 3: snprintf(buf, size, "Number of cycles exceeds %d", 199); break;
    case 4: snprintf(buf, size, "Number of ring bonds exceeds %d", 95); break;
    case 5: snprintf(buf, size, "Too complex ring system (>%d)", 47); break;
    case 6: snprintf(buf, size, "Number of reduced cycles exceeds %d", 111); break;
    case 7: snprintf(buf, size, "Number of attached cycles exceeds %d", 15); break;
    case 8: snprintf(buf, size, "Number of spanning cycles exceeds %d", 23); break;
    case 9: snprintf(buf, size, "Too much cycle information (>%d)", 1999); break;
    case 10: snprintf(buf, size, "Too complex ring system (overflow)"); break;
    case 13: snprintf(buf, size, "Number of neighbour atoms exceeds %d", MAXNBRS); break;
    default: snprintf(buf, size, "In 2D calculation. Code: %hd", (short)code); break;
  }
}

uint8_t CheckCoordi(CTBlk *ct)
{
  bool failed = false;
  for (int32_t i = 1; i <= ct->natoms; i++)
    if (ct->x[i] >= 1000.0 || ct->x[i] <= -1000.0 || ct->y[i] >= 1000.0 || ct->y[i] <= -1000.0)
      failed = true;
  if (!failed) return 0;
  for (int32_t i = 1; i <= ct->natoms; i++) ct->x[i] = ct->y[i] = 0.0;
  return COORDI_OVERFLOW;
}

/* ------------------------------------------------------------ the run */

typedef struct Run {
  FILE *in, *out, *ind;
  char inName[NAMESIZE], outName[NAMESIZE], indName[NAMESIZE];
  int32_t first, last, mode;
  int32_t nRead, nWritten;
  int32_t nLaidOutBadly; /* entries written with a layout failure as comment */
  bool server;
  bool seekable;      /* the input is a regular file */
  bool indexRebuilt;  /* the index was built anew in this run */
  bool writeFailed;   /* the output could not be written; reported */
} Run;

static void ReportWriteFailure(Run *r)
{
  if (!r->writeFailed) ShowDialog(DIALOG_ERROR, "Can't write to output file!", r->outName, 0, 0);
  r->writeFailed = true;
}

/* Closes the files of a run; an output that cannot be flushed is reported. */
static void CloseRun(Run *r)
{
  if (r->in != NULL) fclose(r->in);
  if (r->out != NULL && fclose(r->out) != 0) ReportWriteFailure(r);
  if (r->ind != NULL) fclose(r->ind);
  r->in = r->out = r->ind = NULL;
}

/* Copies a file name; a name that does not fit is refused, never cut. */
static bool CopyName(char *dest, const char *src)
{
  size_t n = strlen(src);
  if (n >= NAMESIZE) {
    memcpy(dest, src, NAMESIZE - 1);
    dest[NAMESIZE - 1] = '\0';
    return false;
  }
  memcpy(dest, src, n + 1);
  return true;
}

/* Where opening path for writing puts the file: the symbolic links of its
   last part followed (also one that leads to no file yet), in its folder
   as resolved. False when that folder does not exist. */
static bool WritePlace(const char *path, char *place, size_t size)
{
  char cur[PATH_MAX], target[PATH_MAX];
  if (strlen(path) >= sizeof cur) return false;
  strcpy(cur, path);
  for (int hops = 0; hops < 40; hops++) {
    ssize_t n = readlink(cur, target, sizeof target - 1);
    if (n < 0) break;
    target[n] = '\0';
    /* A relative link leads from the link's own folder. */
    char *slash = strrchr(cur, '/');
    size_t keep = target[0] == '/' || slash == NULL ? 0 : (size_t)(slash - cur) + 1;
    if (keep + (size_t)n >= sizeof cur) return false;
    memcpy(cur + keep, target, (size_t)n + 1);
  }
  char *slash = strrchr(cur, '/');
  const char *base = slash != NULL ? slash + 1 : cur;
  char folder[PATH_MAX];
  if (slash == NULL)
    strcpy(folder, ".");
  else if (slash == cur)
    strcpy(folder, "/");
  else
    snprintf(folder, sizeof folder, "%.*s", (int)(slash - cur), cur);
  char real[PATH_MAX];
  if (realpath(folder, real) == NULL) return false;
  int len = snprintf(place, size, "%s/%s", real, base);
  return len >= 0 && (size_t)len < size;
}

/* True when two names lead to one file, or, where neither file exists yet,
   writing either would make the same one. */
static bool SamePlace(const char *a, const char *b)
{
  struct stat sa, sb;
  bool hasA = stat(a, &sa) == 0, hasB = stat(b, &sb) == 0;
  if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  char pa[PATH_MAX], pb[PATH_MAX];
  return WritePlace(a, pa, sizeof pa) && WritePlace(b, pb, sizeof pb) && strcmp(pa, pb) == 0;
}

/* The index's name, from the input's: false when it does not fit. */
static bool FormIndexName(Run *r)
{
  int len = snprintf(r->indName, sizeof r->indName, "%s.ind", r->inName);
  return len >= 0 && (size_t)len < sizeof r->indName;
}

/* ------------------------------------------------------------ arguments */

/* A decimal integer, nothing before or behind it, within 32 bits. */
static bool ParseNumber(const char *s, int32_t *value)
{
  const char *p = s;
  if (*p == '+' || *p == '-') p++;
  if (!isdigit((unsigned char)*p)) return false;
  while (isdigit((unsigned char)*p)) p++;
  if (*p != '\0') return false;
  errno = 0;
  long long v = strtoll(s, NULL, 10);
  if (errno != 0 || v > INT32_MAX || v < INT32_MIN) return false;
  *value = (int32_t)v;
  return true;
}

static int RefuseArgument(const char *name, const char *given, const char *why)
{
  char text[MSGSIZE];
  snprintf(text, sizeof text, "Bad argument %s: '%s'", name, given);
  ShowDialog(DIALOG_ERROR, text, why, 0, 0);
  return RUN_BAD_ARGUMENT;
}

/* first, last and mode, given together or not at all; with an entry list
   first and last are positions in the list. 0 or the run's code. */
static int ReadArguments(Run *r, int argc, char *argv[])
{
  if (argc == 4 || argc == 5) {
    ShowDialog(DIALOG_ERROR, argc == 4 ? "Missing argument: last" : "Missing argument: mode",
               "first, last and mode are given together or not at all", 0, 0);
    return RUN_BAD_ARGUMENT;
  }
  if (argc > 6) {
    char text[MSGSIZE];
    snprintf(text, sizeof text, "Unexpected argument: '%s'", argv[6]);
    ShowDialog(DIALOG_ERROR, text, "Ormund takes input, output, first, last and mode", 0, 0);
    return RUN_BAD_ARGUMENT;
  }
  if (argc == 6) {
    if (!ParseNumber(argv[3], &r->first) || r->first < 1)
      return RefuseArgument("first", argv[3], "first is a whole number of 1 or more");
    char why[MSGSIZE];
    snprintf(why, sizeof why, "last is a whole number not below first (%ld)", (long)r->first);
    if (!ParseNumber(argv[4], &r->last) || r->last < r->first) return RefuseArgument("last", argv[4], why);
    if (!ParseNumber(argv[5], &r->mode) || r->mode < 0 || r->mode > 2)
      return RefuseArgument("mode", argv[5], "mode is 0, 1 or 2");
  }
  if (gIndArr != NULL) {
    char given[16], why[MSGSIZE];
    if (gIndNum > 0 && r->first > gIndNum) {
      snprintf(given, sizeof given, "%ld", (long)r->first);
      snprintf(why, sizeof why, "the entry list ends at position %ld", (long)gIndNum);
      return RefuseArgument("first", given, why);
    }
    for (int32_t k = 0; k < gIndNum; k++)
      if (gIndArr[k] < 1) {
        snprintf(given, sizeof given, "%ld", (long)gIndArr[k]);
        return RefuseArgument("entry list", given, "entries are numbered from 1");
      }
  }
  return 0;
}

/* ------------------------------------------------------------ the input */

/* Reads the input from its start until an entry that is not a V3000
   record, and goes back to the start. An input without any entry (lines
   without a counts line, as a SMILES file holds), or with V3000 records
   only, is refused before any output is made. 0 or the run's code. */
static int ProbeInput(Run *r)
{
  CTBlk *ct = InitCTBlk();
  if (ct == NULL) return 0; /* the run itself reports it */
  uint8_t rc;
  long v3000 = 0;
  while ((rc = ReadSDF(r->in, ct, 0)) == SDF_V3000) v3000++;
  FreeCTBlk(ct);
  if (fseeko(r->in, 0, SEEK_SET) != 0) {
    ShowDialog(DIALOG_ERROR, "Can't position input file!", r->inName, 0, 0);
    return RUN_NOT_POSITIONED;
  }
  if (rc != SDF_EOF_BEFORE_ENTRY && rc != SDF_EOF_IN_HEADER) return 0;
  char msg[MSGSIZE];
  GetSDFErrStr(v3000 > 0 ? SDF_V3000 : SDF_EOF_BEFORE_ENTRY, msg, sizeof msg);
  ShowDialog(DIALOG_ERROR, msg, r->inName, 0, 0);
  return v3000 > 0 ? RUN_NO_INPUT : RUN_NO_ENTRY;
}

/* Opens the input: a file that can be opened and is no folder, which holds
   an entry that is not a V3000 record. 0 or the run's code. */
static int OpenInput(Run *r, const char *name)
{
  if (CopyName(r->inName, name)) r->in = fopen(r->inName, "r");
  if (r->in == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open input file!", r->inName, 0, 0);
    return RUN_NO_INPUT;
  }
  struct stat st;
  if (fstat(fileno(r->in), &st) == 0 && S_ISDIR(st.st_mode)) {
    ShowDialog(DIALOG_ERROR, "Input file is a folder!", r->inName, 0, 0);
    return RUN_NO_INPUT;
  }
  /* A pipe cannot be read twice: its first entry is not looked at ahead. */
  r->seekable = fstat(fileno(r->in), &st) == 0 && S_ISREG(st.st_mode);
  return r->seekable ? ProbeInput(r) : 0;
}

/* ------------------------------------------------------------ the index */

/* Opens the index of the input; one that does not exist yet is built
   first, so that a run can start behind entry 1 without the host having
   built it. A folder of the index's name is no index. */
static FILE *OpenOrBuildIndex(Run *r)
{
  FILE *ind = fopen(r->indName, "r");
  if (ind == NULL && errno == ENOENT && CreateIndex(r->inName) >= 0) {
    r->indexRebuilt = true;
    ind = fopen(r->indName, "r");
  }
  struct stat st;
  if (ind != NULL && (fstat(fileno(ind), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(ind);
    ind = NULL;
  }
  return ind;
}

/* Builds the index anew, once in a run, when it does not match its input.
   0 or the run's code. */
static int RebuildIndex(Run *r)
{
  if (r->ind != NULL) fclose(r->ind);
  r->ind = NULL;
  r->indexRebuilt = true;
  if (CreateIndex(r->inName) >= 0) r->ind = fopen(r->indName, "r");
  if (r->ind != NULL) return 0;
  ShowDialog(DIALOG_ERROR, "Index file does not match the input and can't be rebuilt!", r->indName, 0, 0);
  return RUN_NO_INDEX;
}

/* An index made before the input was last changed. */
static bool IndexIsOlder(const Run *r)
{
  struct stat in, ind;
  if (fstat(fileno(r->in), &in) != 0 || fstat(fileno(r->ind), &ind) != 0) return false;
  if (in.st_mtim.tv_sec != ind.st_mtim.tv_sec) return in.st_mtim.tv_sec > ind.st_mtim.tv_sec;
  return in.st_mtim.tv_nsec > ind.st_mtim.tv_nsec;
}

/* Something other than white space follows offset. */
static bool EntryFollows(FILE *in, int64_t offset)
{
  if (fseeko(in, (off_t)offset, SEEK_SET) != 0) return false;
  int c;
  while ((c = getc(in)) != EOF && isspace(c)) {
  }
  return c != EOF;
}

/* The offset of entry n of the input, from the index. An offset that does
   not fit the input (not behind a "$$$$" line, or beyond its end) or an
   entry the index has no slot for have the index built anew once; then
   they mean that the input has no such entry. 0 or the run's code. */
static int FindEntry(Run *r, int32_t entry, int64_t *offset)
{
  for (;;) {
    *offset = ReadOneIndex(r->ind, entry);
    if (!r->seekable) {
      /* A pipe is not checked: positioning it fails and says so. */
      if (*offset >= 0) return 0;
      ShowDialog(DIALOG_ERROR, "Can't read from index file!", r->indName, 0, 0);
      return RUN_INDEX_UNREADABLE;
    }
    bool fits = *offset >= 0 && IndexOffsetStartsEntry(r->in, *offset);
    if (fits && EntryFollows(r->in, *offset)) return 0;
    if (!r->indexRebuilt) {
      int code = RebuildIndex(r);
      if (code != 0) return code;
      continue;
    }
    if (*offset >= 0 && !fits)
      ShowDialog(DIALOG_ERROR, "Index file does not match the input!", r->indName, 0, 0);
    else
      ShowDialog(DIALOG_NUMBER, "Input file has no entry no: ", r->inName, entry, 0);
    return RUN_INDEX_UNREADABLE;
  }
}

static int Position(Run *r, int64_t offset)
{
  if (fseeko(r->in, (off_t)offset, SEEK_SET) == 0) return 0;
  ShowDialog(DIALOG_ERROR, "Can't position input file!", r->inName, 0, 0);
  return RUN_NOT_POSITIONED;
}

/* The last position of the entry list that the run visits. */
static int64_t LastListPosition(const Run *r) { return r->last < gIndNum ? r->last : gIndNum; }

/* Opens the index when the run starts behind entry 1 or follows an entry
   list; an index older than its input is built anew. Every entry of the
   list is looked up, or the input is positioned at entry first, before
   the run writes anything. 0 or the run's code. */
static int OpenIndex(Run *r)
{
  if (r->first <= 1 && gIndArr == NULL) return 0;
  bool named = FormIndexName(r);
  /* An index name that leads to the input: reading offsets from it, or
     building it anew, would empty the input. */
  if (named && NamesOpenFile(r->indName, r->in)) {
    ShowDialog(DIALOG_ERROR, "Index file is the input file!", r->indName, 0, 0);
    return RUN_NO_INDEX;
  }
  if (named) r->ind = OpenOrBuildIndex(r);
  if (r->ind == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open index file!", r->indName, 0, 0);
    return RUN_NO_INDEX;
  }
  int code = 0;
  if (r->seekable && !r->indexRebuilt && IndexIsOlder(r)) code = RebuildIndex(r);
  int64_t offset = 0;
  if (code == 0 && gIndArr == NULL) {
    code = FindEntry(r, r->first, &offset);
    if (code == 0) code = Position(r, offset);
    return code;
  }
  /* A list entry that has the index built anew has the list looked up again. */
  for (bool again = true; code == 0 && again;) {
    bool rebuilt = r->indexRebuilt;
    again = false;
    for (int64_t i = r->first; code == 0 && !again && i <= LastListPosition(r); i++) {
      code = FindEntry(r, gIndArr[i - 1], &offset);
      again = code == 0 && r->indexRebuilt != rebuilt;
    }
  }
  /* A pipe cannot go to the list's entries: it is refused before the run. */
  if (code == 0 && !r->seekable) code = Position(r, 0);
  return code;
}

/* ----------------------------------------------------------- the output */

/* Refuses an output name that does not fit or names the input or its index. */
static int CheckOutputName(Run *r, const char *name)
{
  if (!CopyName(r->outName, name)) {
    ShowDialog(DIALOG_ERROR, "Can't open output file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  if (NamesOpenFile(r->outName, r->in)) {
    ShowDialog(DIALOG_ERROR, "Output file is the input file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  /* Nor the input's index, whether the run reads it or not, and whether it
     exists yet or not: a later run behind entry 1 would take the output
     for the index and build the index over it. */
  if (FormIndexName(r) && SamePlace(r->outName, r->indName)) {
    ShowDialog(DIALOG_ERROR, "Output file is the index file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  return 0;
}

/* Opens the output, which empties it: never when it is the input or its
   index. 0 or the run's code. */
static int OpenOutput(Run *r)
{
  if (NamesOpenFile(r->outName, r->in)) {
    ShowDialog(DIALOG_ERROR, "Output file is the input file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  if (NamesOpenFile(r->outName, r->ind)) {
    ShowDialog(DIALOG_ERROR, "Output file is the index file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  r->out = fopen(r->outName, "w");
  if (r->out == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open output file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  return 0;
}

/* ------------------------------------------------------------ the entries */

/* Writes entry nRead; false (reported) when the output cannot be written. */
static bool WriteEntry(Run *r, CTBlk *ct, const char *comment, int32_t mode)
{
  if (WriteSDF(ct, r->out, r->nRead, comment, mode) == 1) return true;
  ReportWriteFailure(r);
  return false;
}

/* An entry written with its layout failure as comment line leaves the
   status text alone; the console program shows it all the same. */
static void EchoLayoutFailure(long entry, const char *msg)
{
  if (!gEchoStatus) return;
  printf("\nCan't calculate 2D coordinates of entry no: %6ld\n%s\n(written with this comment line)\n\n", entry, msg);
  fflush(stdout);
}

/* Reads, lays out and writes the entries first to last. Returns 0 when
   every entry was written and nothing was reported, RUN_ENTRIES_REPORTED
   when an entry was reported or left out, or the code that stopped the
   run. */
static int RunEntries(Run *r)
{
  int code = 0;
  char msg[MSGSIZE];
  unsigned long reportsBefore = reportCount;
  int64_t lo = r->first, hi = r->last;
  if (gIndArr != NULL) hi = LastListPosition(r); /* first and last are positions in the list */
  for (int64_t i = lo; i <= hi; i++) {
    CTBlk *ct = InitCTBlk();
    if (ct == NULL) {
      code = RUN_NO_MEMORY;
      ShowDialog(DIALOG_ERROR, "Not enough memory to allocate CT!", "", 0, 0);
      break;
    }
    if (gIndArr != NULL) {
      int64_t offset = ReadOneIndex(r->ind, gIndArr[i - 1]);
      if (offset < 0) {
        ShowDialog(DIALOG_ERROR, "Can't read from index file!", r->indName, 0, 0);
        code = RUN_INDEX_UNREADABLE;
      } else {
        code = Position(r, offset);
      }
      if (code != 0) {
        FreeCTBlk(ct);
        break;
      }
    }

    uint8_t rc = ReadSDF(r->in, ct, r->mode);
    if (rc == SDF_NO_MEMORY) {
      GetSDFErrStr(rc, msg, sizeof msg);
      ShowDialog(DIALOG_ERROR, msg, "", 0, 0);
      code = RUN_NO_MEMORY;
      FreeCTBlk(ct);
      break;
    }
    /* Lines without a counts line at the start of the file: no entry. */
    bool noEntry = rc == SDF_EOF_BEFORE_ENTRY || (rc == SDF_EOF_IN_HEADER && r->nRead == 0 && r->first <= 1);
    if (noEntry && gIndArr == NULL) {
      /* The normal end of a run, unless nothing was read at all (a pipe,
         which is not looked at ahead). */
      if (r->nRead == 0) {
        GetSDFErrStr(SDF_EOF_BEFORE_ENTRY, msg, sizeof msg);
        ShowDialog(DIALOG_ERROR, msg, r->inName, 0, 0);
        code = RUN_NO_ENTRY;
      }
      FreeCTBlk(ct);
      break;
    }
    if (rc != SDF_OK) {
      /* The reader has skipped the bad entry (a ferrocene's iron with 10
         neighbours, a damaged block, a V3000 record, an entry cut short by
         the end of the file): report it by its number and go on with the
         next one, in both modes. */
      /* An entry the end of the file cuts short in its header is cut short
         like one cut in its blocks. */
      GetSDFErrStr(rc == SDF_EOF_IN_HEADER ? SDF_EOF_IN_ENTRY : rc, msg, sizeof msg);
      r->nRead++;
      ShowDialog(DIALOG_NUMBER, "Can't read SDF entry no: ", msg, r->nRead, 0);
      FreeCTBlk(ct);
      if ((rc == SDF_EOF_IN_ENTRY || rc == SDF_EOF_IN_HEADER) && gIndArr == NULL) break;
      continue;
    }

    r->nRead++;
    bool written = true;
    if (r->mode != 0) {
      SpinCursorStop();
      written = WriteEntry(r, ct, "", r->mode);
      if (written) r->nWritten++;
    } else {
      /* The new coordinates get the input's configuration; a failed
         layout's get none. */
      StereoInfo *stereo = InputConfiguration(ct);
      uint8_t lc = stereo != NULL ? (uint8_t)coordiKeeping(ct, stereo) : COORDI_NO_MEMORY;
      if (lc == 0) lc = CheckCoordi(ct);
      int32_t undrawn = lc != COORDI_NO_MEMORY ? KeepConfiguration(ct, stereo, lc == 0) : 0;
      free(stereo);
      if (undrawn < 0) lc = COORDI_NO_MEMORY;
      if (lc == 0) {
        SpinCursorStop();
        written = WriteEntry(r, ct, "", 2);
        if (written) r->nWritten++;
        if (undrawn > 0) {
          snprintf(msg, sizeof msg, "%ld stereo bond(s) written as either", (long)undrawn);
          ShowDialog(DIALOG_NUMBER, "Can't draw configuration of entry no: ", msg, r->nRead, 0);
        }
      } else {
        GetCoordiErrStr(lc, msg, sizeof msg);
        if (lc == COORDI_NO_MEMORY) {
          ShowDialog(DIALOG_ERROR, msg, "", 0, 0);
          code = RUN_NO_MEMORY;
          FreeCTBlk(ct);
          break;
        }
        if (r->server) {
          written = WriteEntry(r, ct, msg, 0);
          r->nLaidOutBadly++;
          EchoLayoutFailure(r->nRead, msg);
        } else {
          ShowDialog(DIALOG_NUMBER, "Can't calculate 2D coordinates of entry no: ", msg, r->nRead, 0);
        }
      }
    }
    FreeCTBlk(ct);
    if (!written) break;
  }
  if (code != 0) return code;
  return reportCount != reportsBefore || r->nLaidOutBadly > 0 ? RUN_ENTRIES_REPORTED : 0;
}

static int ServerMain(int argc, char *argv[])
{
  Run r;
  memset(&r, 0, sizeof r);
  r.server = true;
  r.first = 1;
  r.last = 100000;
  r.mode = 0;
  gServer = 1;

  /* Every call that cannot be honoured is refused before the output is
     made: the arguments, the input, the output's name, the index and the
     position of the first entry. */
  int code = ReadArguments(&r, argc, argv);
  if (code == 0) code = OpenInput(&r, argv[1]);
  if (code == 0) code = CheckOutputName(&r, argv[2]);
  if (code == 0) code = OpenIndex(&r);
  if (code == 0) code = OpenOutput(&r);
  if (code == 0) code = RunEntries(&r);
  CloseRun(&r);
  return r.writeFailed ? RUN_WRITE_FAILED : code;
}

static int ConsoleMain(void)
{
  ShowDialog(DIALOG_INFO, "", "", 0, 0);
  for (;;) {
    Run r;
    memset(&r, 0, sizeof r);
    r.first = 1;
    r.last = 100000;
    char name[NAMESIZE];
    if (!GetStr("Enter the name of the input file ('q' to quit)", name, "Default is:", "Demo_CT.sdf", NAMESIZE))
      return 1;
    if (strcmp(name, "q") == 0) {
      ShowDialog(DIALOG_INFO, "Ormund terminated", "", 0, 0);
      return 0;
    }
    if (OpenInput(&r, name) != 0) {
      CloseRun(&r);
      continue;
    }
    if (!GetStr("Enter the name of the output file (overwrites)", name, "Default is:", "Demo_2D.sdf",
                NAMESIZE)) {
      CloseRun(&r);
      return 1;
    }
    if (CheckOutputName(&r, name) != 0 || OpenOutput(&r) != 0) {
      CloseRun(&r);
      continue;
    }
    ShowDialog(DIALOG_INFO, "", "Calculating", 0, 0);
    int code = RunEntries(&r);
    CloseRun(&r);
    if (code == RUN_NO_MEMORY) return 1;
    /* After a write error the count of entries written would mislead. */
    if (r.writeFailed) continue;
    ShowDialog(DIALOG_SUMMARY, "\nEntries in file: ", "Entries calculated or rewritten: ", r.nRead, r.nWritten);
  }
}

int main(int argc, char *argv[])
{
  /* Numbers are read and written with '.' whatever locale the host set. */
  locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  locale_t previous = cLocale != (locale_t)0 ? uselocale(cLocale) : (locale_t)0;
  int result = argc >= 3 ? ServerMain(argc, argv) : ConsoleMain();
  if (cLocale != (locale_t)0) {
    uselocale(previous);
    freelocale(cLocale);
  }
  return result;
}
