// A ranking call without the JVM: the answer texts, the progress and abort
// call-backs, and the codes that end a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "NmrTestUtil.h"
#include "RecordingHost.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"
#include "nmr/ranking/RankingCall.h"

namespace nmr {
namespace {

namespace fs = std::filesystem;
using nmrtest::Molfile;
using nmrtest::WriteFile;

std::string Candidates(int count, const std::string& molfile = Molfile().Atom("C").Atom("O").Bond(1, 2, 1).Text())
{
    std::string text;
    for (int i = 0; i < count; ++i) text += molfile + "$$$$\n";
    return text;
}

class RankingCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        nmrtest::WriteMinimalTables(".", 1);
        SetRankingHost(&host_);
    }
    void TearDown() override
    {
        SetRankingHost(nullptr);
        FreeTables();
    }

    NmrErrorCode Run(const std::string& sd, int16_t method, std::string& answer, const std::string& result = "out.txt")
    {
        answer = PresetAnswer(method);
        return RunComparison(sd, result, method, SpectrumInput{}, answer);
    }

    nmrtest::ScratchFolder scratch_;
    nmrtest::RecordingHost host_;
};

TEST_F(RankingCall, PresetAnswersByMethod)
{
    EXPECT_EQ("Comparison of H-NMR shifts terminated", PresetAnswer(0));
    for (int16_t method : {1, 2, 3}) EXPECT_EQ("Comparison of C-NMR shifts terminated", PresetAnswer(method));
}

TEST_F(RankingCall, ProgressAfterEvery200thAndSpinAfterEvery100thCandidate)
{
    WriteFile("in.sdf", Candidates(250));
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("in.sdf", 0, answer));
    EXPECT_EQ("Comparison of H-NMR shifts terminated", answer);
    EXPECT_EQ(std::vector<std::string>{"200 structures processed"}, host_.shown);
    EXPECT_EQ(2, host_.spins);
    EXPECT_TRUE(fs::exists("out.txt"));
}

TEST_F(RankingCall, AnAbortFromAnotherThreadStopsAtTheNextHundredAsASuccess)
{
    WriteFile("in.sdf", Candidates(250));
    host_.abortAtSpin = 1;
    std::string answer;
    EXPECT_EQ(NmrErrorCode::Success, Run("in.sdf", 0, answer));
    EXPECT_EQ("Comparison of H-NMR shifts terminated", answer);
    EXPECT_EQ(1, host_.spins);
    EXPECT_TRUE(host_.shown.empty());
}

TEST_F(RankingCall, AnAbortRequestBetweenCallsIsCleared)
{
    WriteFile("in.sdf", Candidates(250));
    RequestAbort();
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("in.sdf", 0, answer));
    EXPECT_EQ(2, host_.spins);
}

TEST_F(RankingCall, FailuresBecomeTheAnswer)
{
    struct Failure {
        const char* what;
        std::string sd;
        int16_t method;
        std::string result;
        std::string answer;
    };
    WriteFile("empty.sdf", "");
    WriteFile("carbon.sdf", Candidates(1));
    fs::create_directory("folder.sdf");
    const Failure failures[] = {
        {"missing SD file", "missing.sdf", 0, "out.txt", "Error: Not possible to open missing.sdf!\n"},
        {"SD file is a folder", "folder.sdf", 0, "out.txt", "Error: Not possible to open folder.sdf!\n"},
        {"result file in a missing folder", "empty.sdf", 0, "no/out.txt", "Error: Not possible to open no/out.txt!\n"},
        {"no 13C tables", "carbon.sdf", 1, "out.txt",
         nmrtest::MissingTableAnswer("substr.c13", "sub.c13")},
    };
    for (const Failure& f : failures) {
        std::string answer;
        EXPECT_NE(NmrErrorCode::Success, Run(f.sd, f.method, answer, f.result)) << f.what;
        EXPECT_EQ(f.answer, answer) << f.what;
    }
}

// Every code of the table readers, as the host receives it.
TEST_F(RankingCall, TableReaderFailuresBecomeTheAnswer)
{
    struct BrokenTables {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, contents ("/" for a folder)
        std::string answer;
    };
    const std::string substr = "methyl\n1 1 0\nC a90\n1 0 1\n*\n";
    const std::string increm = "methyl\n1\nC 10\n*\n";
    std::string header(82, '\0');
    header[32] = 1;  // one atom
    std::string rowHeader(78, '\0');
    rowHeader.replace(0, 6, "methyl");
    rowHeader[32] = 1;  // one column
    rowHeader[34] = 1;  // one row
    const BrokenTables cases[] = {
        {"no substructure file", {}, nmrtest::MissingTableAnswer("substr.c13", "sub.c13")},
        {"binary header without atoms", {{"sub.c13", std::string(82, '\0')}},
         "Error: Probably byte alignment error -> byte alignment should be 1!\n"},
        {"substructure text empty", {{"substr.c13", ""}}, "Error: In Lothmarine, error code: -8 !\n"},
        {"substructure text broken", {{"substr.c13", "m\n0 0 0\n*\n"}}, "Error: In Lothmarine, error code: -9 !\n"},
        {"binary atoms cut short", {{"sub.c13", header + std::string(40, '\0')}},
         "Error: Encountered while reading 'sub.c13'!\n"},
        {"no increment file", {{"substr.c13", substr}},
         nmrtest::MissingTableAnswer("increm.c13", "inc.c13")},
        {"increment text empty", {{"substr.c13", substr}, {"increm.c13", ""}}, "Error: In Lothmarine, error code: -14 !\n"},
        {"increment text broken", {{"substr.c13", substr}, {"increm.c13", "methyl\n0\n*\n"}},
         "Error: In Lothmarine, error code: -15 !\n"},
        {"binary row cut short", {{"substr.c13", substr}, {"inc.c13", rowHeader + std::string(10, '\0')}},
         "Error: Encountered while reading 'inc.c13'!\n"},
        {"similarity table unreadable", {{"substr.c13", substr}, {"increm.c13", increm}, {"similkey.c13", "/"}},
         "Error: In Lothmarine, error code: -17 !\n"},
    };
    WriteFile("in.sdf", Candidates(1));
    for (const BrokenTables& c : cases) {
        for (const char* name : {"substr.c13", "sub.c13", "increm.c13", "inc.c13", "similkey.c13"}) fs::remove_all(name);
        for (const auto& [name, contents] : c.files) {
            if (contents == "/")
                fs::create_directory(name);
            else
                WriteFile(name, contents);
        }
        std::string answer;
        EXPECT_NE(NmrErrorCode::Success, Run("in.sdf", 1, answer)) << c.what;
        EXPECT_EQ(c.answer, answer) << c.what;
    }
}

