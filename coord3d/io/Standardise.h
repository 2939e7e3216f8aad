// What the four standardisers share: the valence and group tables, the
// valence step that adds hydrogens, the octet rule, the pseudo-atoms for
// free electron pairs, and the stereo routines that turn the input's marks
// and descriptors into position codes. Each standardiser describes its own
// messages and detail texts in a Standardiser record.
#pragma once

#include <cstdint>

#include "MoleculeRecord.h"
#include "StepResult.h"

namespace tavrel {

// The family of an input format where the stereo routines differ.
enum class StereoFamily { Molfile, Rosdal, Brct, Ctx };

// What an atom's count of free electrons counts. A molfile's radical (an
// MDL multiplicity) gives unpaired electrons only: a doublet 1, a singlet
// or triplet 2, beside the atom's lone pairs. The valence table's rows with
// free electrons count the lone pairs too, as CTX and ROSDAL input give
// them (an amine nitrogen's pair is 2, and its valence stays 3).
enum class FreeElectronCount { NonBonding, MdlRadical };

struct Standardiser {
  StereoFamily family;
  const char *const *messages;  // message table of the standardiser
  // Message codes; -1 where the standardiser has no such message.
  int16_t atomAllocation, bondAllocation, bipyramid, tetrahedron, pyramid, coordination, tooClose, atomType,
      valenceType, incomplete, doubleBond, cumulene;
  // Detail texts (output number, element, charge, free electrons; the
  // valence text: valences found, output number, element).
  const char *atomTypeDetail;
  const char *octetDetail;
  const char *valenceDetail;
  FreeElectronCount freeElectrons = FreeElectronCount::NonBonding;
};

// "Error in standardisation of input data: %s" with the detail text; returns 1.
StepResult ReportStandardError(const Standardiser &s, int16_t code);

// Bonds an atom must have (bond orders plus hydrogens); -1 when the atom
// type is not in the table.
int ValenceOf(int element, int charge, int freeElectrons);
// Bonds an atom must have, radicals included. The table holds no odd
// counts of free electrons, so an atom with one (a doublet radical, with
// the pairs an input may count besides) takes the valence of the atom type
// with one electron less, less the bond its unpaired electron stands for
// (a methyl carbon 3, an oxyl oxygen 1). The two unpaired electrons of an
// MDL singlet or triplet stand for two bonds (a carbene carbon 2, a
// nitrene nitrogen 1). -1 when not allowed.
int AtomValence(int element, int charge, int freeElectrons, FreeElectronCount count);
// Valence electrons of elements 0..55 (0: not allowed).
int GroupOf(int element);

// Valence step of normos, norros and norsdf: checks every atom against the
// valence table, turns overvalent first-row atoms into charge-separated
// forms and adds the missing hydrogens. 0 or 1 (reported).
StepResult AddHydrogens(MOLECULE &mol, const Standardiser &s);
// Octet rule of an overvalent atom with an element below 11; `ctx` gives
// the neighbour of a shortened bond two free electrons.
StepResult OctetRule(ATOM *a, const Standardiser &s, bool ctx);
// A pseudo-atom (element 0, bond order 0) on every atom with two half-edges.
StepResult AddPseudoAtoms(MOLECULE &mol, const Standardiser &s);

// A neutral sulfur with three bonded neighbours, one of them doubly bonded
// (a sulfoxide, sulfinamide or sulfilimine): its lone pair makes it a
// pyramidal centre, configurationally stable, not the end of a stereo
// double bond.
bool IsPyramidalSulfur(const ATOM *a);

// Stereo steps of the four standardisers: 0 or 1 (reported).
StepResult NormosStereo(MOLECULE &mol, const Standardiser &s);
StepResult NorrosStereo(MOLECULE &mol, const Standardiser &s);
StepResult NorsdfStereo(MOLECULE &mol, const Standardiser &s);
StepResult NorctxStereo(MOLECULE &mol, const Standardiser &s);

// The steps of normos, norros and norsdf in order: hydrogens, pseudo-atoms,
// then the standardiser's stereo step. 0 or 1 (reported).
StepResult Standardise(MOLECULE &mol, const Standardiser &s,
                    StepResult (*stereo)(MOLECULE &mol, const Standardiser &s));

}  // namespace tavrel
