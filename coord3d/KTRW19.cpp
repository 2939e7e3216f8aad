// Torsion correction: torsion values of crowded chains shifted apart before the
// atoms are placed.
#include "KTRW19.h"
