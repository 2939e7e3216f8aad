// SD reader: counts line, blocks, tail items, element map, nitro groups and
// the refusal of bad records.
#include "OrmundTestUtil.h"

#include <cmath>
#include <cstring>

#include <array>
#include <cstring>

using namespace ormund_test;

namespace {

// Put behind a tested entry, this one must read whole and under its own name. A reader that stops
// short of the entry's end or runs beyond it finds another title or none.
const std::string kPropane = MolText("next", Carbons(3), ChainBonds(3));

std::string AtomLine(const std::string &symbol, const std::string &rest = " 0  0  0  0  0  0  0  0  0  0  0  0")
{
  char buf[128];
  // Three coordinates of ten columns, a blank and a symbol padded to three, as the molfile has
  // them. rest holds the mass difference, the charge code and the fields behind them, which tests
  // change or cut short.
  snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s", 0.0, 0.0, 0.0, symbol.c_str());
  return buf + rest + "\n";
}

// Element map records of 8 characters, in force for one test.
struct ElementMap {
  // gElemArr points into this string, so the object has to live as long as the reads it is meant
  // for and must not be copied or moved.
  std::string text;
  explicit ElementMap(const std::string &records) : text(records)
  {
    gElemArr = reinterpret_cast<uint8_t *>(text.data());
    // "D H     H O     " has 16 characters and makes 2 records; a rest shorter than 8 is not
    // counted.
    gElemNum = (int32_t)(text.size() / 8);
  }
  ~ElementMap()
  {
    // Later reads then work without a map, and no pointer to the dead string is left.
    gElemArr = nullptr;
    gElemNum = 0;
  }
};

}  // namespace

