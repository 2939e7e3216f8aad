// Valences of atoms in records written by other programs, which state charges
// and radicals instead of valences and leave hydrogens implicit.
#pragma once

// The valence of a charged or radical atom of a built-in element: its
// valence electrons less the charge, completed to an octet (a duet for H),
// less one bond per unpaired electron. -1 when the element has no built-in
// valence or nothing is left to bond.
int ChargedValence(const char* symbol, int charge, int unpaired);

// The smallest higher valence of the element (sulfur 4, 6; chlorine, bromine,
// iodine 3, 5, 7) that holds the given bond-order sum, or 0 when none does.
int HigherValence(const char* symbol, int needed);
