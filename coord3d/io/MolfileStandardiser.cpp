// Standardisation of molfile input (MOLFILE, MDLCLIP, and CTXHF): hydrogens
// by the valence table, pseudo-atoms for free electron pairs, and position
// codes from wedges, parities and drawn double bonds.
#include "MolfileStandardiser.h"

#include "Standardise.h"
#include "StepResult.h"

namespace tavrel {

namespace {
const char *const kNormosMessages[] = {
    "Allocation of atoms failed.",
    "Allocation of bonds failed.",
    "Unallowed up/down combination (TBP).",
    "Unallowed up/down combination (TET).",
    "Unallowed up/down combination (PYR).",
    "Co-ordination number bigger than 5.",
    "Atoms neighbouring too close.",
    "Atom type not allowed.",
    "Valence type not allowed.",
    "Incomplete information of up/down bonds.",
};

// Molfile input counts the unpaired electrons of its radicals; CTXHF
// input the free electrons as CTX does.
constexpr Standardiser Normos(FreeElectronCount count)
{
  return {StereoFamily::Molfile, kNormosMessages, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1,
          "\nOccurred at atom = %hd (oz = %hd, charge = %hd, free electrones = %hd)",
          "\nOccurred at atom %hd (oz = %hd, charge = %hd, free electrones = %hd",
          "\n%hd valences at atom %hd (oz = %hd)", count};
}

const Standardiser kNormos = Normos(FreeElectronCount::MdlRadical);
const Standardiser kNormosCtx = Normos(FreeElectronCount::NonBonding);
}  // namespace

StepResult normos(MOLECULE &mol)
{
  return Standardise(mol, kNormos, NormosStereo);
}

StepResult normosCtxhf(MOLECULE &mol)
{
  return Standardise(mol, kNormosCtx, NormosStereo);
}

}  // namespace tavrel
