// ROSDAL and VELDRAN writer: the current fragment as one ROSDAL record, each
// atom once with its number, element and attributes (charge, free electrons,
// integer coordinates in 0.002 Angstrom), then every bond once along a
// depth-first walk. VELDRAN wraps the record in a keyword frame and breaks
// it into lines of 72 characters.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "Output.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

namespace {

constexpr int kVeldranWidth = 72;
constexpr int kMaxRosdalNumber = 256;  // the reader's atom table
constexpr double kCoordinateLimit = 64.0;
constexpr double kCoordinateScale = 500.0;  // units of 0.002 Angstrom
constexpr int kWalkWidth = 5;  // half-edges looked at per step of the walk

char BondSymbol(int order)
{
  static const char kSymbols[] = "?-=#??";
  return order >= 0 && order <= 5 ? kSymbols[order] : '?';
}

// The element symbol without padding; "Un" beyond the table.
std::string RosdalSymbol(int element)
{
  if (element >= 95) return "Un";
  std::string s = ElementSymbol(element);
  if (element > 0 && s[1] == ' ') s.resize(1);
  return s;
}

// A name or comment inside its quotes: a quote in it would end the string
// early, so it is written as an apostrophe.
std::string Quoted(const char *text)
{
  std::string s = text;
  for (char &c : s)
    if (c == '"') c = '\'';
  return std::string(1, '"').append(s).append(1, '"');
}

// Writes text character by character, breaking lines at the width (none
// when the width is 0). The column starts at -1 for every record.
class WrappedText {
 public:
  WrappedText(FILE *out, int width) : out_(out), width_(width) {}
  void Put(const std::string &text)
  {
    for (char c : text) {
      if (width_ > 0 && ++column_ == width_) {
        std::fputc('\n', out_);
        column_ = 0;
      }
      std::fputc(c, out_);
    }
  }

 private:
  FILE *out_;
  int width_;
  int column_ = -1;
};

// Input numbers are kept; atoms without a usable one (0 or less, beyond
// the reader's 256, or taken by an earlier atom) are numbered above the
// highest number, or, when that would pass 256, with the lowest free ones.
void NumberAtoms(ATOM **atoms, int16_t n)
{
  std::vector<bool> used(kMaxRosdalNumber + 1, false);
  std::vector<ATOM *> unnumbered;
  int highest = 0;
  for (int i = 0; i < n; i++) {
    int k = atoms[i]->outNumber;
    if (k >= 1 && k <= kMaxRosdalNumber && !used[static_cast<size_t>(k)]) {
      used[static_cast<size_t>(k)] = true;
      highest = std::max(highest, k);
    } else {
      unnumbered.push_back(atoms[i]);
    }
  }
  int next = highest + static_cast<int>(unnumbered.size()) <= kMaxRosdalNumber ? highest + 1 : 1;
  for (ATOM *a : unnumbered) {
    while (used[static_cast<size_t>(next)]) next++;
    used[static_cast<size_t>(next)] = true;
    a->outNumber = static_cast<int16_t>(next);
  }
}

long Scaled(double coordinate) { return static_cast<long>(coordinate * kCoordinateScale); }

std::string MoleculeGroup(const MOLECULE &mol, bool veldran)
{
  std::string text;
  const std::string title = RecordTitle(mol, kTitleLine);
  if (!title.empty()) text.append("(NA").append(Quoted(title.c_str()));
  if (mol.comment[0] != '\0')
    text.append(text.empty() ? "(" : ",").append("CO").append(Quoted(mol.comment)).append(")");
  else if (!text.empty())
    text.append(")");
  // The VELDRAN reader finds a record by its molecule group.
  if (text.empty() && veldran) text = "(NA\"\")";
  return text;
}

std::string AtomPart(ATOM **atoms, int16_t n)
{
  std::string text;
  for (int i = 0; i < n; i++) {
    const ATOM *a = atoms[i];
    if (i > 0) text += ",";
    text += Format("%hd%s", a->outNumber, RosdalSymbol(a->element).c_str());
    std::vector<std::string> items;
    if (a->charge != 0) items.push_back(Format("%+hd", static_cast<short>(a->charge)));
    int f = a->freeElectrons;
    if (f > 1) items.push_back(Format("P%d", f - f % 2));
    if (f > 0 && f % 2 != 0) items.push_back("U1");
    const double coordinates[3] = {a->x, a->y, a->z};
    const char *const axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; k++)
      if (Scaled(coordinates[k]) != 0) items.push_back(Format("%s%ld", axes[k], Scaled(coordinates[k])));
    for (size_t k = 0; k < items.size(); k++) text += (k == 0 ? "(" : ",") + items[k];
    if (!items.empty()) text += ")";
  }
  return text;
}

