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
   of a longer line, the line end and a trailing carriage return. separator
   tells whether the whole line, also the part that was not kept, is the
   entry's "$$$$" line. False when the end of the file came before any
   character. */
static bool ReadLine(FILE *fp, char *buf, size_t size, bool *separator)
{
  size_t n = 0;
  int c, state = SEPARATOR_START;
  bool any = false;
  /* One run reads a stream from one thread: the stream's lock is not taken
     for every character. */
  while ((c = getc_unlocked(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    state = SeparatorStep(state, c);
    if (n + 1 < size) buf[n++] = (char)c;
  }
  if (n > 0 && buf[n - 1] == '\r') n--;
  buf[n] = '\0';
  *separator = any && IsSeparatorEnd(state);
  return any;
}

/* A growing text of the lines kept from an entry (its data items). */
typedef struct Text {
  char *s;
  size_t len, cap;
} Text;

static bool TextAppend(Text *t, const char *s, size_t n)
{
  if (t->len + n + 1 > t->cap) {
    size_t cap = t->cap == 0 ? 256 : t->cap;
    while (t->len + n + 1 > cap) cap *= 2;
    char *grown = realloc(t->s, cap);
    if (grown == NULL) return false;
    t->s = grown;
    t->cap = cap;
  }
  memcpy(t->s + t->len, s, n);
  t->len += n;
  t->s[t->len] = '\0';
  return true;
}

/* Reads one whole line of any length into line (its line end and a
   trailing carriage return dropped). Returns 1, 0 at the end of the file
   before any character, or -1 when memory runs out. */
static int ReadWholeLine(FILE *fp, Text *line)
{
  line->len = 0;
  if (!TextAppend(line, "", 0)) return -1;
  char chunk[256];
  size_t n = 0;
  int c;
  bool any = false;
  while ((c = getc_unlocked(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    chunk[n++] = (char)c;
    if (n == sizeof chunk) {
      if (!TextAppend(line, chunk, n)) return -1;
      n = 0;
    }
  }
  if (!TextAppend(line, chunk, n)) return -1;
  if (line->len > 0 && line->s[line->len - 1] == '\r') line->s[--line->len] = '\0';
  return any ? 1 : 0;
}

/* States of SeparatorStep: blanks before the "$$$$" (SEPARATOR_START), one
   to four dollars read, white space behind them, or no separator at all. A
   "$$$$" line ends the entry wherever it stands: in the atom or bond block
   (which is then shorter than its counts line says), before any counts
   line, or where a data value was expected. So an entry cut short never
   swallows the next one, and the entries are those the index file counts. */
enum { SEPARATOR_DOLLARS = 4, SEPARATOR_TRAIL = 5, SEPARATOR_NOT = -1 };

int SeparatorStep(int state, int c)
{
  if (state == SEPARATOR_NOT) return SEPARATOR_NOT;
  if (state == SEPARATOR_START && (c == ' ' || c == '\t')) return SEPARATOR_START;
  if (state < SEPARATOR_DOLLARS) return c == '$' ? state + 1 : SEPARATOR_NOT;
  return c != '\0' && isspace(c) ? SEPARATOR_TRAIL : SEPARATOR_NOT;
}

bool IsSeparatorEnd(int state) { return state == SEPARATOR_DOLLARS || state == SEPARATOR_TRAIL; }

bool IsSeparatorText(const char *line, size_t len)
{
  int state = SEPARATOR_START;
  for (size_t i = 0; i < len; i++) state = SeparatorStep(state, (unsigned char)line[i]);
  return IsSeparatorEnd(state);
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

/* Scans a number as strtod does. The usual fixed-point one (blanks, a
   sign, at most 15 digits with a decimal point among them) is its digits
   as an integer over a power of ten: both are exact doubles, so their
   quotient is rounded once, as strtod rounds. Anything else (an exponent,
   more digits, hexadecimal, inf, nan) is left to strtod. */
static bool ScanDouble(const char **pp, double *out)
{
  static const double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char *s = *pp;
  while (isspace((unsigned char)*s)) s++;
  bool neg = *s == '-';
  if (*s == '-' || *s == '+') s++;
  int64_t digits = 0;
  int count = 0, decimals = -1;
  for (;; s++) {
    if (*s >= '0' && *s <= '9') {
      digits = digits * 10 + (*s - '0');
      count++;
      if (decimals >= 0) decimals++;
    } else if (*s == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
    if (count > 15) break;
  }
  bool plain = count > 0 && count <= 15 && *s != 'e' && *s != 'E' && *s != 'x' && *s != 'X' && *s != '.' &&
               !(*s >= '0' && *s <= '9');
  if (plain) {
    double v = (double)digits / tens[decimals > 0 ? decimals : 0];
    *out = neg ? -v : v;
    *pp = s;
    return true;
  }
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

/* GetAtomInfo; chargeMapped tells whether a map record set the atom's
   charge code (such a charge is the host's and stays). */
static uint8_t MapAtom(char *symbol, CTBlk *ct, int16_t atom, bool *chargeMapped)
{
  *chargeMapped = false;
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
        *chargeMapped = true;
      }
      if (rec[6] != ' ') ct->valence[atom] = (int16_t)(rec[6] == '0' ? 15 : rec[6] - '0');
    }
  }
  int16_t nr = GetElementNr(symbol);
  if (nr == 0) return SDF_UNKNOWN_ELEMENT;
  ct->element[atom] = nr;
  return SDF_OK;
}

uint8_t GetAtomInfo(char *symbol, CTBlk *ct, int16_t atom)
{
  bool chargeMapped;
  return MapAtom(symbol, ct, atom, &chargeMapped);
}

void JumpToNextEntry(FILE *fp, CTBlk *ct)
{
  (void)ct;
  if (feof(fp)) return;
  char line[SDF_LINESIZE];
  bool separator;
  while (ReadLine(fp, line, sizeof line, &separator)) {
    /* The next entry starts at the line after the separator, whole: the
       leading blanks of its title are kept, as when the entry is read alone
       from its offset in the index. Blank lines in between are passed over
       by the search for the counts line. */
    if (separator) return;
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
static uint8_t ExpandNitro(CTBlk *ct, bool *fixedCharge)
{
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (ct->element[i] != 123) continue;
    if (ct->natoms + 2 > MAXATOMS || ct->nbonds + 2 > MAXBONDS) return SDF_TOO_MANY_ATOMS;
    if (ct->nbrCount[i] + 2 > MAXNBRS) return SDF_TOO_MANY_NEIGHBOURS;
    ct->element[i] = 7;
    ct->charge[i] = 3;
    fixedCharge[i] = true;
    for (int k = 0; k < 2; k++) {
      int16_t o = (int16_t)++ct->natoms;
      int16_t b = (int16_t)++ct->nbonds;
      ct->element[o] = 8;
      ct->charge[o] = (int16_t)(k == 0 ? 5 : 0);
      fixedCharge[o] = true;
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
static uint8_t ReadAtoms(FILE *fp, CTBlk *ct, int32_t mode, const char *first, bool *ended, bool *fixedCharge)
{
  char line[SDF_LINESIZE];
  for (int16_t i = 1; i <= ct->natoms; i++) {
    bool separator = false; /* a line read ahead is an atom line */
    if (i == 1 && first != NULL)
      snprintf(line, sizeof line, "%s", first);
    else
      ReadLine(fp, line, sizeof line, &separator);
    if (separator) {
      *ended = true;
      return SDF_ATOM_BLOCK;
    }
    AtomFields a;
    if (ScanAtomLine(line, &a) < 10) return SDF_ATOM_BLOCK;
    if (mode != 0) {
      ct->x[i] = a.xyz[0];
      ct->y[i] = a.xyz[1];
      ct->z[i] = a.xyz[2];
    } else {
      /* The layout gives the atom new coordinates; these tell the
         configuration that it is to draw. */
      ct->inX[i] = a.xyz[0];
      ct->inY[i] = a.xyz[1];
      ct->inZ[i] = a.xyz[2];
    }
    ct->massDiff[i] = a.v[0];
    ct->charge[i] = a.v[1];
    ct->hField[i] = a.v[3];
    ct->valence[i] = a.v[5];
    if (MapAtom(a.symbol, ct, i, &fixedCharge[i]) != SDF_OK) return SDF_UNKNOWN_ELEMENT;
  }
  return SDF_OK;
}

static uint8_t ReadBonds(FILE *fp, CTBlk *ct, bool *ended)
{
  char line[SDF_LINESIZE];
  for (int16_t j = 1; j <= ct->nbonds; j++) {
    bool separator;
    ReadLine(fp, line, sizeof line, &separator);
    if (separator) {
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

/* Charge code of the atom line (0 none, 1 +3, 2 +2, 3 +1, 4 doublet
   radical, 5 -1, 6 -2, 7 -3) for a charge and a radical; 0 where the code
   cannot say it (the property lines do). */
static int16_t ChargeCode(int16_t charge, int16_t radical)
{
  if (charge >= -3 && charge <= 3 && charge != 0) return (int16_t)(4 - charge);
  return (int16_t)(charge == 0 && radical == 2 ? 4 : 0);
}

static void ChargeOfCode(int16_t code, int16_t *charge, int16_t *radical)
{
  *charge = (int16_t)(code >= 1 && code <= 7 && code != 4 ? 4 - code : 0);
  *radical = (int16_t)(code == 4 ? 2 : 0);
}

/* Charges, radicals and masses of the "M  CHG", "M  RAD" and "M  ISO"
   lines of an entry. By the molfile rules a line of these kinds replaces
   what the atom block says of every atom: "M  CHG" and "M  RAD" its charge
   codes, "M  ISO" its mass differences. */
typedef struct AtomProps {
  int16_t chg[MAXATOMS + 1], rad[MAXATOMS + 1], iso[MAXATOMS + 1];
  bool haveChg; /* an "M  CHG" or "M  RAD" line was read */
  bool haveIso;
  int32_t natoms; /* atoms of the atom block, without those of nitro groups */
} AtomProps;

/* The word behind a first word "M" of a property line ("END", "CHG", ...),
   cut to 7 characters, and where the line goes on behind it; empty when
   the line is no property line. */
static void PropertyKey(const char *line, char key[8], const char **rest)
{
  key[0] = '\0';
  *rest = line;
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  if (p[0] != 'M' || (p[1] != ' ' && p[1] != '\t' && p[1] != '\0')) return;
  for (p++; *p == ' ' || *p == '\t'; p++) {
  }
  size_t n = 0;
  while (*p != '\0' && !isspace((unsigned char)*p) && n < 7) key[n++] = *p++;
  key[n] = '\0';
  *rest = p;
}

/* The count and the pairs of atom number and value of one property line.
   A pair that names no atom of the atom block, or whose value is out of
   range, is passed over. */
static void ReadPropertyPairs(const char *rest, int16_t *values, long lo, long hi, int32_t natoms)
{
  char *end;
  long n = strtol(rest, &end, 10);
  const char *p = end;
  for (long k = 0; k < n; k++) {
    long atom = strtol(p, &end, 10);
    if (end == p) return;
    p = end;
    long v = strtol(p, &end, 10);
    if (end == p) return;
    p = end;
    if (atom >= 1 && atom <= natoms && v >= lo && v <= hi) values[atom] = (int16_t)v;
  }
}

static void ReadPropertyLine(const char *key, const char *rest, AtomProps *props)
{
  if (strcmp(key, "CHG") == 0) {
    props->haveChg = true;
    ReadPropertyPairs(rest, props->chg, -15, 15, props->natoms);
  } else if (strcmp(key, "RAD") == 0) {
    props->haveChg = true;
    ReadPropertyPairs(rest, props->rad, 0, 3, props->natoms);
  } else if (strcmp(key, "ISO") == 0) {
    props->haveIso = true;
    ReadPropertyPairs(rest, props->iso, 1, 999, props->natoms);
  }
}

/* Gives every atom its charge, radical and mass: from the atom line, or
   from the property lines where the entry has them. A charge set by the
   host's element map or by a nitro group stays. */
static void SettleAtoms(CTBlk *ct, const AtomProps *props, const bool *fixedCharge)
{
  for (int32_t i = 1; i <= ct->natoms; i++) {
    if (props->haveChg && !fixedCharge[i]) {
      ct->formalCharge[i] = props->chg[i];
      ct->radical[i] = props->rad[i];
      ct->charge[i] = ChargeCode(props->chg[i], props->rad[i]);
    } else {
      ChargeOfCode(ct->charge[i], &ct->formalCharge[i], &ct->radical[i]);
    }
    if (props->haveIso) {
      ct->massDiff[i] = 0;
      ct->isotope[i] = props->iso[i];
    }
  }
}

static bool IsBlankLine(const char *line)
{
  for (; *line != '\0'; line++)
    if (!isspace((unsigned char)*line)) return false;
  return true;
}

/* The field that a data item fills, by the word behind a first word ">"
   of its header line; written tells whether the writer writes the field
   under this very label. NULL for any other item. */
static char *ItemField(CTBlk *ct, const char *header, int32_t *size, bool *written)
{
  char word[SDF_LINESIZE];
  FirstWordStr(word, header, (int16_t)sizeof word);
  if (strcmp(word, ">") != 0) return NULL;
  const char *p = strchr(header, '>') + 1;
  FirstWordStr(word, p, (int16_t)sizeof word);
  static const struct {
    const char *label;
    bool written;
  } labels[] = {{"<name>", true},  {"<COMPOUND_PARENT>", false}, {"<formula>", true}, {"<F>", false},
                {"<LOGKOW>", true}, {"<PKA>", true},             {"<CP>", true},      {"<CR>", true}};
  char *fields[] = {ct->name, ct->name, ct->formula, ct->formula, ct->logkow, ct->pka, ct->cp, ct->cr};
  int32_t sizes[] = {sizeof ct->name,   sizeof ct->name, sizeof ct->formula, sizeof ct->formula,
                     sizeof ct->logkow, sizeof ct->pka,  sizeof ct->cp,      sizeof ct->cr};
  for (size_t k = 0; k < sizeof labels / sizeof labels[0]; k++)
    if (strcmp(word, labels[k].label) == 0) {
      *size = sizes[k];
      *written = labels[k].written;
      return fields[k];
    }
  return NULL;
}

static bool KeepLine(Text *items, const Text *line)
{
  return TextAppend(items, line->s, line->len) && TextAppend(items, "\n", 1);
}

/* How an item or the tail of an entry ended. */
typedef enum { TAIL_GOES_ON, TAIL_SEPARATOR, TAIL_EOF, TAIL_NO_MEMORY } TailState;

/* Reads one data item from its header line (in line) to the empty line
   that closes its value. The first value line fills the item's field; an
   item that the writer does not write under its own label is kept whole
   in items, as it was read. */
static TailState ReadItem(FILE *fp, CTBlk *ct, Text *line, Text *items)
{
  int32_t size = 0;
  bool written = false;
  char *field = ItemField(ct, line->s, &size, &written);
  bool keep = field == NULL || !written;
  if (field != NULL) field[0] = '\0';
  if (keep && !KeepLine(items, line)) return TAIL_NO_MEMORY;
  TailState state = TAIL_GOES_ON;
  for (bool first = true;; first = false) {
    int got = ReadWholeLine(fp, line);
    if (got < 0) return TAIL_NO_MEMORY;
    if (got == 0) {
      state = TAIL_EOF;
      break;
    }
    if (IsSeparatorText(line->s, line->len)) {
      state = TAIL_SEPARATOR;
      break;
    }
    if (line->len == 0) break; /* a line of blanks is part of the value */
    if (first && field != NULL) TerminateStr(field, line->s, size);
    if (keep && !KeepLine(items, line)) return TAIL_NO_MEMORY;
  }
  if (keep && !TextAppend(items, "\n", 1)) return TAIL_NO_MEMORY;
  return state;
}

/* Reads the tail of an entry line by line: the property lines up to
   "M  END", the data items and the closing "$$$$"; other lines are passed
   over. */
static uint8_t ReadTail(FILE *fp, CTBlk *ct, AtomProps *props)
{
  Text line = {NULL, 0, 0}, items = {NULL, 0, 0};
  bool mEnd = false;
  TailState state = TAIL_GOES_ON;
  while (state == TAIL_GOES_ON) {
    int got = ReadWholeLine(fp, &line);
    if (got < 0) {
      state = TAIL_NO_MEMORY;
    } else if (got == 0) {
      state = TAIL_EOF;
    } else if (IsSeparatorText(line.s, line.len)) {
      state = TAIL_SEPARATOR;
    } else {
      char key[8];
      const char *rest;
      PropertyKey(line.s, key, &rest);
      const char *p = line.s + strspn(line.s, " \t");
      if (strcmp(key, "END") == 0)
        mEnd = true;
      else if (key[0] != '\0' && !mEnd)
        ReadPropertyLine(key, rest, props);
      else if (*p == '>' && !IsBlankLine(p + 1)) /* a lone ">" heads no item */
        state = ReadItem(fp, ct, &line, &items);
    }
  }
  free(line.s);
  uint8_t code = SDF_OK;
  if (state == TAIL_SEPARATOR)
    ; /* the entry ends here; the next one starts at the following line */
  else if (state == TAIL_NO_MEMORY)
    code = SDF_NO_MEMORY;
  else if (!mEnd)
    code = SDF_EOF_IN_ENTRY;
  if (code == SDF_OK && items.len > 0) {
    free(ct->items);
    ct->items = items.s;
    ct->itemsLen = items.len;
  } else {
    free(items.s);
  }
  return code;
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

/* The counts line of a V3000 record: two numbers in the first six
   characters (0 and 0 as a rule, the counts stand in the record's
   "M  V30 COUNTS" line) and the version tag "V3000" as its last word. */
static bool IsV3000CountsLine(const char *line)
{
  char first6[7];
  TerminateStr(first6, line, 7);
  const char *p = first6;
  int16_t na, nb;
  if (!ScanShort(&p, 3, &na) || !ScanShort(&p, 3, &nb)) return false;
  size_t n = strlen(line);
  while (n > 0 && isspace((unsigned char)line[n - 1])) n--;
  return n >= 11 && strncmp(line + n - 5, "V3000", 5) == 0 && isspace((unsigned char)line[n - 6]);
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
   counts line ends an entry that has none. The end of the file after
   lines that are not blank is the end of an entry cut short in its header,
   not the normal end of the file. */
static uint8_t FindCountsLine(FILE *fp, EntryStart *s)
{
  char line[SDF_LINESIZE];
  bool separator;
  bool pending = false; /* line holds a line read ahead */
  bool text = false;    /* a line that is not blank has been read */
  for (int lineNo = 1;; lineNo = lineNo < 4 ? lineNo + 1 : 4) {
    if (!pending && !ReadLine(fp, line, sizeof line, &separator))
      return text ? SDF_EOF_IN_HEADER : SDF_EOF_BEFORE_ENTRY;
    pending = false;
    if (!IsBlankLine(line)) text = true;
    if (separator) return SDF_ATOM_BLOCK;
    if (IsV3000CountsLine(line)) return SDF_V3000;
    if (IsCountsLine(line, &s->na, &s->nb)) {
      if (lineNo >= 4) return SDF_OK;
      s->haveAtom1 = true;
      if (!ReadLine(fp, s->atom1, sizeof s->atom1, &separator) || IsAtomLine(s->atom1)) return SDF_OK;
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
  if (code == SDF_V3000) JumpToNextEntry(fp, ct);
  if (code != SDF_OK) return code; /* the end of the file, an entry without counts line, a V3000 record */
  if (s.head[0][0] != '\0') TerminateStr(ct->name, s.head[0], (int32_t)sizeof ct->name);

  bool ended = false;                        /* the entry's "$$$$" line has been read */
  bool fixedCharge[MAXATOMS + 1] = {false}; /* charges of the element map and of nitro groups */
  if (s.na > MAXATOMS || s.nb > MAXBONDS) code = SDF_TOO_MANY_ATOMS;
  if (code == SDF_OK) {
    ct->natoms = s.na;
    ct->nbonds = s.nb;
    code = ReadAtoms(fp, ct, mode, s.haveAtom1 ? s.atom1 : NULL, &ended, fixedCharge);
  }
  if (code == SDF_OK) code = ReadBonds(fp, ct, &ended);
  if (code == SDF_OK) code = ExpandNitro(ct, fixedCharge);
  if (code != SDF_OK) {
    if (!ended) JumpToNextEntry(fp, ct);
    return code;
  }
  AtomProps props;
  memset(&props, 0, sizeof props);
  props.natoms = s.na;
  code = ReadTail(fp, ct, &props);
  if (code == SDF_OK) SettleAtoms(ct, &props, fixedCharge);
  return code;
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

/* The fields of the atom and bond lines, as printf's "%Nhd" and "%10.4f"
   write them, put together without printf's parsing of the format for
   every field (the atom block is most of what a run writes). */
static char *PutShort(char *out, int16_t value, int width)
{
  char digits[8];
  int n = 0, v = value < 0 ? -(int)value : value;
  do digits[n++] = (char)('0' + v % 10), v /= 10;
  while (v > 0);
  if (value < 0) digits[n++] = '-';
  for (int pad = width - n; pad > 0; pad--) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

/* "%10.4f". A value is rounded to 4 decimals as printf rounds its exact
   binary value: below 1e5, v * 10000 is off the exact product by less than
   1e-7, so unless its fraction lies within 1e-6 of one half the rounding
   goes the same way; a value so near, and any value from 1e5 on (or not
   finite), is left to printf. printf writes the sign of a negative value
   that rounds to 0. */
static char *PutCoordinate(char *out, double v)
{
  double a = fabs(v), p = a * 10000.0, whole = floor(p), frac = p - whole;
  if (!(a < 1e5) || fabs(frac - 0.5) < 1e-6) return out + sprintf(out, "%10.4f", v);
  long long units = (long long)whole + (frac > 0.5 ? 1 : 0);
  char digits[24];
  int n = 0;
  for (int k = 0; k < 4; k++) digits[n++] = (char)('0' + units % 10), units /= 10;
  digits[n++] = '.';
  do digits[n++] = (char)('0' + units % 10), units /= 10;
  while (units > 0);
  if (signbit(v)) digits[n++] = '-';
  for (int pad = 10 - n; pad > 0; pad--) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

static void WriteItem(FILE *fp, const char *label, const char *value)
{
  if (value[0] != '\0') fprintf(fp, "> <%s>\n%s\n\n", label, value);
}

/* Writes the property lines of one kind ("CHG", "RAD", "ISO") for the atoms
   whose value is not 0, eight atoms a line as the molfile rules allow. */
static void WritePropertyLines(FILE *fp, const char *key, const int16_t *values, int32_t natoms)
{
  int32_t atoms[MAXATOMS + 1];
  int32_t n = 0;
  for (int32_t i = 1; i <= natoms; i++)
    if (values[i] != 0) atoms[n++] = i;
  for (int32_t k = 0; k < n; k += 8) {
    int32_t m = n - k < 8 ? n - k : 8;
    fprintf(fp, "M  %s%3d", key, (int)m);
    for (int32_t j = k; j < k + m; j++) fprintf(fp, " %3d %3d", (int)atoms[j], (int)values[atoms[j]]);
    fprintf(fp, "\n");
  }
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

  /* Charges and radicals as the property lines give them; a table that
     holds only charge codes gives them through its codes. */
  int16_t charges[MAXATOMS + 1], radicals[MAXATOMS + 1];
  for (int32_t i = 1; i <= ct->natoms; i++) {
    charges[i] = ct->formalCharge[i];
    radicals[i] = ct->radical[i];
    if (charges[i] == 0 && radicals[i] == 0) ChargeOfCode(ct->charge[i], &charges[i], &radicals[i]);
  }

  fprintf(fp, "Entry %ld\n", entry);
  fprintf(fp, "Qz Ormund   %02hd%02hd%02hd%02hd%02hd", (short)(lt.tm_mon + 1), (short)lt.tm_mday,
          (short)year, (short)lt.tm_hour, (short)lt.tm_min);
  fprintf(fp, "2D%2hd%10.5f%12.5f%6hd\n", (short)1, 1.0, 0.0, (short)0);
  fprintf(fp, "%s\n", comment);
  fprintf(fp, "%3hd%3hd  0  0  0  0  0  0  0  0999 V2000\n", (short)ct->natoms, (short)ct->nbonds);
  /* Room for three coordinates as wide as "%10.4f" writes any double (a
     sign, 309 digits, the point and 4 decimals, as mode 1 writes a
     coordinate of 1e308 it read) and the rest of the line. */
  char line[3 * 320 + 160];
  for (int32_t i = 1; i <= ct->natoms; i++) {
    /* The mass difference has two columns; a value that does not fit them
       would shift every field behind it. */
    int16_t massDiff = ct->massDiff[i] >= -9 && ct->massDiff[i] <= 99 ? ct->massDiff[i] : 0;
    /* "%10.4f%10.4f%10.4f %-3s%2hd%3hd  0%3hd  0%3hd  0  0\n" */
    char *o = PutCoordinate(line, ct->x[i]);
    o = PutCoordinate(o, ct->y[i]);
    o = PutCoordinate(o, ct->z[i]);
    *o++ = ' ';
    const char *symbol = GetElementStr(ct->element[i]);
    size_t len = strlen(symbol);
    if (len > 100) len = 100;
    memcpy(o, symbol, len), o += len;
    for (; len < 3; len++) *o++ = ' ';
    o = PutShort(o, massDiff, 2);
    o = PutShort(o, ct->charge[i], 3);
    memcpy(o, "  0", 3), o += 3;
    o = PutShort(o, ct->hField[i], 3);
    memcpy(o, "  0", 3), o += 3;
    o = PutShort(o, ct->valence[i], 3);
    memcpy(o, "  0  0\n", 7), o += 7;
    fwrite(line, 1, (size_t)(o - line), fp);
  }
  for (int32_t b = 1; b <= ct->nbonds; b++) {
    /* "%3hd%3hd%3hd%3hd%3hd\n" */
    char *o = PutShort(line, ct->bondA[b], 3);
    o = PutShort(o, ct->bondB[b], 3);
    o = PutShort(o, ct->bondType[b], 3);
    o = PutShort(o, ct->bondStereo[b], 3);
    o = PutShort(o, ct->bondSide[b], 3);
    *o++ = '\n';
    fwrite(line, 1, (size_t)(o - line), fp);
  }
  WritePropertyLines(fp, "CHG", charges, ct->natoms);
  WritePropertyLines(fp, "RAD", radicals, ct->natoms);
  WritePropertyLines(fp, "ISO", ct->isotope, ct->natoms);
  fprintf(fp, "M  END\n");
  WriteItem(fp, "name", ct->name);
  WriteItem(fp, "formula", ct->formula);
  WriteItem(fp, "LOGKOW", ct->logkow);
  WriteItem(fp, "PKA", ct->pka);
  WriteItem(fp, "CP", ct->cp);
  WriteItem(fp, "CR", ct->cr);
  /* The input's other items, as they were read. */
  if (ct->items != NULL) fwrite(ct->items, 1, ct->itemsLen, fp);
  fprintf(fp, "$$$$\n");
  /* A full disk shows here once the stream's buffer could not be written. */
  return ferror(fp) ? 0 : 1;
}
