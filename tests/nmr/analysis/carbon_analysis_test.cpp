// Tests of the 13C spectrum analysis on synthetic spectra: carbons per
// group, their shifts, and the sign classes of method 2.
#include <gtest/gtest.h>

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
