#include "NewElements.h"

#include <cstring>

#include "Invariant.h"

void DeclareNewElement(const char* symbol, int valence) {
    auto found = NewElements.find(const_cast<char*>(symbol));
    if (found != NewElements.end()) {
        found->second = valence;
        return;
    }
    char* key = new char[std::strlen(symbol) + 1];
    std::strcpy(key, symbol);
    NewElements[key] = valence;
}

void FreeNewElements() {
    for (auto& entry : NewElements) delete[] entry.first;
    NewElements.clear();
}
