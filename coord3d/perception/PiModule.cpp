// Pi module: every conjugated system of the current fragment is enumerated
// exhaustively over the resonance forms of its atoms (pi-atom table); each
// structure's weight is the product of its forms' weights. The weighted mean
// charge of each pi atom and order of each pi bond go into pex (x 10000),
// with an aromaticity or antiaromaticity index per ring bond.
#include <cmath>
#include <cstdlib>

#include "Allocation.h"
#include "PiModuleWork.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

namespace {

const char *const kPiMessages[] = {
    "Error during allocation of pex.",
    "Overflow of Pi-atom data (MXPIA).",
    "Overflow of vector of adjustments.",
    "Found no valid resonance structure.",
    "Error during allocation of AMOVE.",
};

enum PiMessage : int16_t {
  PI_PEX_ALLOCATION = 0,
  PI_TOO_MANY_ATOMS = 1,
  PI_TOO_MANY_FORMS = 2,
  PI_NO_STRUCTURE = 3,
  PI_AMOVE_ALLOCATION = 4,
};

StepResult ReportPiError(int16_t code)
{
  ReportModule("Error in Pi-module: %s", kPiMessages[code]);
  return STEP_REPORTED;
}

// A value x 10000 as stored in pex: cut toward zero, held to 16 bits.
int16_t Scaled(double v)
{
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

int16_t GroupOf(int16_t row)
{
  while (row > 0 && !PiAtomTable[row - 1].last) row--;
  return row;
}

// The working records of one call, owned here.
struct PiWork {
  AMOVE *amove = nullptr;
  PiBond *bonds = nullptr;   // per bond number
  int16_t *type = nullptr;   // per fragment atom: group row, or -1
  PiSystem system{};
  double *weightAt = nullptr;  // per depth of the enumeration

  PiWork() = default;
  PiWork(const PiWork &) = delete;
  PiWork &operator=(const PiWork &) = delete;
  ~PiWork()
  {
    if (amove != nullptr) {
      FREE(amove->map);
      FREE(amove->ringCount);
      FREE(amove->factor);
    }
    FREE(amove);
    FREE(bonds);
    FREE(type);
    FREE(system.atoms);
    FREE(weightAt);
  }
  // A pi system holds at most every atom of the fragment, so the per-atom
  // records of one system are sized from the fragment: a fixed table of 35
  // pi atoms was too small for ordinary drugs (a sulfonamide links its aryl
  // rings through the sulfonyl group and the nitrogen into one system).
  bool Allocate(const FRAG &f)
  {
    int32_t bondCount = f.halfEdgeCount / 2;
    amove = MallocArray<AMOVE>(1);
    if (amove == nullptr) return false;
    *amove = AMOVE{};
    amove->map = MallocArray<int16_t>(f.atomCount);
    amove->ringCount = MallocArray<int16_t>(f.atomCount);
    amove->factor = MallocArray<double[kMaxPiForms]>(f.atomCount);
    bonds = MallocArray<PiBond>(bondCount);
    type = MallocArray<int16_t>(f.atomCount);
    system.atoms = MallocArray<PiAtom>(f.atomCount);
    system.capacity = f.atomCount;
    weightAt = MallocArray<double>(f.atomCount + 1);
    return amove->map != nullptr && amove->ringCount != nullptr && amove->factor != nullptr && bonds != nullptr &&
           type != nullptr && system.atoms != nullptr && weightAt != nullptr;
  }
};

StepResult InitPiData(const FRAG &f, PEX &pex)
{
  int32_t bondCount = f.halfEdgeCount / 2;
  pex.charge = MallocArray<int16_t>(f.atomCount);
  pex.order = MallocArray<int16_t>(bondCount);
  pex.aromaticity = MallocArray<int16_t>(bondCount);
  pex.antiaromaticity = MallocArray<int16_t>(bondCount);
  if (pex.charge == nullptr || pex.order == nullptr || pex.aromaticity == nullptr || pex.antiaromaticity == nullptr)
    return STEP_REPORTED;
  for (int i = 0; i < f.atomCount; i++) {
    ATOM *a = f.atoms[i];
    a->flags = static_cast<uint16_t>(a->flags & ~ATOM_PI_MARK);
    pex.charge[i] = Scaled(10000.0 * a->charge);
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next) {
      pex.order[h->bondNumber] = Scaled(10000.0 * h->order);
      pex.aromaticity[h->bondNumber] = 0;
      pex.antiaromaticity[h->bondNumber] = 0;
    }
  }
  return STEP_DONE;
}

// Collects the next pi system breadth-first: 0 with s.count atoms (0: none
// left), 1 after a report.
StepResult CollectPiSystem(const FRAG &f, PiWork &w)
{
  PiSystem &s = w.system;
  s.count = 0;
  s.total = 0.0;
  s.structures = 0;
  s.pos = s.neg = 0;
  for (int32_t b = 0; b < f.halfEdgeCount / 2; b++) w.bonds[b] = PiBond{0, 0.0};
  int start = 0;
  while (start < f.atomCount && w.type[start] < 0) start++;
  if (start == f.atomCount) return STEP_DONE;
  s.atoms[0] = PiAtom{};
  s.atoms[0].atom = static_cast<int16_t>(start);
  f.atoms[start]->flags |= ATOM_PI_MARK;
  s.count = 1;
  for (int i = 0; i < s.count; i++) {
    PiAtom &a = s.atoms[i];
    const ATOM *atom = f.atoms[a.atom];
    int slot = 0;
    for (const BOND *h = atom->firstBond; h != nullptr; h = h->next)
      if (w.type[h->to->number] >= 0 && w.bonds[h->bondNumber].order != 0 && slot < kPiBondSlots - 1)
        a.bonds[slot++] = h->bondNumber;
    a.before = static_cast<int16_t>(slot);
    a.bonds[slot++] = -1;
    for (const BOND *h = atom->firstBond; h != nullptr; h = h->next) {
      if (w.type[h->to->number] < 0 || w.bonds[h->bondNumber].order != 0) continue;
      if (slot >= kPiBondSlots) return ReportPiError(PI_TOO_MANY_ATOMS);  // not reached: at most four pi bonds
      w.bonds[h->bondNumber].order = 1;
      a.bonds[slot++] = h->bondNumber;
      a.after++;
      if (h->to->flags & ATOM_PI_MARK) continue;
      if (s.count >= s.capacity) return ReportPiError(PI_TOO_MANY_ATOMS);
      h->to->flags |= ATOM_PI_MARK;
      s.atoms[s.count] = PiAtom{};
      s.atoms[s.count].atom = h->to->number;
      s.count++;
    }
    while (slot < kPiBondSlots) a.bonds[slot++] = -1;
  }
  return STEP_DONE;
}

// Candidate forms of every pi atom: the rows of its group whose pattern
// holds the orders of its bonds to atoms outside the system at the
// positions after its pi bonds. Also the charge limits of the system.
StepResult SelectForms(const FRAG &f, PiWork &w)
{
  PiSystem &s = w.system;
  int16_t positives = 0, negatives = 0;
  for (int i = 0; i < s.count; i++) {
    PiAtom &a = s.atoms[i];
    const ATOM *atom = f.atoms[a.atom];
    int k = a.before + a.after;
    int fixed[8];
    int fixedCount = 0;
    for (const BOND *h = atom->firstBond; h != nullptr; h = h->next)
      if (h->order != 0 && w.type[h->to->number] < 0 && fixedCount < 8) fixed[fixedCount++] = h->order;
    a.formCount = 0;
    for (int16_t row = w.type[a.atom];; row++) {
      bool fits = k + fixedCount <= 4;
      for (int j = 0; fits && j < fixedCount; j++) fits = PiAtomTable[row].pattern[k + j] == fixed[j];
      if (fits) {
        if (a.formCount >= kMaxPiForms) return ReportPiError(PI_TOO_MANY_FORMS);
        a.forms[a.formCount] = row;
        a.weight[a.formCount] = PiAtomTable[row].weight;
        a.formCount++;
      }
      if (PiAtomTable[row].last) break;
    }
    if (atom->charge > 0) positives++;
    if (atom->charge < 0) negatives++;
  }
  s.posLimit = static_cast<int16_t>(positives + 1);
  s.negLimit = static_cast<int16_t>(negatives + 1);
  s.net = static_cast<int16_t>(positives - negatives);
  return STEP_DONE;
}

// Form c of pi atom a fits: the charge limits hold and its pattern has the
// orders the earlier atoms gave to the bonds before the separator.
bool FormFits(const PiWork &w, const PiAtom &a, int c)
{
  const PiForm &form = PiAtomTable[a.forms[c]];
  if (form.charge > 0 && w.system.pos + 1 > w.system.posLimit) return false;
  if (form.charge < 0 && w.system.neg + 1 > w.system.negLimit) return false;
  for (int j = 0; j < a.before; j++)
    if (form.pattern[j] != w.bonds[a.bonds[j]].order) return false;
  return true;
}

void CountCharge(PiSystem &s, const PiForm &form, int sign)
{
  if (form.charge > 0) s.pos = static_cast<int16_t>(s.pos + sign);
  if (form.charge < 0) s.neg = static_cast<int16_t>(s.neg + sign);
}

// Adds a complete structure of weight wt to the sums.
void CountStructure(PiWork &w, double wt)
{
  PiSystem &s = w.system;
  if (s.pos - s.neg != s.net) return;
  for (int i = 0; i < s.count; i++) {
    PiAtom &a = s.atoms[i];
    const PiForm &form = PiAtomTable[a.forms[a.current]];
    if (form.charge > 0) a.chargeSum += wt;
    if (form.charge < 0) a.chargeSum -= wt;
    if (form.electrons >= 1) a.electronSum += wt;
    if (form.electrons == 2) a.electronSum += wt;
    for (int j = 0; j < a.before; j++) w.bonds[a.bonds[j]].sum += wt * w.bonds[a.bonds[j]].order;
  }
  s.total += wt;
  s.structures++;
}

// Steps of the enumeration of one system. The search is exhaustive and its
// cost grows with the system: the largest systems of ordinary drugs take
// about 4 million steps (suramin, 84 pi atoms; azo dyes such as trypan blue
// half a million), a fullerene cage hundreds of millions and more. Beyond
// this bound (about a second) the system is refused, which also keeps the
// 32-bit count of structures from overflowing.
constexpr int32_t kMaxResonanceSteps = 50000000;

// Depth-first over the pi atoms in system order: each atom takes in turn
// every candidate form that fits what the atoms before it have set. False
// when the step bound ran out.
bool EnumerateResonance(PiWork &w)
{
  PiSystem &s = w.system;
  double *weightAt = w.weightAt;  // product of the forms taken above each depth
  weightAt[0] = 1.0;
  for (int i = 0; i < s.count; i++) s.atoms[i].current = -1;
  int d = 0;
  int32_t steps = 0;
  while (d >= 0) {
    if (++steps > kMaxResonanceSteps) return false;
    if (d == s.count) {
      CountStructure(w, weightAt[d]);
      d--;
      continue;
    }
    PiAtom &a = s.atoms[d];
    if (a.current >= 0) CountCharge(s, PiAtomTable[a.forms[a.current]], -1);
    int c = a.current + 1;
    while (c < a.formCount && !FormFits(w, a, c)) c++;
    if (c >= a.formCount) {
      a.current = -1;
      d--;
      continue;
    }
    a.current = static_cast<int16_t>(c);
    const PiForm &form = PiAtomTable[a.forms[c]];
    CountCharge(s, form, +1);
    weightAt[d + 1] = weightAt[d] * a.weight[c];
    for (int j = 0; j < a.after; j++) w.bonds[a.bonds[a.before + 1 + j]].order = form.pattern[a.before + j];
    d++;
  }
  return true;
}

StepResult StoreResonanceResult(PiWork &w, PEX &pex)
{
  PiSystem &s = w.system;
  if (s.structures == 0 || !(s.total > 0.0)) return ReportPiError(PI_NO_STRUCTURE);
  for (int i = 0; i < s.count; i++) {
    PiAtom &a = s.atoms[i];
    a.electronSum /= s.total;
    pex.charge[a.atom] = Scaled(10000.0 * (a.chargeSum / s.total));
    w.type[a.atom] = -1;
    for (int j = 0; j < a.before; j++)
      pex.order[a.bonds[j]] = Scaled(0.5 + 10000.0 * w.bonds[a.bonds[j]].sum / s.total);
  }
  return STEP_DONE;
}

}  // namespace

