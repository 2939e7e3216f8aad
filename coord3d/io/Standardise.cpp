// Valence and group tables and the valence, octet and pseudo-atom steps the
// standardisers share.
#include "Standardise.h"

#include "Elements.h"
#include "Reporter.h"
#include "StepResult.h"

#include <iterator>


namespace tavrel {

namespace {

struct ValenceRow {
  int key;  // element x 10000 + (charge + 10) x 100 + free electrons
  int valence;
};

constexpr ValenceRow Row(int element, int charge, int freeElectrons, int valence)
{
  return {element * 10000 + (charge + 10) * 100 + freeElectrons, valence};
}

// Allowed atom types, sorted by key.
constexpr ValenceRow kValenceTable[] = {
    Row(1, 0, 0, 1),   Row(1, 1, 0, 0),                                                           // H
    Row(3, 0, 0, 1),   Row(3, 1, 0, 0),                                                           // Li
    Row(4, 0, 0, 2),   Row(4, 1, 0, 1),   Row(4, 2, 0, 0),                                        // Be
    Row(5, -1, 0, 4),  Row(5, 0, 0, 3),                                                           // B
    Row(6, -1, 0, 3),  Row(6, -1, 2, 3), Row(6, 0, 0, 4),   Row(6, 0, 2, 2),  Row(6, 1, 0, 3),   // C
    Row(7, -1, 0, 2),  Row(7, -1, 4, 2), Row(7, 0, 0, 3),   Row(7, 0, 2, 3),  Row(7, 1, 0, 4),   // N
    Row(8, -1, 0, 1),  Row(8, -1, 6, 1), Row(8, 0, 0, 2),   Row(8, 0, 4, 2),  Row(8, 1, 0, 3),
    Row(8, 1, 2, 3),                                                                              // O
    Row(9, -1, 0, 0),  Row(9, -1, 8, 0), Row(9, 0, 0, 1),   Row(9, 0, 6, 1),                      // F
    Row(11, 0, 0, 1),  Row(11, 1, 0, 0),                                                          // Na
    Row(12, 0, 0, 2),  Row(12, 1, 0, 1), Row(12, 2, 0, 0),                                       // Mg
    Row(13, -1, 0, 4), Row(13, 0, 0, 3), Row(13, 3, 0, 0),                                       // Al
    Row(14, 0, 0, 4),                                                                             // Si
    Row(15, 0, 0, 3),  Row(15, 0, 2, 3), Row(15, 1, 0, 4),                                       // P
    Row(16, -1, 0, 1), Row(16, -1, 6, 1), Row(16, 0, 0, 2), Row(16, 0, 4, 2), Row(16, 1, 0, 3),
    Row(16, 1, 2, 3),                                                                             // S
    Row(17, -1, 0, 0), Row(17, -1, 8, 0), Row(17, 0, 0, 1), Row(17, 0, 6, 1),                    // Cl
    Row(19, 0, 0, 1),  Row(19, 1, 0, 0),                                                          // K
    Row(20, 0, 0, 2),  Row(20, 1, 0, 1), Row(20, 2, 0, 0),                                       // Ca
    Row(32, 0, 0, 4),                                                                             // Ge
    Row(33, 0, 0, 3),                                                                             // As
    Row(34, -1, 0, 1), Row(34, -1, 6, 1), Row(34, 0, 0, 2), Row(34, 0, 4, 2),                    // Se
    Row(35, -1, 0, 0), Row(35, -1, 8, 0), Row(35, 0, 0, 1), Row(35, 0, 6, 1),                    // Br
    Row(37, 0, 0, 1),  Row(37, 1, 0, 0),                                                          // Rb
    Row(38, 0, 0, 2),  Row(38, 1, 0, 1), Row(38, 2, 0, 0),                                       // Sr
    Row(52, -1, 0, 1), Row(52, -1, 6, 1), Row(52, 0, 0, 2), Row(52, 0, 4, 2),                    // Te
    Row(53, -1, 0, 0), Row(53, -1, 8, 0), Row(53, 0, 0, 1), Row(53, 0, 6, 1),                    // I
    Row(55, 0, 0, 1),  Row(55, 1, 0, 0),                                                          // Cs
    Row(56, 0, 0, 2),  Row(56, 1, 0, 1), Row(56, 2, 0, 0),                                       // Ba
};
static_assert(std::size(kValenceTable) == 84);

// Valence electrons of elements 0..55.
constexpr int8_t kGroupTable[56] = {
    0, 1, 0,                                                  // -, H, He
    1, 2, 3, 4, 5, 6, 7, 0,                                   // Li .. Ne
    1, 2, 3, 4, 5, 6, 7, 0,                                   // Na .. Ar
    1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 0,     // K .. Kr (B, Ga not allowed)
    1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 0,     // Rb .. Xe (In, Sn, Sb not allowed)
    1,                                                        // Cs
};


// Appends an atom of the element bonded to a with the given order.
StepResult AppendNeighbour(MOLECULE &mol, ATOM *a, uint8_t element, uint8_t order, const Standardiser &s)
{
  ATOM *added = insato(mol);
  if (added == nullptr) return ReportStandardError(s, s.atomAllocation);
  added->element = element;
  BOND *h = insbon(a, added);
  if (h == nullptr) return ReportStandardError(s, s.bondAllocation);
  h->order = h->partner->order = order;
  return STEP_DONE;
}

}  // namespace

StepResult ReportStandardError(const Standardiser &s, int16_t code)
{
  ReportModuleDetail("Error in standardisation of input data: %s", s.messages[code]);
  return STEP_REPORTED;
}

int ValenceOf(int element, int charge, int freeElectrons)
{
  int key = element * 10000 + (charge + 10) * 100 + freeElectrons;
  size_t low = 0, high = std::size(kValenceTable);
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (kValenceTable[middle].key < key)
      low = middle + 1;
    else
      high = middle;
  }
  return low < std::size(kValenceTable) && kValenceTable[low].key == key ? kValenceTable[low].valence : -1;
}

