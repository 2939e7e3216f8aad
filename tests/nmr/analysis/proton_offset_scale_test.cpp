// The 1H table does not depend on where the zero of the ordinates lies or on
// their scale: a spectrum file whose every ordinate is raised or lowered by
// the same amount, or multiplied by the same factor, gives the table of the
// file as it was. Integrals and line areas are measured from the estimated
// baseline, and the reader scales the ordinates to their largest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "NmrTestUtil.h"
#include "RawJcamp.h"
#include "SignalRows.h"
#include "SyntheticNmr.h"
#include "nmr/analysis/JcampReader.h"
#include "nmr/analysis/ProtonAnalysis.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::JcampSpectrum;
using nmrtest::SignalRow;

namespace {

struct Outcome {
    NmrErrorCode code = NmrErrorCode::Success;
    std::vector<SignalRow> rows;
};

// Through the file, as the spectrometer software exports it.
Outcome Analyze(const JcampSpectrum& file, int nuclei)
{
    std::istringstream in(nmrtest::WriteJcamp(file, nmrtest::JcampForm::DifDup));
    MeasuredSpectrum spectrum;
    JcampFailure failure;
    Outcome o;
    o.code = ReadJcampStream(in, 0, spectrum, failure);
    EXPECT_EQ(o.code, NmrErrorCode::Success) << failure.Describe();
    if (o.code != NmrErrorCode::Success) return o;
    ShiftLists lists;
    o.code = AnalyzeProtonSpectrum(lists, spectrum, nuclei);
    o.rows = nmrtest::RowsOf(lists, 0);
    return o;
}

std::string Text(const Outcome& o)
{
    if (o.code != NmrErrorCode::Success) return "refused (" + std::to_string(static_cast<int>(o.code)) + ")";
    std::string text;
    int hydrogens = 0;
    for (const SignalRow& r : o.rows) {
        char row[48];
        std::snprintf(row, sizeof row, "%s%.2f/%d/%d", text.empty() ? "" : " ", r.shift, r.nuclei, r.pattern);
        text += row;
        hydrogens += r.nuclei;
    }
    return text + " (" + std::to_string(hydrogens) + " H)";
}

// Every ordinate raised by offset units of the stored scale (the largest
// ordinate of the file reads 500 units), then multiplied by scale.
struct Change {
    const char* name;
    double offset;
    double scale;
};

const Change kChanges[] = {
    {"offset -2", -2.0, 1.0},   {"offset -1", -1.0, 1.0},   {"offset -0.5", -0.5, 1.0}, {"offset +0.5", 0.5, 1.0},
    {"offset +1", 1.0, 1.0},    {"offset +2", 2.0, 1.0},    {"offset +5", 5.0, 1.0},    {"scale 0.01", 0.0, 0.01},
    {"scale 0.5", 0.0, 0.5},    {"scale 3", 0.0, 3.0},      {"scale 1000", 0.0, 1000.0},
    {"offset +1, scale 3", 1.0, 3.0},
};

JcampSpectrum Changed(const JcampSpectrum& file, const Change& change)
{
    int64_t largest = 1;
    for (int64_t v : file.y) largest = std::max(largest, v < 0 ? -v : v);
    const double unit = static_cast<double>(largest) / 500.0;  // raw ordinate of one stored unit
    JcampSpectrum changed = file;
    for (int64_t& v : changed.y) v = std::llround(change.scale * (static_cast<double>(v) + change.offset * unit));
    return changed;
}

struct Case {
    std::string name;
    JcampSpectrum file;
    int nuclei;
    std::vector<SignalRow> expected;  // the table of the file as it is; empty: not checked here
    double leastScale = 0.0;          // smaller scales are not tried
};

JcampSpectrum EthylAcetate(double uniformNoise, double gaussianNoise)
{
    nmrtest::SyntheticNmr s(400.0, 12.0, -1.0, 32768);
    if (uniformNoise > 0.0) s.Noise(uniformNoise, 3);
    if (gaussianNoise > 0.0) s.GaussianNoise(gaussianNoise, 3);
    s.Solvent(Solvent::Cdcl3).Line(2.05, 3.0).Multiplet(4.12, 2.0, 3, 7.1).Multiplet(1.26, 3.0, 2, 7.1);
    return s.Jcamp();
}

// The measured menthol spectrum with its raw ordinates as the file holds
// them.
JcampSpectrum MeasuredMenthol()
{
    return nmrtest::ReadRawJcamp(nmrtest::ReadFile(nmrtest::DataPath("real_1h/menthol_1h.jdx")));
}

const std::vector<SignalRow> kEthylAcetate = {{2.05, 3, 1}, {1.26, 3, 3}, {4.12, 2, 100}};

}  // namespace

TEST(ProtonOffsetScaleTest, OffsetAndScaleOfTheOrdinatesKeepTheTable)
{
    const Case cases[] = {
        {"ethyl acetate, clean", EthylAcetate(0.0, 0.0), 8, kEthylAcetate},
        {"ethyl acetate, noise below one unit", EthylAcetate(0.9, 0.0), 8, kEthylAcetate},
        {"ethyl acetate, receiver noise of 0.3 units", EthylAcetate(0.0, 0.3), 8, kEthylAcetate},
        // The quartet's outer lines, a sixth of the singlet's height, lie
        // below 15 noise ranges: its inner pair reads as a doublet.
        {"ethyl acetate, noise of 3 units", EthylAcetate(3.0, 0.0), 8, {{2.05, 3, 1}, {4.12, 2, 2}, {1.26, 3, 3}}},
        // A hundredth of the measured ordinates no longer holds the
        // spectrum: its whole-number noise (within 29 of zero) rounds away.
        {"menthol, measured", MeasuredMenthol(), 20, {}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome base = Analyze(c.file, c.nuclei);
        std::printf("[ figures  ] %s: %s\n", c.name.c_str(), Text(base).c_str());
        ASSERT_EQ(base.code, NmrErrorCode::Success);
        if (!c.expected.empty()) nmrtest::ExpectRows(base.rows, c.expected, 0.0101);
        for (const Change& change : kChanges) {
            if (change.scale < c.leastScale) continue;
            SCOPED_TRACE(change.name);
            const Outcome o = Analyze(Changed(c.file, change), c.nuclei);
            const std::string text = Text(o);
            std::printf("[ figures  ]   %-20s %s\n", change.name, text == Text(base) ? "the same" : text.c_str());
            ASSERT_EQ(o.code, NmrErrorCode::Success);
            nmrtest::ExpectRows(o.rows, base.rows, 0.0101);
        }
    }
}