TEST_F(RankingCall, TheResultFileIsCreatedBeforeTheSdFileIsOpened)
{
    WriteFile("out.txt", "old lines\n");
    std::string answer;
    EXPECT_EQ(NmrErrorCode::InputFileOpen, Run("missing.sdf", 2, answer));
    EXPECT_TRUE(fs::exists("out.txt"));
    EXPECT_EQ(0u, fs::file_size("out.txt"));
}

// A result file that is the SD file, under whatever name, is refused before
// anything is opened: the SD file keeps every candidate.
TEST_F(RankingCall, AResultFileThatIsTheSdFileIsRefused)
{
    fs::create_directory("dir");
    const std::string sd = Candidates(3);
    WriteFile("dir/in.sdf", sd);
    fs::create_symlink("dir/in.sdf", "link.sdf");
    fs::create_hard_link("dir/in.sdf", "hard.sdf");
    const std::string names[] = {"dir/in.sdf", "./dir/in.sdf", "dir/../dir/in.sdf", fs::absolute("dir/in.sdf").string(),
                                 "link.sdf", "hard.sdf"};
    for (const std::string& result : names) {
        for (const std::string& input : {std::string("dir/in.sdf"), std::string("link.sdf")}) {
            SCOPED_TRACE(result + " as the result of " + input);
            std::string answer;
            EXPECT_EQ(NmrErrorCode::MessageWritten, Run(input, 0, answer, result));
            EXPECT_EQ("Error: Not possible to write " + result + ": it is the input file " + input + "!\n", answer);
            EXPECT_EQ(sd, nmrtest::ReadFile("dir/in.sdf"));
        }
    }
    // A copy is a file of its own.
    fs::copy_file("dir/in.sdf", "copy.sdf");
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("dir/in.sdf", 0, answer, "copy.sdf"));
    const std::string lines = nmrtest::ReadFile("copy.sdf");
    EXPECT_EQ(3, std::count(lines.begin(), lines.end(), '\n'));
}

// A result file named as a shift table (text, binary or similarity table,
// there or not, through a link or another path) is refused: the tables
// in the current folder stay as they were.
TEST_F(RankingCall, AResultFileThatIsAShiftTableIsRefused)
{
    WriteFile("in.sdf", Candidates(2));
    const std::string substr = nmrtest::ReadFile("substr.h1");
    fs::create_symlink("substr.h1", "link.txt");
    fs::create_directory("sub");
    const std::pair<std::string, std::string> cases[] = {
        {"substr.h1", "substr.h1"},   {"./substr.c13", "substr.c13"}, {"increm.h1", "increm.h1"},
        {"sub.c13", "sub.c13"},       {"inc.h1", "inc.h1"},           {"sub/../similkey.c13", "similkey.c13"},
        {"link.txt", "substr.h1"},    {fs::absolute("increm.c13").string(), "increm.c13"},
    };
    for (const auto& [result, table] : cases) {
        SCOPED_TRACE(result);
        std::string answer;
        EXPECT_EQ(NmrErrorCode::MessageWritten, Run("in.sdf", 0, answer, result));
        EXPECT_EQ("Error: Not possible to write " + result + ": it is the table file " + table + "!\n", answer);
        EXPECT_EQ(substr, nmrtest::ReadFile("substr.h1"));
    }
    EXPECT_FALSE(fs::exists("sub.c13"));
    EXPECT_FALSE(fs::exists("similkey.c13"));
    // A file of that name in another folder is no table.
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("in.sdf", 0, answer, "sub/substr.h1"));
    EXPECT_EQ(substr, nmrtest::ReadFile("substr.h1"));
}

TEST_F(RankingCall, ACandidateTheEngineRefusesCostsOnlyItself)
{
    WriteFile("in.sdf", Candidates(1) + Candidates(1, Molfile().Atom("Xx").Text()) + Candidates(1));
    std::string answer;
    EXPECT_EQ(NmrErrorCode::EndOfInput, Run("in.sdf", 0, answer));
    EXPECT_EQ("Comparison of H-NMR shifts terminated", answer);
}

TEST_F(RankingCall, EveryCallReadsItsTablesAfresh)
{
    WriteFile("in.sdf", Candidates(3));
    std::string answer;
    ASSERT_EQ(NmrErrorCode::EndOfInput, Run("in.sdf", 0, answer));
    fs::remove("substr.h1");
    fs::remove("increm.h1");
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, Run("in.sdf", 0, answer));
    EXPECT_EQ(nmrtest::MissingTableAnswer("substr.h1", "sub.h1"), answer);
    EXPECT_EQ(nullptr, CurrentTables()) << "the tables of a call are released at its end";
}

}  // namespace
}  // namespace nmr
