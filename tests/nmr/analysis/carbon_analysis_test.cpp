// Tests of the 13C spectrum analysis on synthetic spectra: carbons per
// group, their shifts, and the sign classes of method 2.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SignalRows.h"
#include "SyntheticNmr.h"
#include "nmr/analysis/CarbonAnalysis.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::SyntheticNmr;

namespace {

using Row = nmrtest::SignalRow;

// A 100 MHz spectrum from 220 to -10 ppm with noise in the stored ordinates.
SyntheticNmr Carbon100(unsigned seed = 1)
{
    SyntheticNmr s(100.0, 220.0, -10.0, 32768);
    s.Noise(1.5, seed);
    return s;
}

std::vector<Row> Rows(const SyntheticNmr& s, int nuclei, int method)
{
    ShiftLists lists;
    EXPECT_EQ(AnalyzeCarbonSpectrum(lists, s.Measured(method), nuclei, method), NmrErrorCode::Success);
    return nmrtest::RowsOf(lists, 1);
}

// Shifts within 0.1 ppm.
void ExpectRows(const std::vector<Row>& rows, const std::vector<Row>& expected)
{
    nmrtest::ExpectRows(rows, expected, 0.101);
}

// Ethyl acetate in CDCl3: C=O and OCH2 positive, the two CH3 negative (as
// method 2 spectra show them), the solvent at 77.0 ppm.
SyntheticNmr EthylAcetate(bool signs, unsigned seed)
{
    double sign = signs ? -1.0 : 1.0;
    SyntheticNmr s = Carbon100(seed);
    s.Solvent(Solvent::Cdcl3).Line(171.1, 1.0, 2.0).Line(60.5, 1.0, 2.0).Line(21.0, sign, 2.0).Line(14.2, sign, 2.0)
        .Line(77.0, 3.0, 2.0);
    return s;
}

}  // namespace

TEST(CarbonAnalysisTest, MethodsOneAndThreeGiveUndeterminedRows)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        for (int method : {1, 3}) {
            ExpectRows(Rows(EthylAcetate(false, seed), 4, method),
                       {{171.1, 1, 100}, {60.5, 1, 100}, {21.0, 1, 100}, {14.2, 1, 100}});
        }
    }
}

TEST(CarbonAnalysisTest, MethodTwoSortsBySign)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ExpectRows(Rows(EthylAcetate(true, seed), 4, 2), {{171.1, 1, 0}, {60.5, 1, 0}, {21.0, 1, 1}, {14.2, 1, 1}});
    }
}

// Equivalent carbons: one peak of twice the unit integral gives two nuclei
// at one shift, one row of 2; a small peak still counts as one carbon.
TEST(CarbonAnalysisTest, CarbonsPerPeakFollowTheIntegrals)
{
    SyntheticNmr isopropanol = Carbon100().Line(64.0, 1.0, 2.0).Line(25.3, 2.0, 2.0);
    ExpectRows(Rows(isopropanol, 3, 1), {{64.0, 1, 100}, {25.3, 2, 100}});

    SyntheticNmr three = Carbon100().Line(130.0, 3.0, 2.0).Line(40.0, 1.0, 2.0);
    ExpectRows(Rows(three, 4, 1), {{130.0, 3, 100}, {40.0, 1, 100}});

    // A peak of 0.1 of one carbon's integral (0.06 of the unit after the
    // unit takes it in).
    SyntheticNmr small = Carbon100().Line(150.0, 1.0, 2.0).Line(100.0, 1.0, 2.0).Line(50.0, 0.1, 2.0);
    ExpectRows(Rows(small, 3, 1), {{150.0, 1, 100}, {100.0, 1, 100}, {50.0, 1, 100}});
}

// A structure without carbons gives every group one carbon; a group with
// nothing to integrate (the solvent's) gives none, and the analysis ends.
TEST(CarbonAnalysisTest, NoCarbonsInTheStructure)
{
    ExpectRows(Rows(EthylAcetate(false, 4), 0, 1),
               {{171.1, 1, 100}, {60.5, 1, 100}, {21.0, 1, 100}, {14.2, 1, 100}});
}

