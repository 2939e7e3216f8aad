// The noise of a measured spectrum, measured where the spectrum holds no
// signal.
//
// The points are cut into 32 blocks. A block is quiet when its range (largest
// minus smallest ordinate) is at most twice that of the fourth quietest block
// (and one unit more, for ordinates that the reader's scaling makes small):
// a signal, an OH at 15 ppm or a ketone at 210 ppm, makes its block loud.
// 1H draws its baseline through the first and the last quiet block and
// takes its threshold from all quiet blocks; 13C judges every point against
// the running median of the points around it, so that a baseline that lies
// below zero at one edge does not put the points elsewhere out of the noise
// band, and takes the first quiet block of the points' distances from that
// median. Where the first block is quiet it is the edge block, and a flat
// baseline has a median of zero: the 13C values are then those of the edge
// block alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "nmr/analysis/SignalGroups.h"

namespace nmr::analysis {

namespace {

constexpr int kBlocks = 32;
// The block whose range the quiet blocks are measured against: the fourth
// quietest, so that a few blocks flattened by processing do not set it.
constexpr std::size_t kReferenceBlock = 3;
// The least 1H peak threshold, in ordinate units above the baseline.
constexpr int32_t kLeastThreshold = 2;

struct Block {
    int64_t start = 0;
    int64_t length = 0;
    int32_t min = 0;
    int32_t max = 0;

