// The text tables: substructure records (names, counts and model words,
// follow names, atom and bond lines, rings) and increment tables.
#include <gtest/gtest.h>

#include "NmrTestUtil.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/Tables.h"

namespace nmr {
namespace {

using nmrtest::WriteFile;

// Writes small text tables, reads them back through the two readers and checks the records, error
// codes and messages that result. Reading substructures starts with an empty TableSet, while
// reading increments adds to the records already there, so a test of increments reads its
// substructures first. Both helpers clear the message buffer before reading, so its text belongs
// to the latest read. References from Record() point into that TableSet and should not be used
// after the next ReadSubstructures.
class TableText : public ::testing::Test {
protected:
    NmrErrorCode ReadSubstructures(const std::string& text)
    {
        WriteFile("substr.h1", text);
        tables_ = TableSet{};
        ClearMessageBuffer();
        return ReadSubstructureText("", 1, tables_);
    }
    NmrErrorCode ReadIncrements(const std::string& text)
    {
        WriteFile("increm.h1", text);
        ClearMessageBuffer();
        return ReadIncrementText("", 1, tables_);
    }
    const SubstructureRecord& Record(std::size_t i) const { return tables_.records.at(i); }

    nmrtest::ScratchFolder scratch_;
    TableSet tables_;
};

TEST_F(TableText, ModelWordsOfTheCountsLine)
{
    // The word stands directly behind the third count. Blanks, tabs and a leading dash are passed
    // over, and a bare "t" works like "trans". No word, or just a comment in braces, gives model
    // 0.
    const std::pair<const char*, int> words[] = {
        {"", 0},       {" axial", 6},  {"  trans", 4},   {" beta", 1}, {" alpha", 1}, {" cis", 4},
        {" delta", 3}, {" equatorial", 6}, {" steric", 0}, {" {comment}", 0}, {" any", 0}, {"\tt", 4},
        {" -beta1", 1},
    };
    for (const auto& [word, model] : words) {
        ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures(std::string("m\n1 0 0") + word + "\nC\n*\n")) << word;
        EXPECT_EQ(model, Record(0).model) << word;
    }
    // A capital letter, a digit or an unknown word makes the whole read fail; it does not fall
    // back to model 0.
    for (const char* bad : {" Axial", " 4", " x"})
        EXPECT_EQ(NmrErrorCode::SubTextParse, ReadSubstructures(std::string("m\n1 0 0") + bad + "\nC\n*\n")) << bad;
}

TEST_F(TableText, AtomLinesGiveColumnBaseAndValence)
{
    // After the element comes an optional column letter with its base shift, then an optional
    // valence. "N 4" has no column letter, so its 4 is the valence, while in "C a123" the 123 is
    // the base.
    ASSERT_EQ(NmrErrorCode::Success,
              ReadSubstructures("columns\n"
                                "5 0 0\n"
                                "C a123\n"
                                "C\n"
                                "N 4\n"
                                "O b-5 {comment}\n"
                                "C\tc12\t3\n"
                                "*\n"));
    const SubstructureRecord& record = Record(0);
    EXPECT_EQ('a', record.atoms[0].column);
    EXPECT_EQ(123, record.atoms[0].base);
    EXPECT_EQ(4, record.atoms[0].nH) << "no bonds: the free valence is the standard valence";
    EXPECT_EQ(0, record.atoms[1].column);
    // An atom without a shift gets column 0 and base 5000, the same number that "_" gives in an
    // increment row.
    EXPECT_EQ(5000, record.atoms[1].base);
    EXPECT_EQ(4, record.atoms[1].nH);
    EXPECT_EQ(4, record.atoms[2].nH) << "valence 4 given";
    EXPECT_EQ(-5, record.atoms[3].base);
    EXPECT_EQ(2, record.atoms[3].nH);
    EXPECT_EQ(12, record.atoms[4].base);
    EXPECT_EQ(3, record.atoms[4].nH);
    EXPECT_EQ(0, record.atoms[4].base2) << "a second shift only for model 6";

    // With model 6 the number after the base is a second shift: "C a12 34" gives base 12 and base2
    // 34, and the valence stays at the standard 4, less 1 for the bond. Without the model word the
    // 34 would be taken as the valence.
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("ring\n2 1 0 axial\nC a12 34\nC b7\n1 2 1\n*\n"));
    EXPECT_EQ(12, Record(0).atoms[0].base);
    EXPECT_EQ(34, Record(0).atoms[0].base2);
    EXPECT_EQ(3, Record(0).atoms[0].nH);
    EXPECT_EQ(0, Record(0).atoms[1].base2);
}

