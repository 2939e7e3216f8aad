// The binary tables: the same records as the text tables, decoded byte by
// byte as little-endian, and the refusal of damaged files.
#include <gtest/gtest.h>

#include "NmrTestUtil.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"

namespace nmr {
namespace {

namespace fs = std::filesystem;
using nmrtest::WriteFile;

// Checks that substructure and increment tables come out alike from text and from binary files,
// and that binary files with wrong sizes or numbers are refused with a definite error code. Some
// tests write one description in both forms, load both and compare the records; others put binary
// files together byte by byte and hand them straight to the two readers. Substructures are read
// before increments, because an increment table is attached to a record already in the TableSet.
// The tests use relative paths inside a ScratchFolder, and the files lying there decide which form
// is read.
const std::string kSubstructures =
    "!benzene\n6 7 1\n!phenyl\nC a1285\nC b1285\nC c1285\nC d1285\nC c1285\nC b1285\n"
    "1 2 2\n2 3 1\n3 4 2\n4 5 1\n5 6 2\n6 1 1\n1 0 1\n-\n"
    "cyclohexyl\n6 7 0 axial\nC a270 230\nC b270 240\nC\nC\nC\nC\n"
    "1 2 1\n2 3 1\n3 4 1\n4 5 1\n5 6 1\n6 1 1\n1 0 1\n-\n"
    "phenyl\n1 1 0 steric\nC a30\n1 0 1\n-\n"
    "ethyl\n2 2 2 alpha\nphenyl\ncyclohexyl\nC a70\nC b150 3\n1 2 1\n1 0 1\n-\n";

// Only benzene and ethyl get a table, so the comparison also meets records whose increments
// pointer is null. The "_" in the CH3 row is read as the value 5000.
const std::string kIncrements =
    "!benzene\n4\nCH3 93 7 -29 _\nOMe 314 -144 10 -77\n*\n"
    "ethyl\n2\nCl 310 100\n*\n";

// Compares with EXPECT, so one run reports all differing fields of an atom. The neighbours and
// bonds are compared whole, not just up to nNeighbours, so unused slots must agree as well.
void ExpectSameAtoms(const SubstructureAtom& a, const SubstructureAtom& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.nH, b.nH);
    EXPECT_EQ(a.nNeighbours, b.nNeighbours);
    EXPECT_EQ(a.neighbours, b.neighbours);
    EXPECT_EQ(a.bonds, b.bonds);
    EXPECT_EQ(a.bondClass, b.bondClass);
    EXPECT_EQ(a.minRings, b.minRings);
    EXPECT_EQ(a.maxRingSize, b.maxRingSize);
    EXPECT_EQ(a.column, b.column);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.base2, b.base2);
}

// The record numbers a text record's follow names stand for.
std::array<int16_t, kFollowNumbers> FollowOf(const TableSet& tables, const SubstructureRecord& record)
{
    // Slots without a name stay 0, as they do in a binary record, so a 0 can mean record 0 or no
    // entry. A name that matches no record also leaves 0. The array is indexed by the position of
    // the name, so a record may have at most kFollowNumbers names.
    std::array<int16_t, kFollowNumbers> numbers{};
    for (std::size_t k = 0; k < record.followNames.size(); ++k)
        for (std::size_t i = 0; i < tables.records.size(); ++i)
            if (tables.records[i].name == record.followNames[k]) {
                // The first record of that name wins. For kSubstructures, "phenyl" gives 2 and
                // "cyclohexyl" gives 1.
                numbers[k] = static_cast<int16_t>(i);
                break;
            }
    return numbers;
}

