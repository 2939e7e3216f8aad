#include "search/SubStructureSearch.h"

#include "search/AdjacList.h"
#include "search/Matching.h"

namespace substructure {
namespace {

// Bond masks, and for a molecule with rings its ring set and aromaticity.
void PrepareBonds(AdjacList& mol)
{
    mol.SetEncodedBonds();
    if (mol.RingCount() <= 0)
        return;
    mol.SetNElectrons();
    int r = 0;
    BigWord* rings = nullptr;
    mol.FindRings(r, rings);
    mol.FindAlternatingBonds(r, rings);
    FreeMemRings(r, rings);
}

int Search(int targetAtoms, int targetBonds, const char* const* targetLines, int targetLineCount,
           int queryAtoms, int queryBonds, const char* const* queryLines, int queryLineCount)
{
    constexpr int kFirstCountsLine = 3; // after the three header lines
    AdjacList target(targetAtoms, targetBonds);
    AdjacList query(queryAtoms, queryBonds);
    const int targetResult = target.ReadMemMolFile(targetLines, targetLineCount, kFirstCountsLine);
    const int queryResult = query.ReadMemMolFile(queryLines, queryLineCount, kFirstCountsLine);
    if (!(targetResult < 0 && queryResult < 0))
        return 0;
    if (targetResult != -1 || queryResult != -1) {
        const int8_t t = static_cast<int8_t>(targetResult);
        const int8_t q = static_cast<int8_t>(queryResult);
        target.HandleHydrogenes(t, q, int8_t{-1});
        query.HandleHydrogenes(t, q, int8_t{0});
    }
    if (target.NumberOfAtoms() < query.NumberOfAtoms() || query.NumberOfAtoms() == 0)
        return 0;
    // Ring counts need the true number of components: a molecule of
    // several parts would otherwise seem to hold fewer rings (even fewer
    // than none), so that a target would refuse queries it contains and a
    // query would lose the aromaticity of its rings.
    target.CountComponents();
    query.CountComponents();
    if (target.RingCount() < query.RingCount())
        return 0;
    PrepareBonds(query);
    PrepareBonds(target);
    return CountEmbeddings(target, query);
}

} // namespace
} // namespace substructure

int SubStructureSearch(int targetAtoms, int targetBonds, const char* const* targetLines,
                       int targetLineCount, int queryAtoms, int queryBonds,
                       const char* const* queryLines, int queryLineCount, short* out)
{
    const int count = substructure::Search(targetAtoms, targetBonds, targetLines, targetLineCount,
                                           queryAtoms, queryBonds, queryLines, queryLineCount);
    if (out)
        *out = -1;
    return count;
}
