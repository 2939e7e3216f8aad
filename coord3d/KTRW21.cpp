// Ring models and torsion candidates of the conformation data structure.
#include "KTRW21.h"
