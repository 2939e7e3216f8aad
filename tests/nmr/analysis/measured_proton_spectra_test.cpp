// The 1H analysis on spectra as measured: they hold more than the compound
// (the solvent's residual line, water, TMS, 13C satellites, impurities, a
// rolling baseline, noise). The table must explain the compound's protons
// and pass over the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "NmrTestUtil.h"
#include "SignalRows.h"
#include "SyntheticNmr.h"
#include "nmr/analysis/AnalysisDriver.h"
#include "nmr/analysis/ProtonAnalysis.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::Coupling;
using nmrtest::SignalRow;

namespace {

// A signal of the compound: its shift and how many protons it holds.
struct Assigned {
    double ppm;
    int protons;
};

// The rows' nuclei, one shift each.
std::vector<double> Nuclei(const std::vector<SignalRow>& rows)
{
    std::vector<double> nuclei;
    for (const SignalRow& r : rows) nuclei.insert(nuclei.end(), static_cast<std::size_t>(r.nuclei), r.shift);
    return nuclei;
}

// How many of the assigned protons the table explains: the largest matching
// of protons to the table's nuclei, each nucleus used once, that pairs a
// proton only with a nucleus within the tolerance (ppm). Augmenting paths
// over all pairs, without any ordering of shifts.
int MatchedProtons(const std::vector<Assigned>& assigned, const std::vector<double>& nuclei, double tolerance)
{
    std::vector<double> protons;
    for (const Assigned& a : assigned) protons.insert(protons.end(), static_cast<std::size_t>(a.protons), a.ppm);
    std::vector<int> owner(nuclei.size(), -1);  // the proton each nucleus is paired with
    std::function<bool(std::size_t, std::vector<bool>&)> augment = [&](std::size_t p, std::vector<bool>& seen) {
        for (std::size_t n = 0; n < nuclei.size(); ++n) {
            if (seen[n] || std::fabs(nuclei[n] - protons[p]) > tolerance + 1e-9) continue;
            seen[n] = true;
            if (owner[n] < 0 || augment(static_cast<std::size_t>(owner[n]), seen)) {
                owner[n] = static_cast<int>(p);
                return true;
            }
        }
        return false;
    };
    int matched = 0;
    for (std::size_t p = 0; p < protons.size(); ++p) {
        std::vector<bool> seen(nuclei.size(), false);
        if (augment(p, seen)) ++matched;
    }
    return matched;
}

std::string Text(const std::vector<SignalRow>& rows)
{
    std::string text;
    for (const SignalRow& r : rows) {
        char row[48];
        std::snprintf(row, sizeof row, "%s%.2f/%d/%d", text.empty() ? "" : " ", r.shift, r.nuclei, r.pattern);
        text += row;
    }
    return text;
}

// Rows whose shift lies in [low, high] (ppm).
int RowsWithin(const std::vector<SignalRow>& rows, double low, double high)
{
    int n = 0;
    for (const SignalRow& r : rows) n += r.shift >= low - 1e-9 && r.shift <= high + 1e-9 ? 1 : 0;
    return n;
}

}  // namespace

// The measured 500 MHz spectrum of menthol in CDCl3 (tests/data/nmr/real_1h,
// source in its README), through the library's call with the record's
// structure. Every assigned proton is explained within 0.035 ppm: the rows
// are rounded to 0.01 ppm, and the two ring protons at 1.682 and 1.629 ppm,
// whose multiplets run into each other, form one stretch of undetermined
// lines narrower than one multiplet may be, so both sit at its centre
// (1.655 ppm, 0.027 ppm from each). The residual CHCl3 line and water give
// no row.
TEST(MeasuredProtonSpectraTest, MeasuredMentholIsExplained)
{
    const std::vector<Assigned> assigned = {
        {3.430, 1}, {2.190, 1}, {1.984, 1}, {1.682, 1}, {1.629, 1}, {1.444, 1}, {1.354, 1},
        {1.130, 1}, {0.993, 1}, {0.954, 1}, {0.949, 3}, {0.933, 3}, {0.863, 1}, {0.831, 3},
    };
    SignalTable table;
    JcampFailure failure;
    NmrErrorCode code = InterpretSpectrum(nmrtest::DataPath("real_1h/menthol.mol"),
                                          nmrtest::DataPath("real_1h/menthol_1h.jdx"), 0, table, failure);
    ASSERT_EQ(code, NmrErrorCode::Success) << failure.Describe();
    std::vector<SignalRow> rows;
    for (std::size_t i = 0; i < table.Rows(); ++i) rows.push_back({table.shifts[i], table.nNuclei[i], table.pattern[i]});
    const int matched = MatchedProtons(assigned, Nuclei(rows), 0.035);
    std::printf("[ figures  ] menthol, measured: %d of 20 protons explained, %zu rows, %zu nuclei: %s\n", matched,
                rows.size(), Nuclei(rows).size(), Text(rows).c_str());
    EXPECT_EQ(matched, 20) << Text(rows);
    EXPECT_EQ(RowsWithin(rows, 7.25, 7.30), 0) << Text(rows);  // CHCl3
    EXPECT_EQ(RowsWithin(rows, 1.55, 1.60), 0) << Text(rows);  // water
}

