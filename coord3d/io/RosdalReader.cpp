// ROSDAL reader (input types ROSDAL and VELDRAN): the next selected record of
// the line notation, an optional molecule group with name and comment, then
// chains of numbered atoms joined by bond symbols, with atom and bond
// attribute groups and an optional hexadecimal 2D-coordinate section, ended
// by a full stop. VELDRAN input wraps every record in frame lines that are
// skipped. White space and control characters may stand anywhere between
// the characters of the notation, line breaks included.
#include "RosdalReader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Elements.h"
#include "ReaderCommon.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

namespace {

const char *const kRosdalMessages[] = {
    "Syntax error occurred.",
    "Record of molecules not found.",
    "I/O error occurred or eof reached. ",
    "Can't open file.",
    "Error during allocation of ATOM.",
    "Error during allocation of BOND.",
    "Overflow of atom data structure.",
    "Multifragmental molecule.",
    "Fragment charged or radical.",
    "Error at atom attributes.",
    "No known element symbol.",
    "Error in 2D-HEX co-ordinates.",
    "VELDRAN record without molecule group.",
};

enum RosdalMessage : int16_t {
  ROSDAL_SYNTAX = 0,
  ROSDAL_NOT_FOUND = 1,
  ROSDAL_EOF = 2,
  ROSDAL_OPEN = 3,
  ROSDAL_ATOM_ALLOCATION = 4,
  ROSDAL_BOND_ALLOCATION = 5,
  ROSDAL_TOO_MANY_ATOMS = 6,
  ROSDAL_MULTIFRAGMENT = 7,
  ROSDAL_CHARGED = 8,
  ROSDAL_ATTRIBUTES = 9,
  ROSDAL_ELEMENT = 10,
  ROSDAL_HEX = 11,
  ROSDAL_NO_GROUP = 12,
};

constexpr int kMaxRosdalAtoms = 256;
constexpr size_t kTextLength = kNameSize - 1;

// Characters put back, the last one is read next. Cleared whenever the
// input is opened or closed by this reader.
std::string pushback;

int Get(IoJob &job)
{
  if (!pushback.empty()) {
    int c = static_cast<unsigned char>(pushback.back());
    pushback.pop_back();
    return c;
  }
  return std::getc(job.inpFPtr);
}

void Unget(int c)
{
  if (c != EOF) pushback += static_cast<char>(c);
}

bool Ignored(int c) { return c <= ' ' || c == 127; }

// The next character that is neither white space nor a control character.
int NextSignificantChar(IoJob &job)
{
  int c;
  while ((c = Get(job)) != EOF && Ignored(c)) {
  }
  return c;
}

StepResult ReportRosdalError(int16_t code, IoJob &job)
{
  pushback.clear();
  ReportReader(job, "Error while reading ROSDAL file (mol->rid = %s): %s", kRosdalMessages[code]);
  return STEP_REPORTED;
}

int BondOrder(int c) { return c == '-' ? 1 : c == '=' ? 2 : c == '#' ? 3 : 0; }

// Attributes of the atom being read.
struct AtomAttributes {
  int element = 0;  // 0: no symbol given
  int charge = 0, stereo = 0, freeElectrons = 0, hydrogens = 0;
  bool xGiven = false, yGiven = false;  // a coordinate of -10000 is a value too
  int x = 0, y = 0;
};

// Kind (A, B, S or none) and sign of a bond group.
struct BondGroup {
  char kind = '\0';
  char sign = '\0';
};

// State of one record.
struct RosdalRecord {
  std::vector<ATOM *> atoms = std::vector<ATOM *>(kMaxRosdalAtoms, nullptr);  // index = number - 1
  std::vector<bool> xGiven = std::vector<bool>(kMaxRosdalAtoms, false);
  std::vector<bool> yGiven = std::vector<bool>(kMaxRosdalAtoms, false);
  bool anyCoordinate = false;  // some atom had an X or Y attribute
};

// A quoted string after its opening quote: at most 79 characters are kept,
// control characters are dropped.
StepResult ReadQuoted(std::string &text, IoJob &job)
{
  text.clear();
  for (;;) {
    int c = Get(job);
    if (c == EOF) return ReportRosdalError(ROSDAL_SYNTAX, job);
    if (c == '"') return STEP_DONE;
    if (c < ' ' || c == 127) continue;
    if (text.size() < kTextLength) text += static_cast<char>(c);
  }
}

// The molecule group after its '(': the quoted name after NA, the quoted
// comment after CO; a charged or radical fragment (FC, FR, DC, DR with a
// value) is refused. Everything else is ignored.
StepResult ReadMoleculeGroup(std::string &name, std::string &comment, IoJob &job)
{
  int depth = 1;
  char last[2] = {'\0', '\0'};  // the last two characters of the current item at depth 1
  for (;;) {
    int c = NextSignificantChar(job);
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (c == '(') {
      depth++;
    } else if (c == ')') {
      if (--depth == 0) return STEP_DONE;
    } else if (depth == 1 && c == ',') {
      last[0] = last[1] = '\0';
    } else if (depth == 1) {
      bool nameTag = last[0] == 'N' && last[1] == 'A';
      bool commentTag = last[0] == 'C' && last[1] == 'O';
      if (nameTag || commentTag) {
        last[0] = last[1] = '\0';
        if (c == '"' && ReadQuoted(nameTag ? name : comment, job) != STEP_DONE) return STEP_REPORTED;
        continue;
      }
      if ((last[0] == 'F' || last[0] == 'D') && (last[1] == 'C' || last[1] == 'R'))
        return ReportRosdalError(ROSDAL_CHARGED, job);
      last[0] = last[1];
      last[1] = static_cast<char>(c);
    }
  }
}

enum class Header { Read, End, Error };

// VELDRAN frame lines are skipped up to the record's first '('. A record
// line reached before any '(' (one that starts with an atom number) is a
// record without molecule group, which cannot be told from the frame: it is
// refused instead of taking its first atom group for the molecule group.
Header SkipVeldranFrame(IoJob &job)
{
  for (;;) {
    std::string line;
    int c;
    while ((c = Get(job)) != EOF && c != '\n') line += static_cast<char>(c);
    if (line.empty() && c == EOF) return Header::Read;
    size_t paren = line.find('(');
    size_t first = line.find_first_not_of(" \t\r\v\f");
    if (line.find(",VELDRAN") != std::string::npos) continue;  // the header line names the file
    if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])) && first < paren) {
      ReportRosdalError(ROSDAL_NO_GROUP, job);
      return Header::Error;
    }
    if (paren != std::string::npos) {
      Unget('\n');
      for (size_t i = line.size(); i > paren; i--) Unget(static_cast<unsigned char>(line[i - 1]));
      return Header::Read;
    }
  }
}

