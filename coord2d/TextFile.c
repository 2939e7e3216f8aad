/* Text routines, the SD reader and the SD writer of Ormund. */
#include "TextFile.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* ---------------------------------------------------------------- text */

bool FirstWordStr(char *target, const char *source, int16_t size)
{
  if (size <= 0) return false;
  int16_t i = 0, j = 0;
  while (i < size && (source[i] == ' ' || source[i] == '\t')) i++;
  while (i < size) {
    char c = source[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
      target[j] = '\0';
      return true;
    }
    target[j++] = c;
    i++;
  }
  target[j < size ? j : size - 1] = '\0';
  return false;
}

/* ------------------------------------------------------- line reading */

/* Reads one line; keeps at most size - 1 characters of it and drops the rest
   of a longer line, the line end and a trailing carriage return. False when
   the end of the file came before any character. */
static bool ReadLine(FILE *fp, char *buf, size_t size)
{
  size_t n = 0;
  int c;
  bool any = false;
  while ((c = getc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n + 1 < size) buf[n++] = (char)c;
  }
  if (n > 0 && buf[n - 1] == '\r') n--;
  buf[n] = '\0';
  return any;
}

/* Reads the next run of non-blank characters (at most size - 1 of them are
   kept) together with the blanks and line ends that follow it. False when
   no token is left. lineEnded tells whether the token's line ended behind
   it: the rest of that line is then empty, and not the line that follows. */
static bool ReadToken(FILE *fp, char *tok, size_t size, bool *lineEnded)
{
  size_t n = 0;
  int c;
  *lineEnded = false;
  while ((c = getc(fp)) != EOF && isspace(c)) {
  }
  if (c == EOF) {
    tok[0] = '\0';
    return false;
  }
  do {
    if (n + 1 < size) tok[n++] = (char)c;
  } while ((c = getc(fp)) != EOF && !isspace(c));
  tok[n] = '\0';
  while (c != EOF && isspace(c)) {
    if (c == '\n') *lineEnded = true;
    c = getc(fp);
  }
  if (c != EOF) ungetc(c, fp);
  else *lineEnded = true;
  return true;
}

/* The rest of a token's line. A lone "M" or ">" at the end of a line (a
   damaged "M  END" or item line) must not take the next line, which may be
   the "$$$$" that ends the entry, as its rest. */
static void ReadRestOfLine(FILE *fp, bool lineEnded, char *buf, size_t size)
{
  if (lineEnded)
    buf[0] = '\0';
  else
    ReadLine(fp, buf, size);
}

/* ------------------------------------------------------ field scanning */

/* Scans a decimal 16-bit integer as "%hd" does (width 0), or one of at most
   width characters. Blanks before the number count toward the width, so
   that fixed columns such as " 99100" read as 99 and 100 (not 991 and 0).
   A value outside the 16-bit range is refused rather than wrapped. */
static bool ScanShort(const char **pp, int width, int16_t *out)
{
  const char *s = *pp;
  int limit = width > 0 ? width : INT_MAX;
  int used = 0, digits = 0;
  while (isspace((unsigned char)*s) && (width == 0 || used < limit)) {
    s++;
    used++;
  }
  bool neg = false;
  long v = 0;
  if (used < limit && (*s == '+' || *s == '-')) {
    neg = (*s == '-');
    s++;
    used++;
  }
  while (used < limit && isdigit((unsigned char)*s)) {
    if (v <= 100000) v = v * 10 + (*s - '0');
    s++;
    used++;
    digits++;
  }
  if (digits == 0) return false;
  if (neg) v = -v;
  if (v < SHRT_MIN || v > SHRT_MAX) return false;
  *out = (int16_t)v;
  *pp = s;
  return true;
}

static bool ScanDouble(const char **pp, double *out)
{
  char *end;
  double v = strtod(*pp, &end);
  if (end == *pp) return false;
  *out = v;
  *pp = end;
  return true;
}