// Every bond once, by a depth-first walk from the first atom: a chain goes
// on while the walk goes deeper and a new chain starts after each retreat.
// A ring is closed inside its chain (…-6-1), which the reader reads as the
// bond to the atom already met.
std::string BondPart(ATOM **atoms, int16_t n, const OptionRecord &opt)
{
  std::string text;
  if (n < 1) return text;
  std::vector<ATOM *> stack{atoms[0]};
  std::unordered_set<const BOND *> visited;  // one half of every bond written
  size_t marker = 1;
  while (!stack.empty()) {
    ATOM *a = stack.back();
    size_t position = stack.size() - 1;
    const BOND *last = nullptr;
    int collected = 0;
    for (const BOND *h = a->firstBond; h != nullptr && collected < kWalkWidth; h = h->next)
      if (IsWrittenBond(h, opt) && visited.count(h) == 0 && visited.count(h->partner) == 0) {
        last = h;
        collected++;
      }
    if (last == nullptr) {
      stack.pop_back();
      continue;
    }
    ATOM *b = last->to;
    if (position < marker) {
      text += Format(",%hd%c%hd", a->outNumber, BondSymbol(last->order), b->outNumber);
      marker = position;
    } else {
      text += Format("%c%hd", BondSymbol(last->order), b->outNumber);
    }
    stack.push_back(b);
    visited.insert(last);
    marker++;
  }
  return text;
}

// The first eight characters of the output path before its first '.'.
std::string FrameName(const char *path)
{
  std::string name = path;
  name = name.substr(0, name.find('.'));
  return name.substr(0, 8);
}

}  // namespace

StepResult WriteRosdal(FILE *out, MOLECULE &mol, const OptionRecord &opt, int16_t conformation)
{
  ATOM *atoms[kMaxFragmentAtoms];
  int16_t n = CollectWrittenAtoms(mol, opt, atoms);
  // The range is checked on the coordinates as written, after the
  // orientation, so every value written fits the reader's 16-bit field.
  OrientForOutput(atoms, n);
  for (int i = 0; i < n; i++) {
    const double coordinates[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    for (double c : coordinates)
      if (!(std::fabs(c) <= kCoordinateLimit)) {
        ReportOutputError(OUTPUT_TOO_LARGE);
        return STEP_REPORTED;
      }
  }
  NumberAtoms(atoms, n);

  bool veldran = opt.outType == OUTPUT_VELDRAN;
  if (veldran) {
    if (conformation == 0) std::fprintf(out, "%-8s,00000000,VELDRAN ,000\n", FrameName(opt.output).c_str());
    std::fprintf(out, "CRC=  \nINO=%hd\nHSF=\nOSF=\n", static_cast<short>(conformation + 1));
  }
  WrappedText text(out, veldran ? kVeldranWidth : 0);
  text.Put(MoleculeGroup(mol, veldran));
  text.Put(AtomPart(atoms, n));
  text.Put(BondPart(atoms, n, opt));
  std::fprintf(out, ".\n");
  if (veldran) std::fprintf(out, "@@\n");
  return STEP_DONE;
}

}  // namespace tavrel
