// End to end: a run with a "Topological symmetry" line writes exactly the
// structures of the unconstrained run whose carbon atoms fall into between
// MIN and MAX classes, the classes found here by brute-force automorphisms.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "substructure_symmetry_run.h"

namespace {

using namespace qvtest;

struct Formula {
    const char* formula;
    std::vector<std::string> atoms;
};

std::string DataFile(const std::string& dir, const Formula& f, const std::string& extra) {
    WriteFile(dir + "/frag.mol", AtomsMolfile(f.atoms));
    return std::string("Molecular formula: ") + f.formula + "\nFragments: frag.mol\n" + extra;
}

std::set<std::string> Forms(const std::vector<Mol>& mols) {
    std::set<std::string> forms;
    for (const Mol& m : mols) forms.insert(CanonicalForm(m));
    return forms;
}

TEST(SymmetryRunTest, ConstrainedRunKeepsExactlyTheStructuresWithinTheLimits) {
    const std::map<std::string, Formula> formulas = {
        {"C6H14", {"C6H14", {"C", "C", "C", "C", "C", "C"}}},
        {"C4H10O", {"C4H10O", {"C", "C", "C", "C", "O"}}},
        {"C4H8", {"C4H8", {"C", "C", "C", "C"}}},
        {"C5H10", {"C5H10", {"C", "C", "C", "C", "C"}}},
    };
    const struct {
        const char* name;
        const char* formula;
        const char* limits;
        int min, max;
    } cases[] = {
        {"hexanes_min3", "C6H14", "MIN: 3", 3, -1},
        {"hexanes_max3", "C6H14", "MAX: 3", -1, 3},
        {"hexanes_exact4", "C6H14", "MIN: 4, MAX: 4", 4, 4},
        {"butanols_max2", "C4H10O", "MAX: 2", -1, 2},
        {"butanols_min4", "C4H10O", "min: 4", 4, -1},
        {"butenes_max2", "C4H8", "max: 2", -1, 2},
        {"pentenes_max3", "C5H10", "MAX: 3", -1, 3},
        {"pentenes_min5", "C5H10", "MIN: 5", 5, -1},
        {"pentenes_exact4", "C5H10", "MIN: 4, MAX: 4", 4, 4},
    };
    std::map<std::string, std::vector<Mol>> unconstrained;
    for (const auto& [key, f] : formulas) {
        std::string dir = TestDir("sym_free_" + key);
        RunResult r = RunDataFile(dir, DataFile(dir, f, ""));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        unconstrained[key] = ParseSD(r.sd);
        ASSERT_FALSE(unconstrained[key].empty()) << key;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Mol> expected;
        for (const Mol& m : unconstrained[c.formula]) {
            int classes = CarbonOrbits(m) + DiastereotopicMethylPairs(m);
            if (classes >= c.min && (c.max == -1 || classes <= c.max)) expected.push_back(m);
        }
        std::string dir = TestDir(std::string("sym_") + c.name);
        RunResult r = RunDataFile(dir, DataFile(dir, formulas.at(c.formula),
                                                std::string("Topological symmetry: ") + c.limits + "\n"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::vector<Mol> written = ParseSD(r.sd);
        EXPECT_EQ(Forms(written), Forms(expected));
        EXPECT_EQ(static_cast<long>(written.size()), ReportedStructures(r.output)) << r.output;
    }
}

TEST(SymmetryRunTest, PropaneHasTwoCarbonClasses) {
    const Formula propane{"C3H8", {"C", "C", "C"}};
    const struct {
        const char* limits;
        long structures;
    } cases[] = {{"MIN: 3", 0}, {"MIN: 2", 1}, {"MAX: 1", 0}, {"MIN: 2, MAX: 2", 1}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits);
        std::string dir = TestDir("propane_" + std::to_string(++n));
        RunResult r = RunDataFile(dir, DataFile(dir, propane, std::string("Topological symmetry: ") + c.limits + "\n"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ReportedStructures(r.output), c.structures) << r.output;
        EXPECT_EQ(static_cast<long>(ParseSD(r.sd).size()), c.structures);
    }
}

TEST(SymmetryRunTest, OnlyTheLastLineApplies) {
    const Formula hexanes{"C6H14", {"C", "C", "C", "C", "C", "C"}};
    std::string dir = TestDir("last_line");
    // Alone, the first line keeps nothing; the last keeps the two hexanes
    // of at most three classes.
    RunResult r = RunDataFile(dir, DataFile(dir, hexanes, "Topological symmetry: MIN: 7\nTopological symmetry: MAX: 3\n"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReportedStructures(r.output), 2) << r.output;
}

TEST(SymmetryRunTest, RunWithoutCarbonCannotUseTheConstraint) {
    const Formula hydrazine{"N2H4", {"N", "N"}};
    std::string dir = TestDir("no_carbon");
    RunResult r = RunDataFile(dir, DataFile(dir, hydrazine, "Topological symmetry: MAX: 1\n"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("**Error** Cannot initialize constraint:  no carbon atoms to use 'Topological symmetry' \n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Number of structures"), std::string::npos) << r.output;
}

}  // namespace
