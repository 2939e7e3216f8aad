// Stand-in for the generation run until the generation engine exists.
#include "RunState.h"

void GenerateStructures(const char*) {}