TEST_F(TableText, BondsGiveNeighboursFreeValencesAndTheAnchor)
{
    // Atom 0 in a bond line means an open bond. The single one here makes the carbon the anchor
    // and uses one valence, 4 - 1 = 3, but adds no neighbour.
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("methyl\n1 1 0\nC a90\n1 0 1\n*\n"));
    EXPECT_EQ(0, Record(0).anchor);
    EXPECT_EQ(3, Record(0).atoms[0].nH);
    EXPECT_EQ(0, Record(0).atoms[0].nNeighbours);
    EXPECT_EQ(100, Record(0).atoms[0].bondClass);

    ASSERT_EQ(NmrErrorCode::Success,
              ReadSubstructures("carbonyl\n3 3 0\nC a200\nO\nR\n1 2 2\n1 3 1\n0 1 2\n*\n"));
    const SubstructureRecord& carbonyl = Record(0);
    EXPECT_EQ(-1, carbonyl.anchor) << "an open bond of another type is no anchor";
    // The open double bond still counts in nBonds, though it is neither a neighbour nor the
    // anchor.
    EXPECT_EQ(3, carbonyl.nBonds);
    EXPECT_EQ(2, carbonyl.atoms[0].nNeighbours);
    // Atoms are numbered from 1 in the file and from 0 in the record, so the bonds to atoms 2 and
    // 3 give neighbours 1 and 2.
    EXPECT_EQ(1, carbonyl.atoms[0].neighbours[0]);
    EXPECT_EQ(2, carbonyl.atoms[0].bonds[0]);
    EXPECT_EQ(2, carbonyl.atoms[0].neighbours[1]);
    // 4 - 2 - 1 = 1: the two bonds to neighbours are taken off, the open double bond is not.
    EXPECT_EQ(1, carbonyl.atoms[0].nH);
    EXPECT_EQ(213, carbonyl.atoms[0].bondClass);
    EXPECT_EQ(0, carbonyl.atoms[1].nH);
    EXPECT_EQ(0, carbonyl.atoms[2].type);
    EXPECT_EQ(0, carbonyl.atoms[2].nH) << "R has no standard valence";
}

TEST_F(TableText, NamesBangFollowNamesAndTruncation)
{
    ASSERT_EQ(NmrErrorCode::Success,
              ReadSubstructures("!ester {of acids}\n1 0 2\n!methyl ester\nethyl{x}\nC\n*\n"));
    // The comment in braces is cut off, but the blank in front of it stays in the name. The "!" is
    // recorded in bang and removed, and follow names lose theirs too.
    EXPECT_EQ("ester ", Record(0).name);
    EXPECT_EQ(1, Record(0).bang);
    EXPECT_EQ((std::vector<std::string>{"methyl ester", "ethyl"}), Record(0).followNames);
    EXPECT_EQ("", MessageBufferText());

    const std::string longName(40, 'n');
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures(longName + "\n1 0 0\nC\n*\n"));
    // A name that is too long is cut to 31 characters and reported, and the read still succeeds.
    EXPECT_EQ(std::string(31, 'n'), Record(0).name);
    EXPECT_EQ("Error: Substructure name has been truncated to: " + std::string(31, 'n') + "!\n", MessageBufferText());
}

TEST_F(TableText, RecordsWithRingsComeBeforeTheFirstRingFreeOne)
{
    ASSERT_EQ(NmrErrorCode::Success,
              ReadSubstructures("benzene\n6 7 0\nC\nC\nC\nC\nC\nC\n"
                                "1 2 2\n2 3 1\n3 4 2\n4 5 1\n5 6 2\n6 1 1\n1 0 1\n-\n"
                                "furan-like R ring\n5 5 0\nR\nC\nC\nC\nC\n1 2 1\n2 3 2\n3 4 1\n4 5 2\n5 1 1\n-\n"
                                "ethyl\n2 2 0\nC\nC\n1 2 1\n1 0 1\n-\n"
                                "cyclopropyl\n3 3 0\nC\nC\nC\n1 2 1\n2 3 1\n3 1 1\n-\n"));
    ASSERT_EQ(4u, tables_.records.size());
    // benzene and the five-ring come first, so ethyl at index 2 is the first ring-free record.
    EXPECT_EQ(2u, tables_.firstRingFree);

    const SubstructureRecord& benzene = Record(0);
    EXPECT_EQ(1, benzene.nRings);
    EXPECT_EQ(0, benzene.anchor);
    for (const SubstructureAtom& atom : benzene.atoms) {
        EXPECT_EQ(400, atom.bondClass);
        EXPECT_EQ(1, atom.minRings);
        EXPECT_EQ(6, atom.maxRingSize);
        // The file alternates bond types 1 and 2; in the recognised ring they have all become type
        // 4.
        for (int k = 0; k < atom.nNeighbours; ++k) EXPECT_EQ(4, atom.bonds[k]);
    }
    // From the bonds as written, atom 0 has 4 - 2 - 1 - 1 = 0 left, the last 1 being the open
    // bond, and atom 1 has 4 - 2 - 1 = 1.
    EXPECT_EQ(0, benzene.atoms[0].nH) << "ring bonds and the open bond fill its valence";
    EXPECT_EQ(1, benzene.atoms[1].nH);

    // An R atom with single bonds in a five-ring passes like O, N or S in a table fragment.
    for (const SubstructureAtom& atom : Record(1).atoms) EXPECT_EQ(400, atom.bondClass);

    // After the first ring-free record no ring search runs.
    EXPECT_EQ(0, Record(2).nRings);
    // cyclopropyl is a ring but stands after ethyl, so it is stored with no rings. Records with
    // rings therefore have to be placed ahead of all ring-free ones in a table file.
    EXPECT_EQ(0, Record(3).nRings);
    EXPECT_EQ(0, Record(3).atoms[0].minRings);
}

