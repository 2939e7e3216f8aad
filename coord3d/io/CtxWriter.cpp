// CTX writer: the current fragment as one CTX entry with its identifier,
// name, molecule, atom, bond and 3D-coordinate sections. Every bond is
// listed from both ends; charges, stereo descriptors and 2D coordinates are
// not written.
#include <string>
#include <vector>

#include "Output.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

StepResult WriteCtx(FILE *out, MOLECULE &mol, const OptionRecord &opt)
{
  ATOM *atoms[kMaxFragmentAtoms];
  int16_t n = CollectWrittenAtoms(mol, opt, atoms);
  for (int i = 0; i < n; i++) atoms[i]->outNumber = static_cast<int16_t>(i + 1);

  // Bond entries, numbered from 1 in atom order; each atom lists the range
  // of its own entries (0 and 0 without any).
  std::vector<int> firstEntry(static_cast<size_t>(n), 0), lastEntry(static_cast<size_t>(n), 0);
  int entries = 0;
  for (int i = 0; i < n; i++)
    for (const BOND *h = atoms[i]->firstBond; h != nullptr; h = h->next)
      if (IsWrittenBond(h, opt)) {
        entries++;
        if (firstEntry[static_cast<size_t>(i)] == 0) firstEntry[static_cast<size_t>(i)] = entries;
        lastEntry[static_cast<size_t>(i)] = entries;
      }
  OrientForOutput(atoms, n);

  // The identifier is one word: the title without its blanks (79
  // characters at most, as the reader takes them), then the conformation
  // suffix, which the reader passes over.
  std::string identifier;
  for (const char *c = mol.rid; *c != '\0' && identifier.size() < kTitleLine - 1; c++)
    if (*c != ' ' && *c != '\t') identifier += *c;
  std::fprintf(out, " /IDENT        1    1\n %s%s\n", identifier.c_str(), mol.suffix);
  std::fprintf(out, " /NAME         1    1\n %s\n", mol.comment);
  std::fprintf(out, " /MOLECULS     1    1\n     1     1 %5d\n", n);
  std::fprintf(out, " /ATOMS    %5d%5d\n", n, n);
  for (int i = 0; i < n; i++)
    std::fprintf(out, " %5d%4d%4d%4d%4d\n", atoms[i]->outNumber, atoms[i]->element, atoms[i]->freeElectrons,
                 firstEntry[static_cast<size_t>(i)], lastEntry[static_cast<size_t>(i)]);
  if (entries > 0) {
    std::fprintf(out, " /BONDS    %5d%5d\n", entries, entries);
    int entry = 0;
    for (int i = 0; i < n; i++)
      for (const BOND *h = atoms[i]->firstBond; h != nullptr; h = h->next)
        if (IsWrittenBond(h, opt))
          std::fprintf(out, " %5d%5d%5d%5d\n", ++entry, atoms[i]->outNumber, h->to->outNumber, h->order);
  }
  std::fprintf(out, " /3DCOORD  %5d%5d\n", n, n);
  for (int i = 0; i < n; i++)
    std::fprintf(out, " %5d%12.3f%12.3f%12.3f\n", atoms[i]->outNumber, atoms[i]->x, atoms[i]->y, atoms[i]->z);
  std::fprintf(out, " /END          0    0\n");
  return STEP_DONE;
}

}  // namespace tavrel