// Frame, optional 'V' prefix and molecule group of the next record.
Header ReadRosdalHeader(const OptionRecord &opt, int16_t counter, IoJob &job, std::string &name,
                        std::string &comment)
{
  name.clear();
  comment.clear();
  if (opt.inType == INPUT_VELDRAN && SkipVeldranFrame(job) == Header::Error) return Header::Error;
  int c = NextSignificantChar(job);
  for (;;) {
    if (c == EOF) {
      // A file that could not be read on is no normal end of the input.
      if (!std::ferror(job.inpFPtr) && NormalEndOfInput(job, counter)) {
        pushback.clear();
        return Header::End;
      }
      ReportRosdalError(std::ferror(job.inpFPtr) ? ROSDAL_EOF : ROSDAL_NOT_FOUND, job);
      return Header::Error;
    }
    if (c != 'V') break;
    while ((c = Get(job)) != EOF && c != ',') {
    }
    if (c == ',') c = NextSignificantChar(job);
  }
  if (c == '{' || c == '}') {
    ReportRosdalError(ROSDAL_MULTIFRAGMENT, job);
    return Header::Error;
  }
  if (std::isdigit(c)) {
    Unget(c);
  } else if (c != '(') {
    ReportRosdalError(ROSDAL_SYNTAX, job);
    return Header::Error;
  } else if (ReadMoleculeGroup(name, comment, job) != STEP_DONE) {
    return Header::Error;
  }
  if (comment.find("BRN=") != std::string::npos) {
    name = comment;
    comment = "name not available";
  }
  return Header::Read;
}

