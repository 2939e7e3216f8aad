// Output: dispatch of each molecule written to the writer of its output type,
// the rules for which atoms and bonds are written, the orientation applied
// before writing, and the writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "IoJob.h"
#include "MoleculeRecord.h"
#include "OptionRecord.h"
#include "StepResult.h"

namespace tavrel {

// The class of a bond's torsion, as far as the SYBYL writer's atom and bond
// types ask for it.
enum class TorsionClass { None, Aromatic, Pi, Other };

// What the writers need of the model builder's torsion list: the class of
// the torsion with a given index (a half-edge's torsion index). The builder
// answers it from its own classification.
class TorsionClasses {
 public:
  virtual ~TorsionClasses() = default;
  virtual TorsionClass ClassOf(int16_t torsion) const = 0;
};

// Writes the current fragment of the job's molecule in the output type of
// its options, opening the output file on the first write of a run, and
// counts it: 0 written, 1 an error reported. `torsions` may be null (no
// torsion list, as for fragments of one or two atoms). When the output
// cannot be opened or written, the job's outputFailed is set: nothing more
// can be written in this run.
StepResult ausgab(IoJob &job, const TorsionClasses *torsions, int16_t conformation);

// Closes the output file of the run; what the system could not write when
// it emptied its buffers is reported (STEP_REPORTED) and sets outputFailed.
StepResult CloseOutput(IoJob &job);

// Written atoms: fragment members that are not pseudo-atoms (HFILL on) or
// that came from the input (HFILL off), in the order of mol's atom list.
bool IsWrittenAtom(const ATOM *a, const OptionRecord &opt);
// A half-edge of a written atom that counts as a written bond.
bool IsWrittenBond(const BOND *h, const OptionRecord &opt);
int16_t CollectWrittenAtoms(const MOLECULE &mol, const OptionRecord &opt, ATOM **atoms);

// Marks the records written next as conformation i (0-based) of `conform`
// wanted: their titles end in "  # i/n". Nothing when fewer than two are
// wanted.
void SetConformationSuffix(MOLECULE &mol, int16_t i, int16_t conform);
// The title a record is written with: the entry's title, then the
// conformation suffix; at most `limit` characters, of which the title gives
// way to a whole suffix.
std::string RecordTitle(const MOLECULE &mol, size_t limit);
constexpr size_t kTitleLine = 80;  // a molfile header line

// Centres the atoms on the origin and turns them into their principal
// drawing frame (most distant atom on +x, the next on the xy plane).
void OrientForOutput(ATOM **atoms, int16_t n);

enum OutputMessage : int16_t {
  OUTPUT_CANNOT_OPEN = 0,
  OUTPUT_NUMBERING = 1,
  OUTPUT_TOO_LARGE = 2,           // a coordinate beyond the writer's range
  OUTPUT_BRCT_TOO_LARGE = 3,      // more than a BRCT count byte holds
  OUTPUT_REGISTRY_TOO_LARGE = 4,  // a registry number beyond 32 bits
  OUTPUT_CANNOT_WRITE = 5,        // a write failed (a full disk)
};
void ReportOutputError(int16_t code);

// The writers, each to the output file `out`: 0 written, 1 an error
// reported.
StepResult WriteMolfile(FILE *out, MOLECULE &mol, const OptionRecord &opt);
StepResult WriteCtx(FILE *out, MOLECULE &mol, const OptionRecord &opt);
StepResult WriteRosdal(FILE *out, MOLECULE &mol, const OptionRecord &opt, int16_t conformation);
StepResult WriteSybylMol(FILE *out, MOLECULE &mol, const OptionRecord &opt, const TorsionClasses *torsions);
StepResult WriteBrct(FILE *out, MOLECULE &mol, const OptionRecord &opt, bool newFile);

}  // namespace tavrel
