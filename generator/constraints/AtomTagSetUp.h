// The tag part of an atom-tag kind's set-up: finds the tagged atom and
// refuses a number that names no heavy atom of the input.
#pragma once
#include "ConstraintBases.h"

// Runs AtomTag::Initialize and refuses a hydrogen atom as well; a refusal is
// thrown again as Out_of_range with the kind's prefix before its text.
void InitializeTaggedAtom(AtomTag& tag, const char* prefix);

// Hydrogens an atom carries in the final structure: its free valence (filled
// with hydrogen) plus the hydrogen atoms bonded to it in the input.
int FinalHydrogens(const Atom* x);