namespace {

// A carbon spectrum with lines next to where a solvent's multiplet lies.
struct SolventCase {
    const char* name;
    Solvent solvent;
    double reference;  // ppm
    int deuterium;     // deuterons on the carbon
    double jHz;        // J(C,D)
};

// The multiplets of the deuterated solvents at both of their common
// references: CDCl3 triplet (J(C,D) 32.0 Hz), DMSO-d6 and CD3OD septets
// (21.0 and 21.4 Hz).
const SolventCase kSolventCases[] = {
    {"CDCl3 at 77.00", Solvent::Cdcl3, 77.00, 1, 32.0}, {"CDCl3 at 77.16", Solvent::Cdcl3, 77.16, 1, 32.0},
    {"DMSO-d6 at 39.50", Solvent::Dmso, 39.50, 3, 21.0}, {"DMSO-d6 at 39.52", Solvent::Dmso, 39.52, 3, 21.0},
    {"CD3OD at 49.00", Solvent::Cd3od, 49.00, 3, 21.4},
};

}  // namespace

// The whole solvent multiplet is left out, at either reference and at every
// field, even when its lines are taller than the compound's; lines 1.5 ppm
// beside it are carbons.
TEST(CarbonAnalysisTest, SolventMultipletGivesNoCarbonAtAnyReferenceOrField)
{
    for (const SolventCase& c : kSolventCases) {
        for (double frequency : {75.47, 100.61, 125.76, 150.9}) {
            for (double lineArea : {0.5, 3.0}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(frequency) + " MHz, line area " +
                             std::to_string(lineArea));
                SyntheticNmr s(frequency, 220.0, -10.0, 65536);
                s.GaussianNoise(1.0, 7).Solvent(c.solvent).Line(171.1, 1.0, 1.5);
                s.Line(c.reference + 1.5, 1.0, 1.5).Line(c.reference - 1.5, 1.0, 1.5);
                s.Multiplet(c.reference, lineArea * (2 * c.deuterium + 1), {nmrtest::Coupling{c.jHz, c.deuterium, true}},
                            1.2);
                ExpectRows(Rows(s, 3, 1),
                           {{171.1, 1, 100}, {c.reference + 1.5, 1, 100}, {c.reference - 1.5, 1, 100}});
            }
        }
    }
}

// A baseline that lies below zero at the low-field edge, or is offset or
// tilted, gives the table of the flat spectrum; so does a signal in the
// first 32nd of the points (a ketone at 215 ppm).
TEST(CarbonAnalysisTest, BaselineFaultsAndEdgeSignalsKeepTheTable)
{
    auto spectrum = [](unsigned seed) {
        SyntheticNmr s(125.76, 220.0, -10.0, 65536);
        s.GaussianNoise(2.0, seed).Solvent(Solvent::Cdcl3).Line(208.3, 0.5, 1.5).Line(171.1, 1.0, 1.5)
            .Line(130.2, 2.0, 1.5).Line(128.4, 1.0, 1.5).Line(60.5, 1.0, 1.5).Line(14.2, 1.0, 1.5)
            .Multiplet(77.16, 3.0, {nmrtest::Coupling{32.0, 1, true}}, 1.2);
        return s;
    };
    const std::vector<Row> expected = {{208.3, 1, 100}, {171.1, 1, 100}, {130.2, 2, 100}, {128.4, 1, 100},
                                       {60.5, 1, 100},  {14.2, 1, 100}};
    const std::pair<const char*, std::function<double(double)>> baselines[] = {
        {"flat", [](double) { return 0.0; }},
        {"25 units below zero at the low-field edge",
         [](double ppm) { return -25.0 / (1.0 + std::exp(-(ppm - 212.0) / 1.5)); }},
        {"offset below zero", [](double) { return -40.0; }},
        {"tilted", [](double ppm) { return -20.0 + 0.2 * ppm; }},
    };
    for (unsigned seed : {1u, 2u}) {
        for (const auto& [name, baseline] : baselines) {
            SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
            SyntheticNmr s = spectrum(seed);
            s.Baseline(baseline);
            ExpectRows(Rows(s, 7, 1), expected);
            SyntheticNmr ketone = s;
            ketone.Line(215.0, 0.5, 1.5);
            std::vector<Row> withKetone = expected;
            withKetone.insert(withKetone.begin(), Row{215.0, 1, 100});
            ExpectRows(Rows(ketone, 8, 1), withKetone);
        }
    }
}