/* Scans a word of at most width characters, as "%3s" does. */
static bool ScanWord(const char **pp, char *out, int width)
{
  const char *s = *pp;
  while (isspace((unsigned char)*s)) s++;
  int n = 0;
  while (n < width && *s != '\0' && !isspace((unsigned char)*s)) out[n++] = *s++;
  out[n] = '\0';
  if (n == 0) return false;
  *pp = s;
  return true;
}

/* -------------------------------------------------------------- reader */

int16_t GetElementNr(const char *symbol)
{
  for (int16_t i = 1; i <= NUMELEMENTS; i++)
    if (strcmp(gElementNr[i], symbol) == 0) return i;
  return 0;
}

const char *GetElementStr(int16_t number)
{
  if (number < 0 || number > NUMELEMENTS) return "";
  return gElementNr[number];
}

/* Symbol of an element map record at positions pos and pos + 1; a blank
   second character means a one-letter symbol. */
static void MapSymbol(const uint8_t *rec, int pos, char out[3])
{
  out[0] = (char)rec[pos];
  out[1] = rec[pos + 1] == ' ' ? '\0' : (char)rec[pos + 1];
  out[2] = '\0';
}

uint8_t GetAtomInfo(char *symbol, CTBlk *ct, int16_t atom)
{
  if (gElemArr != NULL) {
    if (strlen(symbol) > 2) symbol[2] = '\0';
    for (int32_t r = 0; r < gElemNum; r++) {
      const uint8_t *rec = gElemArr + (size_t)r * 8;
      char match[3];
      MapSymbol(rec, 0, match);
      if (strcmp(match, symbol) != 0) continue;
      char repl[3];
      MapSymbol(rec, 2, repl);
      strcpy(symbol, repl);
      if (rec[4] != ' ') {
        int d = rec[4] - '0';
        ct->charge[atom] = (int16_t)(rec[5] == '-' ? 4 - d : 4 + d);
      }
      if (rec[6] != ' ') ct->valence[atom] = (int16_t)(rec[6] == '0' ? 15 : rec[6] - '0');
    }
  }
  int16_t nr = GetElementNr(symbol);
  if (nr == 0) return SDF_UNKNOWN_ELEMENT;
  ct->element[atom] = nr;
  return SDF_OK;
}

static bool IsSkippedValueItem(const char *word)
{
  return strcmp(word, "<name>") == 0 || strcmp(word, "<COMPOUND_PARENT>") == 0 ||
         strcmp(word, "<formula>") == 0 || strcmp(word, "<F>") == 0;
}

void JumpToNextEntry(FILE *fp, CTBlk *ct)
{
  (void)ct;
  if (feof(fp)) return;
  char tok[SDF_LINESIZE], rest[SDF_LINESIZE], word[SDF_LINESIZE];
  bool lineEnded;
  while (ReadToken(fp, tok, sizeof tok, &lineEnded)) {
    if (strcmp(tok, "$$$$") == 0) return;
    if (strcmp(tok, ">") == 0) {
      ReadRestOfLine(fp, lineEnded, rest, sizeof rest);
      FirstWordStr(word, rest, (int16_t)sizeof word);
      /* The value of these items may read "$$$$"; it is not the entry's end. */
      if (IsSkippedValueItem(word)) ReadLine(fp, rest, sizeof rest);
    }
  }
}

/* Enters one bond into the neighbour lists of both its atoms, one end after
   the other, so that a bond from an atom to itself is counted twice. */
static uint8_t AddNeighbours(CTBlk *ct, int16_t a, int16_t b, int16_t type)
{
  if (ct->nbrCount[a] >= MAXNBRS) return SDF_TOO_MANY_NEIGHBOURS;
  int32_t k = ++ct->nbrCount[a];
  ct->nbr[a][k] = b;
  ct->nbrType[a][k] = type;
  if (ct->nbrCount[b] >= MAXNBRS) return SDF_TOO_MANY_NEIGHBOURS;
  k = ++ct->nbrCount[b];
  ct->nbr[b][k] = a;
  ct->nbrType[b][k] = type;
  return SDF_OK;
}

