// The files a run reads, through the quorvane4 program: no output ever
// overwrites one of them, whatever name or link leads to it, and a name
// always leads to a file, never to a folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../ProgramRun.h"
#include "../StructureCheck.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

// C-C-C: the query of the runs below, held by the two propanols of C3H8O and
// not by ethyl methyl ether.
const std::string kQuery = HeavyAtomMolfile({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});

// A folder with the query q.mol, the fragments frag.mol of C3H8O, the
// candidates all.sd made from them, and the data files gen.dat (generation)
// and filt.dat (filter), both with the query.
class RunInputsTest : public testing::Test {
protected:
    void SetUp() override {
        testfiles::WriteFile(File("q.mol"), kQuery);
        testfiles::WriteFile(File("frag.mol"), HeavyAtomMolfile({"C", "C", "C", "O"}));
        testfiles::WriteFile(File("plain.dat"), "Molecular formula: C3H8O\nFragments: frag.mol\n");
        int code = 0;
        std::string out = RunQuorvane(scratch.Path(), "plain.dat all.sd", &code);
        ASSERT_NE(out.find("Number of structures: 3,"), std::string::npos) << out;
        testfiles::WriteFile(File("gen.dat"),
                             "Molecular formula: C3H8O\nFragments: frag.mol\nSubstructures: q.mol MIN: 1\n");
        testfiles::WriteFile(File("filt.dat"), "Editor input structures: all.sd\nSubstructures: q.mol MIN: 1\n");
    }
    std::string File(const std::string& name) const { return scratch.File(name); }

    testfiles::ScratchFolder scratch{"qv_inputs"};
};

// The query named as the output, directly, through a symbolic link or a
// hard link, in a generation run and in a filter run (from the command line
// or from the data file): refused, the query kept, a non-zero exit code.
TEST_F(RunInputsTest, AnOutputThatIsTheQueryIsRefused) {
    fs::create_symlink("q.mol", File("soft.mol"));
    fs::create_hard_link(File("q.mol"), File("hard.mol"));
    testfiles::WriteFile(File("filt_out.dat"), "Editor input structures: all.sd\nEditor output structures: ./hard.mol\n"
                                               "Substructures: q.mol MIN: 1\n");
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"gen.dat q.mol", "**Error** Output file 'q.mol' is the substructure query file: it is not overwritten."},
        {"gen.dat soft.mol", "**Error** Output file 'soft.mol' is the substructure query file"},
        {"gen.dat hard.mol", "**Error** Output file 'hard.mol' is the substructure query file"},
        {"filt.dat q.mol", "**Error** Output sd-file is the substructure query file 'q.mol'"},
        {"filt.dat soft.mol", "**Error** Output sd-file is the substructure query file 'soft.mol'"},
        {"filt_out.dat", "**Error** Output sd-file is the substructure query file './hard.mol'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        int code = 0;
        std::string out = RunQuorvane(scratch.Path(), c.args, &code);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(code, 0) << out;
        EXPECT_EQ(testfiles::ReadFile(File("q.mol")), kQuery);
    }
    // The same runs into a file of their own work: 2 of the 3 isomers hold C-C-C.
    int code = 0;
    std::string out = RunQuorvane(scratch.Path(), "gen.dat out.sd", &code);
    EXPECT_NE(out.find("Number of structures: 2,"), std::string::npos) << out;
    out = RunQuorvane(scratch.Path(), "filt.dat kept.sd", &code);
    EXPECT_NE(out.find("Editor has passed 2 out of 3 structures."), std::string::npos) << out;
    EXPECT_EQ(code, 0) << out;
}

// A folder where a file is named: the filter's input, the fragments file (a
// folder of that name in the current folder must not hide the file beside
// the data file), the query and the data file. Each is refused as a file that
// cannot be opened, and the output of an earlier run is not emptied.
TEST_F(RunInputsTest, AFolderIsNeverTakenForAFile) {
    testfiles::WriteFile(File("edit_out.sd"), "earlier\n");
    fs::create_directory(File("in.sd"));
    testfiles::WriteFile(File("folder_in.dat"), "Editor input structures: in.sd\n");
    int code = 0;
    std::string out = RunQuorvane(scratch.Path(), "folder_in.dat", &code);
    EXPECT_NE(out.find("**Error** Bad input sd-file name 'in.sd'"), std::string::npos) << out;
    EXPECT_EQ(out.find("structures read"), std::string::npos) << out;
    EXPECT_NE(code, 0);
    EXPECT_EQ(testfiles::ReadFile(File("edit_out.sd")), "earlier\n");

    // The job's files in job/, run from work/, which has folders of the
    // fragments' and the query's names.
    fs::create_directories(File("job"));
    fs::create_directories(File("work/frag.mol"));
    fs::copy_file(File("frag.mol"), File("job/frag.mol"));
    fs::copy_file(File("q.mol"), File("job/q.mol"));
    fs::copy_file(File("gen.dat"), File("job/gen.dat"));
    out = RunQuorvane(File("work"), "../job/gen.dat out.sd", &code);
    EXPECT_NE(out.find("Number of structures: 2,"), std::string::npos) << out;
    EXPECT_EQ(code, 0) << out;
    fs::create_directories(File("work/q.mol"));
    out = RunQuorvane(File("work"), "../job/gen.dat out.sd", &code);
    EXPECT_NE(out.find("Number of structures: 2,"), std::string::npos) << out;
    EXPECT_EQ(code, 0) << out;

    // With no file anywhere, the folder is refused by its name.
    fs::create_directories(File("frags.mol"));
    testfiles::WriteFile(File("folder_frag.dat"), "Molecular formula: C3H8O\nFragments: frags.mol\n");
    out = RunQuorvane(scratch.Path(), "folder_frag.dat out.sd", &code);
    EXPECT_NE(out.find("**Error** Bad mol-file name 'frags.mol'"), std::string::npos) << out;
    EXPECT_NE(code, 0);
    fs::create_directories(File("query.mol"));
    testfiles::WriteFile(File("folder_query.dat"), "Editor input structures: all.sd\nSubstructures: query.mol MIN: 1\n");
    out = RunQuorvane(scratch.Path(), "folder_query.dat", &code);
    EXPECT_NE(out.find("cannot be open"), std::string::npos) << out;
    EXPECT_NE(code, 0);
    out = RunQuorvane(scratch.Path(), "job out.sd", &code);
    EXPECT_NE(out.find("**Error** Data file 'job' cannot be opened."), std::string::npos) << out;
    EXPECT_EQ(testfiles::ReadFile(File("edit_out.sd")), "earlier\n");
}

// The filter writes the output that the data file names; else the one the
// command line names; else edit_out.sd.
TEST_F(RunInputsTest, TheFilterWritesTheOutputItIsGiven) {
    int code = 0;
    std::string out = RunQuorvane(scratch.Path(), "filt.dat mine.sd", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("2 records written to 'mine.sd'."), std::string::npos) << out;
    EXPECT_EQ(reference::ReadSD(File("mine.sd")).size(), 2u);
    EXPECT_FALSE(fs::exists(File("edit_out.sd")));

    out = RunQuorvane(scratch.Path(), "filt.dat", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(reference::ReadSD(File("edit_out.sd")).size(), 2u);

    testfiles::WriteFile(File("named.dat"), "Editor input structures: all.sd\nEditor output structures: named.sd\n"
                                            "Substructures: q.mol MIN: 1\n");
    out = RunQuorvane(scratch.Path(), "named.dat other.sd", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(reference::ReadSD(File("named.sd")).size(), 2u);
    EXPECT_FALSE(fs::exists(File("other.sd")));
}

}  // namespace
