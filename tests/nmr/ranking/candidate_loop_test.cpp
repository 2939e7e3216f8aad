// The candidate loop: one result line per candidate, the candidates that
// cost only their own line, the codes that end a run, and the lines that
// stay when a run ends early.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "LongPredictions.h"
#include "NmrTestUtil.h"
#include "TestMolecules.h"
#include "TestTables.h"
#include "RecordingHost.h"
#include "nmr/engine/Tables.h"
#include "nmr/ranking/RankingCall.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::WriteFile;

const std::string kMethanol = Molfile().Atom("C").Atom("O").Bond(1, 2, 1).Text();

std::string Entries(const std::vector<std::string>& molfiles)
{
    std::string text;
    for (const std::string& molfile : molfiles) text += molfile + "$$$$\n";
    return text;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::istringstream text(nmrtest::ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// A grid of phosphorus atoms (no standard valence, so six bonds are no
// valence error): far more than 500 rings.
std::string Cage()
{
    Molfile cage;
    for (int i = 0; i < 27; ++i) cage.Atom("P");
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z) {
                const int atom = 1 + x + 3 * y + 9 * z;
                if (x < 2) cage.Bond(atom, atom + 1, 1);
                if (y < 2) cage.Bond(atom, atom + 3, 1);
                if (z < 2) cage.Bond(atom, atom + 9, 1);
            }
    return cage.Text();
}

class CandidateLoop : public nmrtest::WithInertTables {
protected:
    void SetUp() override
    {
        WithInertTables::SetUp();
        SetRankingHost(&host_);
    }
    void TearDown() override
    {
        SetRankingHost(nullptr);
        WithInertTables::TearDown();
    }

    // Three measured carbons, compared without multiplicities.
    NmrErrorCode Run(const std::string& sdText, std::string& answer, int16_t method = 3,
                     const std::vector<int16_t>& nuclei = {1, 1, 1})
    {
        WriteFile("in.sdf", sdText);
        SpectrumInput input;
        input.count = 3;
        input.shifts = {50.0f, 30.0f, 10.0f};
        input.nNuclei = nuclei;
        input.pattern = {100, 100, 100};
        answer = PresetAnswer(method);
        return RunComparison("in.sdf", "out.txt", method, input, answer);
    }

    nmrtest::RecordingHost host_;
};

constexpr const char* kNoPair = "34\t0/1/3  Error: Shift prediction not possible";

TEST_F(CandidateLoop, AnEmptySdFileGivesAnEmptyResultFile)
{
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("", answer));
    EXPECT_EQ("Comparison of C-NMR shifts terminated", answer);
    EXPECT_TRUE(Lines("out.txt").empty());
}

// Candidates the engine cannot handle cost only their own line: a label it
// does not know, a molecule without heavy atoms, a ring system too complex.
// A molecule with more than 99 environments is only a note.
TEST_F(CandidateLoop, CandidatesTheEngineCannotHandleCostOnlyTheirLine)
{
    std::string answer;
    const std::string hydrogen = Molfile().Atom("H").Atom("H").Bond(1, 2, 1).Text();
    EXPECT_EQ(NmrErrorCode::EndOfInput,
              Run(Entries({kMethanol, Molfile().Atom("Xx").Text(), hydrogen, Cage(), nmrtest::Chain(200).Text(), kMethanol}), answer));
    EXPECT_EQ("Comparison of C-NMR shifts terminated", answer);
    const std::vector<std::string> expected = {
        kNoPair,
        "30\tError: Unknown atom label 'Xx' encountered in molecule!",
        "30\tError: In Lothmarine, error code: -5 !",
        "30\tError: Lothmarine.dll can't handle this complex ring system in a appropriate way!",
        "24\t-1.00 ppm  0/200/3  max dev -1.00 ppm  Inconsistent number of atoms",
        kNoPair,
    };
    EXPECT_EQ(expected, Lines("out.txt"));
}

