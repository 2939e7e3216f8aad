// The files a data file names, run through the quorvane4 program from
// another folder: a relative name is read from the current folder when it is
// there, else from the data file's folder; outputs go to the current folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

// The ester fragments of examples/ester_frag.mol with one more bond line
// (1-based atoms), or as they are.
std::string EsterFragments(const std::string& extraBond = "") {
    std::string text = testfiles::ReadFile(QV_TEST_DATA "/../../examples/ester_frag.mol");
    if (extraBond.empty()) return text;
    text.replace(text.find("  8  2"), 6, "  8  3");
    text.insert(text.find("M  END"), extraBond + "  0  0  0  0\n");
    return text;
}

class NamedFilesTest : public testing::Test {
protected:
    void SetUp() override {
        root = testfiles::TestTempDir() + "qv_named_" + std::to_string(getpid());
        fs::remove_all(root);
        fs::create_directories(root + "/job/frags");
        fs::create_directories(root + "/work");
        const std::string job = root + "/job/";
        testfiles::WriteFile(job + "ester_frag.mol", EsterFragments());
        testfiles::WriteFile(job + "frags/ester_frag.mol", EsterFragments());
        const std::string formula = "Molecular formula: C6H12O2\n";
        testfiles::WriteFile(job + "ester.dat", formula + "Fragments: ester_frag.mol\nAtom: O H: 0, MIN: 2\n");
        testfiles::WriteFile(job + "sub.dat", formula + "Fragments: frags/ester_frag.mol\nAtom: O H: 0, MIN: 2\n");
        testfiles::WriteFile(job + "plain.dat", formula + "Fragments: ester_frag.mol\n");
        testfiles::WriteFile(job + "missing.dat", formula + "Fragments: nowhere.mol\n");
        // C-O-C: an oxygen between two carbons, which an acid lacks.
        testfiles::WriteFile(job + "coc.mol", HeavyAtomMolfile({"C", "O", "C"}, {{0, 1, 1}, {1, 2, 1}}));
        testfiles::WriteFile(job + "query.dat", formula + "Fragments: ester_frag.mol\nSubstructures: coc.mol MIN: 1\n");
        testfiles::WriteFile(job + "filter.dat",
                             "Editor input structures: all.sd\nEditor output structures: kept.sd\n"
                             "Atom: O H: 0, MIN: 2\n");
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs quorvane4 from the folder "work" with the given arguments.
    std::string Run(const std::string& args, int& code) { return RunQuorvane(root + "/work", args, &code); }

    std::string root;
};

TEST_F(NamedFilesTest, RelativeNamesAreFoundBesideTheDataFile) {
    int code = 0;
    // The 28 structures the filter reads: made beside the data file.
    std::string out = RunQuorvane(root + "/job", "plain.dat all.sd", &code);
    ASSERT_NE(out.find("Number of structures: 28"), std::string::npos) << out;

    const struct {
        const char* args;
        const char* expected;
    } cases[] = {
        {"../job/ester.dat out.sd", "Number of structures: 20, isomers: 28"},
        {"../job/sub.dat out.sd", "Number of structures: 20, isomers: 28"},  // a name with a folder part
        {"../job/query.dat out.sd", "Number of structures: 20, isomers: 28"},  // the substructure query
        {"../job/filter.dat", "Editor has passed 20 out of 28 structures."},   // the filter's input
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        out = Run(c.args, code);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_EQ(code, 0) << out;
    }
    // Outputs, named on the command line or in the data file, go to the
    // current folder.
    EXPECT_EQ(reference::ReadSD(root + "/work/out.sd").size(), 20u);
    EXPECT_EQ(reference::ReadSD(root + "/work/kept.sd").size(), 20u);
    EXPECT_FALSE(fs::exists(root + "/job/kept.sd"));
    EXPECT_FALSE(fs::exists(root + "/job/out.sd"));
}

// A name that leads to a file from the current folder is read there, even
// when the data file's folder holds one of the same name.
TEST_F(NamedFilesTest, TheCurrentFolderComesFirst) {
    // Here the carbonyl carbon is bonded to a carbon: no formates, 12 esters.
    testfiles::WriteFile(root + "/work/ester_frag.mol", EsterFragments("  1  4  1"));
    int code = 0;
    std::string out = Run("../job/ester.dat out.sd", code);
    EXPECT_NE(out.find("Number of structures: 12,"), std::string::npos) << out;
    EXPECT_EQ(code, 0) << out;
}

TEST_F(NamedFilesTest, AFileFoundNowhereIsReportedByTheNameGiven) {
    int code = 0;
    std::string out = Run("../job/missing.dat out.sd", code);
    EXPECT_NE(out.find("**Error** Bad mol-file name 'nowhere.mol'"), std::string::npos) << out;
    EXPECT_EQ(code, 1) << out;
}

}  // namespace