/* Turns the nitro abbreviation "Qq" into N(+) with O(-) and =O. */
static uint8_t ExpandNitro(CTBlk *ct)
{
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (ct->element[i] != 123) continue;
    if (ct->natoms + 2 > MAXATOMS || ct->nbonds + 2 > MAXBONDS) return SDF_TOO_MANY_ATOMS;
    if (ct->nbrCount[i] + 2 > MAXNBRS) return SDF_TOO_MANY_NEIGHBOURS;
    ct->element[i] = 7;
    ct->charge[i] = 3;
    for (int k = 0; k < 2; k++) {
      int16_t o = (int16_t)++ct->natoms;
      int16_t b = (int16_t)++ct->nbonds;
      ct->element[o] = 8;
      ct->charge[o] = (int16_t)(k == 0 ? 5 : 0);
      ct->hField[o] = 0;
      ct->valence[o] = 0;
      ct->bondA[b] = (int16_t)i;
      ct->bondB[b] = o;
      ct->bondType[b] = (int16_t)(k == 0 ? 1 : 2);
      ct->bondStereo[b] = 0;
      ct->bondSide[b] = 0;
      AddNeighbours(ct, (int16_t)i, o, ct->bondType[b]);
    }
  }
  return SDF_OK;
}

/* An entry ends at a "$$$$" line. Inside the atom or bond block such a line
   means the block is shorter than its counts line says; it must not be read
   as a block line, or skipping the bad entry would swallow the next one. */
static bool IsEntryEnd(const char *line)
{
  char word[SDF_LINESIZE];
  FirstWordStr(word, line, (int16_t)sizeof word);
  return strcmp(word, "$$$$") == 0;
}

/* The fields of one atom line: three coordinates, the symbol and eight
   numbers (mass difference, charge code, parity, hydrogens, stereo care,
   valence and two more). */
typedef struct AtomFields {
  double xyz[3];
  char symbol[4];
  int16_t v[8];
} AtomFields;

/* Scans an atom line; returns the number of fields read (10 or more make a
   usable line). */
static int ScanAtomLine(const char *line, AtomFields *a)
{
  const char *p = line;
  int fields = 0;
  for (int k = 0; k < 3 && ScanDouble(&p, &a->xyz[k]); k++) fields++;
  if (fields == 3 && ScanWord(&p, a->symbol, 3)) {
    fields++;
    for (int k = 0; k < 8 && ScanShort(&p, 0, &a->v[k]); k++) fields++;
  }
  return fields;
}

/* A line that reads as an atom line; a symbol never starts with a digit,
   which tells a counts line (its fourth number is read as the symbol) apart. */
static bool IsAtomLine(const char *line)
{
  AtomFields a;
  return ScanAtomLine(line, &a) >= 10 && !isdigit((unsigned char)a.symbol[0]);
}

/* Reads the atom block; first, when not null, is its first line, already
   read. ended is set when the block ran into the entry's "$$$$" line. */
static uint8_t ReadAtoms(FILE *fp, CTBlk *ct, int32_t mode, const char *first, bool *ended)
{
  char line[SDF_LINESIZE];
  for (int16_t i = 1; i <= ct->natoms; i++) {
    if (i == 1 && first != NULL)
      snprintf(line, sizeof line, "%s", first);
    else
      ReadLine(fp, line, sizeof line);
    if (IsEntryEnd(line)) {
      *ended = true;
      return SDF_ATOM_BLOCK;
    }
    AtomFields a;
    if (ScanAtomLine(line, &a) < 10) return SDF_ATOM_BLOCK;
    if (mode != 0) {
      ct->x[i] = a.xyz[0];
      ct->y[i] = a.xyz[1];
      ct->z[i] = a.xyz[2];
    }
    ct->charge[i] = a.v[1];
    ct->hField[i] = a.v[3];
    ct->valence[i] = a.v[5];
    if (GetAtomInfo(a.symbol, ct, i) != SDF_OK) return SDF_UNKNOWN_ELEMENT;
  }
  return SDF_OK;
}

