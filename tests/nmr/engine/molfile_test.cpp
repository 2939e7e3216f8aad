// Reading molfiles and SD entries into the exchange record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NmrTestUtil.h"
#include "TestMolecules.h"
#include "nmr/engine/ExchangeRecord.h"

namespace nmr {
namespace {

using nmrtest::DataPath;
using nmrtest::ReadText;

// Reads every entry of an SD file until the reader stops; returns the entries
// read and the code that stopped it.
std::vector<ExchangeRecord> ReadAll(const std::string& path, NmrErrorCode& stop)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<ExchangeRecord> entries;
    for (;;) {
        ExchangeRecord exchange;
        stop = ReadMolfile(file, exchange);
        if (stop != NmrErrorCode::Success) return entries;
        entries.push_back(std::move(exchange));
    }
}

// Double-bond equivalents from the bonds read: rings plus multiple bonds.
int Unsaturation(const ExchangeRecord& exchange)
{
    int multiple = 0;
    for (const ExchangeBond& bond : exchange.b) multiple += bond.type - 1;
    return static_cast<int>(exchange.b.size()) - static_cast<int>(exchange.a.size()) + 1 + multiple;
}

TEST(ReadMolfile, ReadsEveryEntryTheGeneratorWrote)
{
    NmrErrorCode stop = NmrErrorCode::Success;
    const std::vector<ExchangeRecord> entries = ReadAll(DataPath("generator_c3h6o.sd"), stop);
    EXPECT_EQ(NmrErrorCode::EndOfInput, stop);
    ASSERT_EQ(9u, entries.size());
    for (const ExchangeRecord& entry : entries) {
        ASSERT_EQ(4u, entry.a.size());
        std::multiset<std::string> labels;
        for (const ExchangeAtom& atom : entry.a) labels.insert(atom.s);
        EXPECT_EQ((std::multiset<std::string>{"C", "C", "C", "O"}), labels);
        EXPECT_EQ(1, Unsaturation(entry)) << "every C3H6O isomer has one ring or double bond";
        for (std::size_t i = 0; i < entry.a.size(); ++i) EXPECT_EQ(i + 1, entry.a[i].index);
    }
}

TEST(ReadMolfile, ReadsEveryEntryOfTheTwoDimensionalDialect)
{
    NmrErrorCode stop = NmrErrorCode::Success;
    const std::vector<ExchangeRecord> entries = ReadAll(DataPath("ormund_real12.sdf"), stop);
    EXPECT_EQ(NmrErrorCode::EndOfInput, stop);
    ASSERT_EQ(12u, entries.size());
    // benzene, benzene analogue, toluene, ..., cyclopentane analogue
    const std::size_t atoms[] = {6, 7, 7, 8, 7, 8, 3, 4, 4, 5, 5, 6};
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(atoms[i], entries[i].a.size()) << "entry " << i + 1;
    EXPECT_EQ(4, Unsaturation(entries[0]));  // benzene: one ring, three double bonds
    EXPECT_FLOAT_EQ(2.866f, entries[0].a[0].x);
    EXPECT_FLOAT_EQ(-1.0f, entries[0].a[0].y);
    EXPECT_EQ(2, entries[0].b[0].type);
    EXPECT_EQ(0, entries[0].b[0].draw);
}

TEST(ReadMolfile, ReadsOtherToolkitsDataItemsChargeLinesAndAliases)
{
    NmrErrorCode stop = NmrErrorCode::Success;
    const std::vector<ExchangeRecord> entries = ReadAll(DataPath("toolkits.sdf"), stop);
    EXPECT_EQ(NmrErrorCode::EndOfInput, stop);
    ASSERT_EQ(4u, entries.size());

    // Charges in the atom block and in "M  CHG"; data values "$5.00" and
    // "A  1" are data, not the entry's end or an alias.
    const ExchangeRecord& nitro = entries[0];
    ASSERT_EQ(4u, nitro.a.size());
    EXPECT_EQ("C", nitro.a[0].s);
    EXPECT_EQ(1, nitro.a[1].charge);
    EXPECT_EQ(-1, nitro.a[2].charge);
    EXPECT_EQ(0, nitro.a[3].charge);

    // A charge given only in "M  CHG"; a data value "$$$$x" does not end the entry.
    const ExchangeRecord& ammonium = entries[1];
    ASSERT_EQ(2u, ammonium.a.size());
    EXPECT_EQ(0, ammonium.a[0].charge);
    EXPECT_EQ(1, ammonium.a[1].charge);

    // The alias text replaces the label; "$MOL" in a data item is data.
    const ExchangeRecord& ethanol = entries[2];
    ASSERT_EQ(3u, ethanol.a.size());
    EXPECT_EQ("OH", ethanol.a[2].s);

    // CRLF line ends.
    const ExchangeRecord& propane = entries[3];
    ASSERT_EQ(3u, propane.a.size());
    EXPECT_EQ("C", propane.a[2].s);
    EXPECT_FLOAT_EQ(-1.0f, propane.a[0].x);
    ASSERT_EQ(2u, propane.b.size());
    EXPECT_EQ(3, propane.b[1].atom2);
}

TEST(ReadMolfile, StoresBondsLowerAtomFirstAndChargesFromChargeCodes)
{
    ExchangeRecord exchange;
    const std::string text =
        "bonds\n\n\n  5  2  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0\n"
        "    0.0000    0.0000    0.0000 N   0  3  0  0\n"
        "    0.0000    0.0000    0.0000 O   0  5\n"
        "    0.0000    0.0000    0.0000 C   0  0\n"
        "    1.5000   -2.2500    0.1000 C\n"
        "  5  2  2  0\n"
        "  1  4  1\n"
        "M  END\n";
    ASSERT_EQ(NmrErrorCode::Success, ReadText(text, exchange));
    EXPECT_EQ(2, exchange.b[0].atom1);
    EXPECT_EQ(5, exchange.b[0].atom2);
    EXPECT_EQ(2, exchange.b[0].type);
    EXPECT_EQ(0, exchange.b[0].draw);
    EXPECT_EQ(0, exchange.b[1].draw);
    EXPECT_EQ(0, exchange.a[0].charge);
    EXPECT_EQ(1, exchange.a[1].charge);
    EXPECT_EQ(-1, exchange.a[2].charge);
    EXPECT_EQ(0, exchange.a[4].charge);
    EXPECT_FLOAT_EQ(1.5f, exchange.a[4].x);
    EXPECT_FLOAT_EQ(-2.25f, exchange.a[4].y);
    EXPECT_FLOAT_EQ(0.1f, exchange.a[4].z);
}

// V2000 fields are read by column: with 100 atoms or more the numbers of a
// counts or bond line run together (" 99100  1"), and alias and charge lines
// name atoms of three digits.
TEST(ReadMolfile, ReadsMoleculesOfAHundredAtomsAndMore)
{
    constexpr int kAtoms = 120;
    // Every chain bond written lower atom first: "  1  2", ..., " 99100",
    // "119120"; and one bond written higher atom first.
    std::string text = nmrtest::Chain(kAtoms).Bond(120, 101, 2).Text("C120");
    text.insert(text.rfind("M  END"), "A  115\nOMe\nM  CHG  1 110  -1\n");
    ASSERT_NE(std::string::npos, text.find("\n 99100  1  0\n"));
    ASSERT_NE(std::string::npos, text.find("\n120120  0"));
    ASSERT_NE(std::string::npos, text.find("\n120101  2  0\n"));

    ExchangeRecord exchange;
    ASSERT_EQ(NmrErrorCode::Success, ReadText(text, exchange));
    ASSERT_EQ(static_cast<std::size_t>(kAtoms), exchange.a.size());
    ASSERT_EQ(static_cast<std::size_t>(kAtoms), exchange.b.size());
    for (int j = 0; j + 1 < kAtoms; ++j) {
        const ExchangeBond& bond = exchange.b[j];
        EXPECT_EQ(j + 1, bond.atom1) << "bond " << j + 1;
        EXPECT_EQ(j + 2, bond.atom2) << "bond " << j + 1;
        EXPECT_EQ(1, bond.type) << "bond " << j + 1;
        EXPECT_EQ(0, bond.draw) << "bond " << j + 1;
    }
    const ExchangeBond& closing = exchange.b[kAtoms - 1];
    EXPECT_EQ(101, closing.atom1);
    EXPECT_EQ(120, closing.atom2);
    EXPECT_EQ(2, closing.type);
    EXPECT_EQ("OMe", exchange.a[114].s);
    EXPECT_EQ(-1, exchange.a[109].charge);
    EXPECT_EQ(0, exchange.a[108].charge);
}

TEST(ReadMolfile, AOneAtomRecordWithoutBondsIsRead)
{
    ExchangeRecord exchange;
    ASSERT_EQ(NmrErrorCode::Success,
              ReadText("methane\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                       "    0.0000    0.0000    0.0000 C   0  0\nM  END\n",
                       exchange));
    EXPECT_EQ(1u, exchange.a.size());
    EXPECT_TRUE(exchange.b.empty());
}

struct BadEntry {
    const char* what;
    std::string text;
    NmrErrorCode code;
};

std::string Header(const std::string& counts) { return "name\n\n\n" + counts + "\n"; }
const std::string kAtom = "    0.0000    0.0000    0.0000 C   0  0\n";

// An entry ends at a line that begins with a dollar sign, "$$$$" or "$MOL",
// also without "M  END"; inside a data value only "$$$$" ends it.
TEST(ReadMolfile, EntriesEndAtTheirDollarLine)
{
    const std::string entry = "e\n\n\n  1  0\n    0.0000    0.0000    0.0000 C   0  0\n";
    const std::string second = "f\n\n\n  2  0\n" + kAtom + kAtom;
    const std::pair<const char*, std::string> cases[] = {
        {"$$$$ after a data value that is a dollar", entry + "M  END\n> <v>\n$\n$$$$ \n"},
        {"$MOL after M  END", entry + "M  END\n$MOL\n"},
        {"$MOL without M  END", entry + "$MOL\n"},
        {"$MOL after a data item", entry + "M  END\n> <v>\n$5.00\n\n$MOL\n"},
    };
    for (const auto& [what, first] : cases) {
        SCOPED_TRACE(what);
        std::istringstream in(first + second + "M  END\n$$$$\n\n");
        ExchangeRecord exchange;
        EXPECT_EQ(NmrErrorCode::Success, ReadMolfile(in, exchange));
        EXPECT_EQ(1u, exchange.a.size());
        EXPECT_EQ(NmrErrorCode::Success, ReadMolfile(in, exchange));
        EXPECT_EQ(2u, exchange.a.size());
        EXPECT_EQ(NmrErrorCode::EndOfInput, ReadMolfile(in, exchange));
    }
}

// Damaged entries and the codes they give.
std::vector<BadEntry> DamagedEntries()
{
    return {
        {"empty file", "", NmrErrorCode::EndOfInput},
        {"two lines", "a\nb\n", NmrErrorCode::EndOfInput},
        {"no counts line", "a\nb\nc\n", NmrErrorCode::DamagedEntry},
        {"counts not numbers", Header("abc"), NmrErrorCode::DamagedEntry},
        {"no atoms", Header("  0  0"), NmrErrorCode::NoMolecule},
        {"negative atoms", Header(" -1  0"), NmrErrorCode::NoMolecule},
        {"negative bonds", Header("  1 -1") + kAtom, NmrErrorCode::DamagedEntry},
        {"no bond count", Header("  1") + kAtom, NmrErrorCode::DamagedEntry},
        {"atom line missing", Header("  2  0") + kAtom, NmrErrorCode::DamagedEntry},
        {"atom line without label", Header("  1  0") + "    0.0000    0.0000    0.0000\n", NmrErrorCode::DamagedEntry},
        {"coordinates not numbers", Header("  1  0") + "    x    y    z C\n", NmrErrorCode::DamagedEntry},
        {"charge code beyond 16 bits", Header("  1  0") + "  0.0 0.0 0.0 C 0 99999\n", NmrErrorCode::DamagedEntry},
        {"label of nine characters", Header("  1  0") + "  0.0 0.0 0.0 Abcdefghi 0 0\n", NmrErrorCode::LabelTooLong},
        {"bond line missing", Header("  2  1") + kAtom + kAtom, NmrErrorCode::DamagedEntry},
        {"bond to atom 0", Header("  2  1") + kAtom + kAtom + "  1  0  1  0\n", NmrErrorCode::DamagedEntry},
        {"bond to atom 3 of 2", Header("  2  1") + kAtom + kAtom + "  1  3  1  0\n", NmrErrorCode::DamagedEntry},
        {"bond line not numbers", Header("  2  1") + kAtom + kAtom + "  a  b  c\n", NmrErrorCode::DamagedEntry},
        {"bond line without type", Header("  2  1") + kAtom + kAtom + "  1  2\n", NmrErrorCode::DamagedEntry},
        {"bond fields off their columns", Header("  2  1") + kAtom + kAtom + " 1 2 1\n", NmrErrorCode::DamagedEntry},
        {"bond field with a letter", Header("  2  1") + kAtom + kAtom + "  1  2 1a\n", NmrErrorCode::DamagedEntry},
        {"alias of atom 0", Header("  1  0") + kAtom + "A    0\nOMe\n", NmrErrorCode::DamagedEntry},
        {"alias of atom 2 of 1", Header("  1  0") + kAtom + "A    2\nOMe\n", NmrErrorCode::DamagedEntry},
        {"alias without number", Header("  1  0") + kAtom + "A  \nOMe\n", NmrErrorCode::DamagedEntry},
        {"alias as last line", Header("  1  0") + kAtom + "A    1\n", NmrErrorCode::DamagedEntry},
        {"alias text missing", Header("  1  0") + kAtom + "A    1\n$$$$\n", NmrErrorCode::DamagedEntry},
        {"alias text too long", Header("  1  0") + kAtom + "A    1\nOCH2CH2OH\n", NmrErrorCode::LabelTooLong},
        {"charge line atom 2 of 1", Header("  1  0") + kAtom + "M  CHG  1   2   1\n", NmrErrorCode::DamagedEntry},
        {"charge line without pairs", Header("  1  0") + kAtom + "M  CHG  0\n", NmrErrorCode::DamagedEntry},
        {"charge line cut short", Header("  1  0") + kAtom + "M  CHG  2   1   1\n", NmrErrorCode::DamagedEntry},
        {"V3000", Header("  0  0  0     0  0            999 V3000") + "M  V30 BEGIN CTAB\nM  V30 END CTAB\nM  END\n",
         NmrErrorCode::NoMolecule},
    };
}

TEST(ReadMolfile, RefusesDamagedEntriesWithTheirCodes)
{
    for (const BadEntry& c : DamagedEntries()) {
        ExchangeRecord exchange;
        EXPECT_EQ(c.code, ReadText(c.text, exchange)) << c.what;
    }
}

// A damaged entry of an SD file is passed over whole, wherever it is cut
// short, so the next read gets the next entry; also when a cut block or a
// header meets the entry's "$$$$", and when data items follow.
TEST(ReadMolfile, ADamagedEntryIsPassedOverWhole)
{
    const std::string next = "next\n\n\n  2  1\n" + kAtom + kAtom + "  1  2  1  0\nM  END\n$$$$\n";
    std::vector<BadEntry> cases = DamagedEntries();
    cases.push_back({"header cut short", "name\n$$$$\n", NmrErrorCode::DamagedEntry});
    cases.push_back({"bad counts with data items",
                     Header("abc") + kAtom + "M  END\n> <note>\n$ sign\n\n> <x>\n1\n\n", NmrErrorCode::DamagedEntry});
    for (const BadEntry& c : cases) {
        if (c.code == NmrErrorCode::EndOfInput) continue;
        SCOPED_TRACE(c.what);
        const bool ended = c.text.size() >= 5 && c.text.compare(c.text.size() - 5, 5, "$$$$\n") == 0;
        std::istringstream in(c.text + (ended ? "" : "$$$$\n") + next + next);
        ExchangeRecord exchange;
        EXPECT_EQ(c.code, ReadMolfile(in, exchange));
        for (int k = 0; k < 2; ++k) {
            ExchangeRecord good;
            ASSERT_EQ(NmrErrorCode::Success, ReadMolfile(in, good));
            EXPECT_EQ(2u, good.a.size());
            EXPECT_EQ(1u, good.b.size());
        }
        ExchangeRecord end;
        EXPECT_EQ(NmrErrorCode::EndOfInput, ReadMolfile(in, end));
    }
}

TEST(ReadMolfile, LabelsOfEightCharactersFitTheRankingRecord)
{
    ExchangeRecord exchange;
    ASSERT_EQ(NmrErrorCode::Success, ReadText(Header("  1  0") + "  0.0 0.0 0.0 Abcdefgh 0 0\n", exchange));
    EXPECT_EQ("Abcdefgh", exchange.a[0].s);
    ExchangeRecord aliased;
    ASSERT_EQ(NmrErrorCode::Success, ReadText(Header("  1  0") + kAtom + "A    1\nOCH2CH3 text\n", aliased));
    EXPECT_EQ("OCH2CH3", aliased.a[0].s);
}

TEST(ReadMolfile, AnAliasLineAfterTheEndOfTheMoleculeIsData)
{
    ExchangeRecord exchange;
    ASSERT_EQ(NmrErrorCode::Success,
              ReadText(Header("  1  0") + kAtom + "M  END\n> <code>\nA    7\nOMe\n\n$$$$\n", exchange));
    EXPECT_EQ("C", exchange.a[0].s);
}

}  // namespace
}  // namespace nmr
