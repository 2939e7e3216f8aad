// Element symbols declared by "New element" lines of the data file, with
// their valences (kept in NewElements).
#pragma once

// Declares symbol with the given valence; a symbol declared before gets the
// new valence.
void DeclareNewElement(const char* symbol, int valence);
// Empties NewElements; called when the process releases its run state.
void FreeNewElements();
