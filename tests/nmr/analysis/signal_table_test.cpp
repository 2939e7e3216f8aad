// Tests of the signal table: rows from the lists of nuclei and the table
// file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "nmr/analysis/SignalTable.h"
#include "TestFiles.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TableText(const ShiftLists& lists, int method)
{
    SignalTable table;
    EXPECT_EQ(FillSignalTable(lists, method, table), NmrErrorCode::Success);
    // Tests run in parallel: each writes a file of its own.
    std::string path = testfiles::TestTempDir() + "/signal_table_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    EXPECT_EQ(WriteSignalTable(path, table), NmrErrorCode::Success);
    std::string text = ReadAll(path);
    std::remove(path.c_str());
    return text;
}

}  // namespace

TEST(SignalTableTest, RowsGoByClassThenShift)
{
    ShiftLists proton;
    for (int i = 0; i < 2; ++i) proton.Insert(2, 125);  // triplet of 2 at 1.25 ppm
    for (int i = 0; i < 3; ++i) proton.Insert(0, 210);  // singlet of 3 at 2.10 ppm
    proton.Insert(5, 412);
    proton.Insert(5, 412);
    proton.Insert(1, -5);  // a doublet below 0 ppm
    EXPECT_EQ(TableText(proton, 0), "Shift\tnNuclei\tPattern\n2.10\t3\t1\n-0.05\t1\t2\n1.25\t2\t3\n4.12\t2\t100\n");

    ShiftLists carbon;
    for (int i = 0; i < 3; ++i) carbon.Insert(5, 1285);
    carbon.Insert(5, 1711);
    EXPECT_EQ(TableText(carbon, 1), "Shift\tnNuclei\tPattern\n171.10\t1\t100\n128.50\t3\t100\n");

    ShiftLists sign;
    sign.Insert(1, 210);
    sign.Insert(0, 605);
    EXPECT_EQ(TableText(sign, 1), "Shift\tnNuclei\tPattern\n60.50\t1\t0\n21.00\t1\t1\n");
}

TEST(SignalTableTest, EmptyTableIsTheErrorText)
{
    EXPECT_EQ(TableText(ShiftLists(), 0), "Error: Not possible to analyze spectrum");
}

TEST(SignalTableTest, FileThatCannotBeWrittenIsRefused)
{
    SignalTable table;
    ShiftLists lists;
    lists.Insert(0, 100);
    ASSERT_EQ(FillSignalTable(lists, 0, table), NmrErrorCode::Success);
    EXPECT_EQ(WriteSignalTable("/nonexistent/folder/table.txt", table), NmrErrorCode::ResultFileOpen);
    // A full disk is a failure, not a table.
    EXPECT_EQ(WriteSignalTable("/dev/full", table), NmrErrorCode::ResultFileOpen);
}