// Skips records up to the selected one (by name or by number).
StepResult FindRosdalEntry(OptionRecord &opt, int16_t &counter, IoJob &job)
{
  for (;;) {
    std::string name, comment;
    if (ReadRosdalHeader(opt, counter, job, name, comment) != Header::Read) return STEP_REPORTED;
    if (SelectedEntry(opt, counter, name)) {
      if (!name.empty()) std::snprintf(job.mol.rid, sizeof job.mol.rid, "%s", name.c_str());
      if (!comment.empty()) std::snprintf(job.mol.comment, sizeof job.mol.comment, "%s", comment.c_str());
      return STEP_DONE;
    }
    int c;
    while ((c = Get(job)) != EOF && c != '.') {
    }
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (counter == INT16_MAX) return ReportRosdalError(ROSDAL_NOT_FOUND, job);
    counter++;
  }
}

// A decimal number of at least one digit, with an optional sign when
// `signed` is set, within [low, high]; 1 (reported) when malformed.
StepResult ReadInteger(int &value, bool withSign, int low, int high, IoJob &job)
{
  int c = NextSignificantChar(job);
  bool negative = false;
  if (withSign && (c == '+' || c == '-')) {
    negative = c == '-';
    c = NextSignificantChar(job);
  }
  if (!std::isdigit(c)) return ReportRosdalError(c == EOF ? ROSDAL_EOF : ROSDAL_ATTRIBUTES, job);
  long v = 0;
  for (; std::isdigit(c); c = NextSignificantChar(job))
    if (v <= 1000000) v = v * 10 + (c - '0');
  Unget(c);
  if (negative) v = -v;
  if (v < low || v > high) return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
  value = static_cast<int>(v);
  return STEP_DONE;
}

// Skips the rest of a group item up to the ',' or ')' that ends it (left to
// be read). A '.' cannot stand inside a group.
StepResult SkipItem(IoJob &job)
{
  int depth = 0;
  for (;;) {
    int c = NextSignificantChar(job);
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (c == '.') return ReportRosdalError(ROSDAL_SYNTAX, job);
    if (depth == 0 && (c == ',' || c == ')')) {
      Unget(c);
      return STEP_DONE;
    }
    if (c == '(') depth++;
    if (c == ')') depth--;
  }
}

// One item of an atom group, by its first character.
StepResult ReadAtomItem(int first, AtomAttributes &attr, IoJob &job)
{
  int n;
  switch (first) {
    case '+':
    case '-':
      if (ReadInteger(n, false, 0, INT8_MAX, job) != STEP_DONE) return STEP_REPORTED;
      attr.charge = first == '+' ? n : -n;
      return STEP_DONE;
    case 'F': {
      int c = NextSignificantChar(job);
      if (c == '+' || c == '-') {
        attr.stereo = c == '+' ? 1 : -1;
      } else {
        attr.stereo = -10;
        Unget(c);
      }
      return STEP_DONE;
    }
    case 'H': {
      int c = NextSignificantChar(job);
      if (c == '<') return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
      Unget(c);
      if (ReadInteger(n, false, 0, INT8_MAX, job) != STEP_DONE) return STEP_REPORTED;
      attr.hydrogens = n;
      return STEP_DONE;
    }
    case 'P':
    case 'U':
      if (ReadInteger(n, false, 0, INT8_MAX, job) != STEP_DONE) return STEP_REPORTED;
      attr.freeElectrons = first == 'P' ? n : attr.freeElectrons + n;
      if (attr.freeElectrons > INT8_MAX) return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
      return STEP_DONE;
    case 'X':
    case 'Y':
      if (ReadInteger(n, true, INT16_MIN, INT16_MAX, job) != STEP_DONE) return STEP_REPORTED;
      (first == 'X' ? attr.x : attr.y) = n;
      (first == 'X' ? attr.xGiven : attr.yGiven) = true;
      return STEP_DONE;
    default:
      return STEP_DONE;  // other items are ignored
  }
}