static uint8_t ReadBonds(FILE *fp, CTBlk *ct, bool *ended)
{
  char line[SDF_LINESIZE];
  for (int16_t j = 1; j <= ct->nbonds; j++) {
    ReadLine(fp, line, sizeof line);
    if (IsEntryEnd(line)) {
      *ended = true;
      return SDF_BOND_BLOCK;
    }
    const char *p = line;
    static const int widths[5] = {3, 3, 0, 0, 0};
    int16_t v[5] = {0, 0, 0, 0, 0};
    int fields = 0;
    for (int k = 0; k < 5 && ScanShort(&p, widths[k], &v[k]); k++) fields++;
    if (fields < 4) return SDF_BOND_BLOCK;
    /* A bond to an atom that the atom block does not hold is refused. */
    if (v[0] < 1 || v[0] > ct->natoms || v[1] < 1 || v[1] > ct->natoms) return SDF_BOND_BLOCK;
    ct->bondA[j] = v[0];
    ct->bondB[j] = v[1];
    ct->bondType[j] = v[2];
    ct->bondStereo[j] = v[3];
    ct->bondSide[j] = fields == 4 ? 0 : v[4];
    uint8_t code = AddNeighbours(ct, v[0], v[1], v[2]);
    if (code != SDF_OK) return code;
  }
  return SDF_OK;
}

/* Reads the data items, "M  END" and the closing "$$$$" of an entry. */
static uint8_t ReadTail(FILE *fp, CTBlk *ct)
{
  char tok[SDF_LINESIZE], rest[SDF_LINESIZE], word[SDF_LINESIZE], value[SDF_LINESIZE];
  bool mEnd = false, lineEnded;
  for (;;) {
    bool got = ReadToken(fp, tok, sizeof tok, &lineEnded);
    if (!got || feof(fp))
      return (mEnd || (got && strcmp(tok, "$$$$") == 0)) ? SDF_OK : SDF_EOF_IN_ENTRY;
    if (strcmp(tok, "$$$$") == 0) return SDF_OK;
    if (strcmp(tok, "M") == 0) {
      ReadRestOfLine(fp, lineEnded, rest, sizeof rest);
      FirstWordStr(word, rest, (int16_t)sizeof word);
      if (strcmp(word, "END") == 0) mEnd = true;
    } else if (strcmp(tok, ">") == 0) {
      ReadRestOfLine(fp, lineEnded, rest, sizeof rest);
      FirstWordStr(word, rest, (int16_t)sizeof word);
      /* A ">" without an item name heads no item, so no value line follows. */
      if (word[0] == '\0') continue;
      ReadLine(fp, value, sizeof value);
      if (strcmp(word, "<name>") == 0 || strcmp(word, "<COMPOUND_PARENT>") == 0)
        TerminateStr(ct->name, value, (int32_t)sizeof ct->name);
      else if (strcmp(word, "<formula>") == 0 || strcmp(word, "<F>") == 0)
        TerminateStr(ct->formula, value, (int32_t)sizeof ct->formula);
      else if (strcmp(word, "<LOGKOW>") == 0)
        TerminateStr(ct->logkow, value, (int32_t)sizeof ct->logkow);
      else if (strcmp(word, "<PKA>") == 0)
        TerminateStr(ct->pka, value, (int32_t)sizeof ct->pka);
      else if (strcmp(word, "<CP>") == 0)
        TerminateStr(ct->cp, value, (int32_t)sizeof ct->cp);
      else if (strcmp(word, "<CR>") == 0)
        TerminateStr(ct->cr, value, (int32_t)sizeof ct->cr);
    }
  }
}

/* Two numbers in the 3-character columns of the first six characters, the
   first above 0: what a counts line starts with. */
static bool IsCountsLine(const char *line, int16_t *na, int16_t *nb)
{
  char first6[7];
  TerminateStr(first6, line, 7);
  const char *p = first6;
  return ScanShort(&p, 3, na) && ScanShort(&p, 3, nb) && *na > 0 && *nb >= 0;
}

/* Where an entry's atom block starts: the counts and the three lines read
   before the counts line (its header). */
