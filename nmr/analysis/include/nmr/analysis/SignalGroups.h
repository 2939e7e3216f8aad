// The preparation both spectrum analyses share: the noise of the spectrum,
// the stretches of points that stand out of it (peak regions), and signal
// groups of neighbouring peak regions with their integral, height and shift
// range. Points in the residual signal of the solvent (or TMS) count for
// neither integrals nor heights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nmr/analysis/MeasuredPoints.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr::analysis {

// What is analysed: 1H (method 0), or 13C with the host's method (1, 2 or
// 3; 2 shows the parity of the attached hydrogens as the sign of the peaks).
struct AnalysisMode {
    bool proton = true;
    int method = 0;
};

// Noise values of the spectrum, measured where it holds no signal: for 1H
// the straight baseline through the quiet ends (its level at point 0 and its
// slope per point) and the height a peak must rise above it; for 13C the
// local baseline of every point and the band [lower, upper] around it that
// holds the noise.
struct NoiseLevels {
    double baseline = 0.0;
    double slope = 0.0;
    int32_t threshold = 0;
    int32_t upper = 0;
    int32_t lower = 0;
    std::vector<int32_t> localBaseline;  // 13C: one per point; empty: 0 everywhere

    // 13C: a point's ordinate above its local baseline.
    int32_t Residual(const MeasuredSpectrum& spectrum, int64_t k) const
    {
        int32_t y = spectrum.y[static_cast<std::size_t>(k)];
        return localBaseline.empty() ? y : y - localBaseline[static_cast<std::size_t>(k)];
    }

    // 1H: a point's ordinate above the straight baseline. Integrals, heights
    // and line areas are measured from there, so that a baseline that lies
    // off zero adds nothing to them and takes nothing from them.
    double AboveBaseline(const MeasuredSpectrum& spectrum, int64_t k) const
    {
        return spectrum.y[static_cast<std::size_t>(k)] - (baseline + static_cast<double>(k) * slope);
    }
};

// A stretch of consecutive points in a peak. gapBefore is the gap that
// separates it from the run before, in points, as signal groups count it: a
// run that starts with a change of sign (13C) counts one point more than
// were skipped, so that positive and negative peaks never share a group.
struct PeakRun {
    int32_t start = 0;
    int32_t length = 0;
    int32_t gapBefore = 0;
};

struct SignalGroup {
    int32_t nCarbons = 0;      // 13C: nuclei given to the group
    int32_t nNuclei = 0;       // 1H: nuclei given to the group
    int32_t height = 0;        // largest |ordinate| of the group's non-solvent points
    float integral = 0.0f;     // sum of the counted point values, made positive
    bool positive = true;      // the summed integral was not negative
    float startShift = 0.0f;   // position of the first point x 0.1 (1H 0.01 ppm, 13C 0.1 ppm)
    float endShift = 0.0f;     // position one point past the last point x 0.1
    std::size_t firstRun = 0;  // the group's runs: [firstRun, endRun)
    std::size_t endRun = 0;
    bool windowEdge = false;   // it runs to the last point: an artefact of the window's edge, no signal
};

// Position of point i in analysis units.
inline double PointPosition(const MeasuredSpectrum& spectrum, int64_t i)
{
    return spectrum.firstX - static_cast<double>(i) * static_cast<double>(spectrum.Dx());
}

// The noise of the spectrum from the quiet ones of its 32 blocks: 1H the
// baseline through the mean levels of the first and the last quiet block
// and the threshold from the noise range of all quiet blocks; 13C from the
// first quiet block, around the running median of the points. A 13C spectrum
// whose first block is quiet gets that block's values.
NoiseLevels EstimateNoise(const MeasuredSpectrum& spectrum, const AnalysisMode& mode);

// The peak regions; the first run always begins with point 0.
std::vector<PeakRun> FindPeakRegions(const MeasuredSpectrum& spectrum, const AnalysisMode& mode,
                                     const NoiseLevels& noise);

// Gathers the runs into groups: a gap at least minGap wide (in position
// units) ends a group. Group 0 always holds point 0; a group that runs to the
// last point is marked as the window's edge. A 1H group's integral runs over
// all its points from its first run to its last and half of minGap beyond
// (not into a solvent window), measured from the baseline; a 13C group's
// over the points of its runs.
std::vector<SignalGroup> FindSignalGroups(const MeasuredSpectrum& spectrum, const AnalysisMode& mode,
                                          const NoiseLevels& noise, const std::vector<PeakRun>& runs, double minGap);

}  // namespace nmr::analysis
