// Tests of the 1H spectrum analysis on synthetic spectra: Lorentzian lines at
// known shifts, couplings and integrals must give the signal rows the
// analysis rules determine.
#include <gtest/gtest.h>

#include "SignalRows.h"
#include "SyntheticNmr.h"
#include "nmr/analysis/ProtonAnalysis.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::SyntheticNmr;

namespace {

using Row = nmrtest::SignalRow;

// A 400 MHz spectrum from 12 to -1 ppm with noise below one stored unit:
// it moves the ordinates of the peaks, while the baseline reads 0 and the
// peak threshold with it.
SyntheticNmr Proton400(unsigned seed = 1, double noise = 0.9)
{
    SyntheticNmr s(400.0, 12.0, -1.0, 32768);
    s.Noise(noise, seed);
    return s;
}

struct Outcome {
    NmrErrorCode code;
    std::vector<Row> rows;
};

Outcome Analyze(const SyntheticNmr& s, int nuclei)
{
    ShiftLists lists;
    NmrErrorCode code = AnalyzeProtonSpectrum(lists, s.Measured(0), nuclei);
    return {code, nmrtest::RowsOf(lists, 0)};
}

// The analysis succeeds with the expected rows, shifts within 0.01 ppm.
void ExpectRows(const Outcome& o, const std::vector<Row>& expected)
{
    ASSERT_EQ(o.code, NmrErrorCode::Success);
    nmrtest::ExpectRows(o.rows, expected, 0.0101);
}

}  // namespace

struct SpectrumCase {
    const char* name;
    SyntheticNmr spectrum;
    int nuclei;
    std::vector<Row> rows;
};

// Spectra whose lines, integrals and multiplets the rows must reproduce:
// singlets before doublets before triplets before undetermined signals.
TEST(ProtonAnalysisTest, SyntheticSpectraGiveTheirSignalRows)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const SpectrumCase cases[] = {
            {"3H singlet and 2H triplet", Proton400(seed).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0), 5,
             {{2.10, 3, 1}, {1.25, 2, 3}}},
            {"the same against a structure of 10 hydrogens", Proton400(seed).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0),
             10, {{2.10, 6, 1}, {1.25, 4, 3}}},
            {"ethyl acetate: the quartet is undetermined",
             Proton400(seed).Line(2.05, 3.0).Multiplet(4.12, 2.0, 3, 7.1).Multiplet(1.26, 3.0, 2, 7.1), 8,
             {{2.05, 3, 1}, {1.26, 3, 3}, {4.12, 2, 100}}},
            {"isopropyl doublet and septet",
             Proton400(seed).Line(2.20, 3.0).Multiplet(1.22, 6.0, 1, 6.8).Multiplet(3.00, 1.0, 6, 6.8), 10,
             {{2.20, 3, 1}, {1.22, 6, 2}, {3.00, 1, 100}}},
            {"CDCl3 residual and TMS give no signal",
             Proton400(seed).Solvent(Solvent::Cdcl3).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0).Line(7.26, 0.3).Line(
                 0.0, 2.0),
             5, {{2.10, 3, 1}, {1.25, 2, 3}}},
            {"DMSO residual at 2.50 gives no signal",
             Proton400(seed).Solvent(Solvent::Dmso).Line(3.80, 3.0).Multiplet(1.05, 2.0, 2, 7.0).Line(2.50, 0.5), 5,
             {{3.80, 3, 1}, {1.05, 2, 3}}},
            {"lines five times apart in height are no doublet",
             Proton400(seed).Line(2.00, 3.0).Line(5.00, 0.9).Line(5.0 - 7.0 / 400.0, 0.15), 4,
             {{2.00, 3, 1}, {5.00, 1, 100}}},
            {"a singlet wider than 8.8 Hz at a third of its height is undetermined",
             Proton400(seed).Line(3.50, 2.0).Line(2.00, 3.0, 8.0), 5, {{3.50, 2, 1}, {2.00, 3, 100}}},
            {"a group below 0.4 of one hydrogen gives nothing",
             Proton400(seed).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0).Line(5.00, 0.3), 5,
             {{2.10, 3, 1}, {1.25, 2, 3}}},
        };
        for (const SpectrumCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            ExpectRows(Analyze(c.spectrum, c.nuclei), c.rows);
        }
    }
}

// With noise that shows in the stored ordinates, the threshold rises to 15
// times the noise range; well separated singlets still come out whole.
TEST(ProtonAnalysisTest, SingletsInVisibleNoise)
{
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        SyntheticNmr s = Proton400(seed, 1.5);
        s.Line(7.10, 1.0).Line(3.40, 2.0).Line(2.10, 3.0);
        ExpectRows(Analyze(s, 6), {{7.10, 1, 1}, {3.40, 2, 1}, {2.10, 3, 1}});
    }
}

