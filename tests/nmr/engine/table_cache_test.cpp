// The per-nucleus table cache: what is kept, what is read again, and the
// similarity table of 13C.
#include <gtest/gtest.h>

#include "NmrTestUtil.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"

namespace nmr {
namespace {

namespace fs = std::filesystem;
using nmrtest::WriteFile;

class TableCache : public nmrtest::InScratchFolder {};

TEST_F(TableCache, TablesAreReadOnceAndKept)
{
    nmrtest::WriteMinimalTables(".", 1);
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    ASSERT_NE(nullptr, CurrentTables());
    const TableSet* first = CurrentTables();
    fs::remove("substr.h1");
    fs::remove("increm.h1");
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    EXPECT_EQ(first, CurrentTables());

    // FreeTables forgets them: the next load reads the files again.
    FreeTables();
    EXPECT_EQ(nullptr, CurrentTables());
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, LoadTables("", 1));
}

TEST_F(TableCache, EachNucleusHasItsOwnTables)
{
    nmrtest::WriteMinimalTables(".", 1);
    WriteFile("substr.c13", "carbon\n1 0 0\nC a200\n*\n");
    WriteFile("increm.c13", "carbon\n1\nC 5\n*\n");
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 7));
    EXPECT_EQ("carbon", CurrentTables()->records[0].name);
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    EXPECT_EQ("methyl", CurrentTables()->records[0].name);
    EXPECT_EQ(NmrErrorCode::UnhandledMethod, LoadTables("", 3));
    EXPECT_EQ(nullptr, CurrentTables());
}

TEST_F(TableCache, AFailedReadIsNotKept)
{
    WriteFile("substr.h1", "methyl\n0 0 0\n*\n");
    WriteFile("increm.h1", "methyl\n1\nC 10\n*\n");
    EXPECT_EQ(NmrErrorCode::SubTextParse, LoadTables("", 1));
    EXPECT_EQ(nullptr, CurrentTables());
    nmrtest::WriteMinimalTables(".", 1);
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    ASSERT_NE(nullptr, CurrentTables());
    ASSERT_EQ(1u, CurrentTables()->records.size());
    EXPECT_EQ(1, CurrentTables()->records[0].nAtoms()) << "the record of the fixed file, not the broken one";
}

// Substructures read, increments broken: no later call runs on the
// substructures alone while reporting success.
TEST_F(TableCache, APartlyReadTableIsNeverUsed)
{
    WriteFile("substr.h1", "methyl\n1 1 0\nC a90\n1 0 1\n*\n");
    WriteFile("increm.h1", "methyl\n1\nC x\n*\n");
    EXPECT_EQ(NmrErrorCode::IncTextParse, LoadTables("", 1));
    EXPECT_EQ(nullptr, CurrentTables());
    EXPECT_EQ(NmrErrorCode::IncTextParse, LoadTables("", 1));
    EXPECT_EQ(nullptr, CurrentTables());
}

// A table whose records all have rings has no first ring-free record; it is
// still read once, not once per molecule.
TEST_F(TableCache, ATableWithoutRingFreeRecordsIsReadOnce)
{
    WriteFile("substr.h1", "cyclopropyl\n3 4 0\nC a20\nC\nC\n1 2 1\n2 3 1\n3 1 1\n1 0 1\n*\n");
    WriteFile("increm.h1", "cyclopropyl\n1\nC 5\n*\n");
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    const TableSet* tables = CurrentTables();
    ASSERT_NE(nullptr, tables);
    EXPECT_EQ(1u, tables->records.size());
    EXPECT_EQ(tables->records.size(), tables->firstRingFree);
    fs::remove("substr.h1");
    fs::remove("increm.h1");
    for (int molecule = 0; molecule < 3; ++molecule) {
        ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 1));
        EXPECT_EQ(tables, CurrentTables());
    }
}

TEST_F(TableCache, TheSimilarityTableOf13C)
{
    nmrtest::WriteMinimalTables(".", 7);
    nmrtest::WriteMinimalTables(".", 1);
    EXPECT_EQ(-1, SimilarityData().length);
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 7));
    EXPECT_EQ(0, SimilarityData().length) << "no similkey.c13: no similarity correction";

    FreeTables();
    EXPECT_EQ(-1, SimilarityData().length);
    WriteFile("similkey.c13", "some bytes");
    ASSERT_EQ(NmrErrorCode::Success, LoadTables("", 7));
    EXPECT_EQ(10, SimilarityData().length);

    // A table that cannot be read fails every 13C molecule, not only the first.
    FreeTables();
    fs::remove("similkey.c13");
    fs::create_directory("similkey.c13");
    EXPECT_EQ(NmrErrorCode::SimilarityUnreadable, LoadTables("", 7));
    EXPECT_EQ(NmrErrorCode::SimilarityUnreadable, LoadTables("", 7));
    // A 1H prediction never opens it.
    EXPECT_EQ(NmrErrorCode::Success, LoadTables("", 1));
    fs::remove("similkey.c13");
    WriteFile("similkey.c13", "");
    EXPECT_EQ(NmrErrorCode::SimilarityUnreadable, LoadTables("", 7));
}

}  // namespace
}  // namespace nmr
