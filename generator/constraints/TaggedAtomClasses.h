// Tag classes of atoms and the invariant-code lists of the run: atoms that
// constraints tag differently never share a starting class.
#pragma once
#include "MyList.h"

// The invariant codes of the refinement during the search, and those of the
// isomorphism test of a filter record; made here, released with the run's
// input.
extern MyList<int>* plInvariantList;
extern MyList<int>* plIsomorphismInvList;

void CreateInvariantList();
