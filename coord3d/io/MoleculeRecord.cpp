// The molecule record: atoms appended to the atom list, bonds as two
// half-edges pushed to the front of their atoms' lists, and the release of
// the whole record.
#include "MoleculeRecord.h"

#include <cstring>

#include "Allocation.h"

namespace tavrel {

namespace {
// Two characters each, one-letter symbols padded with a blank.
const char *const kElements[] = {
    "  ", "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si", "P ",
    "S ", "Cl", "Ar", "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga",
    "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag",
    "Cd", "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
    "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au",
    "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu",
};
constexpr int kElementCount = 95;

// Standard atomic weights of the IUPAC Commission on Isotopic Abundances and
// Atomic Weights (CIAAW, 2021), rounded to whole numbers; in their place the
// mass number of the longest-lived isotope for Tc, Pm, Po, At, Rn, Fr, Ra,
// Ac, Np and Pu, as periodic tables give it. This is the "mass in the
// periodic table" that a molfile's mass difference counts from.
const int16_t kStandardMasses[] = {
    0,   1,   4,   7,   9,   11,  12,  14,  16,  19,  20,  23,  24,  27,  28,  31,  32,  35,  40,
    39,  40,  45,  48,  51,  52,  55,  56,  59,  59,  64,  65,  70,  73,  75,  79,  80,  84,  85,
    88,  89,  91,  93,  96,  98,  101, 103, 106, 108, 112, 115, 119, 122, 128, 127, 131, 133, 137,
    139, 140, 141, 144, 145, 150, 152, 157, 159, 163, 165, 167, 169, 173, 175, 178, 181, 184, 186,
    190, 192, 195, 197, 201, 204, 207, 209, 209, 210, 222, 223, 226, 227, 232, 231, 238, 237, 244,
};
static_assert(sizeof kStandardMasses / sizeof kStandardMasses[0] == kElementCount, "one mass per element");
}  // namespace

int16_t StandardMass(int element)
{
  return element > 0 && element < kElementCount ? kStandardMasses[element] : 0;
}

const char *ElementSymbol(int element)
{
  return element > 0 && element < kElementCount ? kElements[element] : kElements[0];
}

int16_t ElementNumber(const char *symbol)
{
  char padded[3] = {symbol[0], symbol[0] != '\0' && symbol[1] != '\0' ? symbol[1] : ' ', '\0'};
  if (padded[0] == ' ') return 0;
  for (int16_t z = 1; z < kElementCount; z++)
    if (std::strcmp(kElements[z], padded) == 0) return z;
  return 0;
}

ATOM *insato(MOLECULE &mol)
{
  ATOM *a = MallocArray<ATOM>(1);
  if (a == nullptr) return nullptr;
  *a = ATOM{};
  a->x = a->y = a->z = kNotPlaced;
  if (mol.lastAtom == nullptr)
    mol.firstAtom = a;
  else
    mol.lastAtom->next = a;
  mol.lastAtom = a;
  return a;
}

namespace {
void InitHalfEdge(BOND *h, ATOM *from, ATOM *to, BOND *partner)
{
  *h = BOND{};
  h->torsion = -1;
  h->ring = -1;
  h->position = -1;
  h->from = from;
  h->to = to;
  h->partner = partner;
  h->next = from->firstBond;
  from->firstBond = h;
}
}  // namespace

BOND *insbon(ATOM *a, ATOM *b)
{
  BOND *first = MallocArray<BOND>(1);
  if (first == nullptr) return nullptr;
  BOND *second = MallocArray<BOND>(1);
  if (second == nullptr) {
    FREE(first);
    return nullptr;
  }
  InitHalfEdge(first, a, b, second);
  InitHalfEdge(second, b, a, first);
  return first;
}

void delabo(MOLECULE &mol)
{
  ATOM *a = mol.firstAtom;
  while (a != nullptr) {
    BOND *h = a->firstBond;
    while (h != nullptr) {
      BOND *nextHalf = h->next;
      FREE(h);
      h = nextHalf;
    }
    ATOM *nextAtom = a->next;
    FREE(a);
    a = nextAtom;
  }
  mol.firstAtom = nullptr;
  mol.lastAtom = nullptr;
  mol.rid[0] = '\0';
  mol.comment[0] = '\0';
  mol.suffix[0] = '\0';
  mol.data.clear();
}

}  // namespace tavrel
