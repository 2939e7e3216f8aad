// Peak regions and signal groups of a measured spectrum.
#include "nmr/analysis/SignalGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "nmr/analysis/SolventWindows.h"
#include "nmr/engine/NmrCodes.h"

namespace nmr::analysis {

namespace {

// A gap never grows beyond this many points: the point after it counts as in
// a peak.
constexpr int32_t kLongestGap = 32000;

bool InPeak(const MeasuredSpectrum& s, const AnalysisMode& mode, const NoiseLevels& noise, int32_t k)
{
    if (mode.proton) return noise.AboveBaseline(s, k) > noise.threshold;
    int32_t r = noise.Residual(s, k);
    return r > noise.upper || r < noise.lower;
}

// 13C: the value a point adds to its group's integral; r is its distance
// from the local baseline.
double CarbonPointValue(const AnalysisMode& mode, const NoiseLevels& noise, int32_t r)
{
    if (mode.method == NmrMethod::CarbonByParity) return (r > noise.lower && r < noise.upper) ? 0.0 : r / 1000.0;
    return r < noise.upper ? 0.0 : r / 1000.0;
}

// 1H: the group's points and the points around them. A line's wings reach
// far below the peak threshold, and the points between its runs belong to
// its lines too: an integral of the runs' points alone would keep a share of
// each line that depends on where the threshold cuts it, and with it on the
// noise and on any offset of the ordinates. The group's integral therefore
// runs over all points from its first run to its last, and on each side up
// to half the least gap that separates groups, so that two groups never
// share a point. The wings of a solvent's residual line are the solvent's:
// a side whose outermost run point is a solvent point is not widened, and no
// side is widened into a solvent window.
struct ProtonSpan {
    int32_t first = 0;
    int32_t end = 0;
};

ProtonSpan GroupSpan(const MeasuredSpectrum& s, const SolventWindows& solvent, const std::vector<PeakRun>& runs,
                     std::size_t first, std::size_t end, double minGap)
{
    const int32_t n = static_cast<int32_t>(s.y.size());
    // A spectrum whose axis does not fall (never one the reader makes) gets
    // no margin.
    const double dx = s.Dx();
    const int32_t margin = dx > 0.0 ? static_cast<int32_t>(std::min<double>(n, std::floor(minGap / 2.0 / dx))) : 0;
    auto solventPoint = [&](int32_t k) { return solvent.Point(PointPosition(s, k)); };
    ProtonSpan span{runs[first].start, runs[end - 1].start + runs[end - 1].length};
    if (!solventPoint(span.first)) {
        const int32_t limit = std::max(0, span.first - margin);
        while (span.first > limit && !solventPoint(span.first - 1)) --span.first;
    }
    if (!solventPoint(span.end - 1)) {
        const int32_t limit = std::min(n, span.end + margin);
        while (span.end < limit && !solventPoint(span.end)) ++span.end;
    }
    return span;
}

// The 1H integral over the span: the points' heights above the baseline,
// those below it included, so that the noise adds as much as it takes. A
// span whose sum falls below the baseline holds no signal.
double ProtonIntegral(const MeasuredSpectrum& s, const NoiseLevels& noise, const SolventWindows& solvent,
                      ProtonSpan span)
{
    double integral = 0.0;
    for (int32_t k = span.first; k < span.end; ++k)
        if (!solvent.Point(PointPosition(s, k))) integral += noise.AboveBaseline(s, k) / 1000.0;
    return std::max(0.0, integral);
}

}  // namespace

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
        bool signChange = !mode.proton && noise.Residual(s, k - 1) * noise.Residual(s, k) < 0;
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
    const SolventWindows solvent(mode.proton, s.solvent, s.frequency);
    double dx = s.Dx();
    std::size_t first = 0;
    auto close = [&](std::size_t end) {
        SignalGroup g;
        g.firstRun = first;
        g.endRun = end;
        double integral = 0.0;
        for (std::size_t r = first; r < end; ++r) {
            for (int32_t k = runs[r].start; k < runs[r].start + runs[r].length; ++k) {
                if (solvent.Point(PointPosition(s, k))) continue;
                int32_t height = 0;
                if (mode.proton) {
                    height = static_cast<int32_t>(std::lround(std::fabs(noise.AboveBaseline(s, k))));
                } else {
                    int32_t residual = noise.Residual(s, k);
                    integral += CarbonPointValue(mode, noise, residual);
                    height = std::abs(residual);
                }
                g.height = std::max(g.height, height);
            }
        }
        if (mode.proton) integral = ProtonIntegral(s, noise, solvent, GroupSpan(s, solvent, runs, first, end, minGap));
        g.positive = integral >= 0.0;
        g.integral = static_cast<float>(g.positive ? integral : -integral);
        const PeakRun& last = runs[end - 1];
        g.startShift = static_cast<float>(0.1 * PointPosition(s, runs[first].start));
        g.endShift = static_cast<float>(0.1 * PointPosition(s, last.start + last.length));
        g.windowEdge = !groups.empty() && last.start + last.length == static_cast<int32_t>(s.y.size());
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