int AtomValence(int element, int charge, int freeElectrons, FreeElectronCount count)
{
  if (count == FreeElectronCount::MdlRadical && freeElectrons == 2) {
    int bonds = ValenceOf(element, charge, 0);
    return bonds >= 2 ? bonds - 2 : -1;
  }
  int valence = ValenceOf(element, charge, freeElectrons);
  if (valence >= 0 || freeElectrons < 1 || freeElectrons % 2 == 0) return valence;
  int paired = ValenceOf(element, charge, freeElectrons - 1);
  return paired >= 1 ? paired - 1 : -1;
}

int GroupOf(int element) { return element >= 0 && element < 56 ? kGroupTable[element] : 0; }

StepResult OctetRule(ATOM *a, const Standardiser &s, bool ctx)
{
  int electrons = a->freeElectrons;
  for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
    electrons += 2 * h->order;
    if (h->order >= 2 && a->charge < 1 && h->to->charge >= 0) {
      a->charge++;
      h->to->charge--;
      h->order--;
      h->partner->order--;
      electrons -= 2;
      if (ctx) h->to->freeElectrons = static_cast<int8_t>(h->to->freeElectrons + 2);
    }
  }
  if (electrons > 8) {
    SetDetail(s.octetDetail, a->outNumber, a->element, a->charge, a->freeElectrons);
    return ReportStandardError(s, s.valenceType);
  }
  return STEP_DONE;
}

StepResult AddHydrogens(MOLECULE &mol, const Standardiser &s)
{
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    int valence = AtomValence(a->element, a->charge, a->freeElectrons, s.freeElectrons);
    if (valence < 0) {
      SetDetail(s.atomTypeDetail, a->outNumber, a->element, a->charge, a->freeElectrons);
      return ReportStandardError(s, s.atomType);
    }
    int free = valence;
    int n = 0;
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next, n++) free -= h->order;
    if (a->hydrogens > 0) {
      free -= a->hydrogens;
      n += a->hydrogens;
    }
    if (free < 0) {
      if (n > 5 || a->element == kSelenium || a->element == kTellurium || (n == 5 && a->element != kPhosphorus)) {
        SetDetail(s.valenceDetail, valence - free, a->outNumber, a->element);
        return ReportStandardError(s, s.valenceType);
      }
      if (a->element <= kNeon && OctetRule(a, s, false) != STEP_DONE) return STEP_REPORTED;
      free = 0;
    }
    if (a->hydrogens > 0) free = a->hydrogens;  // the input's count wins
    for (int k = 0; k < free; k++)
      if (AppendNeighbour(mol, a, kHydrogen, 1, s) != STEP_DONE) return STEP_REPORTED;
  }
  return STEP_DONE;
}

StepResult AddPseudoAtoms(MOLECULE &mol, const Standardiser &s)
{
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
    if (a->firstBond == nullptr || a->firstBond->next == nullptr || a->firstBond->next->next != nullptr) continue;
    if (AppendNeighbour(mol, a, kPseudoAtom, 0, s) != STEP_DONE) return STEP_REPORTED;
  }
  return STEP_DONE;
}

StepResult Standardise(MOLECULE &mol, const Standardiser &s, StepResult (*stereo)(MOLECULE &mol, const Standardiser &s))
{
  if (AddHydrogens(mol, s) != STEP_DONE) return STEP_REPORTED;
  if (AddPseudoAtoms(mol, s) != STEP_DONE) return STEP_REPORTED;
  return stereo(mol, s);
}

}  // namespace tavrel
