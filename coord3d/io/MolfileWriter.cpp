// MDL molfile writer: the current fragment as one molfile record, then the
// entry's data items and "$$$$", in the MOLFILE, V2000 and RASMOL dialects.
// V2000 is what other toolkits read: the version tag, the property lines
// and "M  END". MOLFILE and RASMOL leave them out; their atom block alone
// carries charges, doublet radicals and isotopes (as mass differences).
#include <algorithm>
#include <ctime>
#include <vector>

#include "Output.h"
#include "Reporter.h"
#include "Standardise.h"
#include "StepResult.h"

namespace tavrel {

namespace {

constexpr int kEntriesPerLine = 8;  // MDL allows at most eight entries per property line

int ChargeCode(const ATOM *a)
{
  static const int kCodes[] = {7, 6, 5, 0, 3, 2, 1};  // charge -3..+3
  int code = (a->charge >= -3 && a->charge <= 3) ? kCodes[a->charge + 3] : 0;
  if (code == 0 && a->freeElectrons % 2 != 0) code = 4;
  return code;
}

// The "M  RAD" value of an atom: the MDL multiplicity code, as other
// toolkits read it, 0 for none. An odd count of free electrons is one
// unpaired electron (beyond pairs, which some input formats count too): a
// doublet, 2, as the atom block's charge code 4 says. Two free electrons
// are a carbene: a triplet, 3, which reads back as two; but where the input
// format counts lone pairs among the free electrons (CTX, ROSDAL, VELDRAN,
// BRCT) and the valence table gives the atom the same valence with them as
// without (the lone pair of an amine's nitrogen), they are no radical; a
// carbon's two take two bonds away, a carbene. Larger even counts are lone
// pairs.
bool CountsLonePairs(const OptionRecord &opt) { return opt.inType != INPUT_MOLFILE && opt.inType != INPUT_MDLCLIP; }

int RadicalCode(const ATOM *a, bool lonePairs)
{
  if (a->freeElectrons > 0 && a->freeElectrons % 2 != 0) return 2;
  if (a->freeElectrons != 2) return 0;
  int withPair = ValenceOf(a->element, a->charge, 2);
  return lonePairs && withPair >= 0 && withPair == ValenceOf(a->element, a->charge, 0) ? 0 : 3;
}

// The atom block's mass difference: from the element's mass in the periodic
// table, 0 where the molfile rules allow no value (beyond -3..+4); the
// "M  ISO" line of V2000 then gives the mass.
int MassDifference(const ATOM *a)
{
  if (a->mass <= 0) return 0;
  int difference = a->mass - StandardMass(a->element);
  return difference >= -3 && difference <= 4 ? difference : 0;
}

int Lines(size_t entries) { return static_cast<int>((entries + kEntriesPerLine - 1) / kEntriesPerLine); }

// "M  CHG", "M  RAD" or "M  ISO" lines, eight entries each, with the value
// `value` gives of an atom.
template <typename Value>
void WriteProperty(FILE *out, const char *tag, const std::vector<const ATOM *> &atoms, Value value)
{
  for (size_t start = 0; start < atoms.size(); start += kEntriesPerLine) {
    size_t end = std::min(atoms.size(), start + kEntriesPerLine);
    std::fprintf(out, "%s%3d", tag, static_cast<int>(end - start));
    for (size_t i = start; i < end; i++) std::fprintf(out, "%4d%4d", atoms[i]->outNumber, value(atoms[i]));
    std::fprintf(out, "\n");
  }
}

}  // namespace

StepResult WriteMolfile(FILE *out, MOLECULE &mol, const OptionRecord &opt)
{
  ATOM *atoms[kMaxFragmentAtoms];
  int16_t n = CollectWrittenAtoms(mol, opt, atoms);
  std::vector<const ATOM *> charged, radicals, isotopes;
  const bool lonePairs = CountsLonePairs(opt);
  int halfEdges = 0;
  for (int i = 0; i < n; i++) {
    ATOM *a = atoms[i];
    a->outNumber = static_cast<int16_t>(i + 1);
    if (a->charge != 0) charged.push_back(a);
    if (RadicalCode(a, lonePairs) != 0) radicals.push_back(a);
    if (a->mass > 0) isotopes.push_back(a);
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (IsWrittenBond(h, opt)) halfEdges++;
  }
  OrientForOutput(atoms, n);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  bool v2000 = opt.outType == OUTPUT_V2000;
  std::fprintf(out, "%s\n", RecordTitle(mol, kTitleLine).c_str());
  std::fprintf(out, "Qz Tavrel   %02hd%02hd%02hd%02hd%02hd", static_cast<short>(local.tm_mon + 1),
               static_cast<short>(local.tm_mday), static_cast<short>(local.tm_year % 100),
               static_cast<short>(local.tm_hour), static_cast<short>(local.tm_min));
  std::fprintf(out, "3D%2hd%10.5f%12.5f%6hd\n", static_cast<short>(1), 1.0, 0.0, static_cast<short>(0));
  std::fprintf(out, "%s\n", mol.comment);
  if (v2000)
    std::fprintf(out, "%3d%3d  0  0  0  0            %3d V2000\n", n, halfEdges / 2,
                 1 + Lines(charged.size()) + Lines(radicals.size()) + Lines(isotopes.size()));
  else
    std::fprintf(out, "%3d%3d  0  0  0  0\n", n, halfEdges / 2);
  for (int i = 0; i < n; i++) {
    const ATOM *a = atoms[i];
    std::fprintf(out, "%10.4f%10.4f%10.4f %s %2d%3d%3d  0  0  0\n", a->x, a->y, a->z, ElementSymbol(a->element),
                 MassDifference(a), ChargeCode(a), 0);
  }
  for (int i = 0; i < n; i++) {
    const ATOM *a = atoms[i];
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (IsWrittenBond(h, opt) && h->to->outNumber > a->outNumber)
        std::fprintf(out, "%3d%3d%3d%3d  0  0\n", a->outNumber, h->to->outNumber, h->order, 0);
  }
  if (v2000) {
    WriteProperty(out, "M  CHG", charged, [](const ATOM *a) { return static_cast<int>(a->charge); });
    WriteProperty(out, "M  RAD", radicals, [lonePairs](const ATOM *a) { return RadicalCode(a, lonePairs); });
    WriteProperty(out, "M  ISO", isotopes, [](const ATOM *a) { return static_cast<int>(a->mass); });
    std::fprintf(out, "M  END\n");
  } else {
    std::fprintf(out, "\n");
  }
  // The entry's data items, so that each record can be joined back to its
  // entry.
  std::fwrite(mol.data.data(), 1, mol.data.size(), out);
  std::fprintf(out, "$$$$\n");
  return STEP_DONE;
}

}  // namespace tavrel