// The items of an atom or bond group after its '(', each handed to `item`
// with its first character, up to the closing ')'.
template <class ItemReader>
StepResult ReadGroup(IoJob &job, ItemReader item)
{
  for (;;) {
    int c = NextSignificantChar(job);
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (c == '.') return ReportRosdalError(ROSDAL_SYNTAX, job);
    if (c == ')') return STEP_DONE;
    if (c == ',') continue;
    if (item(c) != 0 || SkipItem(job) != STEP_DONE) return STEP_REPORTED;
  }
}

int16_t ReadAtomGroup(AtomAttributes &attr, IoJob &job)
{
  return ReadGroup(job, [&](int first) { return ReadAtomItem(first, attr, job); });
}

// A bond group: an item starting with A, B or S gives the kind, a '+' or
// '-' after it the sign.
StepResult ReadBondGroup(BondGroup &group, IoJob &job)
{
  return ReadGroup(job, [&](int first) -> int16_t {
    if (first == 'A' || first == 'B' || first == 'S') {
      group.kind = static_cast<char>(first);
      int sign = NextSignificantChar(job);
      if (sign == '+' || sign == '-')
        group.sign = static_cast<char>(sign);
      else
        Unget(sign);
    }
    return STEP_DONE;
  });
}

// Number, element symbol and atom groups of one atom.
StepResult ParseRosdalAtom(int &number, AtomAttributes &attr, IoJob &job)
{
  attr = AtomAttributes{};
  long n = 0;
  int c = NextSignificantChar(job);
  for (; std::isdigit(c); c = NextSignificantChar(job))
    if (n <= kMaxRosdalAtoms) n = n * 10 + (c - '0');  // stays above 256 once there
  if (n == 0) return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
  if (n > kMaxRosdalAtoms) return ReportRosdalError(ROSDAL_TOO_MANY_ATOMS, job);
  number = static_cast<int>(n);
  if (c == '~') return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
  if (std::isupper(c)) {
    char symbol[3] = {static_cast<char>(c), '\0', '\0'};
    c = NextSignificantChar(job);
    if (std::isalpha(c)) {
      symbol[1] = static_cast<char>(c);
      c = NextSignificantChar(job);
      if (std::isalpha(c)) return ReportRosdalError(ROSDAL_ELEMENT, job);
    }
    attr.element = ElementNumber(symbol);
    if (attr.element == 0) return ReportRosdalError(ROSDAL_ELEMENT, job);
  }
  for (;; c = NextSignificantChar(job)) {
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (c == '(') {
      if (ReadAtomGroup(attr, job) != 0) return STEP_REPORTED;
    } else if (std::strchr("-=#.,/", c) != nullptr) {
      Unget(c);
      return STEP_DONE;
    } else if (c == '*' || c == '&' || c == ';') {
      return ReportRosdalError(ROSDAL_ATTRIBUTES, job);
    }  // any other character is dropped
  }
}

// The atom of a number, created as a carbon when it is met first.
ATOM *GetAtom(RosdalRecord &r, int number, IoJob &job)
{
  ATOM *&a = r.atoms[static_cast<size_t>(number - 1)];
  if (a == nullptr) {
    a = insato(job.mol);
    if (a == nullptr) return nullptr;
    a->outNumber = static_cast<int16_t>(number);
    a->element = kCarbon;
  }
  return a;
}

StepResult Bond(ATOM *a, ATOM *b, int order, BOND *&half, IoJob &job)
{
  switch (AddReaderBond(a, b, static_cast<uint8_t>(order), half)) {
    case AddBondResult::Added:
      return STEP_DONE;
    case AddBondResult::NoMemory:
      return ReportRosdalError(ROSDAL_BOND_ALLOCATION, job);
    default:  // a bond to the atom itself, or one written twice
      return ReportRosdalError(ROSDAL_SYNTAX, job);
  }
}