typedef struct EntryStart {
  char head[3][SDF_LINESIZE];
  int16_t na, nb;
  char atom1[SDF_LINESIZE]; /* first atom line when it had to be read ahead */
  bool haveAtom1;
} EntryStart;

static void PushHeader(EntryStart *s, const char *line)
{
  memcpy(s->head[0], s->head[1], sizeof s->head[0]);
  memcpy(s->head[1], s->head[2], sizeof s->head[1]);
  snprintf(s->head[2], sizeof s->head[2], "%s", line);
}

/* Finds the counts line: the first line that reads as one; the lines before
   the last three are passed over. Line 4 of an entry is the counts line
   when it reads as one, so a title such as a CAS number ("50-00-0",
   "123456") or another header line that happens to read as a counts line is
   taken for one only when an atom line follows it. A "$$$$" line before any
   counts line ends an entry that has none. */
static uint8_t FindCountsLine(FILE *fp, EntryStart *s)
{
  char line[SDF_LINESIZE];
  bool pending = false; /* line holds a line read ahead */
  for (int lineNo = 1;; lineNo = lineNo < 4 ? lineNo + 1 : 4) {
    if (!pending && !ReadLine(fp, line, sizeof line)) return SDF_EOF_BEFORE_ENTRY;
    pending = false;
    if (IsEntryEnd(line)) return SDF_ATOM_BLOCK;
    if (IsCountsLine(line, &s->na, &s->nb)) {
      if (lineNo >= 4) return SDF_OK;
      s->haveAtom1 = true;
      if (!ReadLine(fp, s->atom1, sizeof s->atom1) || IsAtomLine(s->atom1)) return SDF_OK;
      s->haveAtom1 = false;
      PushHeader(s, line);
      memcpy(line, s->atom1, sizeof line);
      pending = true;
      continue;
    }
    PushHeader(s, line);
  }
}

uint8_t ReadSDF(FILE *fp, CTBlk *ct, int32_t mode)
{
  EntryStart s;
  memset(&s, 0, sizeof s);
  ct->formula[0] = '\0';

  uint8_t code = FindCountsLine(fp, &s);
  if (code != SDF_OK) return code; /* the end of the file, or an entry without counts line */
  if (s.head[0][0] != '\0') TerminateStr(ct->name, s.head[0], (int32_t)sizeof ct->name);

  bool ended = false; /* the entry's "$$$$" line has been read */
  if (s.na > MAXATOMS || s.nb > MAXBONDS) code = SDF_TOO_MANY_ATOMS;
  if (code == SDF_OK) {
    ct->natoms = s.na;
    ct->nbonds = s.nb;
    code = ReadAtoms(fp, ct, mode, s.haveAtom1 ? s.atom1 : NULL, &ended);
  }
  if (code == SDF_OK) code = ReadBonds(fp, ct, &ended);
  if (code == SDF_OK) code = ExpandNitro(ct);
  if (code != SDF_OK) {
    if (!ended) JumpToNextEntry(fp, ct);
    return code;
  }
  return ReadTail(fp, ct);
}

/* -------------------------------------------------------------- writer */