// Writes the description as text into one folder and as binary into
// another, loads both and expects the same records.
void ExpectTextAndBinaryAlike(int16_t nucleus, const std::string& substructures, const std::string& increments,
                              TableSet& text, TableSet& binary)
{
    // The folders are created relative to the current one, so the caller needs a ScratchFolder
    // before this call. A failed ASSERT below leaves only this helper; the calling test runs on
    // with whatever the two table sets hold by then.
    fs::create_directory("text");
    fs::create_directory("binary");
    nmrtest::WriteTables("text", nucleus, substructures, increments, nmrtest::TableForm::Text);
    nmrtest::WriteTables("binary", nucleus, substructures, increments, nmrtest::TableForm::Binary);
    // A text file is preferred when both forms are present. If one lay in the binary folder, the
    // comparison would be text against text and would prove nothing.
    ASSERT_FALSE(fs::exists(std::string("binary/substr.") + TableSuffix(nucleus)));
    ASSERT_FALSE(fs::exists(std::string("binary/increm.") + TableSuffix(nucleus)));
    ASSERT_EQ(NmrErrorCode::Success, nmrtest::LoadTableSet("text", nucleus, text));
    ASSERT_EQ(NmrErrorCode::Success, nmrtest::LoadTableSet("binary", nucleus, binary));
    // The size checks before the loops are ASSERTs because the same index is then used on both
    // sides.
    ASSERT_EQ(text.records.size(), binary.records.size());
    EXPECT_EQ(text.firstRingFree, binary.firstRingFree);
    for (std::size_t i = 0; i < text.records.size(); ++i) {
        const SubstructureRecord& t = text.records[i];
        const SubstructureRecord& b = binary.records[i];
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.name, b.name);
        EXPECT_EQ(t.nBonds, b.nBonds);
        EXPECT_EQ(t.nRings, b.nRings);
        EXPECT_EQ(t.bang, b.bang);
        EXPECT_EQ(t.model, b.model);
        EXPECT_EQ(t.anchor, b.anchor);
        // Text records keep follow names and binary records keep follow numbers, so the names are
        // turned into numbers before the two can be compared.
        EXPECT_EQ(FollowOf(text, t), b.follow);
        EXPECT_TRUE(b.followNames.empty());
        ASSERT_EQ(t.atoms.size(), b.atoms.size());
        for (std::size_t a = 0; a < t.atoms.size(); ++a) ExpectSameAtoms(t.atoms[a], b.atoms[a]);
        // Either both records have an increment table or neither has; after this check a null
        // pointer on the text side means null on both.
        ASSERT_EQ(static_cast<bool>(t.increments), static_cast<bool>(b.increments));
        if (!t.increments) continue;
        EXPECT_EQ(t.increments->nColumns, b.increments->nColumns);
        ASSERT_EQ(t.increments->nRows(), b.increments->nRows());
        for (int r = 0; r < t.increments->nRows(); ++r) {
            EXPECT_EQ(t.increments->rows[r].text, b.increments->rows[r].text);
            EXPECT_EQ(t.increments->rows[r].values, b.increments->rows[r].values);
        }
    }
}

TEST(TableBinary, TextAndBinaryFilesLoadTheSameRecords)
{
    nmrtest::ScratchFolder scratch;
    TableSet text;
    TableSet binary;
    ExpectTextAndBinaryAlike(7, kSubstructures, kIncrements, text, binary);
    ASSERT_EQ(4u, binary.records.size());
    // benzene and cyclohexyl, records 0 and 1, have a ring; phenyl is written as a single atom
    // with an open bond and is therefore the first record without one.
    EXPECT_EQ(2u, binary.firstRingFree);
    // The table as written: a spot check that the records say what the text says.
    EXPECT_EQ(1, binary.records[0].nRings);
    EXPECT_EQ(1, binary.records[0].bang);
    // The follow line "!phenyl" names record 2, which comes later in the file; the leading "!" is
    // not part of the name.
    EXPECT_EQ((std::array<int16_t, 5>{2, 0, 0, 0, 0}), binary.records[0].follow);
    EXPECT_EQ(230, binary.records[1].atoms[0].base2);
    EXPECT_EQ(6, binary.records[1].model);
    EXPECT_EQ((std::array<int16_t, 5>{2, 1, 0, 0, 0}), binary.records[3].follow);
    EXPECT_EQ((std::vector<int16_t>{93, 7, -29, 5000}), binary.records[0].increments->rows[0].values);
}

