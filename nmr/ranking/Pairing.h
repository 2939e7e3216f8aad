// Shared steps of pairing measured and predicted shift lists position by
// position: the statistics of the pairs whose prediction is firm, and the
// placing of the movable (doubtful) predictions one by one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "nmr/ranking/ShiftLists.h"

namespace nmr {

struct PairStats {
    int count = 0;           // position pairs with a firm prediction
    int64_t sum = 0;         // of their absolute differences
    int64_t sumSquares = 0;  // of their squared differences
    int largest = 0;         // largest absolute difference
};

inline PairStats FirmPairs(const ShiftNodeList& measured, const ShiftNodeList& predicted)
{
    PairStats stats;
    const std::size_t pairs = std::min(measured.size(), predicted.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (!predicted[i].Firm()) continue;
        const int d = std::abs(measured[i].shift - predicted[i].shift);
        ++stats.count;
        stats.sum += d;
        stats.sumSquares += int64_t{d} * d;
        stats.largest = std::max(stats.largest, d);
    }
    return stats;
}

// Keeps the firm nodes in order and places the movable ones one by one,
// each at the first position whose arrangement `improves` accepts (it keeps
// its own best so far); a node no position improves goes after the last
// node, which leaves the pairs of the others as they were.
template <class Improves>
ShiftNodeList PlaceMovableNodes(const ShiftNodeList& predicted, Improves improves)
{
    ShiftNodeList arranged;
    ShiftNodeList pool;
    for (const ShiftNode& node : predicted) (node.Firm() ? arranged : pool).push_back(node);
    for (const ShiftNode& node : pool) {
        ShiftNodeList best;
        for (std::size_t position = 0; position <= arranged.size(); ++position) {
            ShiftNodeList trial = arranged;
            trial.insert(trial.begin() + static_cast<std::ptrdiff_t>(position), node);
            if (improves(trial)) best = std::move(trial);
        }
        if (best.empty())
            arranged.push_back(node);
        else
            arranged = std::move(best);
    }
    return arranged;
}

}  // namespace nmr
