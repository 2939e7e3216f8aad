// Overlap relaxation: close contacts of a conformation pushed apart, distances
// checked.
#include "KTRW28.h"
