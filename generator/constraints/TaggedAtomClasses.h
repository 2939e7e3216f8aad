// Tag classes of atoms and the invariant-code lists of the run: atoms that
// constraints tag differently never share a starting class.
#pragma once

void CreateInvariantList();