// The tables shipped with the libraries: both nuclei load from their text
// files without a message, and as binary files to the same records.
TEST(TableBinary, TheShippedTablesLoadFromTextAndFromBinary)
{
    const fs::path shipped = NMR_TABLES_DIR;
    for (int16_t nucleus : {1, 7}) {
        SCOPED_TRACE(nucleus);
        const std::string suffix = TableSuffix(nucleus);
        const std::string substructures = nmrtest::ReadFile(shipped / ("substr." + suffix));
        const std::string increments = nmrtest::ReadFile(shipped / ("increm." + suffix));
        ASSERT_FALSE(substructures.empty());
        nmrtest::ScratchFolder scratch;
        // Emptied for each nucleus, so that the check for an empty buffer below covers this load
        // alone.
        ClearMessageBuffer();
        TableSet text;
        TableSet binary;
        ExpectTextAndBinaryAlike(nucleus, substructures, increments, text, binary);
        EXPECT_EQ("", MessageBufferText());
        // The shipped tables must hold at least one record with rings ahead of the first ring-free
        // one, and at least one ring-free record.
        EXPECT_LT(0u, text.firstRingFree);
        EXPECT_LT(text.firstRingFree, text.records.size());
    }
}

// Bytes put together by hand: fields at odd offsets, negative values and the
// second atom of an atom record show the byte layout and byte order.
std::string HeaderBytes(const std::string& name, int nAtoms, int anchor, std::initializer_list<int> follow = {})
{
    // An 82-byte header: the name from byte 0, two-byte numbers from byte 32, follow numbers from
    // byte 44. The name has to be shorter than 32 bytes or it would run into the atom count.
    std::string bytes(82, '\0');
    bytes.replace(0, name.size(), name);
    // Masking byte by byte also writes negative numbers in two's complement: -3 becomes FD FF and
    // -1 becomes FF FF.
    bytes[32] = static_cast<char>(nAtoms & 0xFF);
    bytes[33] = static_cast<char>((nAtoms >> 8) & 0xFF);
    bytes[34] = 2;     // nBonds
    bytes[36] = 1;     // nRings
    bytes[38] = 1;     // bang
    bytes[40] = 4;     // model
    bytes[42] = static_cast<char>(anchor & 0xFF);
    bytes[43] = static_cast<char>((anchor >> 8) & 0xFF);
    std::size_t offset = 44;
    for (int number : follow) {
        // Only the low byte is written, which is enough for the small numbers used here; the high
        // byte stays 0.
        bytes[offset] = static_cast<char>(number);
        offset += 2;
    }
    return bytes;
}

std::string AtomBytes(char type, char neighbour)
{
    // One atom takes 41 bytes and two of them make an 82-byte atom record. Neighbours start at
    // byte 6 and bonds at byte 18, which leaves room for six of each. The column is a single byte
    // at 36, so base and base2 fall on the odd offsets 37 and 39.
    std::string atom(41, '\0');
    atom[0] = type;
    atom[2] = 0x02;  // nH 0x0102 = 258
    atom[3] = 0x01;
    atom[4] = 1;     // one neighbour
    atom[6] = neighbour;
    atom[18] = 2;    // double bond
    atom[30] = static_cast<char>(0xD5);  // bond class 0x00D5 = 213
    atom[32] = 1;
    atom[34] = 6;
    atom[36] = 'q';
    atom[37] = static_cast<char>(0xFB);  // base -5
    atom[38] = static_cast<char>(0xFF);
    atom[39] = 0x34;  // base2 0x1234
    atom[40] = 0x12;
    return atom;
}

