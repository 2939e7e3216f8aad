// Element symbols declared by "New element" lines of the data file, with
// their valences (the map NewElements owns its symbol strings).
#pragma once

// Declares symbol with the given valence; a symbol declared before gets the
// new valence. The map keeps its own copy of the symbol.
void DeclareNewElement(const char* symbol, int valence);
// Frees the symbol strings of NewElements and empties the map; called when
// the process releases its run state.
void FreeNewElements();
