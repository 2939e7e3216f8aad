// The program's entry points under random damage, run as a user runs them:
// the data file, the fragments file and the filter's input. Every run ends
// within its time limit, with no sanitizer report (the sanitizer build runs
// the program instrumented), exit code 0 only for a finished run and a
// message for every other; in a mixed filter input every good record is
// still judged. Fixed seeds and bounded counts keep each run the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "../Damage.h"
#include "../ProgramRun.h"
#include "TestFiles.h"

namespace {

std::string FuzzDir(const char* name) {
    std::string dir = testfiles::TestTempDir() + "qv_fuzz_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// What every run must show: no sanitizer report, no hang, and exit code 0
// exactly when the run finished (generation totals or the filter's summary).
void ExpectCleanEnd(const std::string& output, int code, int round) {
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << "round " << round << "\n" << output;
    EXPECT_NE(code, 124) << "round " << round << ": hung";
    bool finished = output.find("Number of structures:") != std::string::npos ||
                    output.find("Editor has passed") != std::string::npos;
    if (code == 0) {
        EXPECT_TRUE(finished) << "round " << round << "\n" << output;
    } else {
        EXPECT_EQ(code, 1) << "round " << round << "\n" << output;
        EXPECT_NE(output.find("**Error**"), std::string::npos) << "round " << round << "\n" << output;
    }
}

const char* const kFragments =
    "fragments\n  test\n\n"
    "  5  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  4  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  4  1  0\n"
    "M  END\n";

TEST(EntryPointFuzzTest, DataFile) {
    std::string dir = FuzzDir("data");
    std::ofstream(dir + "/f.mol") << kFragments;
    std::ofstream(dir + "/q.mol") << kFragments;
    const std::vector<std::string> valid = {
        "Molecular formula: C3H7N1O1", "Fragments: f.mol", "New element: P 5", "Double bonds: MAX: 1",
        "Rings: MAX: 1", "Atom: C H: 3, MIN: 1", "CSizes: MIN: 1, MINSIZE: 3, MAXSIZE: 5",
        "Cycle atom tag: 3 MAX: 1", "Neighboring atom tag: 2 (C O), MIN: 1", "Substructures: q.mol MAX: 1",
        "Topological symmetry: MIN: 1", "Fixed bond: 1 2", "Strain 7: 2", "Number of single bonds to add: 4"};
    std::mt19937 rng(20260611);
    for (int round = 0; round < 120; ++round) {
        std::vector<std::string> lines = valid;
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) DamageLines(rng, lines);
        std::ofstream(dir + "/run.dat") << JoinLines(lines);
        int code = -1;
        std::string out = RunQuorvane(dir, "run.dat out.sd", &code);
        ExpectCleanEnd(out, code, round);
    }
    std::filesystem::remove_all(dir);
}

TEST(EntryPointFuzzTest, FragmentsFile) {
    std::string dir = FuzzDir("fragments");
    std::ofstream(dir + "/run.dat") << "Molecular formula: C3H7N1O1\nFragments: f.mol\nNew element: P 3\n";
    const std::vector<std::string> valid = SplitText(kFragments);
    std::mt19937 rng(777);
    int finished = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> lines = valid;
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) DamageLines(rng, lines);
        std::ofstream(dir + "/f.mol") << JoinLines(lines);
        int code = -1;
        std::string out = RunQuorvane(dir, "run.dat out.sd", &code);
        ExpectCleanEnd(out, code, round);
        finished += code == 0;
    }
    // Some damage leaves a usable file: the runs reach generation too.
    EXPECT_GT(finished, 0);
    std::filesystem::remove_all(dir);
}

TEST(EntryPointFuzzTest, FilterInputKeepsEveryGoodRecord) {
    std::string dir = FuzzDir("filter");
    std::ofstream(dir + "/run.dat") << "Editor input structures: in.sd\nEditor output structures: out.sd\n";
    std::string good = kFragments;
    std::mt19937 rng(4242);
    for (int round = 0; round < 100; ++round) {
        // Good records carry a number in a data item; damaged ones lie
        // between them.
        std::string input;
        int goods = 0;
        for (int k = 0; k < 6; ++k) {
            if (rng() % 2) {
                input += good + ">  <ID>\ngood " + std::to_string(k) + "\n\n$$$$\n";
                ++goods;
            } else {
                std::vector<std::string> lines = SplitText(good);
                int edits = 1 + static_cast<int>(rng() % 4);
                for (int e = 0; e < edits; ++e) DamageLines(rng, lines);
                input += JoinLines(lines) + "$$$$\n";
            }
        }
        std::ofstream(dir + "/in.sd") << input;
        int code = -1;
        std::string out = RunQuorvane(dir, "run.dat", &code);
        ExpectCleanEnd(out, code, round);
        EXPECT_EQ(code, 0) << "round " << round << "\n" << out;
        std::ifstream written(dir + "/out.sd");
        std::string text((std::istreambuf_iterator<char>(written)), {});
        int kept = 0;
        for (size_t at = text.find("good "); at != std::string::npos; at = text.find("good ", at + 1)) ++kept;
        EXPECT_EQ(kept, goods) << "round " << round << "\n" << out;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
