// From the data file to the start of the run: the reader's result decides
// between the filter and the set-up, and the set-up reads the fragments and
// checks the formula against them.
#include <gtest/gtest.h>

#include "../ModelState.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Fragment.h"
#include "NewElements.h"
#include "RunState.h"
#include "TestFiles.h"

namespace {

// QV_TEST_DATA must expand to something std::string accepts. The path ends with a slash so that
// cases append a bare file name. The same prefix goes into the expected messages, because they
// quote the file name as the data file gave it.
const std::string kData = std::string(QV_TEST_DATA) + "/engine/";
// A set-up that succeeds reports nothing and returns 1.
const char* const kReady = "";

// The two streams are kept apart because the tests also check which one a message goes to: errors
// are expected on stderr, while the warning about a repeated data type is expected on stdout.
struct InitResult {
    int result;
    std::string out;
    std::string err;
};

// Each call of Run clears the run state before it starts and not after it ends, so a test can look
// at globals such as ppFragments just as the set-up left them.
class InitializeQuorvaneTest : public RunStateTest {
protected:
    static void Reset() { ResetRunState(); }
    // Writes the content to a fresh data file and takes it through InitializeQuorvane. Without the
    // reset a table case would start with the fragments and settings of the case before it.
    InitResult Run(const std::string& content) {
        // The test name separates tests, the process id separates test programs running at once,
        // and the counter separates cases inside one test. The counter is raised before use, so
        // the first file of a test ends in _1.dat.
        std::string path = testfiles::TestTempDir() + "qv_init_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(getpid()) + "_" + std::to_string(++counter) + ".dat";
        // The stream is a temporary that dies at the end of this statement, so the text is flushed
        // and the file closed before it is opened for reading.
        std::ofstream(path) << content;
        Reset();
        InitResult r;
        std::string name = path;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        r.result = InitializeQuorvane(name);
        // Fetching the text also ends the capture. Both streams must be fetched before the next
        // Run, since googletest allows one active capture per stream.
        r.out = ::testing::internal::GetCapturedStdout();
        r.err = ::testing::internal::GetCapturedStderr();
        return r;
    }
    // googletest builds a new fixture object for each test, so the count starts from zero in each.
    int counter = 0;
};

// The expected result has no field of its own: an empty err stands for a set-up that succeeds, any
// other text for one that fails with exactly that text.
struct SetUpCase {
    const char* label;
    std::string content;
    std::string err;
};

// Several cases are wrong in more than one way and so pin the order of the checks. The empty file,
// for instance, also lacks a formula, yet the missing fragments name is what gets reported.
TEST_F(InitializeQuorvaneTest, SetUpStepsAndTheirMessages) {
    const std::string c6 = "Fragments: " + kData + "c6.mol\n";
    // The limits follow from free valences, two per bond unit. Six carbons of valence 4 have 24,
    // so 12 single bonds fill them and 13 are refused. C6H14 leaves (24 - 14) / 2 = 5 units, C6H6
    // leaves 9 and C6H8 leaves 8; C6H26 would need -1, and C6H5 leaves an odd 19, hence a radical.
    // A count of -1 gives the same message as no count at all, while -2 is reported as negative.
    // CH4 is read as an element CH, which is why other formulas write C1H4.
    const SetUpCase cases[] = {
        {"empty file", "", "**Error** Fragments' file name is missing.\n"},
        {"output file alone", "Editor output structures: out.sd\nMolecular formula: C6H6\n",
         "**Error** Fragments' file name is missing.\n"},
        {"filter input", "Editor input structures: in.sd\n" + c6,
         "**Error** Cannot input fragments if editor input file is defined!\n"},
        {"no fragments file", "Molecular formula: C6H6\nFragments: " + kData + "none.mol\n",
         "**Error** Bad mol-file name '" + kData + "none.mol'\n"},
        {"short fragments file", "Molecular formula: C6H6\nFragments: " + kData + "short.mol\n",
         "**Error** Failed while reading comment lines in mol-file '" + kData + "short.mol'\n"},
        {"no atoms", "Molecular formula: C6H6\nFragments: " + kData + "no_atoms.mol\n",
         "**Error** Wrong parameters in '" + kData + "no_atoms.mol': Bad number of atoms!\n"},
        {"V3000 fragments file", "Molecular formula: C2H6O\nFragments: " + kData + "ethanol_v3000.mol\n",
         "**Error** V3000 records are not read '" + kData + "ethanol_v3000.mol'\n"},
        {"formula fits", "Molecular formula: C6H14\n" + c6, kReady},
        {"formula with the input bonds", "Molecular formula: C6H6\nFragments: " + kData + "c6h6.mol\n", kReady},
        {"formula mismatch", "Molecular formula: C7H16\n" + c6,
         "**Error** while reading molecular formula: fragments' mol-file do not correspond to MF!\n"},
        {"unknown element", "Molecular formula: CH4\n" + c6,
         "**Error** while reading molecular formula: unknown element type: CH\n"},
        {"radical", "Molecular formula: C6H5\n" + c6,
         "**Error** while reading molecular formula: given MF corresponds to a radical!\n"},
        {"too many hydrogens", "Molecular formula: C6H26\n" + c6,
         "**Error** Molecular formula cannot be assembled!\n"},
        // c2o.mol holds two bonds already; C2H6O needs exactly those two.
        {"all bonds given", "Molecular formula: C2H6O\nFragments: " + kData + "c2o.mol\n", kReady},
        // c6h6.mol holds nine bond units; C6H8 leaves room for eight only.
        {"fewer units than the input bonds", "Molecular formula: C6H8\nFragments: " + kData + "c6h6.mol\n",
         "**Error** Molecular formula cannot be assembled!\n"},
        {"formula overrides count", "Number of single bonds to add: 3\nMolecular formula: C6H26\n" + c6,
         "**Error** Molecular formula cannot be assembled!\n"},
        {"neither formula nor count", c6, "**Error** No way to find out about final molecular formula!\n"},
        {"count -1", "Number of single bonds to add: -1\n" + c6,
         "**Error** No way to find out about final molecular formula!\n"},
        {"count 0", "Number of single bonds to add: 0\n" + c6, kReady},
        // Fewer levels than the input's own bonds cannot be held.
        {"count -2", "Number of single bonds to add: -2\n" + c6,
         "**Error** Number of single bonds to add cannot be negative!\n"},
        {"count -2 with input bonds", "Number of single bonds to add: -2\nFragments: " + kData + "c6h6.mol\n",
         "**Error** Number of single bonds to add cannot be negative!\n"},
        {"formula beginning with a number", "Molecular formula: 6C\n" + c6,
         "**Error** while reading molecular formula: bad molecular formula: a number stands where an element "
         "symbol is expected\n"},
        {"number after a blank", "Molecular formula: C 6H6\n" + c6,
         "**Error** while reading molecular formula: bad molecular formula: a number stands where an element "
         "symbol is expected\n"},
        // An element without a valence is reported and the set-up fails
        // through its normal path (nothing leaks, nothing exits).
        {"element without valence", "Molecular formula: C1H4\nFragments: " + kData + "si1.mol\n",
         "**Error** Wrong parameters in '" + kData + "si1.mol': Valence of Si is not predefined!\n"},
        {"over-valent fragment atom", "Molecular formula: C2H2\nFragments: " + kData + "overfilled.mol\n",
         "**Error** Wrong parameters in '" + kData + "overfilled.mol': Number of bonds has exceeded atom 1 valence\n"},
        {"charged fragments", "Molecular formula: C1H3N1O2\nFragments: " + kData + "nitro_charged.mol\n",
         "**Error** Wrong parameters in '" + kData +
             "nitro_charged.mol': Charge on atom 2: give a valence instead (N 5 in nitro)\n"},
        // A built-in element keeps its valence: a line that would change it
        // is refused, not ignored.
        {"new element for C", "New element: C 2\nMolecular formula: C1H4\nFragments: " + kData + "c1.mol\n",
         "**Error** 'New element' cannot change the valence of the built-in element C: give the atom's valence in "
         "the fragments file instead.\n"},
        {"new element N 5", "New element: N 5\nMolecular formula: C1H4\nFragments: " + kData + "c1.mol\n",
         "**Error** 'New element' cannot change the valence of the built-in element N: give the atom's valence in "
         "the fragments file instead.\n"},
        // Valences and counts beyond what a record or the atoms can hold.
        {"new element valence a billion", "New element: P 1000000000\nMolecular formula: P1H3\nFragments: " + kData +
                                              "p1.mol\n",
         "**Error** Valence of P in 'New element' must lie between 0 and 14!\n"},
        {"new element valence INT_MAX", "New element: P 0x7fffffff\nMolecular formula: P1H3\nFragments: " + kData +
                                            "p1.mol\n",
         "**Error** Valence of P in 'New element' must lie between 0 and 14!\n"},
        {"negative new element valence", "New element: P -1\nMolecular formula: P1H3\nFragments: " + kData +
                                             "p1.mol\n",
         "**Error** Valence of P in 'New element' must lie between 0 and 14!\n"},
        {"single bonds a billion", "Number of single bonds to add: 1000000000\n" + c6,
         "**Error** Number of single bonds to add is more than the fragments' atoms can hold!\n"},
        {"single bonds INT_MAX", "Number of single bonds to add: 2147483647\n" + c6,
         "**Error** Number of single bonds to add is more than the fragments' atoms can hold!\n"},
        {"single bonds just beyond", "Number of single bonds to add: 13\n" + c6,
         "**Error** Number of single bonds to add is more than the fragments' atoms can hold!\n"},
        {"single bonds that fill every valence", "Number of single bonds to add: 12\n" + c6, kReady},
        {"new element P", "New element: P 3\nMolecular formula: P1H3\nFragments: " + kData + "p1.mol\n", kReady},
        // The later valence counts: PH5 needs P with valence 5.
        {"new element P, valence 5 last", "N: P 3\nN: P 5\nMolecular formula: P1H5\nFragments: " + kData + "p1.mol\n",
         kReady},
        {"new element P, valence 3 last", "N: P 5\nN: P 3\nMolecular formula: P1H5\nFragments: " + kData + "p1.mol\n",
         "**Error** Molecular formula cannot be assembled!\n"},
    };
    for (const SetUpCase& c : cases) {
        InitResult r = Run(c.content);
        EXPECT_EQ(r.result, c.err.empty() ? 1 : 0) << c.label;
        // The whole text is compared, so an additional warning on stderr fails the case too.
        EXPECT_EQ(r.err, c.err) << c.label;
        EXPECT_EQ(r.out, "") << c.label;
    }
}

// The fragments must outlive the set-up call, because the later search works on them.
TEST_F(InitializeQuorvaneTest, ReadAndSplitFragmentsStayForTheRelease) {
    InitResult r = Run("Molecular formula: C6H14\nFragments: " + kData + "c6.mol\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "");
    // Fragment 0 and one part per carbon.
    ASSERT_NE(ppFragments, nullptr);
    EXPECT_EQ(iNumberOfFragments, 7);
    // Fragment 0 keeps all six atoms together as read; the single-carbon parts are counted beside
    // it.
    EXPECT_EQ(ppFragments[0]->iAtomCount, 6);
}

// Pointer and count have to agree after a failure: a count above zero beside a null array would
// lead a loop over the fragments into null.
TEST_F(InitializeQuorvaneTest, FailedFragmentsReadLeavesNoFragment) {
    InitResult r = Run("Molecular formula: C6H6\nFragments: " + kData + "no_atoms.mol\n");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(ppFragments, nullptr);
    EXPECT_EQ(iNumberOfFragments, 0);
}

// Neither warning stops the run: it goes on to the set-up and fails there on the fragments file.
TEST_F(InitializeQuorvaneTest, WarningsComeBeforeTheSetUpMessage) {
    InitResult r = Run("Unknown: 1\nFragments: a.mol\nFragments: b.mol\n");
    EXPECT_EQ(r.out, "**Warning** Data type 'Fragments' cannot be used twice: ignored..\n");
    // The message goes on with the data file's path, which differs from run to run, so only the
    // fixed beginning is searched for.
    EXPECT_NE(r.err.find("**Warning** Unknown data type 'Unknown' in file '"), std::string::npos);
    // Naming a.mol shows that the first Fragments line counts and the repeated one is dropped.
    EXPECT_NE(r.err.find("**Error** Bad mol-file name 'a.mol'\n"), std::string::npos);
}

// The program itself, without arguments and with an empty answer, opens the
// default data file below its working folder.
TEST(QuorvaneProgramTest, DefaultDataFileIsOpened) {
    // No fixture is needed here, since the program runs in a process of its own with its own
    // globals.
    std::string dir = testfiles::TestTempDir() + "qv_default_" + std::to_string(getpid());
    // Clears what an earlier process with the same id may have left; a folder that does not exist
    // is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::copy_file(kData + "c6.mol", dir + "/data/c6.mol");
    // The lines end in CR LF, so the run succeeds only if the carriage return becomes part of
    // neither the formula nor the file name.
    std::ofstream(dir + "/data/quorvane.dat") << "Molecular formula: C6H14\r\nFragments: data/c6.mol\r\n";
    // The folder changes only in the child shell, and the program's path must resolve from there.
    // /dev/null ends the input at once, which serves as the empty answer, and stderr is folded in
    // because the pipe carries stdout alone.
    std::string command = "cd '" + dir + "' && '" QV_BINARY "' < /dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    EXPECT_NE(output.find("Enter data file name: [data/quorvane.dat] "), std::string::npos) << output;
    // C6H14 has five structural isomers, the hexanes, so both counts must be 5.
    EXPECT_NE(output.find("Number of structures: 5, isomers: 5"), std::string::npos) << output;
    // Failed EXPECT checks do not leave the test, so the folder is removed after them as well.
    std::filesystem::remove_all(dir);
}

}  // namespace
