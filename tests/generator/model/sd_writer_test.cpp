#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <sstream>

#include "SDWriter.h"
#include "TestFiles.h"
#include "TestMolecule.h"
#include "ZeroFragment.h"

namespace {

// Makes the molecule fragment 0 for the writers, and undoes that after.
class InputFragment {
public:
    explicit InputFragment(Fragment* f) {
        ppFragments = new Fragment*[1]{f};
        iNumberOfFragments = 1;
    }
    ~InputFragment() {
        delete[] ppFragments;
        ppFragments = nullptr;
        iNumberOfFragments = 0;
    }
};

using testfiles::ReadFile;

std::string TempName(const char* tag) { return testfiles::TestTempDir() + "qv_sd_" + tag + ".sd"; }

// C0 H1 C2 O3 Cl4: C0-H1, C0=C2, then O3-C2 and C0-Cl4 made from the later atom.
TestMolecule* Sample() {
    return new TestMolecule({"C", "H", "C", "O", "Cl"}, {{0, 1, 1}, {0, 2, 2}, {3, 2, 1}, {4, 0, 1}});
}

const char* const kSampleRecord =
    "\n"
    "Quorvane Output File\n"
    "\n"
    "  4  3  0  0  0  0  0  0  0  0  1 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  2  0  0  0  0\n"
    "  1  4  1  0  0  0  0\n"
    "  2  3  1  0  0  0  0\n"
    "M  END\n"
    "\n"
    "$$$$\n";

TEST(SDWriter, AppendsOneRecordWithoutHydrogens) {
    std::unique_ptr<TestMolecule> m(Sample());
    InputFragment input(m->fragment);
    const std::string name = TempName("append");
    std::remove(name.c_str());
    EXPECT_TRUE(AppendCurrentFragToSDFile(const_cast<char*>(name.c_str())));
    FlushSDOutput();
    EXPECT_EQ(ReadFile(name), kSampleRecord);
    // A second call appends a second, identical record.
    EXPECT_TRUE(AppendCurrentFragToSDFile(const_cast<char*>(name.c_str())));
    CloseSDOutput();
    EXPECT_EQ(ReadFile(name), std::string(kSampleRecord) + kSampleRecord);
    std::remove(name.c_str());
}

TEST(SDWriter, MemoryLinesJoinToTheSameText) {
    std::unique_ptr<TestMolecule> m(Sample());
    InputFragment input(m->fragment);
    std::vector<std::string> lines = WriteCurrentFragToMemory();
    ASSERT_EQ(lines.size(), 4u + 4 + 3 + 2);
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, kSampleRecord);
    EXPECT_EQ(lines[3], "  4  3  0  0  0  0  0  0  0  0  1 V2000\n");
    EXPECT_EQ(lines.back(), "\n$$$$\n");
}