TEST(ProtonAnalysisTest, IntegralsThatCannotBeExplainedAreRefused)
{
    // Only one signal outside the solvent windows.
    SyntheticNmr one = Proton400().Solvent(Solvent::Cdcl3).Line(2.10, 3.0).Line(7.26, 0.5).Line(0.0, 1.0);
    EXPECT_EQ(Analyze(one, 3).code, NmrErrorCode::OneSignalOnly);
    EXPECT_EQ(Analyze(Proton400().Line(2.10, 3.0), 3).code, NmrErrorCode::OneSignalOnly);

    // A broad water signal in DMSO whose wings lie outside the point window:
    // its integral alone is far beyond four times the hydrogen count.
    SyntheticNmr water =
        Proton400().Solvent(Solvent::Dmso).Line(6.50, 3.0).Line(1.10, 3.0).Line(3.33, 1000.0, 12.0);
    EXPECT_EQ(Analyze(water, 6).code, NmrErrorCode::NoIntegral);

    // Noise alone, also off zero: no signal stands out of it.
    for (double offset : {0.0, -3.0, 5.0}) {
        SCOPED_TRACE(offset);
        SyntheticNmr uniform = Proton400(6, 0.9);
        SyntheticNmr gaussian(400.0, 12.0, -1.0, 32768);
        gaussian.GaussianNoise(3.0, 6);
        for (SyntheticNmr noise : {uniform, gaussian}) {
            noise.Baseline([=](double) { return offset; });
            Outcome o = Analyze(noise, 8);
            EXPECT_EQ(o.code, NmrErrorCode::OneSignalOnly);
            EXPECT_TRUE(o.rows.empty());
        }
    }

    // A structure without hydrogens explains no integral (and divides by
    // nothing).
    SyntheticNmr two = Proton400().Line(2.10, 3.0).Line(1.25, 2.0);
    EXPECT_EQ(Analyze(two, 0).code, NmrErrorCode::NoIntegral);
}

// A spectrum whose ordinates are all equal holds no signal: refused as a
// spectrum without two signals, never a row (a point that the longest gap
// forces into a peak used to become one, at -0.69 or -1.66 ppm).
TEST(ProtonAnalysisTest, ConstantSpectrumIsRefused)
{
    for (int32_t points : {16384, 32768, 65536}) {
        SyntheticNmr s(400.0, 12.0, -1.0, points);
        s.Baseline([](double) { return 100.0; });
        Outcome o = Analyze(s, 8);
        EXPECT_EQ(o.code, NmrErrorCode::OneSignalOnly) << points;
        EXPECT_TRUE(o.rows.empty()) << points;
    }
}

// Every point of the ethyl acetate spectrum lowered (or raised) by 5 % or
// 20 % of the singlet's height: integrals and lines are measured from the
// baseline, so the table is that of the spectrum as it was. (These offsets
// used to give more hydrogens than the structure's 8, which was then
// refused.)
TEST(ProtonAnalysisTest, ShiftedBaselineKeepsTheTable)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        for (double offset : {-0.05, -0.2, 0.05, 0.2}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(offset));
            SyntheticNmr s = Proton400(seed);
            s.Line(2.05, 3.0).Multiplet(4.12, 2.0, 3, 7.1).Multiplet(1.26, 3.0, 2, 7.1);
            const double height = 499.0;  // the singlet is the tallest line
            s.Baseline([=](double) { return offset * height; });
            ExpectRows(Analyze(s, 8), {{2.05, 3, 1}, {1.26, 3, 3}, {4.12, 2, 100}});
        }
    }
}

