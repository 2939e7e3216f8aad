// Runs the quorvane4 program itself: command line, exit codes, key wait.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../ProgramRun.h"
#include "TestFiles.h"

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

// Standard input is empty: the program must not wait for it.
RunResult RunProgram(const std::string& dir, const std::string& args) {
    RunResult r{};
    r.output = RunQuorvane(dir, args, &r.exitCode);
    return r;
}

std::string TempDir(const char* name) {
    std::string dir = testing::TempDir() + "entry_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ProgramEntryTest, WithoutArgumentsAsksForTheDataFileAndFailsCleanly) {
    std::string dir = TempDir("noargs");
    RunResult r = RunProgram(dir, "");
    EXPECT_NE(r.output.find("Enter data file name: [data/quorvane.dat] "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("**Error** Data file 'data/quorvane.dat' cannot be opened."), std::string::npos);
    EXPECT_NE(r.output.find("\nError while initializing..."), std::string::npos);
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ProgramEntryTest, LongFileNamesAreTakenWhole) {
    std::string dir = TempDir("longname");
    std::string name(150, 'd');
    name += ".dat";
    RunResult r = RunProgram(dir, name);
    EXPECT_NE(r.output.find("**Error** Data file '" + name + "' cannot be opened."), std::string::npos) << r.output;
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ProgramEntryTest, SetUpFailureAfterReadingFragmentsReleasesAndFails) {
    std::string dir = TempDir("halfway");
    std::ofstream(dir + "/frag.mol") << "f\n\n\n  2  1\n"
                                        "    0.0 0.0 0.0 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                        "    0.0 0.0 0.0 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                        "  1  2  1\n";
    std::ofstream(dir + "/run.dat") << "Molecular formula: C3H8\nFragments: frag.mol\n";
    RunResult r = RunProgram(dir, "run.dat out.sd");
    EXPECT_NE(r.output.find("Error while initializing..."), std::string::npos) << r.output;
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace

namespace {

// The README shows the example data file and its totals: they must agree with
// examples/demo.dat and with what a run of it prints.
TEST(ProgramEntryTest, ReadmeExampleIsTheDemo) {
    const std::string root = QV_TEST_DATA "/../../";
    std::string demo = testfiles::ReadFile(root + "examples/demo.dat");
    std::string readme = testfiles::ReadFile(root + "README.md");
    ASSERT_FALSE(demo.empty());
    EXPECT_NE(readme.find("```\n" + demo + "```\n"), std::string::npos) << demo;
    std::string dir = TempDir("demo");
    std::filesystem::copy(root + "examples/demo.dat", dir + "/demo.dat");
    std::filesystem::copy(root + "examples/demo_frag.mol", dir + "/demo_frag.mol");
    RunResult r = RunProgram(dir, "demo.dat demo_out.sd");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    size_t totals = r.output.find("Number of structures:");
    ASSERT_NE(totals, std::string::npos) << r.output;
    std::string line = r.output.substr(totals, r.output.find('\n', totals) - totals);
    EXPECT_NE(readme.find(line + "\n"), std::string::npos) << line;
}

}  // namespace
