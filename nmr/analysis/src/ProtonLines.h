// The lines of a 1H signal group and their multiplet patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nmr/analysis/MeasuredPoints.h"
#include "nmr/analysis/SignalGroups.h"

namespace nmr::analysis {

enum class LineType { None = 0, Singlet = 1, Doublet = 2, Triplet = 3 };

struct SpectrumLine {
    int32_t height = 0;     // its largest ordinate above the baseline, rounded
    double position = 0.0;  // ppm of its largest ordinate
    double area = 0.0;      // sum of its points' heights above the baseline / 1000
    double width = 0.0;     // ppm: width at one third of the height
    LineType type = LineType::None;
    double coupling = 0.0;  // ppm to the partner line (doublets, triplets)
    // On the first line of a doublet or triplet: the centre line (a
    // triplet's) and the pattern's last line.
    std::size_t centre = 0;
    std::size_t last = 0;
};

// Splits each run of the group into lines: climb to a maximum, descend, and
// take one point more.
std::vector<SpectrumLine> PickLines(const MeasuredSpectrum& spectrum, const NoiseLevels& noise,
                                    const std::vector<PeakRun>& runs, const SignalGroup& group);

// Marks singlets, then doublets, then triplets; unit is the integral of one
// hydrogen, maxDist the farthest distance of partner lines in ppm.
void ClassifyLines(std::vector<SpectrumLine>& lines, double unit, double maxDist, int frequency);

// The nearest line before (or after) line k that stands out against it:
// higher than height(k) / divisor or with an area above u / 3, and not
// farther than maxDist. Returns false when there is none.
bool NeighbourBefore(const std::vector<SpectrumLine>& lines, double u, double maxDist, std::size_t k, int divisor,
                     std::size_t& neighbour);
bool NeighbourAfter(const std::vector<SpectrumLine>& lines, double u, double maxDist, std::size_t k, int divisor,
                    std::size_t& neighbour);

}  // namespace nmr::analysis