// Up/down marks and stereo descriptors of a bond group on the bond h from
// the previous atom of the chain to the current one.
void ApplyBondGroup(BOND *h, const BondGroup &g)
{
  BOND *to = h->partner;
  bool ascending = h->from->outNumber < h->to->outNumber;
  if (g.kind == 'S') {
    if (g.sign != '\0') h->from->stereo = h->to->stereo = static_cast<int8_t>(g.sign == '+' ? 2 : -2);
    return;
  }
  if (g.kind != 'A' && g.kind != 'B') return;
  int s = g.kind == 'A' ? 1 : -1;  // B is the mirror of A
  if (g.sign == '\0') {
    h->upDown = static_cast<int16_t>(2 * s);
    to->upDown = static_cast<int16_t>(-2 * s);
  } else if ((g.sign == '+') == ascending) {
    to->upDown = static_cast<int16_t>(-s);
  } else {
    h->upDown = static_cast<int16_t>(s);
  }
}

// Creates the current atom (and the previous one and those of a range) and
// the bonds that lead to it.
StepResult AddRosdalAtomAndBond(RosdalRecord &r, int previous, int current, const AtomAttributes &attr, int first,
                             int second, const BondGroup &group, IoJob &job)
{
  ATOM *c = GetAtom(r, current, job);
  if (c == nullptr) return ReportRosdalError(ROSDAL_ATOM_ALLOCATION, job);
  size_t index = static_cast<size_t>(current - 1);
  if (attr.xGiven) c->x = attr.x, r.xGiven[index] = true;
  if (attr.yGiven) c->y = attr.y, r.yGiven[index] = true;
  r.anyCoordinate = r.anyCoordinate || attr.xGiven || attr.yGiven;
  if (attr.element != 0) c->element = static_cast<uint8_t>(attr.element);
  if (attr.charge != 0) c->charge = static_cast<int8_t>(attr.charge);
  if (attr.stereo != 0) c->stereo = static_cast<int8_t>(attr.stereo);
  if (attr.freeElectrons != 0) c->freeElectrons = static_cast<int8_t>(attr.freeElectrons);
  if (attr.hydrogens != 0) c->hydrogens = static_cast<int8_t>(attr.hydrogens);
  if (previous == 0) return STEP_DONE;
  // A range (1-=6) passes through every number between the two atoms, the
  // orders alternating.
  std::vector<int> path{previous};
  int step = current > previous ? 1 : -1;
  if (second != 0)
    for (int m = previous + step; previous != current && m != current; m += step) path.push_back(m);
  path.push_back(current);
  BOND *h = nullptr;
  for (size_t k = 0; k + 1 < path.size(); k++) {
    ATOM *from = GetAtom(r, path[k], job);
    ATOM *to = GetAtom(r, path[k + 1], job);
    if (from == nullptr || to == nullptr) return ReportRosdalError(ROSDAL_ATOM_ALLOCATION, job);
    if (Bond(from, to, k % 2 == 0 ? first : second, h, job) != STEP_DONE) return STEP_REPORTED;
  }
  ApplyBondGroup(h, group);
  return STEP_DONE;
}

// The coordinate section after '/': "+k+", then for atoms 1..k two
// hexadecimal words of at most three characters, x and y.
StepResult ReadHexCoordinates(RosdalRecord &r, IoJob &job)
{
  if (NextSignificantChar(job) != '+') return ReportRosdalError(ROSDAL_HEX, job);
  int count = 0;
  bool closed = false;
  for (int i = 0; i < 4 && !closed; i++) {
    int c = NextSignificantChar(job);
    if (c == '+')
      closed = true;
    else if (std::isdigit(c))
      count = count * 10 + (c - '0');
    else
      return ReportRosdalError(ROSDAL_HEX, job);
  }
  // The count indexes the atom table: it must stay within it.
  if (!closed || count > kMaxRosdalAtoms) return ReportRosdalError(ROSDAL_HEX, job);
  for (int i = 0; i < count; i++)
    if (r.atoms[static_cast<size_t>(i)] == nullptr) return ReportRosdalError(ROSDAL_HEX, job);
  for (int i = 0; i < count; i++) {
    long values[2];
    for (long &value : values) {
      int c;
      while ((c = Get(job)) != EOF && Ignored(c)) {
      }
      // A word is a sign and hexadecimal digits, three characters at most.
      std::string word;
      for (; c != EOF && word.size() < 3 && (std::isxdigit(c) || (word.empty() && (c == '+' || c == '-'))); c = Get(job))
        word += static_cast<char>(c);
      Unget(c);
      char *end = nullptr;
      value = word.empty() ? 0 : std::strtol(word.c_str(), &end, 16);
      if (word.empty() || *end != '\0') return ReportRosdalError(ROSDAL_HEX, job);
    }
    ATOM *a = r.atoms[static_cast<size_t>(i)];
    a->x = static_cast<double>(values[0]);
    a->y = static_cast<double>(values[1]);
    r.xGiven[static_cast<size_t>(i)] = r.yGiven[static_cast<size_t>(i)] = true;
  }
  return STEP_DONE;
}

