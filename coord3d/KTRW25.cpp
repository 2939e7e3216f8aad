// Conformation generator: torsion ensembles, best first, within the effort limit.
#include "KTRW25.h"