void DrawingCoordi(CTBlk *ct)
{
  int32_t nb = ct->nbonds;
  if (nb < 2) return;
  double *x = ct->x, *y = ct->y;
  double sum = 0.0;
  for (int32_t b = 1; b <= nb; b++) {
    int16_t A = ct->bondA[b], B = ct->bondB[b];
    sum += sqrt((x[B] - x[A]) * (x[B] - x[A]) + (y[B] - y[A]) * (y[B] - y[A]));
    if (ct->bondType[b] != 2 || ct->bondSide[b] != 0) continue;
    double cx = 0.0, cy = 0.0;
    int nA = 0, nB = 0;
    for (int32_t c = 1; c <= nb; c++) {
      if (c == b) continue;
      int16_t ca = ct->bondA[c], cb = ct->bondB[c];
      if ((cb == B && ca != A) || ca == B) {
        int16_t other = ca == B ? cb : ca;
        cx += x[other];
        cy += y[other];
        nB++;
      }
      if ((ca == A && cb != B) || cb == A) {
        int16_t other = ca == A ? cb : ca;
        cx += x[other];
        cy += y[other];
        nA++;
      }
    }
    if (nA == 0 || nB == 0) continue;
    cx /= (double)(nA + nB);
    cy /= (double)(nA + nB);
    double cross = (x[B] - x[A]) * (cy - y[A]) - (y[B] - y[A]) * (cx - x[A]);
    ct->bondSide[b] = (int16_t)(cross == 0.0 ? 1 : cross < 0.0 ? 2 : 3);
  }

  /* Bond 1 should have a typical length: the host scales the drawing by it. */
  double mean = sum / (double)nb;
  double lo = 0.8 * mean, hi = 1.2 * mean, best = 1000000.0;
  int32_t chosen = 0, closest = 1;
  for (int32_t b = 1; b <= nb; b++) {
    int16_t A = ct->bondA[b], B = ct->bondB[b];
    double len = sqrt((x[B] - x[A]) * (x[B] - x[A]) + (y[B] - y[A]) * (y[B] - y[A]));
    if (len > lo && len < hi) {
      chosen = b;
      break;
    }
    if (fabs(len - mean) < best) {
      best = fabs(len - mean);
      closest = b;
    }
  }
  if (chosen == 0) chosen = closest;
  if (chosen == 1) return;
  int16_t *fields[5] = {ct->bondA, ct->bondB, ct->bondType, ct->bondStereo, ct->bondSide};
  for (int k = 0; k < 5; k++) {
    int16_t t = fields[k][1];
    fields[k][1] = fields[k][chosen];
    fields[k][chosen] = t;
  }
}

static void WriteItem(FILE *fp, const char *label, const char *value)
{
  if (value[0] != '\0') fprintf(fp, "> <%s>\n%s\n\n", label, value);
}

int WriteSDF(CTBlk *ct, FILE *fp, long entry, const char *comment, int32_t mode)
{
  if (mode == 2) DrawingCoordi(ct);
  time_t now = time(NULL);
  struct tm lt;
  memset(&lt, 0, sizeof lt);
  localtime_r(&now, &lt);
  int year = lt.tm_year;
  while (year >= 100) year -= 100;

  fprintf(fp, "Entry %ld\n", entry);
  fprintf(fp, "Qz Ormund   %02hd%02hd%02hd%02hd%02hd", (short)(lt.tm_mon + 1), (short)lt.tm_mday,
          (short)year, (short)lt.tm_hour, (short)lt.tm_min);
  fprintf(fp, "2D%2hd%10.5f%12.5f%6hd\n", (short)1, 1.0, 0.0, (short)0);
  fprintf(fp, "%s\n", comment);
  fprintf(fp, "%3hd%3hd  0  0  0  0  0  0  0  0  0\n", (short)ct->natoms, (short)ct->nbonds);
  for (int32_t i = 1; i <= ct->natoms; i++) {
    fprintf(fp, "%10.4f%10.4f%10.4f %-3s", ct->x[i], ct->y[i], ct->z[i], GetElementStr(ct->element[i]));
    fprintf(fp, " 0%3hd  0%3hd  0%3hd  0  0\n", ct->charge[i], ct->hField[i], ct->valence[i]);
  }
  for (int32_t b = 1; b <= ct->nbonds; b++)
    fprintf(fp, "%3hd%3hd%3hd%3hd%3hd\n", ct->bondA[b], ct->bondB[b], ct->bondType[b],
            ct->bondStereo[b], ct->bondSide[b]);
  WriteItem(fp, "name", ct->name);
  WriteItem(fp, "formula", ct->formula);
  WriteItem(fp, "LOGKOW", ct->logkow);
  WriteItem(fp, "PKA", ct->pka);
  WriteItem(fp, "CP", ct->cp);
  WriteItem(fp, "CR", ct->cr);
  fprintf(fp, "$$$$\n");
  /* A full disk shows here once the stream's buffer could not be written. */
  return ferror(fp) ? 0 : 1;
}