// The fixed columns of the V2000 connection table, read back independently.
TEST(SDWriter, ColumnsFollowTheV2000Layout) {
    std::unique_ptr<TestMolecule> m(Sample());
    InputFragment input(m->fragment);
    std::vector<std::string> text = WriteCurrentFragToMemory();
    auto field = [](const std::string& line, size_t col, size_t width) {
        return std::stoi(line.substr(col - 1, width));
    };
    const std::string& counts = text[3];
    EXPECT_EQ(field(counts, 1, 3), 4);
    EXPECT_EQ(field(counts, 4, 3), 3);
    EXPECT_EQ(counts.substr(33, 6), " V2000");
    const char* symbols[] = {"C  ", "C  ", "O  ", "Cl "};
    for (int i = 0; i < 4; ++i) {
        const std::string& atom = text[4 + i];
        ASSERT_EQ(atom.size(), 70u);  // 69 columns and the line end
        EXPECT_DOUBLE_EQ(std::stod(atom.substr(0, 10)), 0.0);
        EXPECT_DOUBLE_EQ(std::stod(atom.substr(10, 10)), 0.0);
        EXPECT_DOUBLE_EQ(std::stod(atom.substr(20, 10)), 0.0);
        EXPECT_EQ(atom[30], ' ');
        EXPECT_EQ(atom.substr(31, 3), symbols[i]);
        EXPECT_EQ(field(atom, 35, 2), 0);  // mass difference
        for (size_t col = 37; col <= 67; col += 3) EXPECT_EQ(field(atom, col, 3), 0) << col;
    }
    const int expected[3][3] = {{1, 2, 2}, {1, 4, 1}, {2, 3, 1}};
    for (int b = 0; b < 3; ++b) {
        const std::string& bond = text[8 + b];
        EXPECT_EQ(bond.size(), 22u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(field(bond, 1 + 3 * k, 3), expected[b][k]);
    }
}

// The project's own record reader accepts what the writer produces.
TEST(SDWriter, RecordReadsBack) {
    std::string text;
    {
        std::unique_ptr<TestMolecule> m(Sample());
        InputFragment input(m->fragment);
        for (const std::string& line : WriteCurrentFragToMemory()) text += line;
    }
    std::list<std::string> owned;
    std::list<char*> record;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != "$$$$") owned.push_back(line);
    for (std::string& l : owned) record.push_back(l.data());
    ZeroFragment* read = new ZeroFragment(record);
    EXPECT_EQ(read->iAtomCount, 4);
    EXPECT_EQ(read->heavyConnections->connections.size(), 3u);
    EXPECT_EQ(read->levels, 4);  // bond units: 2 + 1 + 1
    EXPECT_STREQ(read->atoms[3]->Symbol(), "Cl");
    delete read;
    delete[] ppFragments;
    ppFragments = nullptr;
    iNumberOfFragments = 0;
}

TEST(SDWriter, UnopenableFileIsReported) {
    std::unique_ptr<TestMolecule> m(Sample());
    InputFragment input(m->fragment);
    std::string name = testfiles::TestTempDir() + "no_such_dir_qv/out.sd";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(AppendCurrentFragToSDFile(name.data()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n**Error** Output file '" + name + "' cannot be opened!");
}

// The record's fields are written without printf; they must still match
// what the V2000 formats give, also for a symbol of more than three letters
// and for an element whose valence goes into the valence field.
TEST(SDWriter, FieldsMatchTheirPrintfFormats) {
    NewElements["Abcde"] = 3;
    {
        TestMolecule m({"Abcde", "C", "Abcde"}, {{0, 1, 1}, {2, 1, 1}});
        InputFragment input(m.fragment);
        std::vector<std::string> lines = WriteCurrentFragToMemory();
        ASSERT_EQ(lines.size(), 4u + 3 + 2 + 2);
        char expected[100];
        std::snprintf(expected, sizeof expected, "%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d V2000\n", 3, 2, 0, 0, 0, 0, 0, 0,
                      0, 0, 1);
        EXPECT_EQ(lines[3], expected);
        const char* atomFormat = "%10.4f%10.4f%10.4f %-3s%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d\n";
        std::snprintf(expected, sizeof expected, atomFormat, 0.0, 0.0, 0.0, "Abcde", 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(lines[4], expected);
        EXPECT_EQ(lines[6], expected);
        std::snprintf(expected, sizeof expected, atomFormat, 0.0, 0.0, 0.0, "C", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(lines[5], expected);
        std::snprintf(expected, sizeof expected, "%3d%3d%3d%3d%3d%3d%3d\n", 1, 2, 1, 0, 0, 0, 0);
        EXPECT_EQ(lines[7], expected);
        std::snprintf(expected, sizeof expected, "%3d%3d%3d%3d%3d%3d%3d\n", 2, 3, 1, 0, 0, 0, 0);
        EXPECT_EQ(lines[8], expected);
    }
    NewElements.erase("Abcde");
}

TEST(SDWriter, MoleculeOfHydrogensOnly) {
    TestMolecule m({"H", "H"}, {{0, 1, 1}});
    InputFragment input(m.fragment);
    std::vector<std::string> lines = WriteCurrentFragToMemory();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "  0  0  0  0  0  0  0  0  0  0  1 V2000\n");
}

}  // namespace
