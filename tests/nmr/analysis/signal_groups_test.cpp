// Tests of the shared preparation of both analyses: noise, peak regions,
// signal groups and the solvent windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "SyntheticNmr.h"
#include "nmr/analysis/SignalGroups.h"
#include "nmr/analysis/SolventWindows.h"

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
// value of the block extremes is left in the noise values: the 1H baseline
// runs through the first and the last point, and the threshold is the least
// one, as two single points hold no noise.
TEST(SignalGroupsTest, NoiseOfFewerThan32Points)
{
    MeasuredSpectrum s = HandSpectrum({5, -2, 9, 40, 9, -3, 7}, 1000, 0);
    NoiseLevels proton = EstimateNoise(s, kProton);
    EXPECT_DOUBLE_EQ(proton.baseline, 5.0);
    EXPECT_DOUBLE_EQ(proton.slope, 2.0 / 6.0);
    EXPECT_EQ(proton.threshold, 2);
    NoiseLevels carbon = EstimateNoise(s, AnalysisMode{false, 1});
    EXPECT_EQ(carbon.upper, 5);
    EXPECT_EQ(carbon.lower, 5);
    // 1H: point 0 and the three points more than 2 above the sloping
    // baseline; 13C: every point off the band of point 0, split at each
    // change of sign.
    EXPECT_EQ(FindPeakRegions(s, kProton, proton).size(), 2u);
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

// At high field (900 MHz 1H, 226 MHz 13C) the multiplets are narrower than
// the fixed windows, which then hold alone.
TEST(SignalGroupsTest, SolventWindowBoundsAreInclusive)
{
    auto IsSolventPoint = [](bool proton, Solvent solvent, double position) {
        return SolventWindows(proton, solvent, proton ? 900 : 226).Point(position);
    };
    auto IsSolventGroup = [](bool proton, Solvent solvent, double startShift, double endShift) {
        return SolventWindows(proton, solvent, proton ? 900 : 226).Group(startShift, endShift);
    };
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

namespace {

// The 13C noise values the first block gives (the first 32nd of the
// points), computed here from the points: what a spectrum whose first block
// is quiet must keep.
NoiseLevels FirstBlockCarbonNoise(const MeasuredSpectrum& s)
{
    std::size_t length = s.y.size() / 32;
    auto [low, high] = std::minmax_element(s.y.begin(), s.y.begin() + static_cast<std::ptrdiff_t>(length));
    NoiseLevels noise;
    noise.threshold = (*high - *low) / 2;
    noise.upper = *high + noise.threshold;
    noise.lower = *low - noise.threshold;
    return noise;
}

}  // namespace

// 1H: the baseline runs through the quiet points, flat or tilted, offset
// or not: the points far from any line lie on it on average, at both ends
// and in the middle. The threshold is 15 times the mean noise range of the
// blocks that hold no line (within 0.2 ppm). 13C: a quiet first block gives
// exactly its noise values.
TEST(SignalGroupsTest, QuietBlocksGiveTheNoise)
{
    const std::vector<double> lines = {7.2, 1.25 + 7.0 / 400.0, 1.25, 1.25 - 7.0 / 400.0};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        SyntheticNmr flat(400.0, 12.0, -1.0, 32768);
        flat.Noise(1.5, seed).Line(7.2, 1.0).Multiplet(1.25, 3.0, 2, 7.0);
        SyntheticNmr tilted = flat;
        tilted.Baseline([](double ppm) { return 3.0 + 0.8 * ppm; });
        SyntheticNmr offset = flat;
        offset.Baseline([](double) { return -7.5; });
        for (const SyntheticNmr& spectrum : {flat, tilted, offset}) {
            MeasuredSpectrum m = spectrum.Measured(0);
            NoiseLevels noise = EstimateNoise(m, kProton);
            const int64_t n = static_cast<int64_t>(m.y.size());
            const int64_t length = n / 32;
            double rangeSum = 0.0;
            int blocks = 0;
            for (int64_t start : {int64_t{0}, n / 2 - length / 2, n - length}) {
                double sum = 0.0;
                for (int64_t k = start; k < start + length; ++k) sum += noise.AboveBaseline(m, k);
                EXPECT_NEAR(sum / static_cast<double>(length), 0.0, 0.1) << "block at point " << start;
            }
            for (int64_t b = 0; b < 32; ++b) {
                const double from = PointPosition(m, b * length) / 1000.0;
                const double to = PointPosition(m, (b + 1) * length) / 1000.0;
                bool holdsLine = false;
                for (double ppm : lines) holdsLine = holdsLine || (ppm <= from + 0.2 && ppm >= to - 0.2);
                if (holdsLine) continue;
                auto [low, high] = std::minmax_element(m.y.begin() + b * length, m.y.begin() + (b + 1) * length);
                rangeSum += *high - *low;
                ++blocks;
            }
            // The quiet blocks may take in a block or two beside a line.
            EXPECT_NEAR(noise.threshold, 15.0 * rangeSum / blocks, 2.0);
        }
        SyntheticNmr carbon(100.0, 220.0, -10.0, 32768);
        carbon.Noise(1.5, seed).Line(171.1, 1.0, 2.0).Line(14.2, 1.0, 2.0);
        MeasuredSpectrum m = carbon.Measured(1);
        NoiseLevels expected = FirstBlockCarbonNoise(m);
        NoiseLevels noise = EstimateNoise(m, AnalysisMode{false, 1});
        EXPECT_EQ(noise.upper, expected.upper);
        EXPECT_EQ(noise.lower, expected.lower);
    }
}

// A signal in an edge block does not set the noise: an OH at 14.8 ppm in the
// first block of a 1H spectrum, a ketone at 215 ppm in the first block of a
// 13C one. The noise comes out as it does without that signal, not as a
// multiple of the signal.
TEST(SignalGroupsTest, SignalInAnEdgeBlockDoesNotSetTheNoise)
{
    SyntheticNmr proton(400.0, 15.0, -1.0, 32768);
    proton.GaussianNoise(0.5, 4).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0);
    SyntheticNmr withOh = proton;
    withOh.Line(14.8, 1.0, 4.0);
    NoiseLevels quiet = EstimateNoise(proton.Measured(0), kProton);
    NoiseLevels noise = EstimateNoise(withOh.Measured(0), kProton);
    EXPECT_GT(quiet.threshold, 0);
    EXPECT_LE(noise.threshold, 2 * quiet.threshold);

    SyntheticNmr carbon(100.0, 220.0, -10.0, 32768);
    carbon.GaussianNoise(1.0, 5).Line(171.1, 1.0, 2.0).Line(14.2, 1.0, 2.0);
    SyntheticNmr withKetone = carbon;
    withKetone.Line(215.0, 1.0, 2.0);
    AnalysisMode mode{false, 1};
    NoiseLevels quietCarbon = EstimateNoise(carbon.Measured(1), mode);
    NoiseLevels carbonNoise = EstimateNoise(withKetone.Measured(1), mode);
    EXPECT_GT(quietCarbon.upper, 0);
    EXPECT_LE(carbonNoise.upper, 2 * quietCarbon.upper);
    EXPECT_GE(carbonNoise.lower, 2 * quietCarbon.lower);
}

