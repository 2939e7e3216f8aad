// The pruned search against a plain one: with every candidate bond in a
// class of its own and no partial structure pruned, deduplicated only by the
// final structure code, the generator must find the same structures. A
// pruning that loses a structure is the worst fault the program can have.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../ModelState.h"
#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "GenTree.h"
#include "TestFiles.h"

namespace {

struct OracleCase {
    const char* name;
    std::vector<std::string> heavy;
    std::vector<std::tuple<int, int, int>> bonds;
    const char* formula;
};

struct Found {
    std::set<std::string> forms;
    long isomers = -1;  // complete structures reached
};

Found Enumerated(const OracleCase& c, const std::string& dir, bool plain) {
    ResetRunState();
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile(c.heavy, c.bonds);
    std::ofstream(dir + "/run.dat") << "Molecular formula: " << c.formula << "\nFragments: " << dir << "/frag.mol\n";
    std::string data = dir + "/run.dat", out = dir + (plain ? "/plain.sd" : "/pruned.sd");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bPlainEnumeration = plain;
    int ready = InitializeQuorvane(data);
    GenerationTotals totals;
    if (ready == 1) totals = GenerateStructures(out.c_str());
    bPlainEnumeration = false;
    std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(ready, 1) << console;
    EXPECT_TRUE(totals.completed) << console;
    ResetRunState();
    Found found;
    for (const auto& mol : reference::ReadSD(out)) found.forms.insert(reference::CanonicalForm(mol));
    EXPECT_EQ(totals.structures, static_cast<long>(found.forms.size()));
    found.isomers = totals.isomers;
    return found;
}

std::vector<std::string> C(int n) { return std::vector<std::string>(n, "C"); }

TEST(PruningOracleTest, PrunedSearchFindsWhatThePlainSearchFinds) {
    const OracleCase cases[] = {
        {"C6H14", {"C", "C", "C", "C", "C", "C"}, {}, "C6H14"},
        {"C5H8", {"C", "C", "C", "C", "C"}, {}, "C5H8"},
        {"C4H4", {"C", "C", "C", "C"}, {}, "C4H4"},
        {"C6H10", {"C", "C", "C", "C", "C", "C"}, {}, "C6H10"},
        {"C3H4O", {"C", "C", "C", "O"}, {}, "C3H4O1"},
        {"C3H5NO", {"C", "C", "C", "N", "O"}, {}, "C3H5N1O1"},
        {"C2H3Cl", {"C", "C", "Cl"}, {}, "C2H3Cl1"},
        {"C6H12 with ring bonds", {"C", "C", "C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}, "C6H12"},
        {"C5H6 with C#C", {"C", "C", "C", "C", "C"}, {{3, 4, 3}}, "C5H6"},
        // Eight-atom skeletons so regular that the refinement cannot tell a
        // three-ring CH2 from a four-ring CH2: a symmetry trial that stopped
        // half-way once joined their candidate bonds and lost the cyclobutene
        // with two spiro cyclopropanes, and with it one structure of each.
        {"C8H10 dispiro", C(8), {{0, 2, 1}, {2, 3, 1}, {0, 3, 1}, {1, 6, 1}, {6, 7, 1}, {1, 7, 1}, {0, 1, 1}},
         "C8H10"},
        {"C8H8 dispiro", C(8), {{0, 2, 1}, {2, 3, 1}, {0, 3, 1}, {1, 6, 1}, {6, 7, 1}, {1, 7, 1}, {0, 1, 1}},
         "C8H8"},
        {"C8H6 with two cyclobutanes", C(8),
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 4, 1}}, "C8H6"},
    };
    std::string dir = testfiles::TestTempDir() + "qv_oracle_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Found plain = Enumerated(c, dir, true);
        Found pruned = Enumerated(c, dir, false);
        EXPECT_FALSE(plain.forms.empty());
        EXPECT_EQ(pruned.forms, plain.forms);
        // The plain search really is unpruned: it reaches more structures.
        EXPECT_GT(plain.isomers, pruned.isomers);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