    int32_t Range() const { return max - min; }
    double Centre() const { return static_cast<double>(start) + static_cast<double>(length - 1) / 2.0; }
};

template <class Value>
Block MakeBlock(int64_t start, int64_t length, Value value)
{
    Block b{start, length, value(start), value(start)};
    for (int64_t i = start; i < start + length; ++i) {
        b.min = std::min(b.min, value(i));
        b.max = std::max(b.max, value(i));
    }
    return b;
}

// The blocks of n points: 32 of n / 32 points, the last one ending at the
// last point; with fewer than 32 points, the first and the last point.
template <class Value>
std::vector<Block> MakeBlocks(int64_t n, Value value)
{
    if (n < kBlocks) return {MakeBlock(0, 1, value), MakeBlock(n - 1, 1, value)};
    int64_t length = n / kBlocks;
    std::vector<Block> blocks;
    for (int j = 0; j < kBlocks - 1; ++j) blocks.push_back(MakeBlock(j * length, length, value));
    blocks.push_back(MakeBlock(n - length, length, value));
    return blocks;
}

// The quiet blocks, in order.
std::vector<const Block*> QuietBlocks(const std::vector<Block>& blocks)
{
    std::vector<int32_t> ranges;
    for (const Block& b : blocks) ranges.push_back(b.Range());
    std::sort(ranges.begin(), ranges.end());
    int32_t reference = ranges[std::min(kReferenceBlock, ranges.size() - 1)];
    std::vector<const Block*> quiet;
    for (const Block& b : blocks)
        if (b.Range() <= 2 * reference + 1) quiet.push_back(&b);
    return quiet;
}

// The running median of the ordinates: for point k the median of the points
// k - h .. k + h; near the ends the window keeps its width and lies on the
// inner side, so that the median there is of as many points as elsewhere. A
// histogram of the 16-bit ordinates keeps it in step.
std::vector<int32_t> RunningMedian(const std::vector<int16_t>& y, int64_t halfWidth)
{
    const int64_t n = static_cast<int64_t>(y.size());
    const int64_t width = std::min(2 * halfWidth + 1, n);
    std::vector<int32_t> counts(65536, 0);
    auto bin = [&](int64_t i) { return static_cast<int32_t>(y[static_cast<std::size_t>(i)]) + 32768; };
    int32_t median = bin(0);  // bin of the current median
    int64_t below = 0;        // points in the window below that bin
    auto add = [&](int64_t i, int sign) {
        counts[static_cast<std::size_t>(bin(i))] += sign;
        if (bin(i) < median) below += sign;
    };
    std::vector<int32_t> result(static_cast<std::size_t>(n));
    int64_t low = 0;
    int64_t high = -1;  // window [low, high]
    // The lower median has rank (width - 1) / 2 counted from 0.
    const int64_t rank = (width - 1) / 2;
    for (int64_t k = 0; k < n; ++k) {
        int64_t first = std::clamp(k - halfWidth, int64_t{0}, n - width);
        while (high < first + width - 1) add(++high, 1);
        while (low < first) add(low++, -1);
        while (below > rank) below -= counts[static_cast<std::size_t>(--median)];
        while (below + counts[static_cast<std::size_t>(median)] <= rank)
            below += counts[static_cast<std::size_t>(median++)];
        result[static_cast<std::size_t>(k)] = median - 32768;
    }
    return result;
}

// The mean ordinate of a block's points.
double MeanLevel(const MeasuredSpectrum& s, const Block& b)
{
    double sum = 0.0;
    for (int64_t i = b.start; i < b.start + b.length; ++i) sum += s.y[static_cast<std::size_t>(i)];
    return sum / static_cast<double>(b.length);
}

// The 1H peak threshold: 15 times the noise range of the quiet blocks,
// their mean range rather than that of the two end blocks alone, so that a
// point at a block's edge that an offset of the ordinates moves across a
// unit changes the threshold by a fraction of a unit, not by 15. The reader
// cuts every ordinate to a whole unit, so a flat baseline reads a range of
// one unit wherever its level lies close to a unit's edge and none
// elsewhere: a range of one unit is quantisation, not noise. The threshold
// is at least kLeastThreshold units, above any point the quantisation lifts.
int32_t ProtonThreshold(const std::vector<const Block*>& quiet)
{
    double sum = 0.0;
    for (const Block* b : quiet) sum += b->Range() > 1 ? b->Range() : 0;
    const double range = sum / static_cast<double>(quiet.size());
    return std::max(kLeastThreshold, static_cast<int32_t>(std::lround(15.0 * range)));
}

}  // namespace

NoiseLevels EstimateNoise(const MeasuredSpectrum& s, const AnalysisMode& mode)
{
    NoiseLevels noise;
    const int64_t n = static_cast<int64_t>(s.y.size());
    if (n == 0) return noise;
    if (mode.proton) {
        auto value = [&](int64_t i) { return static_cast<int32_t>(s.y[static_cast<std::size_t>(i)]); };
        const std::vector<Block> blocks = MakeBlocks(n, value);
        const std::vector<const Block*> quiet = QuietBlocks(blocks);
        const Block* first = quiet.front();
        const Block* last = quiet.back();
        // The baseline runs through the mean levels of the first and the
        // last quiet block, extended to point 0: a level a unit off would
        // add or take a unit at every point of a signal's integral.
        const double firstLevel = MeanLevel(s, *first);
        const double firstCentre = first->Centre();
        const double span = last->Centre() - firstCentre;
        noise.slope = span > 0.0 ? (MeanLevel(s, *last) - firstLevel) / span : 0.0;
        noise.baseline = firstLevel - firstCentre * noise.slope;
        noise.threshold = ProtonThreshold(quiet);
        return noise;
    }
    // A median over a 64th of the spectrum spans many line widths of 13C
    // lines but follows a rolling baseline.
    if (n >= kBlocks) noise.localBaseline = RunningMedian(s.y, std::max<int64_t>(16, n / 128));
    auto residual = [&](int64_t i) { return noise.Residual(s, i); };
    const std::vector<Block> blocks = MakeBlocks(n, residual);
    const Block* first = QuietBlocks(blocks).front();
    noise.threshold = first->Range() / 2;
    noise.upper = first->max + noise.threshold;
    noise.lower = first->min - noise.threshold;
    return noise;
}

}  // namespace nmr::analysis