// 13C points are judged against the running median of the points around
// them: under a baseline that lies far below zero at the low-field edge, or
// is offset and tilted, the points between the lines stay in the noise band
// and the groups are those of the flat spectrum.
TEST(SignalGroupsTest, CarbonPointsAreJudgedAgainstTheLocalBaseline)
{
    auto groupShifts = [](const SyntheticNmr& s) {
        AnalysisMode mode{false, 1};
        std::vector<int> shifts;  // group starts, 0.1 ppm
        for (const SignalGroup& g : Groups(s.Measured(1), mode, 10.0)) shifts.push_back(static_cast<int>(g.startShift));
        return shifts;
    };
    SyntheticNmr flat(100.0, 220.0, -10.0, 32768);
    flat.GaussianNoise(1.0, 6).Line(208.0, 0.6, 2.0).Line(171.1, 1.0, 2.0).Line(60.5, 1.0, 2.0).Line(14.2, 1.0, 2.0);
    const std::vector<int> expected = groupShifts(flat);
    ASSERT_EQ(expected.size(), 5u);  // group 0 and the four lines
    const std::pair<const char*, std::function<double(double)>> baselines[] = {
        {"25 units below zero over the first 15 ppm", [](double ppm) { return -25.0 / (1.0 + std::exp(-(ppm - 205.0) / 1.5)); }},
        {"offset", [](double) { return -30.0; }},
        {"tilted", [](double ppm) { return -10.0 + 0.15 * ppm; }},
    };
    for (const auto& [name, baseline] : baselines) {
        SyntheticNmr s = flat;
        s.Baseline(baseline);
        EXPECT_EQ(groupShifts(s), expected) << name;
    }
}

// A group that runs to the last point of the window is the window's edge:
// it is marked, and the analyses give it no nuclei.
TEST(SignalGroupsTest, GroupAtTheLastPointIsTheWindowEdge)
{
    std::vector<int16_t> y(4096, 0);
    y[1000] = 200, y[1001] = 400, y[1002] = 200;
    for (std::size_t k = 4060; k < y.size(); ++k) y[k] = static_cast<int16_t>(10 * (k - 4059));
    MeasuredSpectrum s = HandSpectrum(y, 12000, -1000);
    for (const AnalysisMode& mode : {kProton, AnalysisMode{false, 1}}) {
        std::vector<SignalGroup> groups = Groups(s, mode, 50.0);
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_FALSE(groups[1].windowEdge);
        EXPECT_TRUE(groups[2].windowEdge);
    }
}