int PatternPosition(const PiAtom &a, int16_t bond)
{
  for (int j = 0; j < a.before; j++)
    if (a.bonds[j] == bond) return j;
  for (int j = 0; j < a.after; j++)
    if (a.bonds[a.before + 1 + j] == bond) return a.before + j;
  return -1;
}

int16_t PiAtomType(const ATOM *atom)
{
  uint8_t orders[5];
  int n = 0;
  for (const BOND *h = atom->firstBond; h != nullptr; h = h->next) {
    if (h->order == 0) continue;
    if (n == 4) return -1;  // more than four bonds fit no pattern
    orders[n++] = h->order;
  }
  for (int16_t row = 0; row < kPiFormCount; row++) {
    const PiForm &form = PiAtomTable[row];
    if (form.element > atom->element) return -1;
    if (form.element != atom->element || form.charge != atom->charge) continue;
    bool match = true;
    for (int j = 0; j < n && match; j++) match = form.pattern[j] == orders[j];
    if (match) return GroupOf(row);
  }
  return -1;
}

StepResult primus(FRAG &f, RINGS &rings, PEX &pex)
{
  PiWork w;
  if (!w.Allocate(f)) return ReportPiError(PI_AMOVE_ALLOCATION);
  if (InitPiData(f, pex) != STEP_DONE) return ReportPiError(PI_PEX_ALLOCATION);
  for (int i = 0; i < f.atomCount; i++) w.type[i] = PiAtomType(f.atoms[i]);
  for (;;) {
    if (CollectPiSystem(f, w) != STEP_DONE) return STEP_REPORTED;
    PiSystem &s = w.system;
    if (s.count == 0) return STEP_DONE;
    if (s.count == 1) {
      w.type[s.atoms[0].atom] = -1;  // a lone pi atom keeps its input values
      continue;
    }
    if (SelectForms(f, w) != STEP_DONE) return STEP_REPORTED;
    AdjustRingWeights(f, rings, s, *w.amove);
    if (!EnumerateResonance(w)) {
      SetDetail("\nA system of %hd pi atoms has too many resonance structures", s.count);
      ReportModuleDetail("Error in Pi-module: %s", kPiMessages[PI_TOO_MANY_ATOMS]);
      return STEP_REPORTED;
    }
    if (StoreResonanceResult(w, pex) != STEP_DONE) return STEP_REPORTED;
    AromaticityIndex(rings, s, *w.amove, pex);
  }
}

}  // namespace tavrel
