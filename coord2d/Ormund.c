/* Run driver of Ormund: reads the entries of an SD file, lays them out or
   rewrites them, and reports through ShowDialog. The same main serves the
   console program and, in server mode, the JNI entry. */
#include "Ormund.h"

#include <errno.h>
#include <locale.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include "Coordinates.h"
#include "IndexFile.h"
#include "Stereo.h"
#include "TextFile.h"

/* ------------------------------------------------------------- messages */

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
  bool server;
  bool reachedEnd;  /* the input was used up after at least one entry */
  bool writeFailed; /* the output could not be written; reported */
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

/* True when path names the file that fp has open, under any name (another
   relative path, a symbolic or a hard link). */
static bool IsOpenFile(const char *path, FILE *fp)
{
  struct stat named, open;
  return stat(path, &named) == 0 && fstat(fileno(fp), &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

/* Opens the output named outName, which empties it: never when it is the
   input. 0 or the run's code. */
static int OpenOutput(Run *r)
{
  if (IsOpenFile(r->outName, r->in)) {
    ShowDialog(DIALOG_ERROR, "Output file is the input file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  r->out = fopen(r->outName, "w");
  if (r->out == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open output file!", r->outName, 0, 0);
    return RUN_NO_OUTPUT;
  }
  return 0;
}

/* Opens the index of the input; one that does not exist yet is built
   first, so that a run can start behind entry 1 without the host having
   built it. An index that could not be built whole is removed again. */
static FILE *OpenOrBuildIndex(Run *r)
{
  FILE *ind = fopen(r->indName, "r");
  if (ind != NULL || errno != ENOENT) return ind;
  if (CreateIndex(r->inName) < 0) {
    remove(r->indName);
    return NULL;
  }
  return fopen(r->indName, "r");
}

/* Opens the index when the run starts behind entry 1 or follows an entry
   list, and positions the input at entry first. 0 or the run's code. */
static int OpenIndex(Run *r)
{
  if (r->first <= 1 && gIndArr == NULL) return 0;
  int len = snprintf(r->indName, sizeof r->indName, "%s.ind", r->inName);
  if (len >= 0 && (size_t)len < sizeof r->indName) r->ind = OpenOrBuildIndex(r);
  if (r->ind == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open index file!", r->indName, 0, 0);
    return RUN_NO_INDEX;
  }
  if (gIndArr == NULL) {
    int64_t offset = ReadOneIndex(r->ind, r->first);
    if (offset < 0) {
      ShowDialog(DIALOG_ERROR, "Can't read from index file!", r->indName, 0, 0);
      return RUN_INDEX_UNREADABLE;
    }
    if (fseeko(r->in, (off_t)offset, SEEK_SET) != 0) {
      ShowDialog(DIALOG_ERROR, "Can't position input file!", r->inName, 0, 0);
      return RUN_NOT_POSITIONED;
    }
  }
  return 0;
}

/* Writes entry nRead; false (reported) when the output cannot be written. */
static bool WriteEntry(Run *r, CTBlk *ct, const char *comment, int32_t mode)
{
  if (WriteSDF(ct, r->out, r->nRead, comment, mode) == 1) return true;
  ReportWriteFailure(r);
  return false;
}

/* Reads, lays out and writes the entries first to last. Returns the code
   of the last entry, or the code that stopped the run. */
static int RunEntries(Run *r)
{
  int code = 0;
  char msg[MSGSIZE];
  int64_t lo = r->first, hi = r->last;
  if (gIndArr != NULL) {
    /* With an entry list, first and last are positions in the list. */
    if (lo < 1) lo = 1;
    if (hi > gIndNum) hi = gIndNum;
  }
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
        FreeCTBlk(ct);
        break;
      }
      if (fseeko(r->in, (off_t)offset, SEEK_SET) != 0) {
        ShowDialog(DIALOG_ERROR, "Can't position input file!", r->inName, 0, 0);
        FreeCTBlk(ct);
        break;
      }
    }

    uint8_t rc = ReadSDF(r->in, ct, r->mode);
    code = rc;
    if (rc != 0) {
      GetSDFErrStr(rc, msg, sizeof msg);
      if (rc == SDF_EOF_IN_ENTRY || rc == SDF_EOF_BEFORE_ENTRY) {
        /* The normal end of a run, unless nothing was read at all. */
        if (r->nRead == 0)
          ShowDialog(DIALOG_ERROR, msg, "", 0, 0);
        else
          r->reachedEnd = true;
        FreeCTBlk(ct);
        break;
      }
      if (rc == SDF_NO_MEMORY) {
        ShowDialog(DIALOG_ERROR, msg, "", 0, 0);
        FreeCTBlk(ct);
        break;
      }
      /* The reader has skipped the bad entry (a ferrocene's iron with 10
         neighbours, a damaged block): report it by its number and go on
         with the next one, in both modes. */
      r->nRead++;
      ShowDialog(DIALOG_NUMBER, "Can't read SDF entry no: ", msg, r->nRead, 0);
      FreeCTBlk(ct);
      continue;
    }

    r->nRead++;
    bool written = true;
    if (r->mode != 0) {
      SpinCursorStop();
      written = WriteEntry(r, ct, "", r->mode);
      if (written) r->nWritten++;
    } else {
      code = coordi(ct);
      if (code == 0) code = CheckCoordi(ct);
      /* The new coordinates get the input's configuration; a failed
         layout's get none. */
      int32_t undrawn = code != COORDI_NO_MEMORY ? KeepConfiguration(ct, code == 0) : 0;
      if (undrawn < 0) code = COORDI_NO_MEMORY;
      if (code == 0) {
        SpinCursorStop();
        written = WriteEntry(r, ct, "", 2);
        if (written) r->nWritten++;
        if (undrawn > 0) {
          snprintf(msg, sizeof msg, "%ld stereo bond(s) written as either", (long)undrawn);
          ShowDialog(DIALOG_NUMBER, "Can't draw configuration of entry no: ", msg, r->nRead, 0);
        }
      } else {
        GetCoordiErrStr((uint8_t)code, msg, sizeof msg);
        if (code == COORDI_NO_MEMORY) {
          ShowDialog(DIALOG_ERROR, msg, "", 0, 0);
          FreeCTBlk(ct);
          break;
        }
        if (r->server)
          written = WriteEntry(r, ct, msg, 0);
        else
          ShowDialog(DIALOG_NUMBER, "Can't calculate 2D coordinates of entry no: ", msg, r->nRead, 0);
      }
    }
    FreeCTBlk(ct);
    if (!written) break;
  }
  return code;
}

/* Decimal value from the leading characters, limited to 32 bits. */
static int32_t ParseNumber(const char *s)
{
  long long v = strtoll(s, NULL, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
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

  if (CopyName(r.inName, argv[1])) r.in = fopen(r.inName, "r");
  if (r.in == NULL) {
    ShowDialog(DIALOG_ERROR, "Can't open input file!", r.inName, 0, 0);
    return RUN_NO_INPUT;
  }
  int code = 0;
  if (!CopyName(r.outName, argv[2])) {
    ShowDialog(DIALOG_ERROR, "Can't open output file!", r.outName, 0, 0);
    code = RUN_NO_OUTPUT;
  }
  if (code == 0) code = OpenOutput(&r);
  if (code != 0) {
    CloseRun(&r);
    return code;
  }
  if (argc > 5) {
    r.first = ParseNumber(argv[3]);
    r.last = ParseNumber(argv[4]);
    r.mode = ParseNumber(argv[5]);
  }
  code = OpenIndex(&r);
  if (code == 0) code = RunEntries(&r);
  CloseRun(&r);
  if (r.writeFailed) return RUN_WRITE_FAILED;
  /* Running out of entries is the normal end of a run that read some. */
  return r.reachedEnd ? 0 : code;
}

static int ConsoleMain(void)
{
  ShowDialog(DIALOG_INFO, "", "", 0, 0);
  for (;;) {
    Run r;
    memset(&r, 0, sizeof r);
    r.first = 1;
    r.last = 100000;
    if (!GetStr("Enter the name of the input file ('q' to quit)", r.inName, "Default is:",
                "Demo_CT.sdf", NAMESIZE))
      return 1;
    if (strcmp(r.inName, "q") == 0) {
      ShowDialog(DIALOG_INFO, "Ormund terminated", "", 0, 0);
      return 0;
    }
    r.in = fopen(r.inName, "r");
    if (r.in == NULL) {
      ShowDialog(DIALOG_ERROR, "Can't open input file!", r.inName, 0, 0);
      continue;
    }
    if (!GetStr("Enter the name of the output file (overwrites)", r.outName, "Default is:",
                "Demo_2D.sdf", NAMESIZE)) {
      CloseRun(&r);
      return 1;
    }
    if (OpenOutput(&r) != 0) {
      CloseRun(&r);
      continue;
    }
    ShowDialog(DIALOG_INFO, "", "Calculating", 0, 0);
    int code = OpenIndex(&r);
    if (code == 0) code = RunEntries(&r);
    CloseRun(&r);
    if (code == RUN_NO_MEMORY) return 1;
    /* After a write error the count of entries written would mislead. */
    if (r.writeFailed) continue;
    ShowDialog(DIALOG_SUMMARY, "\nEntries in file: ", "Entries calculated or rewritten: ",
               r.nRead, r.nWritten);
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