// The chains of a record up to its full stop.
StepResult ParseRosdalBody(RosdalRecord &r, IoJob &job)
{
  int previous = 0;  // the previous atom of the chain, 0 at its start
  int first = 0;     // the order of the bond symbol after it
  for (;;) {
    int c = NextSignificantChar(job);
    if (c == '.') return STEP_DONE;
    int second = 0;
    BondGroup group;
    if (previous != 0 && BondOrder(c) != 0) {
      second = BondOrder(c);
      c = NextSignificantChar(job);
    }
    if (previous != 0 && c == '(') {
      if (ReadBondGroup(group, job) != STEP_DONE) return STEP_REPORTED;
      c = NextSignificantChar(job);
    }
    if (c == '/' && ReadHexCoordinates(r, job) != STEP_DONE) return STEP_REPORTED;
    if (c == EOF) return ReportRosdalError(ROSDAL_EOF, job);
    if (!std::isdigit(c)) return ReportRosdalError(ROSDAL_SYNTAX, job);
    Unget(c);
    int current = 0;
    AtomAttributes attr;
    if (ParseRosdalAtom(current, attr, job) != STEP_DONE) return STEP_REPORTED;
    if (AddRosdalAtomAndBond(r, previous, current, attr, first, second, group, job) != STEP_DONE) return STEP_REPORTED;
    for (;;) {
      c = NextSignificantChar(job);
      if (c == '.') return STEP_DONE;
      if (c == '/') {
        if (ReadHexCoordinates(r, job) != STEP_DONE) return STEP_REPORTED;
        continue;
      }
      if (c == ',') {
        previous = 0;
      } else if (BondOrder(c) != 0) {
        first = BondOrder(c);
        previous = current;
      } else {
        return ReportRosdalError(c == EOF ? ROSDAL_EOF : ROSDAL_SYNTAX, job);
      }
      break;
    }
  }
}

}  // namespace

ReadResult rosdal(IoJob &job, int16_t &counter)
{
  OptionRecord &opt = job.options;
  if (job.inpFPtr == nullptr) {
    pushback.clear();
    job.inpFPtr = std::fopen(opt.input, "r");
    if (job.inpFPtr == nullptr) {
      NameFile(opt.input, errno);
      ReportRosdalError(ROSDAL_OPEN, job);
      return READ_NONE;
    }
  }
  if (opt.ident[0] == '\0' && opt.posFrom == 0) {
    std::string name, comment;
    if (ReadRosdalHeader(opt, counter, job, name, comment) != Header::Read) return READ_NONE;
    std::snprintf(job.mol.rid, sizeof job.mol.rid, "%s", name.c_str());
    std::snprintf(job.mol.comment, sizeof job.mol.comment, "%s", comment.c_str());
  } else if (FindRosdalEntry(opt, counter, job) != STEP_DONE) {
    return READ_NONE;
  }
  RosdalRecord r;
  if (ParseRosdalBody(r, job) != STEP_DONE) return READ_NONE;
  if (r.anyCoordinate) {
    for (size_t i = 0; i < r.atoms.size(); i++) {
      if (r.atoms[i] == nullptr) continue;
      if (!r.xGiven[i]) r.atoms[i]->x = 0.0;
      if (!r.yGiven[i]) r.atoms[i]->y = 0.0;
    }
  }
  if (opt.ident[0] != '\0') opt.posTo = counter;
  return READ_ENTRY;
}

}  // namespace tavrel