// An alkaloid-like spectrum of 15 hydrogens (the pattern of ephedrine,
// C10H15NO: five aromatic protons, CH-O doublet, CH-N multiplet, N-CH3 and
// C-CH3, a broad OH/NH signal; shifts set here, no assigned record), drawn
// with what a measured spectrum holds besides: the residual CHCl3 line
// inside the aromatic multiplet, water, TMS, the 13C satellites of both
// methyls, traces of grease, a rolling baseline and receiver noise. The
// separate signals are explained whole, the aromatic multiplet but for what
// the CHCl3 window hides, and nothing else gives a row: the table never
// stands for more hydrogens than the structure has. The exchanging OH and NH
// (25 Hz wide) stay below the peak threshold, and the table stands for
// fewer hydrogens than the structure, as its integrals say; it is not
// doubled to come near the structure's count.
TEST(MeasuredProtonSpectraTest, AlkaloidLikeSpectrumIsExplained)
{
    const double mhz = 400.13;
    const std::vector<Assigned> separate = {{4.72, 1}, {2.80, 1}, {2.46, 3}, {0.82, 3}};
    const std::vector<Assigned> aromatic = {{7.34, 2}, {7.31, 2}, {7.24, 1}};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        nmrtest::SyntheticNmr s(mhz, 13.0, -1.0, 65536);
        s.Solvent(Solvent::Cdcl3)
            .Multiplet(7.34, 2.0, {Coupling{7.6}, Coupling{7.4}})  // meta
            .Multiplet(7.31, 2.0, {Coupling{7.6}, Coupling{1.4}})  // ortho
            .Multiplet(7.24, 1.0, {Coupling{7.4, 2}})              // para
            .Multiplet(4.72, 1.0, {Coupling{4.0}})
            .Multiplet(2.80, 1.0, {Coupling{6.5, 3}, Coupling{4.0}})
            .Line(2.46, 3.0)
            .Line(2.25, 2.0, 25.0)  // OH and NH, exchanging
            .Multiplet(0.82, 3.0, {Coupling{6.5}});
        // 13C satellites: 0.55 % of each methyl on either side, J(C,H)/2 away.
        for (double side : {-1.0, 1.0}) {
            s.Line(2.46 + side * 67.5 / mhz, 0.0165);
            s.Multiplet(0.82 + side * 63.0 / mhz, 0.0165, {Coupling{6.5}});
        }
        s.Line(7.26, 0.12, 0.9).Line(1.56, 0.25, 3.0).Line(0.0, 0.3, 0.8)  // CHCl3, water, TMS
            .Line(1.26, 0.2, 4.0).Line(0.88, 0.08, 4.0)                     // grease
            .Baseline([](double ppm) { return 0.8 * std::sin(0.9 * ppm); })
            .GaussianNoise(0.3, seed);
        ShiftLists lists;
        ASSERT_EQ(AnalyzeProtonSpectrum(lists, s.Measured(0), 15), NmrErrorCode::Success);
        const std::vector<SignalRow> rows = nmrtest::RowsOf(lists, 0);
        const std::vector<double> nuclei = Nuclei(rows);
        std::printf("[ figures  ] alkaloid-like, seed %u: %zu nuclei: %s\n", seed, nuclei.size(), Text(rows).c_str());
        EXPECT_EQ(MatchedProtons(separate, nuclei, 0.01), 8) << Text(rows);
        EXPECT_GE(MatchedProtons(aromatic, nuclei, 0.035), 4) << Text(rows);
        EXPECT_LE(nuclei.size(), 15u) << Text(rows);
        for (const SignalRow& r : rows)
            EXPECT_TRUE(RowsWithin({r}, 7.20, 7.38) + RowsWithin({r}, 4.71, 4.73) + RowsWithin({r}, 2.79, 2.81) +
                            RowsWithin({r}, 2.45, 2.47) + RowsWithin({r}, 0.81, 0.83) ==
                        1)
                << r.shift << " is no signal of the compound: " << Text(rows);
    }
}
