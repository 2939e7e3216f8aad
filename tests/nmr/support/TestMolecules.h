// Molecules the tests of the later prediction steps and the ranking share.
#pragma once

#include <string>
#include <vector>

#include "NmrTestUtil.h"

namespace nmrtest {

// A benzene ring drawn with alternating bonds (atoms 1 to 6) with the given
// substituent labels on its atoms in order; an empty label leaves a
// hydrogen.
inline Molfile Benzene(const std::vector<std::string>& substituents = {})
{
    Molfile molfile;
    for (int k = 0; k < 6; ++k) molfile.Atom("C");
    molfile.Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1);
    int next = 7;
    for (std::size_t k = 0; k < substituents.size(); ++k) {
        if (substituents[k].empty()) continue;
        molfile.Atom(substituents[k]).Bond(static_cast<int>(k) + 1, next++, 1);
    }
    return molfile;
}

// An n-alkane chain, each bond line naming its lower atom first: from 100
// atoms on its numbers run together (" 99100  1").
inline Molfile Chain(int n)
{
    Molfile molfile;
    for (int k = 1; k <= n; ++k) molfile.Atom("C");
    for (int k = 1; k < n; ++k) molfile.Bond(k, k + 1, 1);
    return molfile;
}

}  // namespace nmrtest