// Points that rise at the high-field end of the window, as a digital
// filter's edge leaves them, are no carbon and take nothing from the others.
TEST(CarbonAnalysisTest, WindowEdgeGivesNoCarbon)
{
    SyntheticNmr s = EthylAcetate(false, 5);
    s.Baseline([](double ppm) { return ppm < -9.95 ? 2000.0 * (-9.95 - ppm) : 0.0; });
    ExpectRows(Rows(s, 4, 1), {{171.1, 1, 100}, {60.5, 1, 100}, {21.0, 1, 100}, {14.2, 1, 100}});
}

// A clean spectrum (noise from half a stored unit to 10, the tallest line
// about 500) whose baseline is bowed by 3 % of the tallest line, up or
// down, in the middle or at the edges:
// the rounded ordinates stray a unit or two from their running median, and
// such stretches are no carbons. The table is that of the flat spectrum.
TEST(CarbonAnalysisTest, BowedBaselineOfACleanSpectrumKeepsTheTable)
{
    const std::pair<const char*, std::function<double(double)>> bows[] = {
        {"edges up", [](double ppm) { double t = (ppm - 105.0) / 115.0; return 15.0 * t * t; }},
        {"edges down", [](double ppm) { double t = (ppm - 105.0) / 115.0; return -15.0 * t * t; }},
        {"middle up", [](double ppm) { double t = (ppm - 105.0) / 115.0; return 15.0 * (1.0 - t * t); }},
        {"middle down", [](double ppm) { double t = (ppm - 105.0) / 115.0; return -15.0 * (1.0 - t * t); }},
    };
    for (int method : {1, 2}) {
        for (double noise : {0.5, 1.0, 10.0}) {
            for (unsigned seed : {1u, 2u, 3u}) {
                for (const auto& [name, bow] : bows) {
                    SCOPED_TRACE(std::string(name) + ", method " + std::to_string(method) + ", noise " +
                                 std::to_string(noise) + ", seed " + std::to_string(seed));
                    double sign = method == 2 ? -1.0 : 1.0;
                    SyntheticNmr s(100.6, 220.0, -10.0, 32768);
                    s.Noise(noise, seed).Solvent(Solvent::Cdcl3).Line(171.1, 1.0, 1.5).Line(60.4, 1.0, 1.5)
                        .Line(21.0, sign, 1.5).Line(14.2, sign, 1.5).Line(77.0, 1.0, 1.5).Baseline(bow);
                    int parity = method == 2 ? 1 : 100;
                    int even = method == 2 ? 0 : 100;
                    ExpectRows(Rows(s, 4, method),
                               {{171.1, 1, even}, {60.4, 1, even}, {21.0, 1, parity}, {14.2, 1, parity}});
                }
            }
        }
    }
}

// A spectrum whose ordinates are all equal holds no signal: no row.
TEST(CarbonAnalysisTest, ConstantSpectrumGivesNoRow)
{
    for (int32_t points : {16384, 32768, 65536}) {
        SyntheticNmr s(100.0, 220.0, -10.0, points);
        s.Baseline([](double) { return 100.0; });
        EXPECT_TRUE(Rows(s, 4, 1).empty()) << points;
    }
}
