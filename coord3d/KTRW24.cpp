// Chain torsions: contact and hydrogen-bond conditions of torsion chains.
#include "KTRW24.h"
