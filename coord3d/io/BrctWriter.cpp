// BRCT writer: appends the current fragment as one binary BRCT record (after
// the 248-byte file header when the file is new). The heavy atoms are
// numbered breadth-first from the start atom; the record holds the spanning
// tree of parent numbers, the ring closures, the elements of the non-carbon
// atoms, integer coordinates and, with HFILL, the hydrogens. All integers
// are big-endian.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Elements.h"
#include "Output.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

namespace {

constexpr int kFileHeader = 248;
constexpr int kMaxCount = 255;              // every count of the record is one byte
constexpr double kCoordinateScale = 500.0;  // units of 0.002 Angstrom
constexpr long kCoordinateLimit = 32000;    // scaled values must lie strictly inside +-32000

class RecordBytes {
 public:
  void Put(int value) { bytes_.push_back(static_cast<uint8_t>(value)); }
  void PutBE16(int value)
  {
    Put((value >> 8) & 0xFF);
    Put(value & 0xFF);
  }
  void PutBE32(uint32_t value)
  {
    PutBE16(static_cast<int>(value >> 16));
    PutBE16(static_cast<int>(value & 0xFFFF));
  }
  void PutCoordinates(const ATOM *a)
  {
    for (double c : {a->x, a->y, a->z}) PutBE16(static_cast<int>(Scaled(c)));
  }
  static long Scaled(double c) { return static_cast<long>(c * kCoordinateScale); }
  const std::vector<uint8_t> &Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The breadth-first numbering of the heavy atoms.
struct BrctNumbering {
  std::vector<std::pair<ATOM *, ATOM *>> table;  // (atom, parent), index = number - 1
  std::unordered_map<const ATOM *, int> number;
  std::vector<std::pair<int, int>> closures;     // (higher number, lower number)
  int hydrogens = 0;
  int hetero = 0;
};

bool IsMember(const ATOM *a) { return (a->flags & ATOM_IN_FRAGMENT) != 0; }

// Numbers the atoms level by level from the start atom. Every half-edge is
// looked at (from the last to the first), so no neighbour is left out.
// Fails when a count passes one byte.
bool NumberBrctAtoms(ATOM *start, BrctNumbering &b)
{
  b.table.emplace_back(start, nullptr);
  b.number[start] = 1;
  for (size_t levelStart = 0; levelStart < b.table.size();) {
    size_t levelEnd = b.table.size();
    for (size_t i = levelStart; i < levelEnd; i++) {
      ATOM *a = b.table[i].first;
      const ATOM *parent = b.table[i].second;
      int own = b.number[a];
      if (a->element != kPseudoAtom && a->element != kCarbon) b.hetero++;
      std::vector<const BOND *> halves;
      for (const BOND *h = a->firstBond; h != nullptr; h = h->next) halves.push_back(h);
      for (size_t k = halves.size(); k-- > 0;) {
        ATOM *far = halves[k]->to;
        if (!IsMember(far)) continue;
        auto found = b.number.find(far);
        if (found == b.number.end()) {
          if (far->element == kHydrogen) {
            b.hydrogens++;  // hydrogens are not numbered
          } else if (far->element != kPseudoAtom) {
            if (b.table.size() >= kMaxCount) return false;
            b.number[far] = static_cast<int>(b.table.size()) + 1;
            b.table.emplace_back(far, a);
          }
        } else if (found->second < own && far != parent) {
          if (b.closures.size() >= kMaxCount) return false;
          b.closures.emplace_back(own, found->second);
        }
      }
    }
    levelStart = levelEnd;
  }
  return b.hydrogens <= kMaxCount;
}

// The registry number: the decimal number at the start of the name, 0
// without one; false when it does not fit 32 bits.
bool RegistryNumber(const char *rid, uint32_t &registry)
{
  uint64_t value = 0;
  for (const char *p = rid; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > UINT32_MAX) return false;
  }
  registry = static_cast<uint32_t>(value);
  return true;
}

bool InRange(const ATOM *a)
{
  for (double c : {a->x, a->y, a->z}) {
    if (std::isnan(c)) return false;
    long s = RecordBytes::Scaled(std::fmax(std::fmin(c, 1e6), -1e6));
    if (s <= -kCoordinateLimit || s >= kCoordinateLimit) return false;
  }
  return true;
}

void WriteFileHeader(FILE *out)
{
  uint8_t header[kFileHeader] = {};
  std::memcpy(header + 28, "Tavrel", 7);
  std::memcpy(header + 36, "1.1", 4);
  std::memcpy(header + 40, " 2.02", 6);
  std::fwrite(header, 1, sizeof header, out);
  std::fflush(out);
}

void PutRecord(RecordBytes &r, const MOLECULE &mol, const BrctNumbering &b, uint32_t registry, bool hfill)
{
  const int n = static_cast<int>(b.table.size());
  const int c = static_cast<int>(b.closures.size());
  const int m = hfill ? b.hydrogens : 0;
  const int h = b.hetero;
  const std::string name = RecordTitle(mol, kTitleLine);
  const int nameLength = static_cast<int>(name.size());
  const int t = 27 + (n > 1 ? n + 3 : 0) + (c > 0 ? 2 * c + 4 : 0) + (6 * n + 5) + (m > 0 ? 9 * m + 5 : 0) +
                (h > 0 ? 2 * h + 4 : 0);
  r.PutBE16(nameLength > 0 ? t + nameLength + 3 : t);
  r.PutBE32(registry);
  r.PutBE16(registry < 1 && nameLength > 0 ? 2 : 1);
  for (int v : {4, 1, 0, 0}) r.Put(v);
  if (nameLength > 0) {
    r.Put(0x66);
    r.PutBE16(nameLength + 2);
    for (int i = 0; i < nameLength; i++) r.Put(static_cast<unsigned char>(name[static_cast<size_t>(i)]));
  }
  r.Put(0xC7);
  r.PutBE16(t - 13);
  r.PutBE16(t - 15);
  r.PutBE32(registry);
  r.Put(n);
  r.Put(1 + (n > 1) + (c > 0) + (m > 0) + (h > 0));
  for (int v : {0, 0, 0, 0xC7}) r.Put(v);
  if (n > 1) {
    r.Put(2);
    r.PutBE16(n + 2);
    r.Put(n - 1);
    for (int i = 1; i < n; i++) r.Put(b.number.at(b.table[static_cast<size_t>(i)].second));
  }
  if (c > 0) {
    r.Put(3);
    r.PutBE16(2 * c + 3);
    r.Put(c);
    for (const auto &pair : b.closures) r.Put(pair.first), r.Put(pair.second);
  }
  if (h > 0) {
    r.Put(4);
    r.PutBE16(2 * h + 3);
    r.Put(h);
    for (int i = 0; i < n; i++) {
      const ATOM *a = b.table[static_cast<size_t>(i)].first;
      if (a->element != kPseudoAtom && a->element != kCarbon) r.Put(i + 1), r.Put(a->element);
    }
  }
  r.Put(0x2A);
  r.PutBE16(6 * n + 4);
  r.Put(n);
  r.Put(1);
  for (const auto &entry : b.table) r.PutCoordinates(entry.first);
  if (m > 0) {
    r.Put(0x2B);
    r.PutBE16(9 * m + 4);
    r.Put(m);
    r.Put(1);
    for (int i = 0; i < n; i++)
      for (const BOND *half = b.table[static_cast<size_t>(i)].first->firstBond; half != nullptr; half = half->next)
        if (half->to->element == kHydrogen && IsMember(half->to) && b.number.count(half->to) == 0) {
          r.Put(1);
          r.Put(i + 1);
          r.PutCoordinates(half->to);
          r.Put(0);
        }
  }
}

}  // namespace

