// Analysis of a measured 13C spectrum: carbons per signal group and their
// nuclei.
#include "nmr/analysis/CarbonAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "nmr/analysis/SignalGroups.h"
#include "nmr/analysis/SolventWindows.h"
#include "nmr/engine/NmrCodes.h"

namespace nmr::analysis {

namespace {

// The least half width of the noise band that a signal must clear twice, in
// ordinate units: the ordinates are whole numbers, so a nearly clean
// spectrum reads a band of a unit or two.
constexpr int32_t kLeastNoiseBand = 2;

// A group whose highest point rises less than twice the noise band above
// the baseline is no signal: in a clean spectrum a bowed baseline strays a
// unit or two from its running median, past a band that narrow, and such a
// stretch would count as a carbon of its own.
bool IsFaint(const SignalGroup& group, const NoiseLevels& noise)
{
    const int32_t band = std::max({noise.upper, -noise.lower, kLeastNoiseBand});
    return group.height < 2 * band;
}

// Carbons per group from the mean integral of one carbon. A group at the
// window's edge, or one that is faint, is no signal and gets none.
void CarbonGroupCounts(std::vector<SignalGroup>& groups, const NoiseLevels& noise, const SolventWindows& solvent,
                       int nuclei)
{
    std::vector<bool> signal(groups.size(), false);
    for (std::size_t g = 1; g < groups.size(); ++g) signal[g] = !groups[g].windowEdge && !IsFaint(groups[g], noise);
    double sum = 0.0;
    for (std::size_t g = 1; g < groups.size(); ++g)
        if (signal[g] && !solvent.Group(groups[g].startShift, groups[g].endShift)) sum += groups[g].integral;
    double u = nuclei > 0 ? sum / nuclei : 0.0;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        if (!signal[g]) {
            groups[g].nCarbons = 0;
            continue;
        }
        if (u == 0.0) {
            groups[g].nCarbons = 1;
            continue;
        }
        double q = groups[g].integral / u;
        double r = std::trunc(q);
        double f = q - r;
        double n = f < 0.5 ? r : r + 1.0;
        if (n == 0.0 && f >= 0.05) n = 1.0;
        groups[g].nCarbons = static_cast<int32_t>(std::min(n, 1e9));
    }
}

// Places the group's carbons where its running integral reaches
// (k - 0.5) x the integral of one carbon.
void CarbonGroupSignals(ShiftLists& lists, const MeasuredSpectrum& s, const std::vector<PeakRun>& runs,
                        const NoiseLevels& noise, const SolventWindows& solvent, const SignalGroup& group,
                        int method)
{
    // A group without integral has nothing to share out (and a share of 0
    // would place nuclei without end).
    if (group.nCarbons < 1) return;
    double p = group.integral / group.nCarbons;
    if (!(p > 0.0)) return;
    int shiftClass = method == NmrMethod::CarbonByParity ? (group.positive ? 0 : 1) : kUndeterminedClass;
    double a = 0.0;
    bool open = true;
    for (std::size_t r = group.firstRun; r < group.endRun; ++r) {
        for (int32_t k = runs[r].start; k < runs[r].start + runs[r].length; ++k) {
            int32_t y = noise.Residual(s, k);  // above the local baseline
            double x = PointPosition(s, k);
            double value = 0.0;
            if (method == NmrMethod::CarbonByParity) {
                if (y >= noise.upper || y <= noise.lower) value = std::abs(y) / 1000.0;
            } else if (y >= noise.upper) {
                value = y / 1000.0;
            }
            if (solvent.Point(x)) value = 0.0;
            a += value;
            if (!open && a >= p) {
                open = true;
                a -= p;
            }
            if (open && a >= 0.5 * p) {
                int16_t shift = static_cast<int16_t>(std::trunc((x + 5.0) / 10.0));
                lists.Insert(shiftClass, shift);
                open = false;
                for (; a >= 1.5 * p; a -= p) lists.Insert(shiftClass, shift);
            }
        }
    }
}

}  // namespace

NmrErrorCode AnalyzeCarbonSpectrum(ShiftLists& lists, const MeasuredSpectrum& spectrum, int nuclei, int method)
{
    if (spectrum.nPoints < 1 || spectrum.frequency < 1) return NmrErrorCode::Success;
    try {
        AnalysisMode mode{false, method};
        NoiseLevels noise = EstimateNoise(spectrum, mode);
        std::vector<PeakRun> runs = FindPeakRegions(spectrum, mode, noise);
        // Method 2 separates at every gap; otherwise gaps of 10 Hz separate.
        double minGap = method == NmrMethod::CarbonByParity ? spectrum.Dx() : 1000.0 / spectrum.frequency;
        std::vector<SignalGroup> groups = FindSignalGroups(spectrum, mode, noise, runs, minGap);
        const SolventWindows solvent(false, spectrum.solvent, spectrum.frequency);
        CarbonGroupCounts(groups, noise, solvent, nuclei);
        for (std::size_t g = 1; g < groups.size(); ++g)
            CarbonGroupSignals(lists, spectrum, runs, noise, solvent, groups[g], method);
        return NmrErrorCode::Success;
    } catch (const std::bad_alloc&) {
        return NmrErrorCode::OutOfMemory;
    }
}

}  // namespace nmr::analysis