// Spectra the reader never makes still give a code: no observe frequency,
// an axis that does not fall, and fewer than 32 points.
TEST(ProtonAnalysisTest, DegenerateSpectraGiveACode)
{
    MeasuredSpectrum s = Proton400().Line(2.10, 3.0).Line(1.25, 2.0).Measured(0);
    s.frequency = 0;
    ShiftLists lists;
    EXPECT_EQ(AnalyzeProtonSpectrum(lists, s, 5), NmrErrorCode::NoIntegral);

    MeasuredSpectrum flatAxis = Proton400().Line(2.10, 3.0).Line(1.25, 2.0).Measured(0);
    flatAxis.lastX = flatAxis.firstX;
    NmrErrorCode flatCode = AnalyzeProtonSpectrum(lists, flatAxis, 5);
    EXPECT_TRUE(flatCode == NmrErrorCode::Success || flatCode == NmrErrorCode::OneSignalOnly ||
                flatCode == NmrErrorCode::NoIntegral);

    MeasuredSpectrum tiny;
    tiny.nPoints = 20;
    tiny.firstX = 10000;
    tiny.lastX = 0;
    tiny.frequency = 400;
    tiny.y = {0, 0, 0, 300, 500, 300, 0, 0, 0, 0, 0, 0, 0, 200, 400, 200, 0, 0, 0, 0};
    NmrErrorCode code = AnalyzeProtonSpectrum(lists, tiny, 5);
    EXPECT_TRUE(code == NmrErrorCode::Success || code == NmrErrorCode::OneSignalOnly ||
                code == NmrErrorCode::NoIntegral);
}

// An OH at 14.8 ppm in the first 32nd of the points does not raise the peak
// threshold: the spectrum is analysed, not refused as one of a single
// signal.
TEST(ProtonAnalysisTest, SignalInTheFirstBlockIsAnalysed)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        SyntheticNmr s(400.0, 15.0, -1.0, 32768);
        s.GaussianNoise(0.3, seed).Solvent(Solvent::Cdcl3).Line(14.80, 1.0, 4.0).Line(7.26, 0.05).Line(2.10, 3.0)
            .Multiplet(1.25, 2.0, 2, 7.0);
        ExpectRows(Analyze(s, 6), {{14.80, 1, 1}, {2.10, 3, 1}, {1.25, 2, 3}});
    }
}

// Two diastereotopic CH2 protons whose dd multiplets (J 16 and 7 Hz) come
// closer than 20 Hz form one group; each keeps its own shift. A single
// multiplet keeps its nuclei at its centre (the quartet above).
TEST(ProtonAnalysisTest, DiastereotopicProtonsAreNotMerged)
{
    for (double frequency : {400.0, 500.0, 600.0}) {
        SCOPED_TRACE(frequency);
        SyntheticNmr s(frequency, 12.0, -1.0, 65536);
        s.Noise(0.9, 2).Line(3.70, 3.0).Multiplet(2.45, 1.0, {{16.0}, {7.0}}).Multiplet(2.38, 1.0, {{16.0}, {5.0}})
            .Multiplet(1.20, 3.0, 1, 7.0);
        ExpectRows(Analyze(s, 8), {{3.70, 3, 1}, {1.20, 3, 2}, {2.45, 1, 100}, {2.38, 1, 100}});
    }
}

// The residual multiplets of the solvents give no signal and change no row,
// at low field either: the DMSO-d5 quintet (J(H,D) 1.9 Hz), and in CD3OD the
// CHD2OD quintet at 3.31 ppm (1.7 Hz) and HDO at 4.87 ppm.
TEST(ProtonAnalysisTest, SolventResidualsGiveNoSignalAtAnyField)
{
    for (double frequency : {90.0, 300.0, 600.0}) {
        SCOPED_TRACE(frequency);
        SyntheticNmr dmso(frequency, 12.0, -1.0, 32768);
        dmso.Noise(0.9, 3).Solvent(Solvent::Dmso).Line(6.50, 2.0).Multiplet(1.10, 3.0, 2, 7.0);
        SyntheticNmr methanol = dmso;
        methanol.Solvent(Solvent::Cd3od);
        Outcome clean = Analyze(dmso, 5);
        ASSERT_EQ(clean.code, NmrErrorCode::Success);
        ASSERT_EQ(clean.rows.size(), 2u);
        dmso.Multiplet(2.50, 1.0, {nmrtest::Coupling{1.9, 2, true}}, 0.8);
        ExpectRows(Analyze(dmso, 5), clean.rows);
        ExpectRows(Analyze(methanol, 5), clean.rows);
        methanol.Multiplet(3.31, 1.0, {nmrtest::Coupling{1.7, 2, true}}, 0.8).Line(4.87, 1.0, 2.0);
        ExpectRows(Analyze(methanol, 5), clean.rows);
    }
}

// Points that rise at the high-field end of the window give no signal and
// take no part in finding the integral of one hydrogen.
TEST(ProtonAnalysisTest, WindowEdgeGivesNoSignal)
{
    SyntheticNmr s = Proton400(5);
    s.Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0).Baseline([](double ppm) {
        return ppm < -0.99 ? 20000.0 * (-0.99 - ppm) : 0.0;
    });
    ExpectRows(Analyze(s, 5), {{2.10, 3, 1}, {1.25, 2, 3}});
}
