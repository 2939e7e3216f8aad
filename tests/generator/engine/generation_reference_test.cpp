// The generator's output against a brute-force reference: every structure
// class of the formula is written exactly once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "TestFiles.h"

namespace {

struct GenerationCase {
    const char* name;
    std::vector<std::string> heavy;                 // the fragments file's atoms, in order
    int hydrogens;                                  // hydrogens of the formula
    std::vector<std::tuple<int, int, int>> bonds;   // bonds of the fragments file, 0-based
    std::string formula;                            // data-file formula ("" = use singleBonds)
    int singleBonds = -1;                           // "Number of single bonds to add"
};

struct RunOutput {
    std::string console;
    std::vector<reference::Molecule> records;
};

RunOutput Generate(const GenerationCase& c, const std::string& extraLines = "") {
    std::string dir = testfiles::TestTempDir() + "qv_reference_" + std::to_string(getpid()) + "_" + c.name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile(c.heavy, c.bonds);
    std::ofstream data(dir + "/run.dat");
    if (!c.formula.empty()) data << "Molecular formula: " << c.formula << "\n";
    if (c.singleBonds >= 0) data << "Number of single bonds to add: " << c.singleBonds << "\n";
    data << "Fragments: frag.mol\n" << extraLines;
    data.close();
    RunOutput r;
    r.console = RunQuorvane(dir, "run.dat out.sd");
    r.records = reference::ReadSD(dir + "/out.sd");
    std::filesystem::remove_all(dir);
    return r;
}

long Reported(const std::string& console) {
    std::smatch m;
    if (std::regex_search(console, m, std::regex("Number of structures: (\\d+)"))) return std::stol(m[1]);
    return -1;
}

const std::vector<std::string> C(int n) { return std::vector<std::string>(n, "C"); }

void ExpectEveryClassOnce(const GenerationCase& c) {
    SCOPED_TRACE(c.name);
    RunOutput out = Generate(c);
    std::set<std::string> written;
    for (const auto& mol : out.records) {
        std::string form = reference::CanonicalForm(mol);
        EXPECT_TRUE(written.insert(form).second) << "written twice: " << form;
    }
    std::set<std::string> expected = reference::Enumerate(c.heavy, c.hydrogens, c.bonds);
    EXPECT_EQ(written, expected) << out.console;
    EXPECT_EQ(Reported(out.console), static_cast<long>(out.records.size())) << out.console;
}

TEST(GenerationReferenceTest, EveryClassOfTheFormulaIsWrittenOnce) {
    const GenerationCase cases[] = {
        {"C4H10", C(4), 10, {}, "C4H10"},
        {"C6H14", C(6), 14, {}, "C6H14"},
        {"C7H16", C(7), 16, {}, "C7H16"},
        {"C3H4", C(3), 4, {}, "C3H4"},
        {"C4H6", C(4), 6, {}, "C4H6"},
        {"C4H8", C(4), 8, {}, "C4H8"},
        {"C5H8", C(5), 8, {}, "C5H8"},
        {"C6H12", C(6), 12, {}, "C6H12"},
        {"C5H6", C(5), 6, {}, "C5H6"},
        {"C5H4", C(5), 4, {}, "C5H4"},
        {"C6H6", C(6), 6, {}, "C6H6"},
        {"C6H8", C(6), 8, {}, "C6H8"},
        {"C3H6O", {"C", "C", "C", "O"}, 6, {}, "C3H6O1"},
        {"C2H7N", {"C", "C", "N"}, 7, {}, "C2H7N1"},
        {"C3H5N", {"C", "C", "C", "N"}, 5, {}, "C3H5N1"},
        {"C2H4O2", {"C", "C", "O", "O"}, 4, {}, "C2H4O2"},
        {"C4H4S", {"C", "C", "C", "C", "S"}, 4, {}, "C4H4S1"},
        {"C3H7Cl", {"C", "C", "C", "Cl"}, 7, {}, "C3H7Cl1"},
        {"C3H3NO", {"C", "C", "C", "N", "O"}, 3, {}, "C3H3N1O1"},
        // Start fragments that fix some bonds.
        {"C5H10 with C=C", C(5), 10, {{0, 1, 2}}, "C5H10"},
        {"C6H12 with a chain", C(6), 12, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}, "C6H12"},
        {"C4H8O with C-O", {"C", "C", "C", "C", "O"}, 8, {{0, 4, 1}}, "C4H8O1"},
    };
    for (const auto& c : cases) ExpectEveryClassOnce(c);
}

