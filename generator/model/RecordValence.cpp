#include "RecordValence.h"

#include <cstring>

#include "Invariant.h"

int ChargedValence(const char* symbol, int charge, int unpaired) {
    const int electrons = ValenceElectrons(symbol);
    if (electrons == 0) return -1;
    const int left = electrons - charge;
    int valence = -1;
    if (std::strcmp(symbol, "H") == 0) {
        if (left >= 0 && left <= 2) valence = left == 1 ? 1 : 0;
    } else if (left > 0 && left <= 8) {
        valence = left <= 4 ? left : 8 - left;
    }
    if (valence < 0) return -1;
    valence -= unpaired;
    return valence >= 0 ? valence : -1;
}

int HigherValence(const char* symbol, int needed) {
    static const struct {
        const char* symbol;
        int valences[3];
    } table[] = {{"S", {4, 6, 0}}, {"Cl", {3, 5, 7}}, {"Br", {3, 5, 7}}, {"I", {3, 5, 7}}};
    for (const auto& entry : table) {
        if (std::strcmp(entry.symbol, symbol) != 0) continue;
        for (int v : entry.valences)
            if (v > 0 && v >= needed) return v;
    }
    return 0;
}