// A failure of the run itself ends it with its message; the lines written
// before stay.
TEST_F(CandidateLoop, AFailureOfTheRunEndsItAndKeepsTheLinesBefore)
{
    const std::string valenceError =
        Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1)
            .Bond(1, 5, 1).Bond(1, 6, 1).Text();
    std::filesystem::remove("substr.c13");
    std::filesystem::remove("increm.c13");
    std::string answer;
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, Run(Entries({valenceError, kMethanol, kMethanol}), answer));
    EXPECT_EQ(nmrtest::MissingTableAnswer("substr.c13", "sub.c13"), answer);
    EXPECT_EQ(std::vector<std::string>{"30\tError: Found valence of C is not supported!"}, Lines("out.txt"));
}

// An SD entry the reader refuses (a cut block, a counts line that cannot be
// read, a V3000 or empty entry, a label too long) costs only its own line,
// with the reader's message, and every other candidate is ranked: the file
// of 2 good and 7 damaged entries gives 9 lines.
TEST_F(CandidateLoop, ADamagedEntryCostsOnlyItsOwnLine)
{
    const std::string atom = "  0.0 0.0 0.0 C\n";
    const struct {
        const char* what;
        std::string entry;
        const char* message;
    } damaged[] = {
        {"bond to a missing atom", "broken\n\n\n  2  1\n" + atom + atom + "  1  5  1\n",
         "Encountered while reading molfile"},
        {"atom block cut short", "cut\n\n\n  3  2\n" + atom + "M  END\n", "Encountered while reading molfile"},
        {"bond block cut short", "cut\n\n\n  2  3\n" + atom + atom + "  1  2  1\n", "Encountered while reading molfile"},
        {"counts line not numbers", "bad\n\n\nabcdef\n" + atom + "M  END\n> <x>\n$1\n\n",
         "Encountered while reading molfile"},
        {"V3000", "v3\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 END CTAB\nM  END\n",
         "Molfile contains no molecule"},
        {"no atoms", "none\n\n\n  0  0\nM  END\n", "Molfile contains no molecule"},
        {"label too long", "label\n\n\n  1  0\n  0.0 0.0 0.0 Abcdefghi 0 0\nM  END\n", "Atom label is too long"},
    };
    std::string sd = Entries({kMethanol});
    std::vector<std::string> expected{kNoPair};
    for (const auto& d : damaged) {
        sd += d.entry + "$$$$\n";
        expected.push_back(std::string("30\tError: ") + d.message + "!");
    }
    sd += Entries({kMethanol});
    expected.push_back(kNoPair);
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run(sd, answer));
    EXPECT_EQ("Comparison of C-NMR shifts terminated", answer);
    EXPECT_EQ(expected, Lines("out.txt"));
}

TEST_F(CandidateLoop, AnAbortEndsTheFileAfterAHundredCandidates)
{
    host_.abortAtSpin = 1;
    std::string answer;
    EXPECT_EQ(NmrErrorCode::Success, Run(Entries(std::vector<std::string>(250, kMethanol)), answer));
    EXPECT_EQ("Comparison of C-NMR shifts terminated", answer);
    EXPECT_EQ(100u, Lines("out.txt").size());
}

// A stop asked for while a candidate's prediction runs long (here one that
// would take hours) ends the run at that candidate, as a success with the
// lines before it.
TEST_F(CandidateLoop, AnAbortReachesAPredictionThatRunsLong)
{
    nmrtest::WriteScatterTables(scratch_.Path());
    host_.lateAbortAtSpin = 1;
    std::vector<std::string> entries(100, kMethanol);
    entries.push_back(nmrtest::Cumulene(20).Text());
    entries.push_back(kMethanol);
    std::string answer;
    EXPECT_EQ(NmrErrorCode::Success, Run(Entries(entries), answer));
    EXPECT_EQ("Comparison of C-NMR shifts terminated", answer);
    EXPECT_EQ(100u, Lines("out.txt").size());
}

