// The data-file reader: lines, data-type names and their matching, the
// settings it keeps, new elements, and its messages.
#include <gtest/gtest.h>

#include "../ModelState.h"
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DataFileReader.h"
#include "Invariant.h"
#include "NewElements.h"
#include "RunState.h"
#include "TestFiles.h"

namespace {

// Writes a data file of its own for the running test and returns its path.
std::string WriteDataFile(const std::string& content) {
    static int counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = testfiles::TestTempDir() + "qv_reader_" + info->name() + "_" + std::to_string(getpid()) +
                       "_" + std::to_string(++counter) + ".dat";
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

struct ReadResult {
    int result;
    std::string out;
    std::string err;
    DataFileSettings settings;
    std::string path;
};

ReadResult Read(const std::string& content) {
    ReadResult r;
    r.path = WriteDataFile(content);
    std::string name = r.path;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.result = ReadDataFile(name, r.settings);
    r.out = ::testing::internal::GetCapturedStdout();
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

std::string UnknownWarning(const std::string& name, const std::string& path) {
    return "**Warning** Unknown data type '" + name + "' in file '" + path + "': ignored..\n";
}

using DataFileReaderTest = RunStateTest;

TEST(DataTypeMatchTest, NameSelectsTheFirstRowItBegins) {
    const struct {
        const char* name;
        DataTypeRow row;
    } cases[] = {
        {"Molecular formula", kMolecularFormula},
        {"M", kMolecularFormula},
        {"C", kCycles},
        {"Cy", kCycles},
        {"Cycle", kCycles},
        {"Cycles", kCycles},
        {"Cycle ", kCycleAtomTag},
        {"Cycle atom tag", kCycleAtomTag},
        {"CS", kCSizes},
        {"F", kFragments},
        {"Fi", kFixedBond},
        {"T", kTripleBonds},
        {"To", kTopologicalSymmetry},
        {"S", kSubstructures},
        {"St", kStrain1},
        {"Strain", kStrain1},
        {"Strain ", kStrain1},
        {"Strain 4", kStrain4},
        {"Strain 7", kStrain7},
        {"N", kNewElement},
        {"Ne", kNewElement},
        {"Nei", kNeighboringAtomTag},
        {"Nu", kNumberOfSingleBondsToAdd},
        {"A", kAtom},
        {"Al", kAlfaBetaUnsaturationAtomTag},
        {"E", kEditorInputStructures},
        {"Editor ", kEditorInputStructures},
        {"Editor o", kEditorOutputStructures},
        {"D", kDoubleBonds},
        {"P", kProton},
        {"R", kRings},
        {"B", kBranchAtomTag},
        {"V", kVicinalHydrogenAtomTag},
        {"I", kInternalUnsaturationAtomTag},
        {"", kUnknownDataType},
        {"Atom ", kUnknownDataType},
        {" Atom", kUnknownDataType},
        {"atom", kUnknownDataType},
        {"Strain 8", kUnknownDataType},
        {"Molecular formulas", kUnknownDataType},
        {"X", kUnknownDataType},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchDataType(c.name), c.row) << '"' << c.name << '"';
}

TEST(DataTypeMatchTest, EveryFullNameSelectsItsOwnRow) {
    for (int row = kMolecularFormula; row <= kNumberOfDataTypes; ++row) {
        DataTypeRow r = static_cast<DataTypeRow>(row);
        EXPECT_EQ(MatchDataType(DataTypeName(r)), r) << DataTypeName(r);
    }
}

TEST(DataFileLinesTest, SplitsLineEndsAndKeepsLongLinesWhole) {
    std::string longLine = std::string(254, 'a') + std::string(46, 'b');
    std::string exact(254, 'c');
    std::string twice(508, 'd');
    std::istringstream in("one\r\ntwo\n\n\r\n" + longLine + "\r\n" + exact + "\n" + twice + "\nlast");
    DataFileLines lines(in);
    std::vector<std::string> got;
    std::string line;
    while (lines.Next(line)) got.push_back(line);
    std::vector<std::string> expected = {"one", "two", "", "", longLine, exact, twice, "last"};
    EXPECT_EQ(got, expected);
}

TEST(DataFileLinesTest, NameEndsAtTheFirstColonAndKeepsItsBlanks) {
    const struct {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"Fragments: a.mol", "Fragments", "a.mol"},
        {"Fragments:a.mol", "Fragments", "a.mol"},
        {"Fragments: \t a b.mol ", "Fragments", "a b.mol "},
        {" Atom : C", " Atom ", "C"},
        {"Atom: C, MIN: 1", "Atom", "C, MIN: 1"},
        {"Strain 1", "Strain 1", ""},
        {":value", "", "value"},
        {"Fragments:", "Fragments", ""},
    };
    for (const auto& c : cases) {
        std::string name;
        std::size_t at = 0;
        SplitDataLine(c.line, name, at);
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(std::string(c.line).substr(at), c.value) << c.line;
    }
    std::string name;
    std::size_t at = 0;
    SplitDataLine(std::string(100, 'x'), name, at);
    EXPECT_EQ(name, std::string(79, 'x'));
    SplitDataLine(std::string(90, 'y') + ": 1", name, at);
    EXPECT_EQ(name, std::string(79, 'y'));
}

TEST_F(DataFileReaderTest, KeepsTheSettingsOfItsOwnRows) {
    ReadResult r = Read(
        "Molecular formula: C6H6\n"
        "Fragments: frag.mol\n"
        "Number of single bonds to add: 3\n"
        "Editor input structures: in.sd\n"
        "Editor output structures: out.sd\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.settings.bMolecularFormula);
    EXPECT_EQ(r.settings.molecularFormula, "C6H6");
    EXPECT_TRUE(r.settings.bFragmentsFileName);
    EXPECT_EQ(r.settings.fragmentsFileName, "frag.mol");
    EXPECT_EQ(r.settings.iSingleBondCount, 4);
    EXPECT_TRUE(r.settings.bFilterInputFileName);
    EXPECT_EQ(r.settings.filterInputFileName, "in.sd");
    EXPECT_TRUE(r.settings.bFilterOutputFileName);
    EXPECT_EQ(r.settings.filterOutputFileName, "out.sd");
}

TEST_F(DataFileReaderTest, NothingGivenLeavesFlagsClear) {
    ReadResult r = Read("");
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.settings.bMolecularFormula);
    EXPECT_FALSE(r.settings.bFragmentsFileName);
    EXPECT_FALSE(r.settings.bFilterInputFileName);
    EXPECT_FALSE(r.settings.bFilterOutputFileName);
    EXPECT_EQ(r.settings.iSingleBondCount, 0);
}

TEST_F(DataFileReaderTest, CrLfLinesAndAMissingLastLineEnd) {
    ReadResult r = Read("Molecular formula: C6H14\r\nF: frag.mol\r\n\r\nNu: 2");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.settings.molecularFormula, "C6H14");
    EXPECT_EQ(r.settings.fragmentsFileName, "frag.mol");
    EXPECT_EQ(r.settings.iSingleBondCount, 3);
}

TEST_F(DataFileReaderTest, EmptyValuesStillSetTheirFlags) {
    ReadResult r = Read("Molecular formula:\nEditor output structures:\nFragments\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.settings.bMolecularFormula);
    EXPECT_EQ(r.settings.molecularFormula, "");
    EXPECT_TRUE(r.settings.bFilterOutputFileName);
    EXPECT_TRUE(r.settings.bFragmentsFileName);
    EXPECT_EQ(r.settings.fragmentsFileName, "");
}

TEST_F(DataFileReaderTest, SecondFragmentsLineIsRefusedOnStandardOutput) {
    ReadResult r = Read("Fragments: first.mol\nF: second.mol\nFragments: third.mol\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.settings.fragmentsFileName, "first.mol");
    EXPECT_EQ(r.out,
              "**Warning** Data type 'F' cannot be used twice: ignored..\n"
              "**Warning** Data type 'Fragments' cannot be used twice: ignored..\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(DataFileReaderTest, LaterFormulaReplacesEarlierAndIsCutAt49) {
    ReadResult r = Read("Molecular formula: C5H12\nMolecular formula: C6H6\n");
    EXPECT_EQ(r.settings.molecularFormula, "C6H6");
    std::string longFormula = "C6 H6 " + std::string(60, 'O');
    r = Read("M: " + longFormula + "\n");
    EXPECT_EQ(r.settings.molecularFormula, longFormula.substr(0, 49));
}

TEST_F(DataFileReaderTest, SingleBondCountFollowsTheIntegerConvention) {
    const struct {
        const char* lines;
        int held;  // the number of single bonds plus one
    } cases[] = {
        {"Number of single bonds to add: 5\n", 6},
        {"Number of single bonds to add: 010\n", 9},
        {"Number of single bonds to add: 0x10\n", 17},
        {"Number of single bonds to add: 08\n", 1},
        {"Number of single bonds to add: 0\n", 1},
        {"Number of single bonds to add: -1\n", 0},
        {"Number of single bonds to add: abc\n", 1},
        {"Number of single bonds to add:\n", 1},
        {"Number of single bonds to add: 4\nNumber of single bonds to add: abc\n", 6},
        {"Number of single bonds to add: 4\nNumber of single bonds to add: 2\n", 3},
        {"Number of single bonds to add: 99999999999\n", 2147483647},
    };
    for (const auto& c : cases) {
        ReadResult r = Read(c.lines);
        EXPECT_EQ(r.result, 1) << c.lines;
        EXPECT_EQ(r.settings.iSingleBondCount, c.held) << c.lines;
    }
}

TEST_F(DataFileReaderTest, UnknownAndEmptyNames) {
    std::string longName(85, 'Q');
    ReadResult r = Read(
        "\n"
        ":no name\n"
        "Atom : C, MIN: 1\n"
        " Atom: C, MIN: 1\n"
        "atom: C\n"
        "Strain 8\n" +
        longName + ": 1\n" + std::string(100, 'Z') + "\n" + "Fragments: frag.mol\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, UnknownWarning("Atom ", r.path) + UnknownWarning(" Atom", r.path) +
                         UnknownWarning("atom", r.path) + UnknownWarning("Strain 8", r.path) +
                         UnknownWarning(std::string(79, 'Q'), r.path) +
                         UnknownWarning(std::string(79, 'Z'), r.path));
    EXPECT_EQ(r.settings.fragmentsFileName, "frag.mol");
}

TEST_F(DataFileReaderTest, LongLineIsReadWhole) {
    // What stands after the 254th character belongs to the same line: it is
    // not read as a "Fragments" line of its own.
    std::string first = "Molecular formula: C6H14";
    first += std::string(254 - first.size(), ' ');
    std::string line = first + "Fragments: frag.mol" + std::string(300 - 254 - 19, ' ');
    ASSERT_EQ(line.size(), 300u);
    ReadResult r = Read(line + "\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.settings.molecularFormula, ("C6H14" + std::string(44, ' ')));
    EXPECT_FALSE(r.settings.bFragmentsFileName);

    // A long value is kept whole, and the next line is read as usual.
    std::string name = std::string(290, 'f') + ".mol";
    r = Read("Fragments: " + name + "\nNumber of single bonds to add: 2\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.settings.fragmentsFileName, name);
    EXPECT_EQ(r.settings.iSingleBondCount, 3);

    // A long unknown name is quoted once, with its first 79 characters.
    r = Read(std::string(600, 'Q') + "\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, UnknownWarning(std::string(79, 'Q'), r.path));
}

TEST_F(DataFileReaderTest, NewElementDeclaresSymbolsWithValences) {
    ReadResult r = Read(
        "New element: P 5\n"
        "New element: Si 4\n"
        "New element: P 3\n"
        "N: Se 0x2\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(NewElements.size(), 3u);
    EXPECT_EQ(NewElements["P"], 3);
    EXPECT_EQ(NewElements["Si"], 4);
    EXPECT_EQ(NewElements["Se"], 2);
}

TEST_F(DataFileReaderTest, NewElementWithoutSymbolOrValenceIsIgnoredWithAWarning) {
    ReadResult r = Read(
        "New element: Abcde 3\n"
        "New element: P\n"
        "New element: P5\n"
        "New element:\n"
        "New element: Abcd 3\n");
    EXPECT_EQ(r.result, 1);
    std::string warning = "**Warning** Data type 'New element' in file '" + r.path +
                          "' needs a symbol of at most 4 characters and a valence: ignored..\n";
    EXPECT_EQ(r.err, warning + warning + warning + warning);
    ASSERT_EQ(NewElements.size(), 1u);
    EXPECT_EQ(NewElements.begin()->first, "Abcd");
    EXPECT_EQ(NewElements.begin()->second, 3);
}

TEST_F(DataFileReaderTest, MissingFileIsReported) {
    std::string name = testfiles::TestTempDir() + "qv_reader_no_such_file.dat";
    DataFileSettings settings;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadDataFile(name, settings), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "**Error** Data file '" + name + "' cannot be opened.\n");

    std::string folder = testfiles::TestTempDir();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadDataFile(folder, settings), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "**Error** Data file '" + folder + "' cannot be opened.\n");
}

// Runs the reader with the given text on standard input and no file name.
std::string ReadWithAnswer(const std::string& answer, std::string& name, std::string& err) {
    std::istringstream input(answer);
    std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
    DataFileSettings settings;
    name.clear();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ReadDataFile(name, settings);
    std::string out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    std::cin.rdbuf(saved);
    std::cin.clear();
    return out;
}

TEST_F(DataFileReaderTest, AsksForTheNameWhenNoneIsGiven) {
    std::string path = WriteDataFile("Fragments: asked.mol\n");
    std::string name, err;
    std::string out = ReadWithAnswer(path + "\r\n", name, err);
    EXPECT_EQ(out, "Enter data file name: [data/quorvane.dat] ");
    EXPECT_EQ(name, path);
    EXPECT_EQ(err, "");

    out = ReadWithAnswer("\n", name, err);
    EXPECT_EQ(name, "data/quorvane.dat");
    out = ReadWithAnswer("", name, err);
    EXPECT_EQ(name, "data/quorvane.dat");
}

}  // namespace