TEST(TableBinary, DecodesHandMadeBytesAsLittleEndian)
{
    nmrtest::ScratchFolder scratch;
    std::string sub = HeaderBytes("probe", 3, 1);
    sub += AtomBytes(23, 1) + AtomBytes(13, 0);
    // Three atoms need two atom records, and the second half of the last one is unused. It is
    // filled with 0x55 instead of zeros, so that reading it as a fourth atom would show.
    sub += AtomBytes(7, 0) + std::string(41, '\x55');
    WriteFile("sub.h1", sub);

    std::string inc(78, '\0');
    inc.replace(0, 5, "probe");
    inc[32] = 2;  // two columns
    inc[34] = 1;  // one row
    // A row is 48 bytes of text followed by room for fifteen two-byte values, 78 bytes in all. The
    // 0x77 filler must not appear in the result: the text ends at its zero byte, and only two
    // columns are read.
    std::string row(78, '\x77');
    // The length is given explicitly, since otherwise the string would end before the zero byte
    // that closes the text.
    row.replace(0, 4, std::string("OMe\0", 4));
    row[48] = static_cast<char>(0xFF);  // -1
    row[49] = static_cast<char>(0xFF);
    row[50] = 0x50;                      // 0x0150 = 336
    row[51] = 0x01;
    WriteFile("inc.h1", inc + row);

    TableSet tables;
    // No substr.h1 exists in this folder, so the reader turns to sub.h1.
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructureText("", 1, tables));
    ASSERT_EQ(NmrErrorCode::Success, ReadIncrementText("", 1, tables));
    ASSERT_EQ(1u, tables.records.size());
    const SubstructureRecord& record = tables.records[0];
    EXPECT_EQ("probe", record.name);
    EXPECT_EQ(2, record.nBonds);
    EXPECT_EQ(1, record.nRings);
    EXPECT_EQ(1, record.bang);
    EXPECT_EQ(4, record.model);
    EXPECT_EQ(1, record.anchor);
    // With no ring-free record the index equals the number of records.
    EXPECT_EQ(1u, tables.firstRingFree) << "no record without rings";
    ASSERT_EQ(3, record.nAtoms());
    const SubstructureAtom& second = record.atoms[1];
    EXPECT_EQ(13, second.type);
    EXPECT_EQ(258, second.nH);
    EXPECT_EQ(1, second.nNeighbours);
    EXPECT_EQ(0, second.neighbours[0]);
    EXPECT_EQ(2, second.bonds[0]);
    EXPECT_EQ(213, second.bondClass);
    EXPECT_EQ(1, second.minRings);
    EXPECT_EQ(6, second.maxRingSize);
    EXPECT_EQ('q', second.column);
    EXPECT_EQ(-5, second.base);
    EXPECT_EQ(0x1234, second.base2);
    EXPECT_EQ(23, record.atoms[0].type);
    EXPECT_EQ(7, record.atoms[2].type);
    ASSERT_TRUE(record.increments);
    EXPECT_EQ(2, record.increments->nColumns);
    ASSERT_EQ(1, record.increments->nRows());
    EXPECT_EQ("OMe", record.increments->rows[0].text);
    EXPECT_EQ((std::vector<int16_t>{-1, 336}), record.increments->rows[0].values);
}

struct DamagedFile {
    const char* what;
    std::string bytes;
    NmrErrorCode code;
};

TEST(TableBinary, DamagedSubstructureFilesAreRefused)
{
    // Two atoms that name each other as neighbour, counted from 0. This is a valid body for a
    // two-atom header, so a case that uses it is refused for the one thing it changes.
    const std::string atoms = AtomBytes(7, 1) + AtomBytes(7, 0);
    const DamagedFile cases[] = {
        {"header without atoms", HeaderBytes("a", 0, -1), NmrErrorCode::ByteAlignment},
        {"negative atom count", HeaderBytes("a", -3, -1), NmrErrorCode::ByteAlignment},
        {"header cut short", HeaderBytes("a", 2, -1) + atoms + std::string(40, '\0'), NmrErrorCode::SubBinaryShort},
        {"atom record cut short", HeaderBytes("a", 2, -1) + atoms.substr(0, 60), NmrErrorCode::SubBinaryShort},
        {"atom record missing", HeaderBytes("a", 3, -1) + atoms, NmrErrorCode::SubBinaryShort},
        {"neighbour outside the record", HeaderBytes("a", 2, -1) + AtomBytes(7, 2) + AtomBytes(7, 0),
         NmrErrorCode::SubBinaryShort},
        {"anchor outside the record", HeaderBytes("a", 2, 2) + atoms, NmrErrorCode::SubBinaryShort},
        {"follow number beyond the table", HeaderBytes("a", 2, -1, {1}) + atoms, NmrErrorCode::SubBinaryShort},
    };
    // A new folder and a new TableSet for each case keep the cases independent of each other.
    for (const DamagedFile& c : cases) {
        nmrtest::ScratchFolder scratch;
        WriteFile("sub.h1", c.bytes);
        TableSet tables;
        EXPECT_EQ(c.code, ReadSubstructureText("", 1, tables)) << c.what;
    }
    nmrtest::ScratchFolder scratch;
    std::string crowded = AtomBytes(7, 1);
    // The neighbour count says seven while the atom has six slots, so following it would run from
    // the neighbours into the bonds.
    crowded[4] = 7;
    WriteFile("sub.h1", HeaderBytes("a", 2, -1) + crowded + AtomBytes(7, 0));
    TableSet tables;
    EXPECT_EQ(NmrErrorCode::SubBinaryShort, ReadSubstructureText("", 1, tables)) << "seven neighbours";
}