TEST(ReadSDF, ReadsHeaderAtomsBondsAndNeighbours)
{
  Table t;
  std::string text = MolText("acetic acid", {{"C"}, {"C"}, {"O"}, {"O", 5}},
                             {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  ASSERT_EQ(ReadText(text, t.ct), SDF_OK);
  EXPECT_STREQ(t->name, "acetic acid");
  EXPECT_EQ(t->natoms, 4);
  EXPECT_EQ(t->nbonds, 3);
  EXPECT_EQ(t->element[3], 8);
  // The charge field holds the molfile code, not the charge itself: 5 stands for -1.
  EXPECT_EQ(t->charge[4], 5);
  EXPECT_EQ(t->nbrCount[2], 3);
  // Neighbour lists are symmetric and carry the bond type at both ends.
  for (int a = 1; a <= t->natoms; a++)
    for (int k = 1; k <= t->nbrCount[a]; k++) {
      int b = t->nbr[a][k];
      bool back = false;
      // Looks in the list of b for the way back to a. The bond type must match too, so a double
      // bond noted as single at one end fails.
      for (int m = 1; m <= t->nbrCount[b]; m++)
        if (t->nbr[b][m] == a && t->nbrType[b][m] == t->nbrType[a][k]) back = true;
      EXPECT_TRUE(back) << a << "-" << b;
    }
}

TEST(ReadSDF, ModeDecidesWhetherCoordinatesAreKept)
{
  std::string text = MolText("m", {{"C", 0, 1.5, -2.25, 3.0}, {"O", 0, 0.5, 0.0, -1.0}}, {{1, 2, 1}});
  Table dropped, kept;
  ASSERT_EQ(ReadText(text, dropped.ct, 0), SDF_OK);
  ASSERT_EQ(ReadText(text, kept.ct, 1), SDF_OK);
  EXPECT_EQ(dropped->x[1], 0.0);
  EXPECT_EQ(dropped->z[1], 0.0);
  EXPECT_DOUBLE_EQ(kept->x[1], 1.5);
  EXPECT_DOUBLE_EQ(kept->y[1], -2.25);
  EXPECT_DOUBLE_EQ(kept->z[2], -1.0);
}

TEST(ReadSDF, CountsLineFirstGivesEmptyHeader)
{
  std::string text = "  1  0  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("C") + "M  END\n$$$$\n";
  Table t;
  ASSERT_EQ(ReadText(text, t.ct), SDF_OK);
  EXPECT_STREQ(t->name, "");
  EXPECT_EQ(t->natoms, 1);

  // Line 4 is then a bond line, which also reads like a counts line.
  text = "  2  1  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("C") + AtomLine("O") + "  1  2  1  0\nM  END\n$$$$\n";
  Table u;
  ASSERT_EQ(ReadText(text, u.ct), SDF_OK);
  EXPECT_EQ(u->natoms, 2);
  EXPECT_EQ(u->element[2], 8);
}

// Header lines that start like a counts line (a CAS number as title, digits
// in the program or comment line) are not taken for the counts line 4.
TEST(ReadSDF, HeaderLinesThatReadAsCountsLines)
{
  // In columns of three, "123456" reads as 123 atoms and 456 bonds, and "  1  2" as 1 atom and 2
  // bonds. None of these header lines starts with the atom count 2 of the real entry, so a wrong
  // choice of line shows in natoms.
  struct Case {
    std::string title, program, comment;
  } cases[] = {
      {"50-00-0", "  QzTest", ""},       {"123456", "  QzTest", ""},   {"7732-18-5", "", ""},
      {"  1  2", "  QzTest", "comment"}, {"formaldehyde", "123456", ""}, {"formaldehyde", "  QzTest", " 12 34"},
      {"64-17-5", "  5  4", "  3  2"},
  };
  const std::string entry = "  2  1  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("C") + AtomLine("O") +
                            "  1  2  2  0\nM  END\n$$$$\n";
  for (const auto &c : cases) {
    std::string text = c.title + "\n" + c.program + "\n" + c.comment + "\n" + entry;
    // Alone, and behind another entry: the same title either way.
    for (const std::string &before : {std::string(), kPropane}) {
      FILE *fp = tmpfile();
      std::string all = before + text + kPropane;
      fwrite(all.data(), 1, all.size(), fp);
      // A stream opened for update must be repositioned between writing and reading, which rewind
      // does. One stream serves all reads of a case, since the test is about the place where each
      // read leaves off.
      rewind(fp);
      Table skipped, t, next;
      if (!before.empty()) {
        ASSERT_EQ(ReadSDF(fp, skipped.ct, 0), SDF_OK);
      }
      EXPECT_EQ(ReadSDF(fp, t.ct, 0), SDF_OK) << c.title << "/" << c.program << "/" << c.comment;
      EXPECT_EQ(t->natoms, 2) << c.title;
      EXPECT_EQ(t->bondType[1], 2) << c.title;
      EXPECT_EQ(std::string(t->name), c.title);
      EXPECT_EQ(ReadSDF(fp, next.ct, 0), SDF_OK) << c.title;
      EXPECT_STREQ(next->name, "next") << c.title;
      fclose(fp);
    }
  }
}

TEST(ReadSDF, TailItemsAndNameItemReplacesHeader)
{
  std::string tail =
      "M  END\n> <name>\nbutane\n\n>  <formula>\nC4H10\n\n> <LOGKOW>\n2.89\n\n> <PKA>\n50\n\n"
      "> <CP>\ncp value\n\n> <CR>\ncr value\n\n> <OTHER>\n$$$$ is just data here\n\n$$$$\n";
  Table t;
  // The value that begins with "$$$$" has more text behind it, so it is data; the entry ends at
  // the bare "$$$$" line. The name item comes after the header and replaces its title.
  ASSERT_EQ(ReadText(MolText("header name", Carbons(4), ChainBonds(4), tail), t.ct), SDF_OK);
  EXPECT_STREQ(t->name, "butane");
  EXPECT_STREQ(t->formula, "C4H10");
  EXPECT_STREQ(t->logkow, "2.89");
  EXPECT_STREQ(t->pka, "50");
  EXPECT_STREQ(t->cp, "cp value");
  EXPECT_STREQ(t->cr, "cr value");
}

TEST(ReadSDF, ItemValuesAreCutToTheirFields)
{
  std::string longValue(300, 'x');
  std::string tail = "> <name>\n" + longValue + "\n\n> <F>\n" + longValue + "\n\n> <CP>\n" + longValue + "\n\n$$$$\n";
  Table t;
  // The overlong title tests the header as well: its rest must not be taken for the next line, or
  // the counts line would no longer be the fourth.
  ASSERT_EQ(ReadText(MolText(std::string(400, 'n'), Carbons(2), ChainBonds(2), tail), t.ct), SDF_OK);
  // Longer values are cut, not refused, and the entry stays valid: 127 characters are kept of a
  // name, 31 of a formula and 15 of a CP value.
  EXPECT_EQ(strlen(t->name), 127u);
  EXPECT_EQ(strlen(t->formula), 31u);
  EXPECT_EQ(strlen(t->cp), 15u);
}

TEST(ReadSDF, EntryEndsWithMEndOrSeparator)
{
  Table a, b, c;
  EXPECT_EQ(ReadText(MolText("m", Carbons(2), ChainBonds(2), "M  END\n"), a.ct), SDF_OK);
  EXPECT_EQ(ReadText(MolText("m", Carbons(2), ChainBonds(2), "$$$$"), b.ct), SDF_OK);
  // Items alone do not close an entry: without "M  END" or "$$$$" the end of the file comes too
  // early. The case above shows that the separator needs no line end.
  EXPECT_EQ(ReadText(MolText("m", Carbons(2), ChainBonds(2), "> <name>\nx\n\n"), c.ct), SDF_EOF_IN_ENTRY);
}

TEST(ReadSDF, EndOfFileBeforeAnEntry)
{
  Table t;
  EXPECT_EQ(ReadText("", t.ct), SDF_EOF_BEFORE_ENTRY);
  // Lines of blanks do not begin an entry, but a single line of text does, which changes the code
  // to SDF_EOF_IN_HEADER.
  EXPECT_EQ(ReadText("\n \n\t\n", t.ct), SDF_EOF_BEFORE_ENTRY);
  // Text without a counts line: an entry cut short in its header.
  EXPECT_EQ(ReadText("just\nsome\ntext\n", t.ct), SDF_EOF_IN_HEADER);
  EXPECT_EQ(ReadText("title", t.ct), SDF_EOF_IN_HEADER);
}

TEST(ReadSDF, ConsecutiveEntriesAndEmptyFirstLine)
{
  // The blank first line of the second entry gives an empty name; the third
  // keeps the leading blanks of its title behind the separator.
  std::string text = MolText("first", Carbons(2), ChainBonds(2)) + MolText("", Carbons(3), ChainBonds(3)) +
                     MolText("   third", Carbons(1), {});
  FILE *fp = tmpfile();
  fwrite(text.data(), 1, text.size(), fp);
  rewind(fp);
  Table a, b, c, d;
  EXPECT_EQ(ReadSDF(fp, a.ct, 0), SDF_OK);
  EXPECT_EQ(ReadSDF(fp, b.ct, 0), SDF_OK);
  EXPECT_EQ(ReadSDF(fp, c.ct, 0), SDF_OK);
  EXPECT_EQ(ReadSDF(fp, d.ct, 0), SDF_EOF_BEFORE_ENTRY);
  fclose(fp);
  EXPECT_STREQ(a->name, "first");
  EXPECT_EQ(b->natoms, 3);
  EXPECT_STREQ(b->name, "");
  EXPECT_STREQ(c->name, "   third");
}

TEST(ReadSDF, CrLfFileReadsLikeLf)
{
  std::string lf = ReadFile(DataPath("benzene.sdf"));
  std::string crlf;
  // Each line end gets a carriage return in front. One left in a value would show in the string
  // comparisons below.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Table a, b;
  ASSERT_EQ(ReadText(lf, a.ct, 1), SDF_OK);
  ASSERT_EQ(ReadText(crlf, b.ct, 1), SDF_OK);
  EXPECT_STREQ(b->name, "benzene");
  EXPECT_STREQ(b->formula, "C6H6");
  EXPECT_EQ(a->natoms, b->natoms);
  for (int i = 1; i <= a->natoms; i++) EXPECT_EQ(a->x[i], b->x[i]);
  for (int j = 1; j <= a->nbonds; j++) EXPECT_EQ(a->bondSide[j], b->bondSide[j]);
}

TEST(ReadSDF, CapacityOf255AtomsIsAccepted)
{
  std::vector<AtomSpec> atoms = Carbons(255);
  // Index 254 is atom 255. Another element there shows that the last place is filled from its own
  // line.
  atoms[254].symbol = "Br";
  Table t;
  ASSERT_EQ(ReadText(MolText("big", atoms, ChainBonds(255)), t.ct), SDF_OK);
  EXPECT_EQ(t->natoms, 255);
  EXPECT_EQ(t->element[255], 35);
}

// Each bad record gives its code and leaves the file at the next entry (so do
// the damaged tails that read).
TEST(ReadSDF, BadRecordsAreRefusedAndSkipped)
{
  std::vector<BondSpec> eightBonds;
  // Atom 1 gets the neighbours 2 to 9, which is eight, one beyond the limit of seven.
  for (int i = 2; i <= 9; i++) eightBonds.push_back({1, i, 1});
  std::vector<AtomSpec> nearlyFull = Carbons(254);
  // A nitro atom brings two oxygens, so 254 atoms become 256. In crowdedNitro the nitro atom has 6
  // neighbours and would get 8, which is beyond 7.
  nearlyFull[253].symbol = "Qq";
  std::vector<AtomSpec> crowdedNitro = Carbons(7);
  crowdedNitro[0].symbol = "Qq";
  std::vector<BondSpec> sixBonds;
  for (int i = 2; i <= 7; i++) sixBonds.push_back({1, i, 1});
  const std::string counts2 = "  2  1  0  0  0  0  0  0  0  0999 V2000\n";
  const std::string counts1 = "  1  0  0  0  0  0  0  0  0  0999 V2000\n";

  struct Case {
    const char *what;
    std::string entry;
    uint8_t code;
  } cases[] = {
      {"256 atoms", MolText("m", Carbons(256), {}), SDF_TOO_MANY_ATOMS},
      {"256 bonds", "m\n\n\n  2256\n" + AtomLine("C") + AtomLine("C") + "M  END\n$$$$\n", SDF_TOO_MANY_ATOMS},
      {"8 neighbours", MolText("m", Carbons(9), eightBonds), SDF_TOO_MANY_NEIGHBOURS},
      {"7 neighbours and a self bond", MolText("m", Carbons(7), [&] {
         auto b = sixBonds;
         // The self bond enters the list of atom 1 at both ends, so six neighbours become eight.
         b.push_back({1, 1, 1});
         return b;
       }()), SDF_TOO_MANY_NEIGHBOURS},
      {"symbol CL", MolText("m", {{"CL"}}, {}), SDF_UNKNOWN_ELEMENT},
      {"three-letter symbol", MolText("m", {{"Cla"}}, {}), SDF_UNKNOWN_ELEMENT},
      {"atom line of 6 fields", "m\n\n\n" + counts1 + AtomLine("C", " 0  0") + "$$$$\n", SDF_ATOM_BLOCK},
      {"coordinate not a number", "m\n\n\n" + counts1 + "    0.0000      abc    0.0000 C   0  0  0  0  0  0  0  0\n$$$$\n",
       SDF_ATOM_BLOCK},
      {"charge beyond 16 bits", "m\n\n\n" + counts1 + AtomLine("C", " 0 99999  0  0  0  0  0  0") + "$$$$\n",
       SDF_ATOM_BLOCK},
      {"empty atom line", "m\n\n\n" + counts1 + "\n$$$$\n", SDF_ATOM_BLOCK},
      {"bond line of 3 fields", "m\n\n\n" + counts2 + AtomLine("C") + AtomLine("C") + "  1  2  1\n$$$$\n",
       SDF_BOND_BLOCK},
      {"bond to atom 3 of 2", "m\n\n\n" + counts2 + AtomLine("C") + AtomLine("C") + "  1  3  1  0\n$$$$\n",
       SDF_BOND_BLOCK},
      {"bond to atom 0", "m\n\n\n" + counts2 + AtomLine("C") + AtomLine("C") + "  0  2  1  0\n$$$$\n",
       SDF_BOND_BLOCK},
      {"bond to a negative atom", "m\n\n\n" + counts2 + AtomLine("C") + AtomLine("C") + " -1  2  1  0\n$$$$\n",
       SDF_BOND_BLOCK},
      {"nitro beyond 255 atoms", MolText("m", nearlyFull, {}), SDF_TOO_MANY_ATOMS},
      {"nitro beyond 7 neighbours", MolText("m", crowdedNitro, sixBonds), SDF_TOO_MANY_NEIGHBOURS},
      {"long lines", "m\n\n\n" + counts1 + std::string(300, ' ') + AtomLine("C") + "$$$$\n", SDF_ATOM_BLOCK},
      // A block shorter than its counts line ends at the entry's "$$$$".
      {"atom block short of the counts", "m\n\n\n" + counts2 + AtomLine("C") + "$$$$\n", SDF_ATOM_BLOCK},
      {"atom block short, separator with blanks", "m\n\n\n" + counts2 + AtomLine("C") + "$$$$  \r\n",
       SDF_ATOM_BLOCK},
      {"bond block short of the counts", "m\n\n\n" + counts2 + AtomLine("C") + AtomLine("C") + "$$$$\n",
       SDF_BOND_BLOCK},
      {"no counts line", "m\nno counts\n\n$$$$\n", SDF_ATOM_BLOCK},
      {"empty entry", "$$$$\n", SDF_ATOM_BLOCK},
      // A lone "M" or ">" ends its line: the "$$$$" below is not its rest or value.
      {"M alone before the separator", MolText("m", Carbons(2), ChainBonds(2), "M\n$$$$\n"), SDF_OK},
      {"> alone before the separator", MolText("m", Carbons(2), ChainBonds(2), "M  END\n>\n$$$$\n"), SDF_OK},
      {"> alone in a skipped entry", MolText("m", {{"Xx"}}, {}, ">\n$$$$\n"), SDF_UNKNOWN_ELEMENT},
      // V3000 records are skipped whole, "M  V30" lines, items and all.
      {"V3000 record", "m\n  QzTest\n\n  0  0  0  0  0  0            999 V3000\nM  V30 BEGIN CTAB\n"
                       "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
                       "M  V30 END CTAB\nM  END\n> <name>\nx\n\n$$$$\n",
       SDF_V3000},
      {"V3000 counts line with counts", "m\n\n\n  1  0  0  0  0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n$$$$\n",
       SDF_V3000},
  };
  for (const auto &c : cases) {
    std::string text = c.entry + kPropane;
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    Table bad, next;
    EXPECT_EQ(ReadSDF(fp, bad.ct, 0), c.code) << c.what;
    // Skipping must take into account whether the separator has been read already. In a short atom
    // block "$$$$" stands where an atom line was expected; looking for another one from there
    // would swallow the propane.
    EXPECT_EQ(ReadSDF(fp, next.ct, 0), SDF_OK) << c.what;
    EXPECT_STREQ(next->name, "next") << c.what;
    fclose(fp);
  }
}

TEST(ReadSDF, AtomBlockCutShortByTheEndOfFile)
{
  Table t;
  // Both texts announce 2 atoms and 1 bond. With one atom line the atom block is short, with two
  // the bond block is.
  EXPECT_EQ(ReadText("m\n\n\n  2  1\n" + AtomLine("C"), t.ct), SDF_ATOM_BLOCK);
  EXPECT_EQ(ReadText("m\n\n\n  2  1\n" + AtomLine("C") + AtomLine("C"), t.ct), SDF_BOND_BLOCK);
}

TEST(ReadSDF, ThreeDigitAtomNumbersInFixedColumns)
{
  // " 99100" holds the atoms 99 and 100; a 2-digit count before a 3-digit one likewise.
  std::vector<BondSpec> bonds = ChainBonds(120);
  Table t;
  ASSERT_EQ(ReadText(MolText("m", Carbons(120), bonds), t.ct), SDF_OK);
  // Bond b of the chain joins b and b + 1, so bond 99 is the first with a 3-digit number, which
  // leaves no blank between the two columns.
  EXPECT_EQ(t->bondA[99], 99);
  EXPECT_EQ(t->bondB[99], 100);
  Table u;
  std::string text = "m\n\n\n  2100\n";
  EXPECT_EQ(ReadText(text, u.ct), SDF_ATOM_BLOCK) << "2 atoms and 100 bonds, not 210 atoms";
}

// A "$$$$" line ends the entry wherever it stands, also where an item's
// value was expected: the next entry is never swallowed.
TEST(ReadSDF, SeparatorWhereAValueWasExpectedEndsTheEntry)
{
  struct Case {
    const char *what;
    std::string entry;
    uint8_t code;
  } cases[] = {
      {"item header without value", MolText("m", Carbons(2), ChainBonds(2), "M  END\n> <NAME>\n$$$$\n"), SDF_OK},
      {"cut item header", MolText("m", Carbons(2), ChainBonds(2), "M  END\n> <\n$$$$\n"), SDF_OK},
      {"name item without value", MolText("m", Carbons(2), ChainBonds(2), "> <name>\n$$$$\n"), SDF_OK},
      {"separator inside a value", MolText("m", Carbons(2), ChainBonds(2), "M  END\n> <A>\nline 1\n$$$$\n"),
       SDF_OK},
      {"bad entry, name item without value", MolText("m", {{"Xx"}}, {}, "> <name>\n$$$$\n"), SDF_UNKNOWN_ELEMENT},
  };
  for (const auto &c : cases) {
    std::string text = c.entry + kPropane;
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    Table first, next, none;
    EXPECT_EQ(ReadSDF(fp, first.ct, 0), c.code) << c.what;
    EXPECT_EQ(ReadSDF(fp, next.ct, 0), SDF_OK) << c.what;
    EXPECT_STREQ(next->name, "next") << c.what;
    EXPECT_EQ(next->natoms, 3) << c.what;
    // The stream holds exactly two entries, so this shows that neither was split into two.
    EXPECT_EQ(ReadSDF(fp, none.ct, 0), SDF_EOF_BEFORE_ENTRY) << c.what;
    fclose(fp);
  }
}

TEST(ReadSDF, NitroAbbreviationBecomesChargedGroup)
{
  Table t;
  ASSERT_EQ(ReadText(MolText("nitromethane", {{"C"}, {"Qq"}}, {{1, 2, 1}}), t.ct), SDF_OK);
  // One abbreviated atom becomes three. The nitrogen keeps its place as atom 2, and the oxygens
  // are appended as atoms 3 and 4 with bonds 2 and 3. Codes 3 and 5 stand for +1 and -1, and the
  // charged oxygen has the single bond.
  ASSERT_EQ(t->natoms, 4);
  ASSERT_EQ(t->nbonds, 3);
  EXPECT_EQ(t->element[2], 7);
  EXPECT_EQ(t->charge[2], 3);
  EXPECT_EQ(t->element[3], 8);
  EXPECT_EQ(t->charge[3], 5);
  EXPECT_EQ(t->element[4], 8);
  EXPECT_EQ(t->charge[4], 0);
  EXPECT_EQ(t->bondType[2], 1);
  EXPECT_EQ(t->bondType[3], 2);
  EXPECT_EQ(t->nbrCount[2], 3);
  EXPECT_EQ(t->nbr[3][1], 2);
  EXPECT_EQ(t->nbr[4][1], 2);
}

TEST(GetAtomInfo, ElementMapRecords)
{
  struct Case {
    const char *what;
    // Characters 1 and 2 of a record are the symbol to match, 3 and 4 its replacement, 5 and 6 the
    // charge and 7 the valence. A blank valence leaves the field at 0, so a valence of zero needs
    // a code of its own, 15, as in the molfile.
    std::string map;
    std::string symbol;
    int element, charge, valence;
  } cases[] = {
      {"records chain", "D H     H O     ", "D", 8, 0, 0},
      {"charge digit with minus", "NaNa1-  ", "Na", 11, 3, 0},
      {"charge digit with plus", "NaNa1+  ", "Na", 11, 5, 0},
      {"valence digit 0", "NaNa  0 ", "Na", 11, 0, 15},
      {"valence digit 4", "C C   4 ", "C", 6, 0, 4},
      {"three letters cut to two", "ClBr    ", "Cla", 35, 0, 0},
      {"no match keeps the atom", "N O     ", "C", 6, 0, 0},
  };
  for (const auto &c : cases) {
    // The map lasts for one turn of the loop, so none is in force for the check that follows the
    // loop.
    ElementMap map(c.map);
    Table t;
    char symbol[4];
    snprintf(symbol, sizeof symbol, "%s", c.symbol.c_str());
    EXPECT_EQ(GetAtomInfo(symbol, t.ct, 1), SDF_OK) << c.what;
    EXPECT_EQ(t->element[1], c.element) << c.what;
    EXPECT_EQ(t->charge[1], c.charge) << c.what;
    EXPECT_EQ(t->valence[1], c.valence) << c.what;
  }
  Table t;
  char symbol[4] = "Cla";
  EXPECT_EQ(GetAtomInfo(symbol, t.ct, 1), SDF_UNKNOWN_ELEMENT) << "without a map the symbol is looked up whole";
}

TEST(ElementTable, NumbersAndSymbols)
{
  EXPECT_EQ(GetElementNr("H"), 1);
  EXPECT_EQ(GetElementNr("Lr"), 103);
  EXPECT_EQ(GetElementNr("Ku"), 104);
  EXPECT_EQ(GetElementNr("Qa"), 107);
  EXPECT_EQ(GetElementNr("Qq"), 123);
  EXPECT_EQ(GetElementNr("Qs"), 125);
  EXPECT_EQ(GetElementNr("T"), 128);
  EXPECT_EQ(GetElementNr(" "), 0);
  EXPECT_EQ(GetElementNr("cl"), 0);
  // The round trip shows that each number from 1 to 128 has a symbol and that no two share one.
  // Outside this range the answer is an empty string, not a null pointer.
  for (int16_t n = 1; n <= 128; n++) EXPECT_EQ(GetElementNr(GetElementStr(n)), n);
  EXPECT_STREQ(GetElementStr(129), "");
  EXPECT_STREQ(GetElementStr(-1), "");
}

// Property lines replace what the atom block says, as the molfile rules
// have it; charges of the element map and of nitro groups stay.
TEST(ReadSDF, ChargeRadicalAndIsotopeLines)
{
  // Atom 1 carries code 3 (+1) and mass difference 1 in its atom line.
  const std::string atoms = "m\n\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n" +
                            AtomLine("C", " 1  3  0  0  0  0  0  0  0  0  0  0") + AtomLine("N") + AtomLine("O") +
                            "  1  2  1  0\n  2  3  1  0\n";
  struct Case {
    const char *what;
    std::string props;
    // charge is the formal charge and code the molfile field that goes with it: 3 for +1, 2 for
    // +2, 5 for -1, 6 for -2 and 4 for a radical of 2. Charges without a code, such as 4 and -15,
    // give 0, and so does a radical of 3. On a charged radical the charge decides the code.
    std::array<int, 4> charge, radical, code, massDiff, isotope;  // atoms 1 to 3 (index 0 unused)
  } cases[] = {
      {"atom block only", "", {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 3, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"M  CHG replaces every code", "M  CHG  1   3  -1\n", {0, 0, 0, -1}, {0, 0, 0, 0}, {0, 0, 0, 5},
       {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"M  RAD alone replaces the codes too", "M  RAD  1   2   2\n", {0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 4, 0},
       {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"charged radical and a triplet", "M  CHG  1   2   1\nM  RAD  2   2   2   1   3\n", {0, 0, 1, 0},
       {0, 3, 2, 0}, {0, 0, 3, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"charges beyond the codes", "M  CHG  2   1   4   3 -15\n", {0, 4, 0, -15}, {0, 0, 0, 0},
       {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"two CHG lines add up", "M  CHG  1   1  -2\nM  CHG  1   3   2\n", {0, -2, 0, 2}, {0, 0, 0, 0},
       {0, 6, 0, 2}, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"M  ISO replaces every mass difference", "M  ISO  1   2  15\n", {0, 1, 0, 0}, {0, 0, 0, 0},
       {0, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 15, 0}},
      {"pairs of no atom or out of range are passed over", "M  CHG  3   4   1   0   1   2  99\n",
       {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"a count beyond its pairs", "M  CHG  8   2  -1\n", {0, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 5, 0},
       {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"behind M  END they are data", "M  END\nM  CHG  1   3  -1\n", {0, 1, 0, 0}, {0, 0, 0, 0},
       {0, 3, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    Table t;
    // One CHG or RAD line drops the atom block's charges for all atoms, even when its pairs are
    // all passed over; an ISO line does the same for mass differences. So atom 1 loses its +1 when
    // atom 3 alone is listed. In the last case the "M  END" added here is the second one, and the
    // first has already closed the properties.
    ASSERT_EQ(ReadText(atoms + c.props + "M  END\n$$$$\n", t.ct), SDF_OK) << c.what;
    for (int i = 1; i <= 3; i++) {
      EXPECT_EQ(t->formalCharge[i], c.charge[i]) << c.what << ", atom " << i;
      EXPECT_EQ(t->radical[i], c.radical[i]) << c.what << ", atom " << i;
      EXPECT_EQ(t->charge[i], c.code[i]) << c.what << ", atom " << i;
      EXPECT_EQ(t->massDiff[i], c.massDiff[i]) << c.what << ", atom " << i;
      EXPECT_EQ(t->isotope[i], c.isotope[i]) << c.what << ", atom " << i;
    }
  }

  // The host's map and the nitro group fix their charges.
  ElementMap map("NaNa1+  ");
  Table t;
  ASSERT_EQ(ReadText(MolText("m", {{"Na"}, {"C"}, {"Qq"}}, {{2, 3, 1}}, "M  CHG  1   2  -1\nM  END\n$$$$\n"), t.ct),
            SDF_OK);
  EXPECT_EQ(t->charge[1], 5);
  EXPECT_EQ(t->formalCharge[1], -1);
  EXPECT_EQ(t->formalCharge[2], -1);
  EXPECT_EQ(t->formalCharge[3], 1) << "nitro nitrogen";
  EXPECT_EQ(t->formalCharge[4], -1) << "nitro oxygen";
  EXPECT_EQ(t->charge[4], 5);
}

// Items the writer does not write under their own label are kept whole, as
// read: several lines, any length, no value at all; CR line ends dropped. A
// lone ">" heads no item.
TEST(ReadSDF, OtherItemsAreKeptAsRead)
{
  const std::string longValue(300, 'v');
  const std::string tail = "M  END\r\n>  <CAS>  (1) \r\n50-00-0\r\n\r\n> <name>\r\nformaldehyde\r\n\r\n"
                           ">\r\n> <Synonyms>\r\nmethanal\r\nformalin\r\n\r\n> <LONG>\r\n" + longValue +
                           "\r\n\r\n> <COMPOUND_PARENT>\r\nparent\r\n\r\n> <EMPTY>\r\n\r\n> <LAST>\r\nx\r\n$$$$\r\n";
  Table t;
  ASSERT_EQ(ReadText(MolText("title", {{"C"}, {"O"}}, {{1, 2, 2}}, tail), t.ct), SDF_OK);
  // COMPOUND_PARENT gives the name here and is kept in items as well, because its label would
  // otherwise be lost; the <name> item is absent from items.
  EXPECT_STREQ(t->name, "parent") << "the last of the name items";
  ASSERT_NE(t->items, nullptr);
  // Built with itemsLen, so text behind the expected end would be caught too. The last item ends
  // at "$$$$" without an empty line, yet is stored with one, so that the kept items are closed
  // alike.
  EXPECT_EQ(std::string(t->items, t->itemsLen),
            ">  <CAS>  (1) \n50-00-0\n\n> <Synonyms>\nmethanal\nformalin\n\n> <LONG>\n" + longValue +
                "\n\n> <COMPOUND_PARENT>\nparent\n\n> <EMPTY>\n\n> <LAST>\nx\n\n");
}

// Only an empty line ends a data value: a line of blanks or a tab is one of
// its lines, kept with the rest.
TEST(ReadSDF, LinesOfBlanksBelongToTheValue)
{
  const std::string tail = "M  END\n> <NOTE>\nline 1\n   \n\t\nline 4\n\n> <name>\n  \nsecond\n\n"
                           "> <LAST>\n \r\nx\n\r\n$$$$\n";
  Table t;
  ASSERT_EQ(ReadText(MolText("title", Carbons(2), ChainBonds(2), tail), t.ct), SDF_OK);
  ASSERT_NE(t->items, nullptr);
  // The "\r\n" behind x is an empty line once its carriage return is dropped, and so it ends the
  // value. The line " \r\n" still holds a blank and belongs to the value.
  EXPECT_EQ(std::string(t->items, t->itemsLen), "> <NOTE>\nline 1\n   \n\t\nline 4\n\n> <LAST>\n \nx\n\n");
  EXPECT_STREQ(t->name, "  ") << "the first value line, as read";
}

// Coordinates are read as strtod reads them, whatever their form: fixed
// decimals of any width and precision, signs, a lone point, exponents,
// more digits than a double holds, hexadecimal. The reference is strtod of
// the same text.
TEST(ReadSDF, CoordinatesReadAsStrtodReadsThem)
{
  std::vector<std::string> texts = {"0",          "-0.0000",       "+.5",          "5.",          "1.5e1",
                                    "-2.5E-1",    "0x1p3",         "12345.678901", "-0.00005",    "99999.9999",
                                    "1234567890.12345678", "00000000000000000003.25", "7.0000000000000001"};
  srand48(17);
  char buf[64];
  for (int k = 0; k < 600; k++) {
    // k runs through 0 to 8 decimals and through scales from 0.01 to 10000, so values lie within
    // 5000 either side of 0. The fixed seed above makes a failure repeatable.
    std::snprintf(buf, sizeof buf, "%.*f", k % 9, (drand48() - 0.5) * std::pow(10.0, k % 7 - 2));
    texts.push_back(buf);
    std::snprintf(buf, sizeof buf, "%.*f", 14 + k % 4, drand48());  // 15 to 18 digits
    texts.push_back(buf);
  }
  for (const std::string &text : texts) {
    // The coordinates are separated by blanks, not set in columns of ten, because several of the
    // texts are longer than that.
    std::string mol = "m\n  QzTest\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" + text + " " + text +
                      "   0.0 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n";
    Table t;
    ASSERT_EQ(ReadText(mol, t.ct, 1), SDF_OK) << text;
    double want = std::strtod(text.c_str(), nullptr);
    // The bytes are compared, since == would take -0.0 for 0.0. The value must agree with strtod
    // to the last bit, so no tolerance is given.
    EXPECT_EQ(std::memcmp(&t->x[1], &want, sizeof want), 0) << text << ": " << t->x[1] << " against " << want;
    EXPECT_EQ(std::memcmp(&t->y[1], &want, sizeof want), 0) << text;
  }
}
