// Synthetic NMR spectra for the tests.
#include "SyntheticNmr.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace nmrtest {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRawPerUnit = 1000.0;  // raw ordinate of one stored unit

const char* SolventName(nmr::analysis::Solvent s)
{
    switch (s) {
    case nmr::analysis::Solvent::Dmso: return "DMSO-d6";
    case nmr::analysis::Solvent::Cdcl3: return "CDCl3";
    case nmr::analysis::Solvent::Cd3od: return "CD3OD";
    default: return "";
    }
}

}  // namespace

SyntheticNmr::SyntheticNmr(double frequency, double firstPpm, double lastPpm, int32_t points)
    : frequency_(frequency), firstPpm_(firstPpm), lastPpm_(lastPpm), points_(points)
{
}

SyntheticNmr& SyntheticNmr::Line(double ppm, double area, double widthHz)
{
    peaks_.push_back({ppm, area, widthHz});
    return *this;
}

SyntheticNmr& SyntheticNmr::Multiplet(double ppm, double nuclei, int neighbours, double jHz, double widthHz)
{
    std::vector<double> weights{1.0};
    for (int n = 0; n < neighbours; ++n) {
        std::vector<double> next(weights.size() + 1, 0.0);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            next[i] += weights[i];
            next[i + 1] += weights[i];
        }
        weights = next;
    }
    double total = std::pow(2.0, neighbours);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        double offsetHz = (static_cast<double>(i) - neighbours / 2.0) * jHz;
        Line(ppm + offsetHz / frequency_, nuclei * weights[i] / total, widthHz);
    }
    return *this;
}

SyntheticNmr& SyntheticNmr::Multiplet(double ppm, double nuclei, const std::vector<Coupling>& couplings,
                                      double widthHz)
{
    // Offsets (Hz) and weights of the lines, split by one partner at a time.
    std::vector<std::pair<double, double>> lines{{0.0, 1.0}};
    for (const Coupling& c : couplings) {
        for (int n = 0; n < c.count; ++n) {
            std::vector<double> steps = c.spinOne ? std::vector<double>{-1.0, 0.0, 1.0}
                                                  : std::vector<double>{-0.5, 0.5};
            std::vector<std::pair<double, double>> next;
            for (const auto& [offset, weight] : lines) {
                for (double step : steps) next.push_back({offset + step * c.jHz, weight / steps.size()});
            }
            lines = std::move(next);
        }
    }
    // Lines of equal offset are one line.
    std::sort(lines.begin(), lines.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& line : lines) {
        if (!merged.empty() && std::fabs(merged.back().first - line.first) < 1e-9) merged.back().second += line.second;
        else merged.push_back(line);
    }
    for (const auto& [offsetHz, weight] : merged) Line(ppm + offsetHz / frequency_, nuclei * weight, widthHz);
    return *this;
}

SyntheticNmr& SyntheticNmr::Noise(double amplitude, unsigned seed)
{
    noise_ = amplitude;
    seed_ = seed;
    return *this;
}

SyntheticNmr& SyntheticNmr::GaussianNoise(double sigma, unsigned seed)
{
    noise_ = sigma;
    gaussian_ = true;
    seed_ = seed;
    return *this;
}

SyntheticNmr& SyntheticNmr::Baseline(std::function<double(double ppm)> baseline)
{
    baseline_ = std::move(baseline);
    return *this;
}

std::vector<double> SyntheticNmr::LinePositions() const
{
    std::vector<double> positions;
    for (const Peak& p : peaks_) positions.push_back(p.ppm);
    return positions;
}

SyntheticNmr& SyntheticNmr::Solvent(nmr::analysis::Solvent solvent)
{
    solvent_ = solvent;
    return *this;
}

std::vector<int64_t> SyntheticNmr::Raw() const
{
    double stepPpm = (lastPpm_ - firstPpm_) / (points_ - 1);
    std::vector<double> signal(static_cast<std::size_t>(points_), 0.0);
    for (const Peak& p : peaks_) {
        double gamma = p.widthHz / 2.0;                   // half width in Hz
        double height = p.area / (kPi * gamma) * std::fabs(stepPpm) * frequency_;  // sums to the area over the points
        for (int32_t i = 0; i < points_; ++i) {
            double dHz = (firstPpm_ + i * stepPpm - p.ppm) * frequency_;
            signal[static_cast<std::size_t>(i)] += height / (1.0 + (dHz / gamma) * (dHz / gamma));
        }
    }
    double largest = 0.0;
    for (double v : signal) largest = std::max(largest, std::fabs(v));
    double scale = largest > 0.0 ? 500.0 / largest : 1.0;
    std::mt19937 rng(seed_);
    std::uniform_real_distribution<double> noise(-noise_, noise_);
    std::normal_distribution<double> gaussian(0.0, noise_ > 0.0 ? noise_ : 1.0);
    std::vector<int64_t> raw;
    raw.reserve(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        double v = signal[i] * scale;
        if (noise_ > 0.0) v += gaussian_ ? gaussian(rng) : noise(rng);
        if (baseline_) v += baseline_(firstPpm_ + static_cast<double>(i) * stepPpm);
        raw.push_back(std::llround(v * kRawPerUnit));
    }
    return raw;
}

JcampSpectrum SyntheticNmr::Jcamp() const
{
    JcampSpectrum s;
    s.solvent = SolventName(solvent_);
    s.frequency = frequency_;
    s.offset = firstPpm_;
    s.firstX = firstPpm_ * frequency_;
    s.lastX = lastPpm_ * frequency_;
    s.y = Raw();
    return s;
}

nmr::analysis::MeasuredSpectrum SyntheticNmr::Measured(int method) const
{
    JcampSpectrum file = Jcamp();
    int scale = nmr::analysis::AxisScale(method);
    nmr::analysis::MeasuredSpectrum m;
    m.nPoints = points_ - 1;
    m.firstX = static_cast<int16_t>(std::trunc(scale * firstPpm_));
    m.lastX = static_cast<int16_t>(std::trunc(scale * (firstPpm_ - (file.firstX - file.lastX) / frequency_)));
    m.solvent = solvent_;
    m.frequency = static_cast<int16_t>(frequency_);
    m.y = ExpectedOrdinates(file, method);
    return m;
}

}  // namespace nmrtest
