// The SD filter with a "Topological symmetry" line keeps exactly the
// records of a generated file whose carbon atoms fall into between MIN and
// MAX classes, the classes found here by brute-force automorphisms.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "substructure_symmetry_run.h"

namespace {

using namespace qvtest;

TEST(SymmetryFilterTest, FilterKeepsExactlyTheRecordsWithinTheLimits) {
    const struct {
        const char* formula;
        std::vector<std::string> atoms;
        const char* limits;
        int min, max;
    } cases[] = {
        {"C5H10", {"C", "C", "C", "C", "C"}, "MAX: 3", -1, 3},
        {"C5H10", {"C", "C", "C", "C", "C"}, "MIN: 5", 5, -1},
        {"C4H10O", {"C", "C", "C", "C", "O"}, "MIN: 3, MAX: 3", 3, 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " " + c.limits);
        std::string dir = TestDir("filter_sym_" + std::to_string(++n));
        WriteFile(dir + "/frag.mol", AtomsMolfile(c.atoms));
        RunResult all =
            RunDataFile(dir, std::string("Molecular formula: ") + c.formula + "\nFragments: frag.mol\n", "all.sd");
        ASSERT_EQ(all.exitCode, 0) << all.output;
        std::vector<Mol> records = ParseSD(all.sd);
        std::set<std::string> expected;
        for (const Mol& m : records) {
            int classes = CarbonOrbits(m) + DiastereotopicMethylPairs(m);
            if (classes >= c.min && (c.max == -1 || classes <= c.max)) expected.insert(m.text);
        }
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), records.size());
        RunResult r = RunDataFile(dir,
                                  std::string("Editor input structures: all.sd\nEditor output structures: kept.sd\n"
                                              "Topological symmetry: ") +
                                      c.limits + "\n",
                                  "unused.sd");
        std::set<std::string> kept;
        for (const Mol& m : ParseSD(ReadFile(dir + "/kept.sd"))) kept.insert(m.text);
        EXPECT_EQ(kept, expected) << r.output;
    }
}

}  // namespace
