// Lines of a 1H signal group and the singlet, doublet and triplet patterns
// among them.
#include "ProtonLines.h"

#include <cmath>

namespace nmr::analysis {

namespace {

// The lines of one run of points. The climb and the descent follow the
// ordinates as read; heights and areas are taken above the baseline.
void PickRunLines(const MeasuredSpectrum& s, const NoiseLevels& noise, const PeakRun& run,
                  std::vector<SpectrumLine>& lines)
{
    const double dx = s.Dx();
    const int32_t length = run.length;
    auto y = [&](int32_t j) { return static_cast<int32_t>(s.y[static_cast<std::size_t>(run.start + j)]); };
    auto above = [&](int32_t j) { return noise.AboveBaseline(s, run.start + j); };
    int32_t j = 0;
    int32_t previous = 0;
    while (j < length) {
        SpectrumLine line;
        auto take = [&](int32_t point) {
            if (above(point) > 0.0) line.area += above(point) / 1000.0;
        };
        // Climb to the maximum; when the first point lies below the value
        // the climb starts from, it is the line's top.
        int32_t top = j;
        do {
            previous = y(j);
            take(j);
            top = j++;
        } while (j < length && y(j) >= previous);
        // Descend, then take one point more.
        while (j < length && y(j) <= previous) {
            previous = y(j);
            take(j++);
        }
        if (j < length) take(j++);

        line.height = static_cast<int32_t>(std::lround(above(top)));
        line.position = PointPosition(s, run.start + top) * 0.001;
        const int32_t third = line.height / 3;
        int32_t left = top - 1;
        while (left >= 0 && above(left) > third) --left;
        int32_t right = top + 1;
        while (right < length && above(right) > third) ++right;
        line.width = (right - left - 1) * dx * 0.001;
        lines.push_back(line);
    }
}

bool Ratio(double a, double b, double low, double high)
{
    if (b == 0.0) return false;
    double r = a / b;
    return r >= low && r <= high;
}

bool IsSinglet(const std::vector<SpectrumLine>& lines, std::size_t k, double unit, double maxDist, int frequency)
{
    const SpectrumLine& line = lines[k];
    std::size_t other = 0;
    return line.area <= 10.0 * unit && line.area >= 0.4 * unit && line.width * frequency <= 8.8 &&
           !NeighbourBefore(lines, unit, maxDist, k, 10, other) && !NeighbourAfter(lines, unit, maxDist, k, 10, other);
}

// Line k as the right (upfield) line of a doublet; j becomes the left line.
bool IsDoublet(const std::vector<SpectrumLine>& lines, std::size_t k, double unit, double maxDist, std::size_t& j)
{
    std::size_t other = 0;
    if (lines[k].area < 0.2 * unit) return false;
    if (NeighbourAfter(lines, unit, maxDist, k, 10, other)) return false;
    if (!NeighbourBefore(lines, unit, maxDist, k, 5, j) || lines[j].type != LineType::None) return false;
    if (lines[j].area < 0.2 * unit) return false;
    if (!Ratio(lines[j].height, lines[k].height, 0.2, INFINITY) || !Ratio(lines[k].height, lines[j].height, 0.2, INFINITY))
        return false;
    if (NeighbourBefore(lines, unit, maxDist, j, 10, other)) return false;
    double coupling = lines[j].position - lines[k].position;
    return coupling > 0.0 && lines[k].width / coupling <= 3.0 && lines[j].width / coupling <= 3.0;
}

// Line k as the centre of a triplet with the outer lines j1 and j2.
bool IsTriplet(const std::vector<SpectrumLine>& lines, std::size_t k, double unit, double maxDist, std::size_t& j1,
               std::size_t& j2)
{
    std::size_t other = 0;
    if (lines[k].area < 0.2 * unit) return false;
    if (!NeighbourBefore(lines, unit, maxDist, k, 5, j1) || !NeighbourAfter(lines, unit, maxDist, k, 5, j2))
        return false;
    if (lines[j1].type != LineType::None || lines[j2].type != LineType::None) return false;
    if (lines[j1].area < 0.1 * unit || lines[j2].area < 0.1 * unit) return false;
    if (NeighbourBefore(lines, unit, maxDist, j1, 4, other) || NeighbourAfter(lines, unit, maxDist, j2, 4, other))
        return false;
    if (!Ratio(lines[j1].height, lines[k].height, 0.25, 0.75) || !Ratio(lines[j2].height, lines[k].height, 0.25, 0.75))
        return false;
    return Ratio(lines[j1].position - lines[k].position, lines[k].position - lines[j2].position, 0.5, 1.5);
}

bool StandsOut(const std::vector<SpectrumLine>& lines, double u, std::size_t k, std::size_t j, int divisor)
{
    return lines[j].height > lines[k].height / divisor || lines[j].area > u / 3.0;
}

}  // namespace

std::vector<SpectrumLine> PickLines(const MeasuredSpectrum& spectrum, const NoiseLevels& noise,
                                    const std::vector<PeakRun>& runs, const SignalGroup& group)
{
    std::vector<SpectrumLine> lines;
    for (std::size_t r = group.firstRun; r < group.endRun; ++r) PickRunLines(spectrum, noise, runs[r], lines);
    return lines;
}

bool NeighbourBefore(const std::vector<SpectrumLine>& lines, double u, double maxDist, std::size_t k, int divisor,
                     std::size_t& neighbour)
{
    for (std::size_t j = k; j-- > 0;) {
        if (std::fabs(lines[j].position - lines[k].position) > maxDist) return false;
        if (StandsOut(lines, u, k, j, divisor)) {
            neighbour = j;
            return true;
        }
    }
    return false;
}

bool NeighbourAfter(const std::vector<SpectrumLine>& lines, double u, double maxDist, std::size_t k, int divisor,
                    std::size_t& neighbour)
{
    for (std::size_t j = k + 1; j < lines.size(); ++j) {
        if (std::fabs(lines[j].position - lines[k].position) > maxDist) return false;
        if (StandsOut(lines, u, k, j, divisor)) {
            neighbour = j;
            return true;
        }
    }
    return false;
}

void ClassifyLines(std::vector<SpectrumLine>& lines, double unit, double maxDist, int frequency)
{
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].type == LineType::None && IsSinglet(lines, k, unit, maxDist, frequency))
            lines[k].type = LineType::Singlet;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t j = 0;
        if (lines[k].type != LineType::None || !IsDoublet(lines, k, unit, maxDist, j)) continue;
        double coupling = lines[j].position - lines[k].position;
        lines[j].type = lines[k].type = LineType::Doublet;
        lines[j].coupling = lines[k].coupling = coupling;
        lines[j].last = k;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t j1 = 0;
        std::size_t j2 = 0;
        if (lines[k].type != LineType::None || !IsTriplet(lines, k, unit, maxDist, j1, j2)) continue;
        lines[j1].type = lines[k].type = lines[j2].type = LineType::Triplet;
        lines[j1].coupling = lines[k].coupling = lines[j1].position - lines[k].position;
        lines[j2].coupling = lines[k].position - lines[j2].position;
        lines[j1].centre = k;
        lines[j1].last = j2;
    }
}

}  // namespace nmr::analysis
