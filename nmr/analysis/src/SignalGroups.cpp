// Noise, peak regions and signal groups of a measured spectrum.
#include "nmr/analysis/SignalGroups.h"

#include <algorithm>
#include <cstdlib>

namespace nmr::analysis {

namespace {

// A gap never grows beyond this many points: the point after it counts as in
// a peak.
constexpr int32_t kLongestGap = 32000;

struct Block {
    int32_t min = 0;
    int32_t max = 0;
};

Block Extremes(const std::vector<int16_t>& y, std::size_t from, std::size_t count)
{
    Block b{y[from], y[from]};
    for (std::size_t i = from; i < from + count; ++i) {
        b.min = std::min<int32_t>(b.min, y[i]);
        b.max = std::max<int32_t>(b.max, y[i]);
    }
    return b;
}

bool InPeak(const MeasuredSpectrum& s, const AnalysisMode& mode, const NoiseLevels& noise, int32_t k)
{
    int32_t y = s.y[static_cast<std::size_t>(k)];
    if (mode.proton)
        return static_cast<float>(y) >
               static_cast<float>(noise.threshold + noise.baseline) + static_cast<float>(k) * noise.slope;
    return y > noise.upper || y < noise.lower;
}

// The value a point adds to its group's integral.
double PointValue(const AnalysisMode& mode, const NoiseLevels& noise, int32_t y)
{
    if (mode.proton) return y < 0 ? 0.0 : y / 1000.0;
    if (mode.method == 2) return (y > noise.lower && y < noise.upper) ? 0.0 : y / 1000.0;
    return y < noise.upper ? 0.0 : y / 1000.0;
}

}  // namespace

NoiseLevels EstimateNoise(const MeasuredSpectrum& s, const AnalysisMode& mode)
{
    NoiseLevels noise;
    std::size_t n = s.y.size();
    if (n == 0) return noise;
    // Two blocks of a 32nd of the points each, at the start and at the end;
    // a spectrum of fewer than 32 points has blocks of one point.
    std::size_t blockLength = std::max<std::size_t>(1, n / 32);
    Block first = Extremes(s.y, 0, blockLength);
    if (mode.proton) {
        Block last = Extremes(s.y, n - blockLength, blockLength);
        noise.baseline = (first.min + first.max) / 2;
        noise.threshold = 15 * (((last.max - last.min) + (first.max - first.min)) / 2);
        noise.slope = static_cast<float>(last.max - first.max) / static_cast<float>(n);
    } else {
        noise.threshold = (first.max - first.min) / 2;
        noise.upper = first.max + noise.threshold;
        noise.lower = first.min - noise.threshold;
    }
    return noise;
}

std::vector<PeakRun> FindPeakRegions(const MeasuredSpectrum& s, const AnalysisMode& mode, const NoiseLevels& noise)
{
    std::vector<PeakRun> runs;
    if (s.y.empty()) return runs;
    runs.push_back({0, 1, 0});
    bool inRun = true;
    int32_t gap = 0;
    for (int32_t k = 1; k < static_cast<int32_t>(s.y.size()); ++k) {
        if (!InPeak(s, mode, noise, k) && gap < kLongestGap) {
            inRun = false;
            ++gap;
            continue;
        }
        // 13C: a peak point of the other sign than the point before starts
        // a run of its own, so positive and negative peaks are told apart.
        bool signChange = !mode.proton && static_cast<int32_t>(s.y[k - 1]) * s.y[k] < 0;
        if (inRun && !signChange) {
            ++runs.back().length;
        } else {
            runs.push_back({k, 1, gap + (signChange ? 1 : 0)});
            inRun = true;
            gap = 0;
        }
    }
    return runs;
}

std::vector<SignalGroup> FindSignalGroups(const MeasuredSpectrum& s, const AnalysisMode& mode,
                                          const NoiseLevels& noise, const std::vector<PeakRun>& runs, double minGap)
{
    std::vector<SignalGroup> groups;
    if (runs.empty()) return groups;
    double dx = s.Dx();
    std::size_t first = 0;
    auto close = [&](std::size_t end) {
        SignalGroup g;
        g.firstRun = first;
        g.endRun = end;
        double integral = 0.0;
        for (std::size_t r = first; r < end; ++r) {
            for (int32_t k = runs[r].start; k < runs[r].start + runs[r].length; ++k) {
                int32_t y = s.y[static_cast<std::size_t>(k)];
                if (IsSolventPoint(mode.proton, s.solvent, PointPosition(s, k))) continue;
                integral += PointValue(mode, noise, y);
                g.height = std::max(g.height, std::abs(y));
            }
        }
        g.positive = integral >= 0.0;
        g.integral = static_cast<float>(g.positive ? integral : -integral);
        const PeakRun& last = runs[end - 1];
        g.startShift = static_cast<float>(0.1 * PointPosition(s, runs[first].start));
        g.endShift = static_cast<float>(0.1 * PointPosition(s, last.start + last.length));
        groups.push_back(g);
        first = end;
    };
    for (std::size_t r = 1; r < runs.size(); ++r) {
        if (runs[r].gapBefore * dx >= minGap) close(r);
    }
    close(runs.size());
    return groups;
}

}  // namespace nmr::analysis
