// Ring optimisation: closing the rings of each conformation.
#include "KTRW23.h"
