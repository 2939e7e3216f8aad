#include "NewElements.h"

#include "Invariant.h"

void DeclareNewElement(const char* symbol, int valence) { NewElements.insert_or_assign(symbol, valence); }

void FreeNewElements() { NewElements.clear(); }