// One heavy atom once hung the numbering; a structure without a bit to code
// (one atom of valence 1) was never written. Every formula of one to three
// heavy atoms gives its exact set, the empty set included.
TEST(GenerationReferenceTest, OneToThreeHeavyAtomsGiveTheirExactSet) {
    const GenerationCase cases[] = {
        {"CH4", {"C"}, 4, {}, "C1H4"},
        {"H2O", {"O"}, 2, {}, "H2O1"},
        {"NH3", {"N"}, 3, {}, "N1H3"},
        {"HCl", {"Cl"}, 1, {}, "H1Cl1"},
        {"CH4O", {"C", "O"}, 4, {}, "C1H4O1"},
        {"CH2O", {"C", "O"}, 2, {}, "C1H2O1"},
        {"HCN", {"C", "N"}, 1, {}, "C1H1N1"},
        {"N2", {"N", "N"}, 0, {}, "N2"},
        {"O2", {"O", "O"}, 0, {}, "O2"},
        {"Cl2", {"Cl", "Cl"}, 0, {}, "Cl2"},
        {"CO (none)", {"C", "O"}, 0, {}, "C1O1"},
        {"C2H6", C(2), 6, {}, "C2H6"},
        {"C2H4", C(2), 4, {}, "C2H4"},
        {"C2H2", C(2), 2, {}, "C2H2"},
        {"CO2", {"C", "O", "O"}, 0, {}, "C1O2"},
        {"C2H4O", {"C", "C", "O"}, 4, {}, "C2H4O1"},
        {"C2H6O", {"C", "C", "O"}, 6, {}, "C2H6O1"},
        {"C2H3N", {"C", "C", "N"}, 3, {}, "C2H3N1"},
        {"C3H8", C(3), 8, {}, "C3H8"},
        {"C3H6", C(3), 6, {}, "C3H6"},
        {"C3H2", C(3), 2, {}, "C3H2"},
        {"C2H2 with C#C", C(2), 2, {{0, 1, 3}}, "C2H2"},
    };
    for (const auto& c : cases) ExpectEveryClassOnce(c);
}

// A nine-atom skeleton of four bonds at every atom, five bonds short: its
// completions include atoms that the refinement cannot tell apart although
// no symmetry exchanges them, and one of them was written twice.
TEST(GenerationReferenceTest, RegularSkeletonCompletedOnce) {
    ExpectEveryClassOnce({"C9 regular", C(9), 0,
                          {{7, 8, 1}, {4, 8, 1}, {0, 6, 1}, {3, 5, 1}, {1, 5, 1}, {1, 6, 1}, {4, 7, 1},
                           {0, 2, 1}, {2, 6, 1}, {3, 8, 1}, {4, 5, 1}, {0, 7, 1}, {2, 3, 1}},
                          "C9"});
}

TEST(GenerationReferenceTest, SingleBondsToAddGiveTheSameAsTheFormula) {
    GenerationCase byCount{"C6 by count", C(6), 14, {}, "", 5};
    ExpectEveryClassOnce(byCount);
}

TEST(GenerationReferenceTest, FragmentsFixingEveryBondGiveOneStructure) {
    GenerationCase fixed{"fixed", C(4), 6, {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}}, "C4H6"};
    RunOutput out = Generate(fixed);
    ASSERT_EQ(out.records.size(), 1u) << out.console;
    EXPECT_NE(out.console.find("Number of structures: 1, isomers: 1"), std::string::npos) << out.console;
}

TEST(GenerationReferenceTest, LiteratureCountsOfAlkanes) {
    EXPECT_EQ(Generate({"C7H16 count", C(7), 16, {}, "C7H16"}).records.size(), 9u);
    EXPECT_EQ(Generate({"C8H18 count", C(8), 18, {}, "C8H18"}).records.size(), 18u);
}

}  // namespace

namespace {

// An output that cannot be made or written ends the run at once with one
// message and exit code 1; an output that is one of the run's own inputs is
// refused before anything is emptied. Without an output name the run counts
// and says that nothing was saved.
TEST(GenerationReferenceTest, OutputFilesThatCannotOrMustNotBeWritten) {
    std::string dir = testfiles::TestTempDir() + "qv_unwritable_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string fragments = HeavyAtomMolfile(C(5));
    const std::string data = "Molecular formula: C5H12\nFragments: frag.mol\n";
    std::ofstream(dir + "/frag.mol") << fragments;
    std::ofstream(dir + "/run.dat") << data;
    const struct {
        const char* output;
        const char* message;
    } cases[] = {
        {"no/such/folder/out.sd", "**Error** Output file 'no/such/folder/out.sd' cannot be opened!"},
        {"/dev/full", "**Error** Output file '/dev/full' cannot be written!"},
        {"run.dat", "**Error** Output file 'run.dat' is the data file: it is not overwritten."},
        {"../$(basename $PWD)/frag.mol", "is the fragments file: it is not overwritten."},
    };
    for (const auto& c : cases) {
        int code = 0;
        std::string out = RunQuorvane(dir, std::string("run.dat ") + c.output, &code);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.output << "\n" << out;
        EXPECT_EQ(out.find(c.message), out.rfind(c.message)) << "said more than once:\n" << out;
        EXPECT_EQ(out.find("Number of structures"), std::string::npos) << out;
        EXPECT_EQ(code, 1) << c.output << "\n" << out;
    }
    std::ifstream frag(dir + "/frag.mol"), run(dir + "/run.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(frag), {}), fragments);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(run), {}), data);

    int code = 0;
    std::string out = RunQuorvane(dir, "run.dat ''", &code);
    EXPECT_NE(out.find("Number of structures: 0, isomers: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("No output file name was given: the structures were not saved."), std::string::npos) << out;
    EXPECT_EQ(out.find("Save final structures?"), std::string::npos) << out;
    EXPECT_EQ(code, 0);
    // A console that is no terminal gets no progress lines: the totals
    // stand on a line of their own, and the run says where the records went.
    out = RunQuorvane(dir, "run.dat out.sd", &code);
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    EXPECT_NE(out.find("\nNumber of structures: 3, isomers: 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Structures written to 'out.sd'."), std::string::npos) << out;
    EXPECT_EQ(code, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
