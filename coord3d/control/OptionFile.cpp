// The option record: set from the host's values (opset) or read from an
// option file (opread), a keyword language of one setting per line.
#include "OptionFile.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "CentralControl.h"
#include "StepResult.h"

namespace tavrel {

namespace {

const char *const kOptionMessages[] = {
    "Exceeded maximal length of line.",
    "I/O error occurred.",
    "Unknown keyword.",
    "Syntax error occurred.",
    "Overflow of torsion restrictions.",
    "Overflow of distance restrictions.",
    "Name too long (max. 127 characters).",
    "Unexpected eof.",
    "Name too long (max. 80 characters).",
};

enum OptionMessage : int16_t {
  OPTION_LINE_LENGTH = 0,
  OPTION_IO = 1,
  OPTION_UNKNOWN = 2,
  OPTION_SYNTAX = 3,
  OPTION_TORSIONS = 4,
  OPTION_DISTANCES = 5,
  OPTION_NAME_LENGTH = 6,
  OPTION_EOF = 7,
  OPTION_IDENT_LENGTH = 8,
};

constexpr size_t kLineSize = 256;  // characters kept of one option line

const char *const kInputNames[] = {"CTXHF", "CTX", "ROSDAL", "BRCT", "MOLFILE", "VELDRAN", "MDLCLIP"};
const char *const kOutputNames[] = {"CTX", "ROSDAL", "SYBYL", "MOLFILE", "VELDRAN", "BRCT", "V2000", "RASMOL"};

StepResult ReportOptionError(const std::string &line, int16_t code)
{
  std::string text = Format("Error while reading option file: %s\n", kOptionMessages[code]);
  text += "Characters read: '" + line + "'\n";
  ShowError(text.c_str());
  return STEP_REPORTED;
}

int16_t Saturate16(int32_t v) { return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// A cursor over the text after the keyword.
struct Cursor {
  const char *p;

  bool Take(char c)
  {
    if (*p != c) return false;
    p++;
    return true;
  }
  bool Take(const char *word)
  {
    size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }
  // A decimal integer with an optional sign, at least one digit, within
  // [low, high]; anything else (also a value beyond 32 bits) fails.
  bool Number(int64_t &value, int64_t low, int64_t high)
  {
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
      v = v * 10 + (*q++ - '0');
      if (v > INT64_C(1) << 40) return false;
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    value = v;
    p = q;
    return true;
  }
  bool Short(int16_t &value)
  {
    int64_t v;
    if (!Number(v, INT16_MIN, INT16_MAX)) return false;
    value = static_cast<int16_t>(v);
    return true;
  }
  // "(NAME)=": the name made of upper-case letters (and digits).
  bool TypeName(std::string &name, bool digits)
  {
    if (!Take('(')) return false;
    name.clear();
    while (std::isupper(static_cast<unsigned char>(*p)) || (digits && std::isdigit(static_cast<unsigned char>(*p))))
      name += *p++;
    return Take(')') && Take('=');
  }
};

int IndexOf(const std::string &name, const char *const *names, int count)
{
  for (int i = 0; i < count; i++)
    if (name == names[i]) return i;
  return -1;
}

// "(TYPE)=path" of INPUT, OUTPUT and LOCATION.
StepResult TypeAndPath(const std::string &line, Cursor c, bool digits, const char *const *names, int count,
                    int &type, char *path)
{
  std::string name;
  if (!c.TypeName(name, digits) || *c.p == '\0') return ReportOptionError(line, OPTION_SYNTAX);
  type = IndexOf(name, names, count);
  if (type < 0) return ReportOptionError(line, OPTION_UNKNOWN);
  if (std::strlen(c.p) >= static_cast<size_t>(kPathSize)) return ReportOptionError(line, OPTION_NAME_LENGTH);
  std::strcpy(path, c.p);
  return STEP_DONE;
}

// "=ON" or "=OFF".
StepResult OnOff(const std::string &line, Cursor c, int16_t &value)
{
  if (!c.Take('=')) return ReportOptionError(line, OPTION_SYNTAX);
  if (c.Take("OFF"))
    value = 0;
  else if (c.Take("ON"))
    value = 1;
  else
    return ReportOptionError(line, OPTION_UNKNOWN);
  return STEP_DONE;
}

// "=minBISmax" after the atom list of TORSION and DISTANCE; a torsion bound
// must stay within 16 bits once turned into tenths of a degree.
bool Bounds(Cursor &c, int16_t &min, int16_t &max, int64_t limit)
{
  int64_t low, high;
  if (!c.Take('=') || !c.Number(low, -limit, limit) || !c.Take("BIS") || !c.Number(high, -limit, limit)) return false;
  min = static_cast<int16_t>(low);
  max = static_cast<int16_t>(high);
  return true;
}

// A restriction entry is stored first, then counted: at most 19 of a kind.
StepResult CountRestriction(int16_t &count, const std::string &line, int16_t overflow)
{
  if (count + 1 > kMaxRestrictions - 1) return ReportOptionError(line, overflow);
  count++;
  return STEP_DONE;
}

StepResult ParseKeyword(OptionRecord &opt, const std::string &line, const std::string &keyword, Cursor c, bool &execute)
{
  if (keyword == "EXECUTE") {
    execute = true;
    return STEP_DONE;
  }
  if (keyword == "INPUT") {
    int type = -1;
    if (TypeAndPath(line, c, false, kInputNames, 7, type, opt.input) != STEP_DONE) return STEP_REPORTED;
    opt.inType = static_cast<int16_t>(type);
    return STEP_DONE;
  }
  if (keyword == "OUTPUT") {
    int type = -1;
    if (TypeAndPath(line, c, true, kOutputNames, 8, type, opt.output) != STEP_DONE) return STEP_REPORTED;
    opt.outType = static_cast<int16_t>(type);
    return STEP_DONE;
  }
  if (keyword == "LOCATION") {
    static const char *const kViewers[] = {"RASMOL"};
    int type = -1;
    return TypeAndPath(line, c, true, kViewers, 1, type, opt.location);
  }
  if (keyword == "IDENT") {
    if (!c.Take('=')) return ReportOptionError(line, OPTION_SYNTAX);
    // The field holds an entry's title of at most 80 characters; a longer
    // one could never match and is refused instead of cut.
    if (std::strlen(c.p) >= static_cast<size_t>(kIdentSize)) return ReportOptionError(line, OPTION_IDENT_LENGTH);
    std::strcpy(opt.ident, c.p);
    return STEP_DONE;
  }
  if (keyword == "POSITION") {
    int16_t from, to;
    if (!c.Take('=') || !c.Short(from) || from < 1 || !c.Take("BIS") || !c.Short(to) || to < from)
      return ReportOptionError(line, OPTION_SYNTAX);
    opt.posFrom = from;
    opt.posTo = to;
    return STEP_DONE;
  }
  if (keyword == "HBOND") return OnOff(line, c, opt.hbond);
  if (keyword == "HFILL") return OnOff(line, c, opt.hfill);
  if (keyword == "TORSION") {
    TorsionOption &t = opt.torsion[opt.torsionCount];
    if (!c.Take('(') || !c.Short(t.a) || !c.Take(',') || !c.Short(t.b) || !c.Take(',') || !c.Short(t.c) ||
        !c.Take(',') || !c.Short(t.d) || !c.Take(')') || !Bounds(c, t.min, t.max, INT16_MAX / 10))
      return ReportOptionError(line, OPTION_SYNTAX);
    return CountRestriction(opt.torsionCount, line, OPTION_TORSIONS);
  }
  if (keyword == "DISTANCE") {
    DistanceOption &d = opt.distance[opt.distanceCount];
    if (!c.Take('(') || !c.Short(d.a) || !c.Take(',') || !c.Short(d.b) || !c.Take(')') ||
        !Bounds(c, d.min, d.max, INT16_MAX))
      return ReportOptionError(line, OPTION_SYNTAX);
    return CountRestriction(opt.distanceCount, line, OPTION_DISTANCES);
  }
  if (keyword == "CONFORM") {
    int16_t n;
    if (!c.Take('=') || !c.Short(n) || n < 1) return ReportOptionError(line, OPTION_SYNTAX);
    opt.conform = n;
    return STEP_DONE;
  }
  if (keyword == "LIMIT") {
    int64_t p;
    if (!c.Take('=') || !c.Number(p, 1, INT32_MAX) || p * 2000 / 100 > INT32_MAX)
      return ReportOptionError(line, OPTION_SYNTAX);
    opt.limit = static_cast<int32_t>(p * 2000 / 100);
    return STEP_DONE;
  }
  if (keyword == "CONTACT") {
    int64_t p;
    if (!c.Take('=') || !c.Number(p, 0, INT32_MAX)) return ReportOptionError(line, OPTION_SYNTAX);
    double d = static_cast<double>(p);
    opt.contact = d * d * 2.25 * 0.0001;
    return STEP_DONE;
  }
  return ReportOptionError(line, OPTION_UNKNOWN);
}

void SetDefaults(OptionRecord &opt)
{
  opt = OptionRecord{};
  opt.inType = INPUT_NONE;
  opt.outType = OUTPUT_NONE;
  opt.posTo = -1;
  opt.limit = 2000;
  opt.contact = 2.25;
}

}  // namespace

StepResult opset(OptionRecord &opt, const char *input, const char *output, int32_t inType, int32_t outType,
              int32_t hfill, int32_t hbond, int32_t conform)
{
  SetDefaults(opt);
  opt.hbond = Saturate16(hbond);
  opt.conform = Saturate16(conform);
  opt.inType = Saturate16(inType);
  opt.outType = Saturate16(outType);
  opt.hfill = Saturate16(hfill);
  if (std::strlen(input) >= static_cast<size_t>(kPathSize) || std::strlen(output) >= static_cast<size_t>(kPathSize)) {
    ReportControlError(CONTROL_PATH_TOO_LONG);
    return STEP_REPORTED;
  }
  std::strcpy(opt.input, input);
  std::strcpy(opt.output, output);
  return STEP_DONE;
}

OptionRead opread(IoJob &job)
{
  OptionRecord &opt = job.options;
  SetDefaults(opt);
  opt.hfill = 1;
  opt.conform = 1;
  for (;;) {
    std::string line;
    int ch;
    bool any = false;
    while ((ch = std::getc(job.optFPtr)) != EOF) {
      any = true;
      if (ch == '\n') break;
      if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') continue;
      if (line.size() == kLineSize) {
        ReportOptionError(line, OPTION_LINE_LENGTH);
        return OPTIONS_REPORTED;
      }
      line += static_cast<char>(ch);
    }
    if (std::ferror(job.optFPtr)) {
      ReportOptionError(line, OPTION_IO);
      return OPTIONS_REPORTED;
    }
    if (!any) {
      ReportOptionError(line, OPTION_EOF);
      return OPTIONS_NO_EXECUTE;
    }
    if (line.empty() || line[0] == '#') continue;
    size_t k = 0;
    while (k < line.size() && std::isupper(static_cast<unsigned char>(line[k]))) k++;
    bool execute = false;
    if (ParseKeyword(opt, line, line.substr(0, k), Cursor{line.c_str() + k}, execute) != STEP_DONE)
      return OPTIONS_REPORTED;
    if (execute) return OPTIONS_READ;
  }
}

}  // namespace tavrel
