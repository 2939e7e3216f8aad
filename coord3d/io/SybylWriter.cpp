// SYBYL writer: the current fragment in the SYBYL MOL text format, with a
// numeric SYBYL atom type per atom (from the element, the charge, the number
// of neighbours, amide and sulfoxide patterns and the torsion types of the
// torsion weights) and a numeric type per bond.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "Elements.h"
#include "Output.h"
#include "StepResult.h"

namespace tavrel {

namespace {

constexpr int kAmideStep = 1000000;     // per double-bonded O on a C or S neighbour of an N
constexpr int kSulfoxideStep = 100000;  // per double-bonded O of an S; once for a planar N
constexpr int kUnknownType = 26;

struct TypeEntry {
  int32_t key;
  int16_t code;
};

// Sorted by key.
const TypeEntry kSybylTypes[] = {
    {0, 26},       {1100, 13},    {3100, 24},    {3110, 24},    {6000, 3},     {6091, 4},     {6092, 2},
    {6102, 4},     {6103, 2},     {6104, 1},     {6112, 4},     {6113, 2},     {7000, 11},    {7091, 6},
    {7101, 7},     {7102, 6},     {7103, 5},     {7112, 7},     {7113, 6},     {7114, 31},    {8091, 8},
    {8101, 9},     {8102, 8},     {8113, 9},     {9090, 16},    {9100, 16},    {11100, 21},   {11110, 21},
    {13100, 25},   {13110, 25},   {13120, 25},   {13130, 25},   {14100, 27},   {15104, 12},   {15114, 12},
    {16101, 18},   {16102, 10},   {16103, 10},   {17090, 15},   {17100, 15},   {19100, 22},   {19110, 22},
    {20100, 23},   {20110, 23},   {20120, 23},   {35090, 14},   {35100, 14},   {53090, 17},   {53100, 17},
    {107103, 19},  {116103, 29},  {216104, 30},  {1007091, 6},  {1007101, 7},  {1007102, 6},  {1007103, 28},
    {1007113, 6},  {1007114, 31}, {1107091, 6},  {1107101, 7},  {1107102, 6},  {1107103, 28}, {1107113, 6},
    {1107114, 31}, {2007102, 6},  {2007103, 28}, {2007113, 6},  {2007114, 31}, {2107102, 6},  {2107103, 28},
    {2107113, 6},  {2107114, 31}, {3007102, 6},  {3007103, 5},  {3007113, 6},  {3007114, 31}, {3107102, 6},
    {3107103, 28}, {3107113, 6},  {3107114, 31}, {4007102, 6},  {4007103, 28}, {4007113, 6},  {4007114, 31},
    {4107102, 6},  {4107103, 28}, {4107113, 6},  {4107114, 31},
};

int16_t LookUpType(int32_t key)
{
  const TypeEntry *end = std::end(kSybylTypes);
  const TypeEntry *found =
      std::lower_bound(std::begin(kSybylTypes), end, key, [](const TypeEntry &e, int32_t k) { return e.key < k; });
  return found != end && found->key == key ? found->code : kUnknownType;
}

bool CountsNeighbours(int element)
{
  return element == kCarbon || element == kNitrogen || element == kOxygen || element == kPhosphorus ||
         element == kSulfur;
}

// The class of a half-edge's torsion as the model builder gives it; none
// without a builder's torsion list.
TorsionClass BondTorsionClass(const BOND *h, const TorsionClasses *torsions)
{
  return torsions == nullptr ? TorsionClass::None : torsions->ClassOf(h->torsion);
}

// Adds the atom's written bonds to the higher-numbered atoms to `bonds`.
int16_t SybylAtomType(ATOM *atom, const TorsionClasses *torsions, const OptionRecord &opt, int &bonds)
{
  const int element = atom->element;
  int32_t key = element * 1000 + (atom->charge + 10) * 10;
  bool aromatic = false, planar = false;
  for (const BOND *h = atom->firstBond; h != nullptr; h = h->next) {
    ATOM *far = h->to;
    if (h->order == 0 || far->element == kPseudoAtom) continue;
    if (IsWrittenBond(h, opt) && far->outNumber > atom->outNumber) bonds++;
    if (CountsNeighbours(element)) {
      key++;
      TorsionClass type = BondTorsionClass(h, torsions);
      if ((element == kCarbon || element == kNitrogen) && type == TorsionClass::Aromatic) aromatic = true;
      if (element == kNitrogen && type == TorsionClass::Pi) planar = true;  // a planar N
    }
    if (element == kNitrogen && (far->element == kCarbon || far->element == kSulfur)) {
      for (const BOND *g = far->firstBond; g != nullptr; g = g->next)
        if (g->order == 2 && g->to->element == kOxygen) {
          key += kAmideStep;
          atom->flags |= ATOM_AMIDE;
          far->flags |= ATOM_AMIDE;
        }
    }
    if (element == kSulfur && far->element == kOxygen && h->order == 2) key += kSulfoxideStep;
  }
  if (planar) key += kSulfoxideStep;
  if (aromatic) key = element * 1000;
  return LookUpType(key);
}

}  // namespace

StepResult WriteSybylMol(FILE *out, MOLECULE &mol, const OptionRecord &opt, const TorsionClasses *torsions)
{
  const std::string name = RecordTitle(mol, kTitleLine).substr(0, 20);
  ATOM *atoms[kMaxFragmentAtoms];
  int16_t n = CollectWrittenAtoms(mol, opt, atoms);
  for (int i = 0; i < n; i++) {
    atoms[i]->outNumber = static_cast<int16_t>(i + 1);
    atoms[i]->flags &= static_cast<uint16_t>(~ATOM_AMIDE);
  }
  OrientForOutput(atoms, n);

  std::fprintf(out, "%4d MOL         %-20s               0\n", n, name.c_str());
  int bonds = 0;
  for (int i = 0; i < n; i++) {
    ATOM *a = atoms[i];
    int16_t type = SybylAtomType(a, torsions, opt, bonds);
    std::fprintf(out, "%4d%4d%9.4f%9.4f%9.4f%s\n", a->outNumber, type, a->x, a->y, a->z, ElementSymbol(a->element));
  }
  std::fprintf(out, "%4d MOL\n", bonds);
  int number = 0;
  for (int i = 0; i < n; i++) {
    const ATOM *a = atoms[i];
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next) {
      const ATOM *b = h->to;
      if (!IsWrittenBond(h, opt) || b->outNumber <= a->outNumber) continue;
      int type;
      if (BondTorsionClass(h, torsions) == TorsionClass::Aromatic)
        type = 5;
      else if ((a->flags & ATOM_AMIDE) && (b->flags & ATOM_AMIDE) && a->element != b->element)
        type = 4;
      else
        type = h->order <= 5 ? h->order : 9;
      std::fprintf(out, "%4d%4d%4d         %4d\n", ++number, a->outNumber, b->outNumber, type);
    }
  }
  std::fprintf(out, "   0 MOL\n");
  return STEP_DONE;
}

}  // namespace tavrel
