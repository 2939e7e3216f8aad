// Runs the quorvane4 program itself: command line, exit codes, key wait.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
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


TEST(ProgramEntryTest, WithoutArgumentsAsksForTheDataFileAndFailsCleanly) {
    testfiles::ScratchFolder scratch("entry_noargs");
    const std::string dir = scratch.Path();
    RunResult r = RunProgram(dir, "");
    EXPECT_NE(r.output.find("Enter data file name: [data/quorvane.dat] "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("**Error** Data file 'data/quorvane.dat' cannot be opened."), std::string::npos);
    EXPECT_NE(r.output.find("\nError while initializing..."), std::string::npos);
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ProgramEntryTest, LongFileNamesAreTakenWhole) {
    testfiles::ScratchFolder scratch("entry_longname");
    const std::string dir = scratch.Path();
    std::string name(150, 'd');
    name += ".dat";
    RunResult r = RunProgram(dir, name);
    EXPECT_NE(r.output.find("**Error** Data file '" + name + "' cannot be opened."), std::string::npos) << r.output;
    EXPECT_EQ(r.exitCode, 1);
}

// -h and --help, wherever they stand, print how to call the program and
// touch no file: the default output keeps its content, nothing is created.
TEST(ProgramEntryTest, HelpPrintsUsageAndTouchesNoFile) {
    testfiles::ScratchFolder scratch("entry_help");
    const std::string dir = scratch.Path();
    std::ofstream(dir + "/run.dat") << "Molecular formula: C2H6\nFragments: frag.mol\n";
    std::ofstream(dir + "/qvan_out.sd") << "kept\n";
    for (const char* args : {"-h", "--help", "run.dat -h", "run.dat out.sd --help"}) {
        SCOPED_TRACE(args);
        RunResult r = RunProgram(dir, args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output.rfind("Usage: quorvane4 [data-file] [output.sd]\n", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("The data file and its data types: generator/README.md."), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("cannot be opened"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Enter data file name"), std::string::npos) << r.output;
    }
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.insert(entry.path().filename());
    EXPECT_EQ(files, (std::set<std::string>{"qvan_out.sd", "run.dat"}));
    EXPECT_EQ(testfiles::ReadFile(dir + "/qvan_out.sd"), "kept\n");
}

// Runs the program on a terminal of its own in dir. Once the output holds
// "Press any key.." the program must still be running (it waits); then one
// key is typed. Returns what the terminal showed; exitCode receives the exit
// code, -1 when the program ended by itself or never prompted.
std::string RunOnTerminal(const std::string& dir, const char* dataFile, int& exitCode) {
    exitCode = -1;
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) return "";  // no terminal to be had here
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0) execl(QV_BINARY, QV_BINARY, dataFile, "out.sd", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    bool prompted = false, waiting = false;
    char buffer[4096];
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;  // hangs: give up
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended
        shown.append(buffer, static_cast<size_t>(n));
        if (!prompted && shown.find("Press any key..") != std::string::npos) {
            prompted = true;
            usleep(200000);
            int status = 0;
            waiting = waitpid(pid, &status, WNOHANG) == 0;
            if (!waiting) break;
            [[maybe_unused]] ssize_t w = write(terminal, "x", 1);
        }
    }
    // It may still be on its way out; one that hangs or ignored the key is
    // stopped after a minute.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 600 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(100000);
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(terminal);
    if (waiting && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    return shown;
}

// "Press any key.." is shown exactly when the program waits for a key: on a
// terminal, after a run and after a failed set-up, and never when standard
// input is not a terminal (batch runs, pipes, these tests).
TEST(ProgramEntryTest, PressAnyKeyOnlyWhenWaiting) {
    testfiles::ScratchFolder scratch("entry_keywait");
    const std::string dir = scratch.Path();
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile({"C", "C", "C"});
    std::ofstream(dir + "/run.dat") << "Molecular formula: C3H8\nFragments: frag.mol\n";
    std::ofstream(dir + "/bad.dat") << "Molecular formula: C3H8\n";
    std::ofstream(dir + "/filter.dat") << "Editor input structures: out.sd\nEditor output structures: kept.sd\n";
    // The generation run writes out.sd, which the filter then reads.
    for (const char* args : {"run.dat out.sd", "bad.dat out.sd", "filter.dat"}) {
        SCOPED_TRACE(args);
        RunResult batch = RunProgram(dir, args);
        EXPECT_EQ(batch.output.find("Press any key"), std::string::npos) << batch.output;
        EXPECT_EQ(batch.output.back(), '\n') << batch.output;
    }
    for (const auto& [data, code] : {std::pair{"run.dat", 0}, std::pair{"bad.dat", 1}, std::pair{"filter.dat", 0}}) {
        SCOPED_TRACE(data);
        int exitCode = 0;
        std::string shown = RunOnTerminal(dir, data, exitCode);
        if (shown.empty()) GTEST_SKIP() << "no pseudo-terminal available";
        EXPECT_EQ(exitCode, code) << shown;
        size_t prompt = shown.find("Press any key..");
        ASSERT_NE(prompt, std::string::npos) << shown;
        EXPECT_EQ(shown.find("Press any key..", prompt + 1), std::string::npos) << shown;
    }
}

// Started from a terminal with its output redirected to a file, the program
// does not wait for a key (nobody would see the prompt): it ends by itself,
// and the file holds the run's lines and no prompt.
TEST(ProgramEntryTest, NoKeyWaitWhenTheOutputIsRedirected) {
    testfiles::ScratchFolder scratch("entry_redirect");
    const std::string dir = scratch.Path();
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile({"C", "C", "C"});
    std::ofstream(dir + "/run.dat") << "Molecular formula: C3H8\nFragments: frag.mol\n";
    const std::string log = dir + "/log.txt";
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal available";
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0 && dup2(out, STDOUT_FILENO) >= 0 && chdir(dir.c_str()) == 0)
            execl(QV_BINARY, QV_BINARY, "run.dat", "out.sd", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Drain the terminal until the program ends; one that still runs after
    // a minute waits for a key and is stopped.
    int status = 0;
    pid_t ended = 0;
    char buffer[256];
    for (int i = 0; i < 600 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && read(terminal, buffer, sizeof buffer) <= 0) usleep(100000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(terminal);
    EXPECT_NE(ended, 0) << "the program waited for a key";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string written = testfiles::ReadFile(log);
    EXPECT_NE(written.find("Initialized successfully!"), std::string::npos) << written;
    EXPECT_NE(written.find("Number of structures: 1,"), std::string::npos) << written;
    EXPECT_EQ(written.find("Press any key"), std::string::npos) << written;
}

TEST(ProgramEntryTest, SetUpFailureAfterReadingFragmentsReleasesAndFails) {
    testfiles::ScratchFolder scratch("entry_halfway");
    const std::string dir = scratch.Path();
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

// The generator's README shows the example data file and its totals: they
// must agree with examples/demo.dat and with what a run of it prints.
const std::string kRoot = QV_TEST_DATA "/../../";
const std::string kGeneratorReadme = kRoot + "generator/README.md";

// Runs examples/<name>.dat with its fragments file <name>_frag.mol in a
// scratch folder <dir> into <output>; the totals line it prints, empty
// when it printed none.
std::string RunExample(const std::string& name, const std::string& dir, const std::string& output) {
    std::filesystem::copy(kRoot + "examples/" + name + ".dat", dir + "/" + name + ".dat");
    std::filesystem::copy(kRoot + "examples/" + name + "_frag.mol", dir + "/" + name + "_frag.mol");
    RunResult r = RunProgram(dir, name + ".dat " + output);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    size_t totals = r.output.find("Number of structures:");
    EXPECT_NE(totals, std::string::npos) << r.output;
    if (totals == std::string::npos) return "";
    return r.output.substr(totals, r.output.find('\n', totals) - totals);
}

// An example a README shows whole: examples/<name>.dat and its fragments
// file stand in the README as they are, and the totals line of a run in dir
// stands there as a block of its own. Returns that line.
std::string RunShownExample(const std::string& name, const std::string& readme, const std::string& dir,
                            const std::string& output) {
    std::string data = testfiles::ReadFile(kRoot + "examples/" + name + ".dat");
    std::string fragments = testfiles::ReadFile(kRoot + "examples/" + name + "_frag.mol");
    EXPECT_FALSE(data.empty()) << name;
    EXPECT_NE(readme.find("```\n" + data + "```\n"), std::string::npos) << data;
    EXPECT_NE(readme.find("```\n" + fragments + "```\n"), std::string::npos) << fragments;
    std::string line = RunExample(name, dir, output);
    EXPECT_NE(readme.find("```\n" + line + "\n```\n"), std::string::npos) << line;
    return line;
}

TEST(ProgramEntryTest, ReadmeExampleIsTheDemo) {
    std::string demo = testfiles::ReadFile(kRoot + "examples/demo.dat");
    std::string readme = testfiles::ReadFile(kGeneratorReadme);
    ASSERT_FALSE(demo.empty());
    EXPECT_NE(readme.find("```\n" + demo + "```\n"), std::string::npos) << demo;
    testfiles::ScratchFolder scratch("entry_demo");
    std::string line = RunExample("demo", scratch.Path(), "demo_out.sd");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(readme.find(line + "\n"), std::string::npos) << line;
}

}  // namespace

namespace {

// Bond-order sum of every atom of a record.
std::vector<int> BondOrderSums(const reference::Molecule& m) {
    std::vector<int> sum(m.elements.size(), 0);
    for (auto [a, b, o] : m.bonds) {
        sum[static_cast<size_t>(a)] += o;
        sum[static_cast<size_t>(b)] += o;
    }
    return sum;
}

// True when some oxygen of the record carries a hydrogen (bond-order sum 1).
bool HasOH(const reference::Molecule& m) {
    std::vector<int> sum = BondOrderSums(m);
    for (size_t a = 0; a < m.elements.size(); ++a)
        if (m.elements[a] == "O" && sum[a] < 2) return true;
    return false;
}

// The generator README's hydrogen count example: examples/ester.dat and its
// fragments file stand in that README as they are, the run gives the totals
// it shows, and every record is an ester (no oxygen with a hydrogen), each a
// different constitution. Without its Atom line the run gives the esters and
// the acids the README counts.
TEST(ProgramEntryTest, ReadmeEsterExample) {
    std::string data = testfiles::ReadFile(kRoot + "examples/ester.dat");
    std::string readme = testfiles::ReadFile(kGeneratorReadme);
    testfiles::ScratchFolder scratch("entry_ester");
    const std::string dir = scratch.Path();
    ASSERT_FALSE(RunShownExample("ester", readme, dir, "esters.sd").empty());
    std::vector<reference::Molecule> esters = reference::ReadSD(dir + "/esters.sd");
    std::set<std::string> forms;
    for (const auto& m : esters) {
        EXPECT_FALSE(HasOH(m));
        forms.insert(reference::CanonicalForm(m, true));
    }
    EXPECT_EQ(forms.size(), esters.size());

    // The same fragments without the Atom line.
    std::string plain = data.substr(0, data.find("Atom:"));
    std::ofstream(dir + "/plain.dat") << plain;
    RunResult r = RunProgram(dir, "plain.dat all.sd");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<reference::Molecule> all = reference::ReadSD(dir + "/all.sd");
    size_t acids = 0;
    for (const auto& m : all) acids += HasOH(m) ? 1 : 0;
    EXPECT_EQ(all.size() - acids, esters.size());
    std::string claim = "gives " + std::to_string(all.size()) + " structures: the " + std::to_string(esters.size()) +
                        " esters and " + std::to_string(acids) + " carboxylic acids";
    std::string prose = readme;  // the claim may wrap onto a second line
    std::replace(prose.begin(), prose.end(), '\n', ' ');
    EXPECT_NE(prose.find(claim), std::string::npos) << claim;
}

}  // namespace

namespace {

// The first example of the top-level README: C6H6 with a fragments file of
// its six carbons. Both files stand in the README as they are, the run gives
// the totals the README shows, and it writes every structure of the formula
// exactly once, as a brute-force enumeration of all bond patterns on six
// carbons and six hydrogens finds them.
TEST(ProgramEntryTest, ReadmeFirstExampleIsEveryC6H6Once) {
    testfiles::ScratchFolder scratch("entry_c6h6");
    const std::string dir = scratch.Path();
    std::string line = RunShownExample("c6h6", testfiles::ReadFile(kRoot + "README.md"), dir, "c6h6.sd");
    ASSERT_FALSE(line.empty());

    std::set<std::string> written;
    for (const auto& m : reference::ReadSD(dir + "/c6h6.sd"))
        EXPECT_TRUE(written.insert(reference::CanonicalForm(m)).second) << "written twice";
    std::set<std::string> expected = reference::Enumerate(std::vector<std::string>(6, "C"), 6);
    EXPECT_EQ(written, expected);
    EXPECT_NE(line.find("Number of structures: " + std::to_string(expected.size()) + ","), std::string::npos) << line;
}

}  // namespace
