// Tests of the shared preparation of both analyses: noise, peak regions,
// signal groups and the solvent windows.
#include <gtest/gtest.h>

#include "SyntheticNmr.h"
#include "nmr/analysis/SignalGroups.h"

using namespace nmr::analysis;
using nmrtest::SyntheticNmr;

namespace {

const AnalysisMode kProton{true, 0};

std::vector<SignalGroup> Groups(const MeasuredSpectrum& s, const AnalysisMode& mode, double minGap)
{
    NoiseLevels noise = EstimateNoise(s, mode);
    return FindSignalGroups(s, mode, noise, FindPeakRegions(s, mode, noise), minGap);
}

// The 1H groups of a synthetic 400 MHz spectrum, 20 Hz apart at most.
std::vector<SignalGroup> ProtonGroups(const SyntheticNmr& s) { return Groups(s.Measured(0), kProton, 50.0); }

// The group whose shift range holds the shift (group units).
const SignalGroup* GroupAt(const std::vector<SignalGroup>& groups, double shift)
{
    for (const SignalGroup& g : groups)
        if (g.startShift >= shift && g.endShift <= shift) return &g;
    return nullptr;
}

MeasuredSpectrum HandSpectrum(std::vector<int16_t> y, int16_t firstX, int16_t lastX)
{
    MeasuredSpectrum s;
    s.nPoints = static_cast<int32_t>(y.size());
    s.firstX = firstX;
    s.lastX = lastX;
    s.frequency = 100;
    s.y = std::move(y);
    return s;
}

}  // namespace

TEST(SignalGroupsTest, FlatSpectrumIsOneRunAndOneGroup)
{
    MeasuredSpectrum flat = HandSpectrum(std::vector<int16_t>(4096, 3), 12000, -1000);
    for (const AnalysisMode& mode : {kProton, AnalysisMode{false, 1}, AnalysisMode{false, 2}}) {
        NoiseLevels noise = EstimateNoise(flat, mode);
        std::vector<PeakRun> runs = FindPeakRegions(flat, mode, noise);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].start, 0);
        EXPECT_EQ(runs[0].length, 1);
        EXPECT_EQ(FindSignalGroups(flat, mode, noise, runs, 50.0).size(), 1u);
    }
}

// With fewer than 32 points each noise block is one point, so no start
// value of the block extremes is left in the noise values.
TEST(SignalGroupsTest, NoiseOfFewerThan32Points)
{
    MeasuredSpectrum s = HandSpectrum({5, -2, 9, 40, 9, -3, 7}, 1000, 0);
    NoiseLevels proton = EstimateNoise(s, kProton);
    EXPECT_EQ(proton.baseline, 5);
    EXPECT_EQ(proton.threshold, 0);
    EXPECT_FLOAT_EQ(proton.slope, 2.0f / 7.0f);
    NoiseLevels carbon = EstimateNoise(s, AnalysisMode{false, 1});
    EXPECT_EQ(carbon.upper, 5);
    EXPECT_EQ(carbon.lower, 5);
    // 1H: the points above the sloping baseline; 13C: every point off the
    // band of point 0, split at each change of sign.
    EXPECT_EQ(FindPeakRegions(s, kProton, proton).size(), 3u);
    EXPECT_EQ(FindPeakRegions(s, AnalysisMode{false, 1}, carbon).size(), 5u);
}

