// Standardisation of molfile and CTXHF input: valences, hydrogens, pseudo-atoms for free
// electron pairs and stereo position codes.
#pragma once

#include <cstdint>

#include "MoleculeRecord.h"
#include "StepResult.h"

namespace tavrel {

// 0 done, 1 an error was reported (the entry is skipped). Molfile input
// gives the unpaired electrons of its radicals.
StepResult normos(MOLECULE &mol);
// The same for CTXHF input, whose free electrons count every non-bonding
// electron as CTX gives them.
StepResult normosCtxhf(MOLECULE &mol);

}  // namespace tavrel