TEST_F(TableText, FileEndsAfterTheLastSeparator)
{
    const std::string record = "methyl\n1 1 0\nC a90\n1 0 1\n";
    // Two empty lines after the last separator are accepted; a third is taken for the start of
    // another record and fails.
    EXPECT_EQ(NmrErrorCode::Success, ReadSubstructures(record + "*\n\n\n"));
    EXPECT_EQ(1u, tables_.records.size());
    EXPECT_EQ(NmrErrorCode::SubTextParse, ReadSubstructures(record + "*\n\n\n\n"));
    EXPECT_EQ(NmrErrorCode::Success, ReadSubstructures(record)) << "no separator after the last record";
    // Carriage returns at the line ends must not spoil the numbers or the separator.
    EXPECT_EQ(NmrErrorCode::Success, ReadSubstructures("methyl\r\n1 1 0\r\nC a90\r\n1 0 1\r\n*\r\n"));
    EXPECT_EQ(90, Record(0).atoms[0].base);
}

TEST_F(TableText, SubstructureRecordsThatCannotBeParsed)
{
    // Each text breaks one rule of the record format. The sulfur with seven fluorines exceeds the
    // six neighbours an atom can hold, and 40000 and 70000 do not fit a signed 16-bit number,
    // whose largest value is 32767.
    const std::pair<const char*, std::string> cases[] = {
        {"no atoms", "m\n0 0 0\n*\n"},
        {"negative bonds", "m\n1 -1 0\nC\n*\n"},
        {"counts not numbers", "m\none two three\nC\n*\n"},
        {"counts cut short", "m\n1 0\nC\n*\n"},
        {"atom line missing", "m\n2 0 0\nC\n"},
        {"bond line missing", "m\n2 1 0\nC\nC\n"},
        {"bond to atom 3 of 2", "m\n2 1 0\nC\nC\n1 3 1\n*\n"},
        {"bond to a negative atom", "m\n2 1 0\nC\nC\n1 -1 1\n*\n"},
        {"bond line not numbers", "m\n2 1 0\nC\nC\n1 x 1\n*\n"},
        {"seven neighbours", "m\n8 7 0\nS\nF\nF\nF\nF\nF\nF\nF\n1 2 1\n1 3 1\n1 4 1\n1 5 1\n1 6 1\n1 7 1\n1 8 1\n*\n"},
        {"base beyond 16 bits", "m\n1 0 0\nC a40000\n*\n"},
        {"column without base", "m\n1 0 0\nC a\n*\n"},
        {"valence beyond 16 bits", "m\n1 0 0\nC a1 99999\n*\n"},
        {"follow name of 50 characters", "m\n1 0 1\n" + std::string(50, 'f') + "\nC\n*\n"},
        {"follow line missing", "m\n1 0 1\n"},
        {"counts beyond 16 bits", "m\n70000 0 0\nC\n*\n"},
    };
    for (const auto& [what, text] : cases) EXPECT_EQ(NmrErrorCode::SubTextParse, ReadSubstructures(text)) << what;

    EXPECT_EQ(NmrErrorCode::SubTextParse, ReadSubstructures("m\n1 0 0\nH\n*\n"));
    EXPECT_EQ("Error: Do not write H atoms in substructures!\n", MessageBufferText());
    EXPECT_EQ(NmrErrorCode::SubTextParse, ReadSubstructures("ring atom\n1 0 0\nXx\n*\n"));
    EXPECT_EQ("Error: Unknown element 'Xx' encountered in substructure ring atom!\n", MessageBufferText());
    // The longest follow name accepted has 49 characters. Unlike a record name, a longer one is
    // refused instead of being cut.
    EXPECT_EQ(NmrErrorCode::Success, ReadSubstructures("m\n1 0 1\n" + std::string(49, 'f') + "\nC\n*\n"));
}

