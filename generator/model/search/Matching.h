// Match-matrix subgraph isomorphism of the substructure search.
#pragma once

#include "search/AdjacList.h"

namespace substructure {

// Number of distinct target bond sets the query maps onto; 0 on failure.
int CountEmbeddings(const AdjacList& target, const AdjacList& query);

// Number of (query atom, target atom) pairs that pass the atom test.
int CheckForCompatibleAtoms(const AdjacList& target, const AdjacList& query);

// Ascending sort of a[0 .. n-1].
void QuickSort(int n, short* a);

} // namespace substructure