TEST(TableBinary, DamagedIncrementFilesAreRefused)
{
    // Builds a 78-byte increment header. Columns are written as two bytes so that -1 comes out as
    // FF FF; rows use the low byte only.
    auto header = [](int columns, int rows) {
        std::string bytes(78, '\0');
        bytes.replace(0, 1, "a");
        bytes[32] = static_cast<char>(columns & 0xFF);
        bytes[33] = static_cast<char>((columns >> 8) & 0xFF);
        bytes[34] = static_cast<char>(rows);
        return bytes;
    };
    const std::string row(78, '\0');
    // Sixteen columns would need 48 + 32 = 80 bytes, more than a row has. Fifteen need 48 + 30 =
    // 78 and fit exactly, so that case must succeed.
    const DamagedFile cases[] = {
        {"row cut short", header(2, 1) + row.substr(0, 50), NmrErrorCode::IncBinaryShort},
        {"row missing", header(2, 2) + row, NmrErrorCode::IncBinaryShort},
        {"sixteen columns", header(16, 1) + row, NmrErrorCode::IncBinaryShort},
        {"negative columns", header(-1, 1) + row, NmrErrorCode::IncBinaryShort},
        {"header cut short", header(2, 1) + row + header(2, 0).substr(0, 20), NmrErrorCode::IncBinaryShort},
        {"fifteen columns", header(15, 1) + row, NmrErrorCode::Success},
    };
    for (const DamagedFile& c : cases) {
        nmrtest::ScratchFolder scratch;
        // Supplies the record "a" that the increment header names. It comes from a text file,
        // which shows that the two tables of one nucleus may be in different forms.
        WriteFile("substr.h1", "a\n1 0 0\nC\n*\n");
        WriteFile("inc.h1", c.bytes);
        TableSet tables;
        ASSERT_EQ(NmrErrorCode::Success, ReadSubstructureText("", 1, tables));
        ClearMessageBuffer();
        EXPECT_EQ(c.code, ReadIncrementText("", 1, tables)) << c.what;
    }
}

TEST(TableBinary, MissingFilesAndEmptyFiles)
{
    nmrtest::ScratchFolder scratch;
    TableSet tables;
    // With neither form present, the error is the one for the missing binary file, which is looked
    // for after the text file.
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, ReadSubstructureText("", 7, tables));
    EXPECT_EQ(NmrErrorCode::IncBinaryMissing, ReadIncrementText("", 7, tables));
    WriteFile("sub.c13", "");
    WriteFile("inc.c13", "");
    // An empty binary file is a valid table without records, whereas an empty text file is
    // reported as unreadable.
    EXPECT_EQ(NmrErrorCode::Success, ReadSubstructureText("", 7, tables));
    EXPECT_EQ(NmrErrorCode::Success, ReadIncrementText("", 7, tables));
    EXPECT_TRUE(tables.records.empty());
}

TEST(TableBinary, TheTextFileIsUsedWhenItIsPresent)
{
    nmrtest::ScratchFolder scratch;
    // These bytes are shorter than one header, so the load below can succeed only if the binary
    // files are left alone.
    WriteFile("sub.c13", "not a table");
    WriteFile("inc.c13", "not a table");
    nmrtest::WriteMinimalTables(".", 7, nmrtest::TableForm::Text);
    TableSet tables;
    ASSERT_EQ(NmrErrorCode::Success, nmrtest::LoadTableSet(".", 7, tables));
    ASSERT_EQ(1u, tables.records.size());
    EXPECT_EQ("methyl", tables.records[0].name);

    // Both text files have to go, or they would still be preferred to the binary ones written
    // next.
    fs::remove("substr.c13");
    fs::remove("increm.c13");
    nmrtest::WriteMinimalTables(".", 7, nmrtest::TableForm::Binary);
    TableSet binary;
    ASSERT_EQ(NmrErrorCode::Success, nmrtest::LoadTableSet(".", 7, binary));
    ASSERT_EQ(1u, binary.records.size());
    ASSERT_TRUE(binary.records[0].increments);
    EXPECT_EQ(10, binary.records[0].increments->rows[0].values[0]);
}

}  // namespace
}  // namespace nmr
