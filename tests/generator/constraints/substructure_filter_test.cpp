// The SD filter with "Substructures" lines keeps exactly the records of a
// generated file whose embedding counts, found by a brute-force matcher
// here, lie within MIN and MAX.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "substructure_symmetry_run.h"

namespace {

using namespace qvtest;

const std::string kQueries = QV_TEST_DATA "/constraints/substructures/";

TEST(SubstructureFilterTest, FilterKeepsExactlyTheRecordsWithinTheLimits) {
    std::string dir = TestDir("filter_substr");
    WriteFile(dir + "/frag.mol", AtomsMolfile({"C", "C", "C", "C", "C"}));
    RunResult all = RunDataFile(dir, "Molecular formula: C5H10\nFragments: frag.mol\n", "all.sd");
    ASSERT_EQ(all.exitCode, 0) << all.output;
    std::vector<Mol> records = ParseSD(all.sd);
    ASSERT_EQ(records.size(), 10u);
    for (const char* q : {"cyclopropane.mol", "propane.mol"})
        std::filesystem::copy_file(kQueries + q, dir + "/" + q, std::filesystem::copy_options::overwrite_existing);

    const struct {
        const char* lines;
        std::vector<std::tuple<std::string, int, int>> limits;  // query, MIN, MAX
    } cases[] = {
        {"Substructures: cyclopropane.mol MIN: 1\n", {{"cyclopropane.mol", 1, -1}}},
        {"Substructures: cyclopropane.mol MAX: 0\nSubstructures: propane.mol MIN: 3, MAX: 4\n",
         {{"cyclopropane.mol", -1, 0}, {"propane.mol", 3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::set<std::string> expected;
        for (const Mol& m : records) {
            bool keep = true;
            for (const auto& [file, min, max] : c.limits) {
                int count = CountEmbeddings(ReadMolFile(kQueries + file), m);
                keep = keep && count >= min && (max == -1 || count <= max);
            }
            if (keep) expected.insert(m.text);
        }
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), records.size());
        RunResult r = RunDataFile(
            dir, std::string("Editor input structures: all.sd\nEditor output structures: kept.sd\n") + c.lines,
            "unused.sd");
        std::set<std::string> kept;
        for (const Mol& m : ParseSD(ReadFile(dir + "/kept.sd"))) kept.insert(m.text);
        EXPECT_EQ(kept, expected) << r.output;
        EXPECT_NE(r.output.find("Editor has passed " + std::to_string(expected.size()) + " out of 10 structures."),
                  std::string::npos)
            << r.output;
    }
}

}  // namespace