TEST_F(TableText, UnreadableSubstructureFiles)
{
    EXPECT_EQ(NmrErrorCode::SubTextUnreadable, ReadSubstructures(""));
    // The file has to be removed first, because a directory cannot be created under a name already
    // in use.
    std::filesystem::remove("substr.h1");
    std::filesystem::create_directory("substr.h1");
    TableSet tables;
    // Called directly, since the fixture's helper would first try to write a file where the
    // directory is. An unreadable text file is reported as such and not treated as absent, which
    // would lead on to the binary file.
    EXPECT_EQ(NmrErrorCode::SubTextUnreadable, ReadSubstructureText("", 1, tables));
}

TEST_F(TableText, IncrementRowsAndValues)
{
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("ethyl\n2 2 0\nC a10\nC\n1 2 1\n2 0 1\n*\n"));
    // The table finds its record by name once the "!" and the comment are removed. Text behind the
    // column count and behind the last value of a row is skipped.
    ASSERT_EQ(NmrErrorCode::Success,
              ReadIncrements("!ethyl{comment}\n3 columns\nOMe _ 12 -5\nCl\t1\t2\t3 rest ignored\n*\n"));
    ASSERT_TRUE(Record(0).increments);
    const IncrementTable& table = *Record(0).increments;
    EXPECT_EQ(3, table.nColumns);
    ASSERT_EQ(2, table.nRows());
    EXPECT_EQ("OMe", table.rows[0].text);
    EXPECT_EQ((std::vector<int16_t>{5000, 12, -5}), table.rows[0].values);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3}), table.rows[1].values);
    // The reader stores the substituent only as text and leaves this pointer null.
    EXPECT_EQ(nullptr, table.rows[0].substituent);
}

TEST_F(TableText, AnIncrementTableWithoutItsSubstructureIsReportedAndDropped)
{
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("ethyl\n2 2 0\nC a10\nC\n1 2 1\n2 0 1\n*\n"));
    // The unknown table costs a message but not the read: its rows are passed over and the ethyl
    // table after it is still attached, hence the value 2 and not 1.
    ASSERT_EQ(NmrErrorCode::Success, ReadIncrements("propyl\n1\nC 1\n*\nethyl\n1\nC 2\n*\n"));
    EXPECT_EQ("Error: Substructure definition of increment table 'propyl' not found!\n", MessageBufferText());
    ASSERT_TRUE(Record(0).increments);
    EXPECT_EQ(2, Record(0).increments->rows[0].values[0]);
}

TEST_F(TableText, LongSubstituentTextsAreCutWithAMessage)
{
    ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("ethyl\n2 2 0\nC a10\nC\n1 2 1\n2 0 1\n*\n"));
    ASSERT_EQ(NmrErrorCode::Success, ReadIncrements("ethyl\n1\n" + std::string(50, 'C') + " 4\n*\n"));
    // 47 characters are kept. The rest of the word is skipped, so the value behind it is still
    // read as 4.
    EXPECT_EQ(std::string(47, 'C'), Record(0).increments->rows[0].text);
    EXPECT_EQ(4, Record(0).increments->rows[0].values[0]);
    EXPECT_EQ("Error: Substituent name has been truncated to: " + std::string(47, 'C') + "!\n", MessageBufferText());
}

TEST_F(TableText, IncrementTablesThatCannotBeParsed)
{
    // The end of this file is stricter than that of the substructures: the closing star is
    // required, and a single empty line after the last table is already an error.
    const std::pair<const char*, std::string> cases[] = {
        {"empty line after the last table", "ethyl\n1\nC 1\n*\n\n"},
        {"no column count", "ethyl\n\nC 1\n*\n"},
        {"zero columns", "ethyl\n0\nC 1\n*\n"},
        {"negative columns", "ethyl\n-2\nC 1\n*\n"},
        {"column line missing", "ethyl\n"},
        {"row starting with a star", "ethyl\n1\n*C 1\n*\n"},
        {"value not a number", "ethyl\n1\nC x\n*\n"},
        {"value with trailing letters", "ethyl\n1\nC 12x\n*\n"},
        {"value missing", "ethyl\n2\nC 1\n*\n"},
        {"value beyond 16 bits", "ethyl\n1\nC 40000\n*\n"},
        {"no closing star", "ethyl\n1\nC 1\n"},
    };
    for (const auto& [what, text] : cases) {
        // The substructures are read anew for each case, so no increment table from the case
        // before is still attached.
        ASSERT_EQ(NmrErrorCode::Success, ReadSubstructures("ethyl\n2 2 0\nC a10\nC\n1 2 1\n2 0 1\n*\n"));
        EXPECT_EQ(NmrErrorCode::IncTextParse, ReadIncrements(text)) << what;
    }
    EXPECT_EQ(NmrErrorCode::IncTextUnreadable, ReadIncrements(""));
}

}  // namespace
}  // namespace nmr
