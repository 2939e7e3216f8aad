// Pairing measured and predicted shifts class by class: padding, the
// refinement of doubtful predictions' places, and the deviations.
#include "nmr/ranking/ShiftComparison.h"

#include <algorithm>
#include <cstdlib>

namespace nmr {

namespace {

// The score a refinement starts from; only a smaller one is taken.
constexpr int64_t kStartScore = 10000000;

// The sum of squared differences of position pairs with a firm prediction.
int64_t Score(const ShiftNodeList& measured, const ShiftNodeList& predicted)
{
    int64_t score = 0;
    const std::size_t pairs = std::min(measured.size(), predicted.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (!predicted[i].Firm()) continue;
        const int64_t d = measured[i].shift - predicted[i].shift;
        score += d * d;
    }
    return score;
}

bool PairsAMovableNode(const ShiftNodeList& measured, const ShiftNodeList& predicted)
{
    const std::size_t pairs = std::min(measured.size(), predicted.size());
    for (std::size_t i = 0; i < pairs; ++i)
        if (!predicted[i].Firm()) return true;
    return false;
}

// Places the movable nodes one by one, each at the position that gives the
// best score so far (the front one among equal scores). A node for which
// no position beats the best score goes after the last node, which leaves
// the score as it was. The list takes the arrangement only when it scores
// better than the sorted one.
void RefinePairing(const ShiftNodeList& measured, ShiftNodeList& predicted)
{
    ShiftNodeList arranged;
    ShiftNodeList pool;
    for (const ShiftNode& node : predicted) (node.Firm() ? arranged : pool).push_back(node);
    int64_t best = kStartScore;
    for (const ShiftNode& node : pool) {
        ShiftNodeList bestArrangement;
        for (std::size_t position = 0; position <= arranged.size(); ++position) {
            ShiftNodeList trial = arranged;
            trial.insert(trial.begin() + static_cast<std::ptrdiff_t>(position), node);
            const int64_t score = Score(measured, trial);
            if (score < best) {
                best = score;
                bestArrangement = std::move(trial);
            }
        }
        if (bestArrangement.empty())
            arranged.push_back(node);
        else
            arranged = std::move(bestArrangement);
    }
    if (Score(measured, arranged) < Score(measured, predicted)) predicted = std::move(arranged);
}

void PairList(const ShiftNodeList& measured, ShiftNodeList& predicted)
{
    if (PairsAMovableNode(measured, predicted) && Score(measured, predicted) > 0) RefinePairing(measured, predicted);
}

// Fills every class that has fewer predicted than measured nodes with
// "not estimated" nodes.
void PadPredictedLists(const ClassLists& measured, ClassLists& predicted)
{
    for (int c = 0; c < kMultiplicityClasses; ++c)
        while (predicted[c].size() < measured[c].size()) InsertShiftNode(predicted[c], kNotEstimated, 0);
}

// Pairs class by class; the first class with more predicted than measured
// nodes sets the match code and ends the pairing.
int16_t PairLists(const ClassLists& measured, ClassLists& predicted)
{
    for (int c = 0; c < kMultiplicityClasses; ++c) {
        PairList(measured[c], predicted[c]);
        if (predicted[c].size() > measured[c].size()) return static_cast<int16_t>(2000 + c);
    }
    return 0;
}

void ComputeDeviations(const ClassLists& measured, const ClassLists& predicted, ComparisonResult& result,
                       int16_t nucleus)
{
    int64_t sum = 0;
    int largest = 0;
    int count = 0;
    for (int c = 0; c < kMultiplicityClasses; ++c) {
        const std::size_t pairs = std::min(measured[c].size(), predicted[c].size());
        for (std::size_t i = 0; i < pairs; ++i) {
            if (!predicted[c][i].Firm()) continue;
            const int d = std::abs(measured[c][i].shift - predicted[c][i].shift);
            sum += d;
            largest = std::max(largest, d);
            ++count;
        }
    }
    const float scale = nucleus == 1 ? 100.0f : 10.0f;
    result.comparedAtoms = count;
    result.meanDeviation = -1.0f;
    result.maxDeviation = -1.0f;
    if (count == 0) return;
    result.meanDeviation = static_cast<float>(sum / count) / scale;
    result.maxDeviation = static_cast<float>(largest) / scale;
}

}  // namespace

void InitComparisonResult(ComparisonResult& result, int spectrumAtoms)
{
    result = ComparisonResult{};
    result.spectrumAtoms = spectrumAtoms;
}

void CompareShiftLists(const ClassLists& measured, ClassLists& predicted, ComparisonResult& result, int16_t nucleus)
{
    if (nucleus == 1) MatchProtonMultiplicities(measured, predicted);
    PadPredictedLists(measured, predicted);
    result.matchCode = PairLists(measured, predicted);
    ComputeDeviations(measured, predicted, result, nucleus);
}

}  // namespace nmr