// An entry ended by "$MOL" instead of "$$$$" is one candidate: the next one
// gets its own line.
TEST_F(CandidateLoop, AnEntryEndedByDollarMolIsOneCandidate)
{
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run(kMethanol + "$MOL\n" + Entries({kMethanol}), answer));
    EXPECT_EQ((std::vector<std::string>{kNoPair, kNoPair}), Lines("out.txt"));
}

TEST_F(CandidateLoop, ASpectrumWithoutNucleiGivesCategory40)
{
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run(Entries({kMethanol, kMethanol}), answer, 3, {0, 0, 0}));
    const std::string line = "44\t0/1/0  Error: Not possible to analyze spectrum";
    EXPECT_EQ((std::vector<std::string>{line, line}), Lines("out.txt"));
}

// A candidate that lists one bond twice costs its own line in every method
// (its prediction used to search forever); the next candidate is ranked.
TEST(RankingDamagedCandidates, ABondListedTwiceCostsItsLine)
{
    nmrtest::ScratchFolder scratch;
    nmrtest::CopyShippedTables(scratch.Path());
    Molfile ethylene = Molfile().Atom("C").Atom("C").Bond(1, 2, 2);
    const std::string twiceEthylene = Molfile(ethylene).Bond(1, 2, 2).Text();
    const std::string twiceBenzene = Molfile()
                                         .Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                                         .Ring({1, 2, 3, 4, 5, 6}, 4)
                                         .Bond(4, 3, 4)
                                         .Text();
    SpectrumInput input;
    input.count = 1;
    input.shifts = {123.3f};
    input.nNuclei = {2};
    input.pattern = {2};
    const std::string failure = "30\tError: Two bonds between the same atoms.!";
    for (int16_t method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        std::string answer = PresetAnswer(method);
        WriteFile("alone.sdf", Entries({ethylene.Text()}));
        ASSERT_EQ(NmrErrorCode::EndOfInput, RunComparison("alone.sdf", "alone.txt", method, input, answer));
        WriteFile("in.sdf", Entries({twiceEthylene, twiceBenzene, ethylene.Text()}));
        EXPECT_EQ(NmrErrorCode::EndOfInput, RunComparison("in.sdf", "out.txt", method, input, answer));
        EXPECT_EQ((std::vector<std::string>{failure, failure, Lines("alone.txt").at(0)}), Lines("out.txt"));
    }
}

// Real SD files (the generator's, the 2D library's, other toolkits') ranked
// with the shipped tables by every method: one well-formed line per entry.
TEST(RankingRealFiles, EveryMethodWritesOneLinePerEntry)
{
    nmrtest::ScratchFolder scratch;
    nmrtest::CopyShippedTables(scratch.Path());
    SpectrumInput input;
    input.count = 4;
    input.shifts = {128.5f, 60.2f, 7.26f, 1.2f};
    input.nNuclei = {2, 1, 3, 2};
    input.pattern = {1, 100, 3, 2};
    const std::regex line(R"((\d+)\t(-?\d+\.\d\d ppm  )?\d+/\d+/\d+(  max dev -?\d+\.\d\d ppm)?  .*|30\tError: .*!)");
    const std::pair<const char*, std::size_t> files[] = {
        {"generator_c3h6o.sd", 9}, {"ormund_real12.sdf", 12}, {"toolkits.sdf", 4}};
    for (const auto& [file, entries] : files) {
        for (int16_t method = 0; method <= 3; ++method) {
            std::string answer = PresetAnswer(method);
            const NmrErrorCode code = RunComparison(nmrtest::DataPath(file), "out.txt", method, input, answer);
            EXPECT_TRUE(code == NmrErrorCode::EndOfInput || code == NmrErrorCode::Success) << file << " " << answer;
            const std::vector<std::string> lines = Lines("out.txt");
            EXPECT_EQ(entries, lines.size()) << file << " method " << method;
            for (const std::string& text : lines) {
                std::smatch match;
                ASSERT_TRUE(std::regex_match(text, match, line)) << file << ": " << text;
                if (match[1].matched) {
                    EXPECT_LT(std::stoi(match[1]) % 10, 5) << text;
                }
            }
        }
    }
}

}  // namespace
}  // namespace nmr
