// The bond-count constraints end to end: a constrained run writes exactly
// the structure classes whose members have the property, computed here on
// every structure of a brute-force enumeration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "TestFiles.h"

namespace {

using reference::Molecule;

int CountOrder(const Molecule& m, int order) {
    int n = 0;
    for (auto [a, b, o] : m.bonds) n += o == order;
    return n;
}

int RingCount(const Molecule& m) { return static_cast<int>(m.bonds.size()) - static_cast<int>(m.elements.size()) + 1; }

struct Case {
    const char* name;
    int carbons;
    int hydrogens;
    std::string constraint;
    std::function<bool(const Molecule&)> property;
    std::vector<std::tuple<int, int, int>> inputBonds = {};
};

std::set<std::string> Generated(const Case& c) {
    std::string dir = testfiles::TestTempDir() + "qv_bondcount_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile(std::vector<std::string>(c.carbons, "C"), c.inputBonds);
    std::ofstream(dir + "/run.dat") << "Molecular formula: C" << c.carbons << "H" << c.hydrogens
                                     << "\nFragments: frag.mol\n"
                                     << c.constraint;
    int exitCode = -1;
    RunQuorvane(dir, "run.dat out.sd", &exitCode);
    EXPECT_EQ(exitCode, 0) << c.name;
    std::set<std::string> forms;
    for (const auto& m : reference::ReadSD(dir + "/out.sd"))
        EXPECT_TRUE(forms.insert(reference::CanonicalForm(m)).second) << c.name << ": written twice";
    std::filesystem::remove_all(dir);
    return forms;
}

TEST(BondCountConstraintTest, ConstrainedRunsWriteExactlyTheClassesWithTheProperty) {
    const Case cases[] = {
        {"rings max 0", 6, 12, "Rings: MAX: 0\n", [](const Molecule& m) { return RingCount(m) == 0; }},
        {"rings min 1 max 1", 6, 10, "Rings: MIN: 1, MAX: 1\n", [](const Molecule& m) { return RingCount(m) == 1; }},
        {"rings min 2", 5, 6, "Rings: MIN: 2\n", [](const Molecule& m) { return RingCount(m) >= 2; }},
        {"triple bonds max 0", 5, 6, "Triple bonds: MAX: 0\n", [](const Molecule& m) { return CountOrder(m, 3) == 0; }},
        {"triple bonds min 1", 5, 6, "Triple bonds: MIN: 1\n", [](const Molecule& m) { return CountOrder(m, 3) >= 1; }},
        {"double bonds exactly 1", 5, 8, "Double bonds: MIN: 1, MAX: 1\n",
         [](const Molecule& m) { return CountOrder(m, 2) == 1; }},
        {"double bonds max 1, no triple bonds", 5, 6, "Triple bonds: MAX: 0\nDouble bonds: MAX: 1\n",
         [](const Molecule& m) { return CountOrder(m, 3) == 0 && CountOrder(m, 2) <= 1; }},
        {"double bonds min 2", 5, 6, "Double bonds: MIN: 2\n", [](const Molecule& m) { return CountOrder(m, 2) >= 2; }},
        {"two double-bond lines", 6, 8, "Double bonds: MIN: 1\nDouble bonds: MAX: 1\n",
         [](const Molecule& m) { return CountOrder(m, 2) == 1; }},
        // The input's single bond between atoms 1 and 2 is never raised.
        {"fixed bond keeps its order", 4, 6, "Fixed bond: 1 2\n",
         [](const Molecule& m) {
             for (auto [a, b, o] : m.bonds)
                 if ((a == 0 && b == 1) || (a == 1 && b == 0)) return o == 1;
             return false;
         },
         {{0, 1, 1}}},
        {"two fixed bonds", 5, 6, "Fixed bond: 1 2\nFixed bond: 3 4\n",
         [](const Molecule& m) {
             int single = 0;
             for (auto [a, b, o] : m.bonds)
                 if (((a == 0 && b == 1) || (a == 1 && b == 0) || (a == 2 && b == 3) || (a == 3 && b == 2)) && o == 1)
                     ++single;
             return single == 2;
         },
         {{0, 1, 1}, {2, 3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heavy(c.carbons, "C");
        std::set<std::string> expected = reference::Enumerate(heavy, c.hydrogens, c.inputBonds, false, c.property);
        std::set<std::string> got = Generated(c);
        EXPECT_EQ(got, expected);
    }
}

}  // namespace

namespace {

TEST(BondCountConstraintTest, FixedBondAtomsAreCheckedAtSetUp) {
    // Past the atoms, before the first, a hydrogen atom, the same atom twice.
    for (const char* line : {"Fixed bond: 1 9\n", "Fixed bond: 0 1\n", "Fixed bond: 1 3\n", "Fixed bond: 2 2\n"}) {
        std::string dir = testfiles::TestTempDir() + "qv_fixed_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        // Atom 3 is a hydrogen atom given as an atom line.
        std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile({"C", "C", "H"}, {{1, 2, 1}});
        std::ofstream(dir + "/run.dat") << "Molecular formula: C2H6\nFragments: frag.mol\n" << line;
        int status = -1;
        std::string out = RunQuorvane(dir, "run.dat out.sd", &status);
        EXPECT_NE(out.find("**Error** Cannot initialize constraint: fixed bond atom number out of range!"),
                  std::string::npos)
            << line << out;
        EXPECT_NE(status, 0);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
