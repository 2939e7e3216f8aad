// Synthetic NMR spectra for the tests: Lorentzian lines at known shifts with
// known areas, first-order multiplets, and seeded noise; as the measured
// spectrum the reader would make of them, or as a JCAMP-DX file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JcampWriter.h"
#include "nmr/analysis/MeasuredPoints.h"

namespace nmrtest {

class SyntheticNmr {
public:
    // points is the file's NPOINTS; point 0 lies at firstPpm and the file's
    // last point at lastPpm.
    SyntheticNmr(double frequency, double firstPpm, double lastPpm, int32_t points);

    // A Lorentzian line of the area (in nuclei) and full width at half
    // height in Hz; a negative area gives a negative peak.
    SyntheticNmr& Line(double ppm, double area, double widthHz = 1.0);

    // A first-order multiplet of the nuclei coupled to n equivalent
    // neighbours: n + 1 lines J Hz apart with binomial areas.
    SyntheticNmr& Multiplet(double ppm, double nuclei, int neighbours, double jHz, double widthHz = 1.0);

    // Uniform noise of this amplitude in stored ordinate units (the largest
    // peak is about 500 units high).
    SyntheticNmr& Noise(double amplitude, unsigned seed);

    SyntheticNmr& Solvent(nmr::analysis::Solvent solvent);

    // Raw ordinates of the file's points.
    std::vector<int64_t> Raw() const;

    // The spectrum as the reader makes it from the file of Jcamp().
    nmr::analysis::MeasuredSpectrum Measured(int method) const;

    JcampSpectrum Jcamp() const;

private:
    struct Peak {
        double ppm;
        double area;
        double widthHz;
    };
    double frequency_;
    double firstPpm_;
    double lastPpm_;
    int32_t points_;
    double noise_ = 0.0;
    unsigned seed_ = 1;
    nmr::analysis::Solvent solvent_ = nmr::analysis::Solvent::None;
    std::vector<Peak> peaks_;
};

}  // namespace nmrtest