StepResult WriteBrct(FILE *out, MOLECULE &mol, const OptionRecord &opt, bool newFile)
{
  if (newFile) WriteFileHeader(out);
  std::vector<ATOM *> atoms;
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next)
    if (IsMember(a) && a->element != kPseudoAtom) atoms.push_back(a);
  if (atoms.empty()) return STEP_DONE;
  if (atoms.size() > static_cast<size_t>(kMaxFragmentAtoms)) {
    ReportOutputError(OUTPUT_BRCT_TOO_LARGE);
    return STEP_REPORTED;
  }
  OrientForOutput(atoms.data(), static_cast<int16_t>(atoms.size()));
  // The range test is the one the coordinates are written with, so no value
  // is ever replaced in a record that counts as written.
  ATOM *start = nullptr;
  for (ATOM *a : atoms) {
    if (!InRange(a)) {
      ReportOutputError(OUTPUT_TOO_LARGE);
      return STEP_REPORTED;
    }
    if (start == nullptr && a->outNumber == 1) start = a;
  }
  if (start == nullptr) start = atoms.back();
  BrctNumbering numbering;
  if (!NumberBrctAtoms(start, numbering)) {
    ReportOutputError(OUTPUT_BRCT_TOO_LARGE);
    return STEP_REPORTED;
  }
  uint32_t registry;
  if (!RegistryNumber(mol.rid, registry)) {
    ReportOutputError(OUTPUT_REGISTRY_TOO_LARGE);
    return STEP_REPORTED;
  }
  for (ATOM *a : atoms) {
    auto found = numbering.number.find(a);
    a->outNumber = static_cast<int16_t>(found == numbering.number.end() ? 0 : found->second);
  }
  RecordBytes record;
  PutRecord(record, mol, numbering, registry, opt.hfill != 0);
  std::fwrite(record.Bytes().data(), 1, record.Bytes().size(), out);
  std::fflush(out);
  return STEP_DONE;
}

}  // namespace tavrel