// Points in a solvent window add nothing to their group's integral or
// height; TMS is left out whatever the solvent. (The noise lifts the peak
// threshold, so that the wings of the narrow lines stay inside the windows.)
TEST(SignalGroupsTest, SolventPointsAreLeftOut)
{
    struct Case {
        const char* name;
        Solvent solvent;
        double ppm;
        bool counted;
    };
    const Case cases[] = {
        {"2.500 ppm in DMSO", Solvent::Dmso, 2.500, false},  {"2.500 ppm in CDCl3", Solvent::Cdcl3, 2.500, true},
        {"7.26 ppm in CDCl3", Solvent::Cdcl3, 7.26, false},  {"4.82 ppm in CD3OD", Solvent::Cd3od, 4.82, false},
        {"3.33 ppm in DMSO", Solvent::Dmso, 3.33, false},    {"TMS without solvent", Solvent::None, 0.0, false},
        {"TMS in CDCl3", Solvent::Cdcl3, 0.0, false},         {"2.10 ppm in DMSO", Solvent::Dmso, 2.10, true},
    };
    for (const Case& c : cases) {
        SyntheticNmr s(400.0, 12.0, -1.0, 32768);
        s.Noise(1.5, 1).Solvent(c.solvent).Line(c.ppm, 1.0).Line(9.0, 1.0);
        std::vector<SignalGroup> groups = ProtonGroups(s);
        const SignalGroup* g = GroupAt(groups, c.ppm * 100.0);
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g->integral > 0.0f, c.counted) << c.name;
        EXPECT_EQ(g->height > 0, c.counted) << c.name;
    }
}

TEST(SignalGroupsTest, SolventWindowBoundsAreInclusive)
{
    EXPECT_TRUE(IsSolventPoint(true, Solvent::Dmso, 2490));
    EXPECT_TRUE(IsSolventPoint(true, Solvent::Dmso, 2530));
    EXPECT_FALSE(IsSolventPoint(true, Solvent::Dmso, 2530.5));
    EXPECT_TRUE(IsSolventPoint(true, Solvent::Cdcl3, 1550));  // water in CDCl3
    EXPECT_TRUE(IsSolventPoint(true, Solvent::None, -100));
    EXPECT_FALSE(IsSolventPoint(false, Solvent::None, 0));   // no TMS window for 13C
    EXPECT_TRUE(IsSolventPoint(false, Solvent::Cdcl3, 7670));
    EXPECT_TRUE(IsSolventPoint(false, Solvent::Cdcl3, 7740));
    EXPECT_FALSE(IsSolventPoint(false, Solvent::Cdcl3, 7741));
    // A group touches a window when its range meets it.
    EXPECT_TRUE(IsSolventGroup(true, Solvent::Dmso, 251.0f, 249.0f));
    EXPECT_FALSE(IsSolventGroup(true, Solvent::Dmso, 249.9f, 249.0f));
    EXPECT_TRUE(IsSolventGroup(false, Solvent::Cd3od, 500.0f, 495.0f));
}

TEST(SignalGroupsTest, GapsWiderThanMinGapSeparateGroups)
{
    for (double apartHz : {15.0, 25.0}) {
        SyntheticNmr s(400.0, 12.0, -1.0, 32768);
        s.Noise(1.5, 1).Line(3.0, 1.0).Line(3.0 - apartHz / 400.0, 1.0);
        std::vector<SignalGroup> groups = ProtonGroups(s);
        const SignalGroup* first = GroupAt(groups, 300.0);
        const SignalGroup* second = GroupAt(groups, 300.0 - apartHz / 4.0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first == second, apartHz < 20.0) << apartHz << " Hz";
    }
}

// 13C method 2: a positive and a negative peak next to each other form two
// groups, and every group starts at the position of its own first point
// (a change of sign counts as a gap for the grouping only).
TEST(SignalGroupsTest, SignsSeparateGroupsAtTheirOwnPositions)
{
    std::vector<int16_t> y(64, 0);
    const int positive[] = {10, 30, 50};
    for (int p : positive) y[p] = 80, y[p + 1] = 100;
    y[12] = -100, y[13] = -90;  // right after the first positive peak
    y[33] = -70;                // one point after the second
    MeasuredSpectrum s = HandSpectrum(y, 6400, 0);  // dx = 100
    AnalysisMode mode{false, 2};
    std::vector<SignalGroup> groups = Groups(s, mode, s.Dx());
    std::vector<std::pair<int, bool>> starts;  // first point and sign of every group after group 0
    for (std::size_t g = 1; g < groups.size(); ++g)
        starts.push_back({static_cast<int>((6400 - 10.0 * groups[g].startShift) / 100.0 + 0.5), groups[g].positive});
    EXPECT_EQ(starts, (std::vector<std::pair<int, bool>>{{10, true}, {12, false}, {30, true}, {33, false}, {50, true}}));
}
