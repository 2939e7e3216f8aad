// MDL molfile reader: finds the next selected entry of a molfile or SD file
// (by name or by number) and reads its header, counts line, atom and bond
// blocks, the charge, radical and isotope lines and the SD data items into
// the molecule record. The text comes from the input file or from memory
// (dataPtr .. dataEnd).
#include "MolfileReader.h"

#include "ReaderCommon.h"
#include "Reporter.h"
#include "StepResult.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>


namespace tavrel {

namespace {

const char *const kMolfileMessages[] = {
    "Syntax error occurred.",
    "Record of molecules not found.",
    "I/O error occurred.",
    "Can't open file. ",
    "Error during allocation of ATOM.",
    "Error during allocation of BOND.",
    "Overflow of structures of atom data.",
    "Unknown type of atom  or bond.",
    "natom/nbond inconsistency.",
    "Can't open clipboard.",
    "No connection table in clipboard.",
    "Not enough memory to read clipboard.",
    "Can't open Input File.",
    "Can't read number of atoms and bonds.",
    "Can't read atom information.",
    "Can't read bond information.",
    "Can't read charge information.",
    "Can't read radius information.",
    "Can't read isotope information.",
    "V3000 records are not read.",
};

enum MolfileMessage : int16_t {
  MOLFILE_NOT_FOUND = 1,
  MOLFILE_IO = 2,
  MOLFILE_ATOM_ALLOCATION = 4,
  MOLFILE_BOND_ALLOCATION = 5,
  MOLFILE_TOO_MANY_ATOMS = 6,
  MOLFILE_UNKNOWN_TYPE = 7,
  MOLFILE_INCONSISTENT = 8,
  MOLFILE_NO_TEXT = 10,
  MOLFILE_OPEN = 12,
  MOLFILE_COUNTS = 13,
  MOLFILE_ATOM = 14,
  MOLFILE_BOND = 15,
  MOLFILE_CHARGE = 16,
  MOLFILE_RADICAL = 17,
  MOLFILE_ISOTOPE = 18,
  MOLFILE_V3000 = 19,
};

// State of one call.
int16_t atomCount = 0;
int16_t bondCount = 0;
int32_t lineCounter = 0;     // lines read in this call, for messages
bool entryEndRead = false;   // the last line read ends an entry ("$$$$")
bool inputEnded = false;     // the call ended the input (its normal end, or an error that ends it)

// Faults of the text of one entry pass that entry over; the end of the
// input, an entry not found, an input that cannot be opened and a lack of
// memory end the input.
bool EndsInput(int16_t code)
{
  return code == MOLFILE_NOT_FOUND || code == MOLFILE_IO || code == MOLFILE_OPEN || code == MOLFILE_NO_TEXT ||
         code == MOLFILE_ATOM_ALLOCATION || code == MOLFILE_BOND_ALLOCATION;
}

StepResult ReportMolfileError(int16_t code, IoJob &job)
{
  std::string extra = Format("\nLine: %d\n", lineCounter) + TakeDetail();
  inputEnded = EndsInput(code);
  if (inputEnded)
    ReportReader(job, "Error while reading Molfile (mol->rid = %s): %s", kMolfileMessages[code], extra);
  else
    ReportReaderEntry(job, "Error while reading Molfile (mol->rid = %s): %s", kMolfileMessages[code], extra);
  return STEP_REPORTED;
}

// Whether the line is exactly `tag`, trailing blanks allowed (the CR of a
// Windows line end is gone already). Separators are whole lines: a data
// value that only begins with one ("$$$$x"), or a line that mentions one
// ("see $MOL notes"), is text of the entry.
bool IsLine(const std::string &line, const char *tag)
{
  size_t n = std::strlen(tag);
  return line.compare(0, n, tag) == 0 && line.find_first_not_of(" \t", n) == std::string::npos;
}

// An SD entry ends at a "$$$$" line.
bool IsEntryEnd(const std::string &line) { return IsLine(line, "$$$$"); }

// One whole line without its line end: 0 read, 1 end of the input.
int16_t ReadMolfileLine(IoJob &job, std::string &line, bool fromFile)
{
  lineCounter++;
  line.clear();
  if (fromFile) {
    int c;
    bool any = false;
    while ((c = std::getc(job.inpFPtr)) != EOF) {
      any = true;
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    if (!any) {
      entryEndRead = false;
      return 1;
    }
  } else {
    const char *&next = job.dataPtr;
    const char *dataEnd = job.dataEnd;
    if (next == nullptr || next >= dataEnd) {
      entryEndRead = false;
      return 1;
    }
    const char *end = static_cast<const char *>(std::memchr(next, '\n', static_cast<size_t>(dataEnd - next)));
    if (end == nullptr) end = dataEnd;
    line.assign(next, end);
    next = end < dataEnd ? end + 1 : dataEnd;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  entryEndRead = IsEntryEnd(line);
  return 0;
}

bool StartsWith(const std::string &line, const char *text) { return line.compare(0, std::strlen(text), text) == 0; }

// The property block ends at "M  END", at the "$MOL" line of the next
// molecule of a reaction or Rgroup file, or at the end of the entry.
bool EndsBlock(const std::string &line)
{
  return IsLine(line, "M  END") || IsLine(line, "$MOL") || IsEntryEnd(line);
}

// The header line of a data item.
bool IsItemHeader(const std::string &line) { return !line.empty() && line[0] == '>'; }

// A field of the given width holding a decimal number with optional blanks
// around it and an optional sign. A field cut short by the line end holds
// only what the line has.
bool Field(const std::string &line, size_t start, size_t width, int32_t &value)
{
  std::string f = start < line.size() ? line.substr(start, width) : std::string();
  size_t i = 0;
  while (i < f.size() && f[i] == ' ') i++;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  size_t digits = i;
  int32_t v = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i++] - '0');
  if (i == digits) return false;
  while (i < f.size() && f[i] == ' ') i++;
  if (i != f.size()) return false;
  value = negative ? -v : v;
  return true;
}

// Text of a header line as written: its first 80 characters (a molfile's
// header line holds 80).
std::string HeaderText(const std::string &line) { return line.substr(0, static_cast<size_t>(kNameSize - 1)); }

// The title without its blanks: what IDENT is compared with, since an
// option line keeps no blanks.
std::string Squeezed(const std::string &title)
{
  std::string text;
  for (char c : title)
    if (c != ' ' && c != '\t') text += c;
  return text;
}

// After "M  END" an SD entry may carry data items (and empty lines) before
// its "$$$$" line; they belong to this entry, not to the next one.
void SkipDataItems(IoJob &job, bool fromFile)
{
  std::string line;
  while (ReadMolfileLine(job, line, fromFile) == 0)
    if (entryEndRead) return;
}

// The data items up to the entry's "$$$$" line into the molecule: a line
// that starts with '>' opens an item, whose value lines run up to the next
// empty line (or the entry's end); a line of blanks or tabs is part of the
// value. `header` is an item's header line read
// already, or empty. Lines outside items are not kept.
void ReadDataItems(IoJob &job, bool fromFile, const std::string &header)
{
  std::string &data = job.mol.data;
  bool inItem = !header.empty();
  if (inItem) data += header + "\n";
  std::string line;
  while (ReadMolfileLine(job, line, fromFile) == 0 && !entryEndRead) {
    if (inItem) {
      inItem = !line.empty();
      data += inItem ? line + "\n" : "\n";
    } else if (IsItemHeader(line)) {
      data += line + "\n";
      inItem = true;
    }
  }
  if (inItem) data += "\n";
}

// Reads up to the end of the entry's block; 1 when the input ended first.
int16_t SkipEntry(IoJob &job, bool fromFile)
{
  std::string line;
  do {
    if (ReadMolfileLine(job, line, fromFile) != 0) return 1;
  } while (!EndsBlock(line));
  if (IsLine(line, "M  END")) SkipDataItems(job, fromFile);
  return 0;
}

int16_t ReadMolfileHeader(OptionRecord &opt, int16_t &counter, IoJob &job, bool fromFile)
{
  std::string line;
  for (;;) {
    bool end;
    do {
      end = ReadMolfileLine(job, line, fromFile) != 0;
    } while (!end && entryEndRead);
    if (end) {
      // A file that could not be read on is no normal end: the entries after
      // the fault would be lost without a word.
      if (fromFile && std::ferror(job.inpFPtr)) return ReportMolfileError(MOLFILE_IO, job);
      // The normal end of the input, unless an entry was still wanted or the
      // input held no entry at all.
      if (opt.ident[0] == '\0' && opt.posFrom == 0 && counter > 1) {
        CloseFile(job.inpFPtr);
        inputEnded = true;
        return 1;
      }
      return ReportMolfileError(MOLFILE_NOT_FOUND, job);
    }
    std::string name = HeaderText(line);
    bool taken;
    if (opt.ident[0] == '\0') {
      taken = opt.posFrom <= counter;
      if (taken) opt.posFrom = 0;
    } else {
      taken = Squeezed(name) == opt.ident;
    }
    if (taken) {
      // The title as written, an empty or blank one too: the entry keeps it
      // whatever its place in the input, and a report of a header that the
      // end of the input cuts short names it.
      std::snprintf(job.mol.rid, sizeof job.mol.rid, "%s", name.c_str());
      job.mol.headerRead = true;
      std::string comment;
      bool cut = false;  // the entry ends within its header
      if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
      cut = entryEndRead;
      if (!cut && ReadMolfileLine(job, comment, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
      cut = cut || entryEndRead;
      if (cut) {
        SetDetail("\nCharacters read: '$$$$'\n");
        return ReportMolfileError(MOLFILE_COUNTS, job);
      }
      comment = HeaderText(comment);
      if (!comment.empty()) std::snprintf(job.mol.comment, sizeof job.mol.comment, "%s", comment.c_str());
      return 0;
    }
    if (counter == INT16_MAX) return ReportMolfileError(MOLFILE_NOT_FOUND, job);
    counter++;
    if (SkipEntry(job, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
  }
}

// A counts line whose version tag, its last word, is "V3000": the record's
// atoms and bonds stand in "M  V30" lines, which this reader does not read.
bool IsV3000CountsLine(const std::string &line)
{
  size_t end = line.find_last_not_of(" \t");
  return end != std::string::npos && end >= 5 && line.compare(end - 4, 5, "V3000") == 0 &&
         (line[end - 5] == ' ' || line[end - 5] == '\t');
}

StepResult ReadCounts(IoJob &job, bool fromFile)
{
  std::string line;
  if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
  if (IsV3000CountsLine(line)) return ReportMolfileError(MOLFILE_V3000, job);
  if (line.size() < 6) {
    SetDetail("\nCharacters read: '%s'\n", line.c_str());
    return ReportMolfileError(MOLFILE_COUNTS, job);
  }
  int32_t atoms, bonds;
  if (!Field(line, 0, 3, atoms) || !Field(line, 3, 3, bonds)) return ReportMolfileError(MOLFILE_COUNTS, job);
  if (atoms < 1 || bonds < 0) return ReportMolfileError(MOLFILE_INCONSISTENT, job);
  if (atoms > kMaxInputAtoms) return ReportMolfileError(MOLFILE_TOO_MANY_ATOMS, job);
  atomCount = static_cast<int16_t>(atoms);
  bondCount = static_cast<int16_t>(bonds);
  return STEP_DONE;
}

StepResult ReadAtoms(IoJob &job, bool fromFile, std::vector<ATOM *> &atoms)
{
  static const int kCharges[] = {0, 3, 2, 1, 0, -1, -2, -3};
  static const int kParities[] = {0, -1, 1, 3};
  std::string line;
  for (int i = 1; i <= atomCount; i++) {
    if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
    ATOM *a = insato(job.mol);
    if (a == nullptr) return ReportMolfileError(MOLFILE_ATOM_ALLOCATION, job);
    double x, y, z;
    char symbol[4] = "";
    int massDifference, charge, parity;
    if (std::sscanf(line.c_str(), "%10lf%10lf%10lf %3c%2d%3d%3d", &x, &y, &z, symbol, &massDifference, &charge,
                    &parity) < 7 ||
        !std::isfinite(x) || !std::isfinite(y))
      return ReportMolfileError(MOLFILE_ATOM, job);
    char element[3] = {symbol[0], symbol[1] == ' ' ? '\0' : symbol[1], '\0'};
    int16_t z0 = ElementNumber(element);
    // The mass difference counts from the element's mass in the periodic
    // table; a mass below 1 is no isotope.
    int mass = massDifference == 0 ? 0 : StandardMass(z0) + massDifference;
    if (z0 == 0 || charge < 0 || charge > 7 || parity < 0 || parity > 3 ||
        (massDifference != 0 && mass < 1))
      return ReportMolfileError(MOLFILE_UNKNOWN_TYPE, job);
    a->mass = static_cast<int16_t>(mass);
    a->outNumber = static_cast<int16_t>(i);
    a->element = static_cast<uint8_t>(z0);
    a->charge = static_cast<int8_t>(kCharges[charge]);
    a->freeElectrons = static_cast<int8_t>(charge == 4 ? 1 : 0);
    a->stereo = static_cast<int8_t>(kParities[parity]);
    a->x = x;
    a->y = -y;  // the molfile's y axis is turned over
    a->z = -z;  // and its z axis with it, which keeps the record's handedness
    atoms.push_back(a);
  }
  return STEP_DONE;
}

StepResult ReadBonds(IoJob &job, bool fromFile, const std::vector<ATOM *> &atoms)
{
  std::string line;
  for (int i = 0; i < bondCount; i++) {
    if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
    int32_t first, second, type, stereo;
    if (!Field(line, 0, 3, first) || !Field(line, 3, 3, second) || !Field(line, 6, 3, type) ||
        !Field(line, 9, 3, stereo))
      return ReportMolfileError(MOLFILE_BOND, job);
    // A bond from an atom to itself is as inconsistent as one to no atom.
    if (first < 1 || first > atomCount || second < 1 || second > atomCount || first == second)
      return ReportMolfileError(MOLFILE_INCONSISTENT, job);
    BOND *h = insbon(atoms[static_cast<size_t>(first - 1)], atoms[static_cast<size_t>(second - 1)]);
    if (h == nullptr) return ReportMolfileError(MOLFILE_BOND_ALLOCATION, job);
    if (type < 0 || type > 3) return ReportMolfileError(MOLFILE_UNKNOWN_TYPE, job);
    h->order = h->partner->order = static_cast<uint8_t>(type);
    int16_t mark = stereo == 1 ? 2 : stereo == 6 ? -2 : 0;
    h->upDown = mark;
    h->partner->upDown = static_cast<int16_t>(-mark);
    h->narrowEnd = mark != 0;  // the first atom is the narrow end
  }
  return STEP_DONE;
}

// The property lines that give atoms values: "M  CHG" charges, "M  RAD"
// radicals (multiplicity codes), "M  ISO" masses.
enum class Property { Charge, Radical, Isotope };

// A property line: after its tag (at `tag`) a count, then entries of two
// four-character fields from column 10 on. The count is bounded by the
// entries the line holds.
StepResult ReadProperty(const std::string &line, size_t tag, Property kind, std::vector<int16_t> &values, IoJob &job)
{
  const int16_t error = kind == Property::Charge    ? MOLFILE_CHARGE
                        : kind == Property::Radical ? MOLFILE_RADICAL
                                                    : MOLFILE_ISOTOPE;
  const int32_t low = kind == Property::Charge ? -15 : kind == Property::Radical ? 0 : 1;
  const int32_t high = kind == Property::Charge ? 15 : kind == Property::Radical ? 3 : 999;
  int32_t count;
  if (!Field(line, tag + 6, 3, count) || count < 0) return ReportMolfileError(error, job);
  for (int32_t k = 0; k < count; k++) {
    size_t start = tag + 9 + 8 * static_cast<size_t>(k);
    int32_t atom, value;
    if (start + 8 > line.size() || !Field(line, start, 4, atom) || !Field(line, start + 4, 4, value))
      return ReportMolfileError(error, job);
    if (atom < 1 || atom > atomCount) return ReportMolfileError(MOLFILE_INCONSISTENT, job);
    if (value < low || value > high) return ReportMolfileError(error, job);
    values[static_cast<size_t>(atom)] = static_cast<int16_t>(value);
  }
  return STEP_DONE;
}

// Free electrons of an "M  RAD" value. The value is the MDL multiplicity
// code, as other toolkits write it: 1 singlet, 2 doublet, 3 triplet. A
// doublet has one unpaired electron (as charge code 4 of the atom block);
// singlet and triplet have two non-bonding electrons (a carbene).
int16_t FreeElectronsOfRadicalCode(int16_t code)
{
  return code == 2 ? 1 : code == 1 || code == 3 ? 2 : 0;
}

// The property block up to "M  END" (or the entry's end), then the data
// items. A record without "M  END" may go straight on with its data items
// (files that older writers made): an item header ends its property block.
StepResult ReadProperties(IoJob &job, bool fromFile, const std::vector<ATOM *> &atoms)
{
  const size_t slots = static_cast<size_t>(atomCount) + 1;
  std::vector<int16_t> charges(slots, 0), radicals(slots, 0), masses(slots, 0);
  bool anyCharge = false, anyMass = false;
  std::string line;
  for (;;) {
    if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
    if (EndsBlock(line) || IsItemHeader(line)) break;
    // An atom alias and a group abbreviation have their text on the next
    // line, which may read like anything.
    if (StartsWith(line, "A  ") || StartsWith(line, "G  ")) {
      if (ReadMolfileLine(job, line, fromFile) != 0) return ReportMolfileError(MOLFILE_IO, job);
      if (entryEndRead) break;
      continue;
    }
    // A line that contains a tag is a property line of its kind.
    Property kind = Property::Charge;
    size_t tag = line.find("M  CHG");
    if (tag == std::string::npos) {
      kind = Property::Radical;
      tag = line.find("M  RAD");
    }
    if (tag == std::string::npos) {
      kind = Property::Isotope;
      tag = line.find("M  ISO");
    }
    if (tag == std::string::npos) continue;
    std::vector<int16_t> &values = kind == Property::Charge ? charges : kind == Property::Radical ? radicals : masses;
    if (ReadProperty(line, tag, kind, values, job) != STEP_DONE) return STEP_REPORTED;
    (kind == Property::Isotope ? anyMass : anyCharge) = true;
  }
  // By the molfile rules a charge or radical line replaces the charges and
  // radicals of the whole atom block, an isotope line its masses.
  for (size_t i = 0; i < atoms.size(); i++) {
    if (anyCharge) {
      atoms[i]->charge = static_cast<int8_t>(charges[i + 1]);
      atoms[i]->freeElectrons = static_cast<int8_t>(FreeElectronsOfRadicalCode(radicals[i + 1]));
    }
    if (anyMass) atoms[i]->mass = masses[i + 1];
  }
  if (IsLine(line, "M  END"))
    ReadDataItems(job, fromFile, "");
  else if (IsItemHeader(line))
    ReadDataItems(job, fromFile, line);
  return STEP_DONE;
}

// The rest of an entry that could not be read is passed over up to its end
// (unless the faulty line was that end), so that the next call reads the
// entry after it. An IDENT search stops there: its entry was found.
ReadResult PassOverEntry(IoJob &job, int16_t counter, bool fromFile)
{
  std::string line;
  while (!entryEndRead && ReadMolfileLine(job, line, fromFile) == 0) {
  }
  if (job.options.ident[0] != '\0') job.options.posTo = counter;
  return READ_SKIPPED;
}

}  // namespace

ReadResult mdldat(IoJob &job, int16_t &counter, bool fromFile)
{
  OptionRecord &opt = job.options;
  lineCounter = 0;
  if (fromFile && job.inpFPtr == nullptr) {
    job.inpFPtr = std::fopen(opt.input, "r");
    if (job.inpFPtr == nullptr) {
      NameFile(opt.input, errno);
      ReportMolfileError(MOLFILE_OPEN, job);
      return READ_NONE;
    }
  }
  // Nothing in the library fills the memory text; say so instead of
  // reporting a run without entries as a success.
  if (!fromFile && (job.dataPtr == nullptr || job.dataEnd == nullptr)) {
    ReportMolfileError(MOLFILE_NO_TEXT, job);
    return READ_NONE;
  }
  atomCount = 0;
  bondCount = 0;
  entryEndRead = false;
  inputEnded = false;
  auto failed = [&] { return inputEnded ? READ_NONE : PassOverEntry(job, counter, fromFile); };
  if (ReadMolfileHeader(opt, counter, job, fromFile) != 0) return failed();
  std::vector<ATOM *> atoms;
  if (ReadCounts(job, fromFile) != STEP_DONE) return failed();
  if (ReadAtoms(job, fromFile, atoms) != STEP_DONE) return failed();
  if (ReadBonds(job, fromFile, atoms) != STEP_DONE) return failed();
  if (ReadProperties(job, fromFile, atoms) != STEP_DONE) return failed();
  if (opt.ident[0] != '\0') opt.posTo = counter;
  return READ_ENTRY;
}

}  // namespace tavrel
