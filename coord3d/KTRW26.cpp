// Large ring module: closure and distance conditions of rings of more than eight
// atoms.
#include "KTRW26.h"
