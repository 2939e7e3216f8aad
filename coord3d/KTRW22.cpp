// HORN structure: the tree that combines the units of conformational choice.
#include "KTRW22.h"
