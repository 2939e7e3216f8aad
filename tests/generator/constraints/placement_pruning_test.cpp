// Constraints that depend on where multiple bonds sit, against the
// placement-blind duplicate pruning: for every structure class (skeleton and
// excess of bond orders per atom) that has a member with the property at
// the tagged atom, the constrained run must write one member.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "TestFiles.h"

namespace {

using reference::Molecule;

int Order(const Molecule& m, int x, int y) {
    for (auto [a, b, o] : m.bonds)
        if ((a == x && b == y) || (a == y && b == x)) return o;
    return 0;
}

// Double bonds between two atoms other than t of which one is bonded to t.
int AlfaBeta(const Molecule& m, int t) {
    int n = 0;
    for (auto [a, b, o] : m.bonds)
        if (o == 2 && a != t && b != t && (Order(m, a, t) > 0 || Order(m, b, t) > 0)) ++n;
    return n;
}

// Neighbours of t joined to it by a bond of the given order.
int NeighboursByOrder(const Molecule& m, int t, int order) {
    int n = 0;
    for (auto [a, b, o] : m.bonds)
        if ((a == t || b == t) && o == order) ++n;
    return n;
}

// The final duplicate check does not tell where the tagged atom sits: a
// structure is written once, with the tag at one place where it holds.
std::string Marked(const Molecule& m) { return reference::CanonicalForm(m); }

void ExpectNoClassLost(const char* name, int carbons, int hydrogens, const std::string& line,
                       const std::function<bool(const Molecule&)>& has) {
    SCOPED_TRACE(name);
    std::vector<std::string> heavy(carbons, "C");
    std::set<std::string> expected;
    reference::Enumerate(heavy, hydrogens, {}, false, [&](const Molecule& m) {
        if (has(m)) expected.insert(Marked(m));
        return false;
    });
    std::string dir = testfiles::TestTempDir() + "qv_placement_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile(heavy);
    std::ofstream(dir + "/run.dat") << "Molecular formula: C" << carbons << "H" << hydrogens
                                     << "\nFragments: frag.mol\n" << line << "\n";
    std::string console = RunQuorvane(dir, "run.dat out.sd");
    std::set<std::string> got;
    for (const auto& m : reference::ReadSD(dir + "/out.sd")) {
        EXPECT_TRUE(has(m)) << "a written structure lacks the property";
        EXPECT_TRUE(got.insert(Marked(m)).second) << "a class was written twice";
    }
    std::vector<std::string> lost, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(lost));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(lost.empty()) << lost.size() << " classes lost, first: " << (lost.empty() ? "" : lost[0]);
    EXPECT_TRUE(extra.empty()) << extra.size() << " classes extra";
    std::filesystem::remove_all(dir);
}

TEST(PlacementPruningTest, NoClassWithTheConstrainedPlacementIsLost) {
    ExpectNoClassLost("alfa-beta C6H6", 6, 6, "Alfa-beta unsaturation atom tag: 1 MIN: 2",
                      [](const Molecule& m) { return AlfaBeta(m, 0) >= 2; });
    ExpectNoClassLost("alfa-beta none C6H8", 6, 8, "Alfa-beta unsaturation atom tag: 1 MAX: 0",
                      [](const Molecule& m) { return AlfaBeta(m, 0) == 0; });
    ExpectNoClassLost("double-bonded neighbours C6H6", 6, 6, "Neighboring atom tag: 1 (C), B: 2, MIN: 1",
                      [](const Molecule& m) { return NeighboursByOrder(m, 0, 2) >= 1; });
    ExpectNoClassLost("three double bonds C6H6", 6, 6, "Double bonds: MIN: 3",
                      [](const Molecule& m) {
                          int n = 0;
                          for (auto [a, b, o] : m.bonds) n += o == 2;
                          return n >= 3;
                      });
    ExpectNoClassLost("a triple bond C6H6", 6, 6, "Triple bonds: MIN: 1, MAX: 1",
                      [](const Molecule& m) {
                          int n = 0;
                          for (auto [a, b, o] : m.bonds) n += o == 3;
                          return n == 1;
                      });
    ExpectNoClassLost("single-bonded neighbours C6H8", 6, 8, "Neighboring atom tag: 1 (C), B: 1, MIN: 2, MAX: 2",
                      [](const Molecule& m) { return NeighboursByOrder(m, 0, 1) == 2; });
}

}  // namespace
