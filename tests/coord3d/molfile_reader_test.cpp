// Molfile reader: entry selection, header, atom and bond blocks, property
// lines, SD data items, and every message of the reader.
#include "MolfileReader.h"
#include "TavrelTestUtil.h"

using namespace tavrel;
using tavrel_test::AtomLine;
using tavrel_test::BondLine;
using tavrel_test::Molfile;

namespace {

class ReaderTest : public tavrel_test::TavrelTest {
 protected:
  void SetUp() override
  {
    TavrelTest::SetUp();
    ServerMode("");
  }
  // Makes the text the input file of a run with the given selection.
  void Input(const std::string &text, const char *ident = "", int16_t from = 0, int16_t to = -1)
  {
    tavrel_test::WriteFile("in.sdf", text);
    ASSERT_EQ(opset(options, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_MOLFILE, 1, 0, 1), 0);
    std::snprintf(options.ident, sizeof options.ident, "%s", ident);
    options.posFrom = from;
    options.posTo = to;
    counter_ = 0;
  }
  int16_t Next()
  {
    delabo(mol);
    return ReadNextEntry(*this, counter_);
  }
  // Names of every entry read until the reader stops.
  std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    while (Next() == 0) names.push_back(mol.rid);
    return names;
  }
  std::string Message() const { return reporter.status; }

  int16_t counter_ = 0;
};

const std::vector<AtomLine> kEthanolAtoms = {{0.0, 0.0, "C"}, {1.3, 0.75, "C"}, {2.6, 0.0, "O"}};
const std::vector<BondLine> kEthanolBonds = {{1, 2, 1}, {2, 3, 1}};

std::string Ethanol(const std::string &name, const std::string &tail = "$$$$\n")
{
  return Molfile(name, kEthanolAtoms, kEthanolBonds, "", tail);
}

TEST_F(ReaderTest, ReadsEveryEntryThenEndsWithoutMessage)
{
  Input(Ethanol("first") + Ethanol("second") + Ethanol("third"));
  EXPECT_EQ(Names(), std::vector<std::string>({"first", "second", "third"}));
  EXPECT_EQ(inpFPtr, nullptr);
  EXPECT_EQ(Message(), "");
}

// The data items after "M  END" belong to their entry: each item's header,
// value lines and closing empty line are kept as read; empty lines and
// other lines between items are not. Only an empty line ends a value: a
// line of blanks or a tab is part of it.
TEST_F(ReaderTest, DataItemsAreKeptWithTheirEntry)
{
  const std::string longValue(5000, 'v');
  struct Case {
    std::string tail;  // after "M  END"
    std::string data;  // the items kept
  } cases[] = {
      {"$$$$\n", ""},
      {"\n\n$$$$\n", ""},
      {"> <NAME>\nethanol\n\n>  <CHARGES> (12)\n$not an end\n\n\n$$$$\n",
       "> <NAME>\nethanol\n\n>  <CHARGES> (12)\n$not an end\n\n"},
      {"> 25 <LINES>\nfirst\n  second\n" + longValue + "\n\nstray line\n> <LAST>\nno blank line\n$$$$\n",
       "> 25 <LINES>\nfirst\n  second\n" + longValue + "\n\n> <LAST>\nno blank line\n\n"},
      {"> <EMPTY>\n\n$$$$\n", "> <EMPTY>\n\n"},
      {"> <VALUE>\nM  END\n\n$$$$\n", "> <VALUE>\nM  END\n\n"},
      {"> <NOTE>\nline one\n   \nline three\n\t\n \t \nline six\n\n> <B>\nx\n\n$$$$\n",
       "> <NOTE>\nline one\n   \nline three\n\t\n \t \nline six\n\n> <B>\nx\n\n"},
      {"> <NOTE>\n  \n\n$$$$\n", "> <NOTE>\n  \n\n"},
      {"> <NOTE>\nwindows\r\n  \r\nend\r\n\r\n$$$$\r\n", "> <NOTE>\nwindows\n  \nend\n\n"},
  };
  for (const Case &k : cases) {
    Input(Ethanol("first", k.tail) + Ethanol("second"));
    ASSERT_EQ(Next(), READ_ENTRY) << Message();
    EXPECT_EQ(mol.data, k.data) << k.tail;
    ASSERT_EQ(Next(), READ_ENTRY) << Message();
    EXPECT_STREQ(mol.rid, "second");
    EXPECT_EQ(mol.data, "");
    EXPECT_EQ(Next(), READ_NONE);
    EXPECT_EQ(Message(), "") << k.tail;
  }
  // Files that older writers made go straight from the bond block to the
  // items, without "M  END": the property lines before are still read.
  std::string old = Molfile("old", kEthanolAtoms, kEthanolBonds, "M  CHG  1   3  -1\n", "> <name>\nethoxide\n\n$$$$\n");
  old.erase(old.find("M  END\n"), 7);
  Input(old + Ethanol("next"));
  ASSERT_EQ(Next(), READ_ENTRY) << Message();
  EXPECT_EQ(mol.data, "> <name>\nethoxide\n\n");
  EXPECT_EQ(tavrel_test::AtomAt(mol, 2)->charge, -1);
  EXPECT_EQ(Names(), std::vector<std::string>({"next"}));
}

// "M  END", "$MOL" and "$$$$" end a block only as whole lines: a line that
// mentions one (a value of a "V" line) is read on, and the entries after
// keep their numbers.
TEST_F(ReaderTest, OnlyWholeSeparatorLinesEndTheBlocks)
{
  for (const char *line : {"V    1 see $MOL notes\n", "V    1 M  END\n", " M  END\n", "M  ENDING\n", "V    2 $$$$\n",
                           "A    1\nM  END\n", "A    1\n> <not an item>\n", "G    1  2\n$MOL\n"}) {
    std::string first = Molfile("first", kEthanolAtoms, kEthanolBonds, std::string(line) + "M  CHG  1   3  -1\n",
                                "> <ID>\n1\n\n$$$$\n");
    Input(first + Ethanol("second") + Ethanol("third"));
    ASSERT_EQ(Next(), READ_ENTRY) << line << Message();
    EXPECT_EQ(tavrel_test::AtomAt(mol, 2)->charge, -1) << line;  // the property block went on
    EXPECT_EQ(mol.data, "> <ID>\n1\n\n") << line;
    EXPECT_EQ(Names(), std::vector<std::string>({"second", "third"})) << line;
    EXPECT_EQ(counter_, 4) << line;  // three entries, then the end
    EXPECT_EQ(Message(), "") << line;
  }
}

// Only a line that is exactly "$$$$" (trailing blanks or a CR allowed) ends
// an entry; a data value that contains it is data.
TEST_F(ReaderTest, OnlyAnExactDollarLineEndsAnEntry)
{
  struct Case {
    std::string tail;  // what follows "M  END" of the first entry
    bool ends;         // whether its first line ends the entry
  } cases[] = {
      {"> <NOTE>\n$$$$x\n\n$$$$\n", false},
      {"> <NOTE>\n$$$$ $$$$\n\n$$$$\n", false},
      {"> <NOTE>\n $$$$\n\n$$$$\n", false},
      {"> <NOTE>\n$$$\n\n$$$$\n", false},
      {"$$$$   \n", true},
      {"$$$$\t\n", true},
      {"$$$$\r\n", true},
  };
  for (const Case &k : cases) {
    std::string first = Ethanol("first", k.tail);
    Input(first + Ethanol("second") + Ethanol("third"));
    EXPECT_EQ(Names(), std::vector<std::string>({"first", "second", "third"})) << k.tail;
    EXPECT_EQ(Message(), "") << k.tail;
    // Entries searched through by POSITION end alike, with or without "M  END".
    Input(first + Ethanol("second") + Ethanol("third"), "", 2);
    EXPECT_EQ(Names(), std::vector<std::string>({"second", "third"})) << k.tail;
    first.erase(first.find("M  END\n"), 7);
    Input(first + Ethanol("second") + Ethanol("third"), "", 3);
    EXPECT_EQ(Names(), std::vector<std::string>({"third"})) << k.tail;
    EXPECT_EQ(Message(), "") << k.tail;
  }
}

// An entry whose text is damaged is reported and passed over up to its end:
// also when the damage is that the entry ends too early, the next entry is
// read whole.
TEST_F(ReaderTest, AnEntryThatCannotBeReadIsPassedOver)
{
  const std::string counts = "  2  1  0  0  0  0  0  0  0  0999 V2000\n";
  const std::string c = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n";
  struct Case {
    std::string entry;
    std::string message;  // after "Error while reading Molfile (mol->rid = b): "
  } cases[] = {
      {"b\n$$$$\n", "Can't read number of atoms and bonds.\nLine: 2\n\nCharacters read: '$$$$'\n"},
      {"b\n\n$$$$\n", "Can't read number of atoms and bonds.\nLine: 3\n\nCharacters read: '$$$$'\n"},
      {"b\n\n\n$$$$\n", "Can't read number of atoms and bonds.\nLine: 4\n\nCharacters read: '$$$$'\n"},
      {"b\n\n\n" + counts + c + "$$$$\n", "Can't read atom information.\nLine: 6\n"},
      {"b\n\n\n" + counts + c + c + "$$$$\n", "Can't read bond information.\nLine: 7\n"},
      {"b\n\n\n" + counts + c + c + "  1  2  9  0\nM  END\n> <x>\n$$$$x\n\n$$$$\n",
       "Unknown type of atom  or bond.\nLine: 7\n"},
  };
  for (const Case &k : cases) {
    Input(Ethanol("a") + k.entry + Ethanol("c", "> <x>\n1\n\n$$$$\n"));
    std::vector<std::string> names;
    std::vector<int16_t> results;
    for (int16_t r = 0; r != READ_NONE && results.size() < 5;) {
      r = Next();
      results.push_back(r);
      if (r == READ_ENTRY) names.push_back(mol.rid);
      if (r == READ_SKIPPED) {
        EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = b): " + k.message);
      }
    }
    EXPECT_EQ(names, std::vector<std::string>({"a", "c"})) << k.entry;
    EXPECT_EQ(results, std::vector<int16_t>({READ_ENTRY, READ_SKIPPED, READ_ENTRY, READ_NONE})) << k.entry;
    EXPECT_EQ(inpFPtr, nullptr);
  }
}

TEST_F(ReaderTest, SelectionByPositionAndIdent)
{
  std::string three = Ethanol("a") + Ethanol("b", "> <x>\n1\n\n$$$$\n") + Ethanol("c");
  Input(three, "", 2, 2);
  EXPECT_EQ(Names(), std::vector<std::string>({"b"}));
  EXPECT_EQ(inpFPtr, nullptr);
  Input(three, "", 2, 3);
  EXPECT_EQ(Names(), std::vector<std::string>({"b", "c"}));
  Input(three, "c");
  EXPECT_EQ(Names(), std::vector<std::string>({"c"}));
  EXPECT_EQ(options.posTo, 3);  // reading stops after the entry found
  Input(three, "benzene");
  EXPECT_EQ(Names(), std::vector<std::string>());
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = ): Record of molecules not found.\nLine: 37\n");
  EXPECT_EQ(inpFPtr, nullptr);
}

TEST_F(ReaderTest, NamesAndComments)
{
  // A title is kept as written, up to the 80 characters of a header line,
  // an empty or blank one too, whatever the entry's place in the input.
  std::string longName(100, 'n');
  Input(Ethanol("a") + Ethanol("   ") + Ethanol(" my  mol 1 ") + Ethanol(longName) + Ethanol("") + Ethanol("\t"));
  EXPECT_EQ(Names(), std::vector<std::string>({"a", "   ", " my  mol 1 ", std::string(80, 'n'), "", "\t"}));
  Input(Ethanol("   "));
  EXPECT_EQ(Names(), std::vector<std::string>({"   "}));
  // IDENT, written without blanks in an option line, finds it.
  Input(Ethanol("a") + Ethanol("erythronolide B") + Ethanol("c"), "erythronolideB");
  EXPECT_EQ(Names(), std::vector<std::string>({"erythronolide B"}));
  std::string entry = Ethanol("x");
  Input(entry.replace(entry.find("\n\n") + 1, 1, "a comment line\r\n"));
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_STREQ(mol.comment, "a comment line");
}

TEST_F(ReaderTest, AtomsBondsAndCoordinates)
{
  Input(Molfile("m",
                {{1.5, 2.5, "Cl"}, {0, 0, "C"}, {0, 1, "N", 3}, {1, 1, "C", 4}, {2, 2, "O", 5, 1}, {3, 3, "S", 0, 3}},
                {{2, 5, 1, 1}, {2, 3, 2, 6}, {2, 1, 1, 0}, {2, 4, 3, 4}}));
  ASSERT_EQ(Next(), 0) << Message();
  ATOM *cl = mol.firstAtom;
  EXPECT_EQ(cl->element, 17);
  EXPECT_EQ(cl->outNumber, 1);
  EXPECT_DOUBLE_EQ(cl->x, 1.5);
  EXPECT_DOUBLE_EQ(cl->y, -2.5);  // the y axis is turned over
  EXPECT_EQ(cl->z, 0.0);  // the depth is kept, turned over with y
  ATOM *c = tavrel_test::AtomAt(mol, 1);
  EXPECT_EQ(c->element, 6);
  ATOM *n = tavrel_test::AtomAt(mol, 2);
  EXPECT_EQ(n->charge, 1);
  ATOM *radical = tavrel_test::AtomAt(mol, 3);
  EXPECT_EQ(radical->charge, 0);
  EXPECT_EQ(radical->freeElectrons, 1);
  ATOM *o = tavrel_test::AtomAt(mol, 4);
  EXPECT_EQ(o->charge, -1);
  EXPECT_EQ(o->stereo, -1);
  EXPECT_EQ(tavrel_test::AtomAt(mol, 5)->stereo, 3);
  EXPECT_EQ(tavrel_test::Neighbours(c), std::vector<int>({4, 1, 3, 5}));  // newest first
  BOND *wedge = c->firstBond->next->next->next;  // to atom 5, stereo 1
  EXPECT_EQ(wedge->upDown, 2);
  EXPECT_EQ(wedge->partner->upDown, -2);
  BOND *hash = c->firstBond->next->next;  // to atom 3, stereo 6
  EXPECT_EQ(hash->upDown, -2);
  EXPECT_EQ(hash->partner->upDown, 2);
  EXPECT_EQ(hash->order, 2);
  EXPECT_EQ(c->firstBond->order, 3);
  EXPECT_EQ(c->firstBond->partner->order, 3);
}

TEST_F(ReaderTest, PropertyLinesReplaceTheAtomBlockValues)
{
  std::vector<AtomLine> atoms = {{0, 0, "O"}, {1, 0, "C", 4}, {2, 0, "N"}};
  Input(Molfile("chg", atoms, {}, "M  CHG  2   1  -1   3   1\n") + Molfile("rad", atoms, {}, "M  RAD  1   2   2\n") +
        Molfile("code 4", atoms, {}));
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(mol.firstAtom->charge, -1);
  EXPECT_EQ(tavrel_test::AtomAt(mol, 1)->freeElectrons, 0);  // the charge line clears the code-4 radical
  EXPECT_EQ(tavrel_test::AtomAt(mol, 2)->charge, 1);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(tavrel_test::AtomAt(mol, 1)->freeElectrons, 1);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(tavrel_test::AtomAt(mol, 1)->freeElectrons, 1);  // charge code 4: a doublet too
}

// An "M  RAD" value is the MDL multiplicity, as other toolkits write it:
// a doublet has one unpaired electron, a singlet or a triplet two.
TEST_F(ReaderTest, RadicalLinesGiveUnpairedElectronsOfTheMultiplicity)
{
  std::vector<AtomLine> atoms = {{0, 0, "C"}, {1, 0, "C"}, {2, 0, "C"}, {3, 0, "C"}};
  Input(Molfile("radicals", atoms, {}, "M  RAD  4   1   0   2   1   3   2   4   3\n"));
  ASSERT_EQ(Next(), 0) << Message();
  std::vector<int> got;
  for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) got.push_back(a->freeElectrons);
  EXPECT_EQ(got, std::vector<int>({0, 2, 1, 2}));
}

// An isotope from the atom block's mass difference (counted from the mass
// in the periodic table) or from "M  ISO" lines, which replace the masses of
// the whole atom block.
TEST_F(ReaderTest, IsotopesFromTheMassDifferenceAndIsotopeLines)
{
  auto atom = [](const char *symbol, int massDifference) {
    char line[80];
    std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s%2d  0  0  0  0  0\n", symbol, massDifference);
    return std::string(line);
  };
  const std::string block = atom("C", 1) + atom("H", 1) + atom("Br", 1) + atom("O", 0) + atom("N", -1) + atom("U", -3);
  const std::string entry = "m\n\n\n  6  0  0  0  0  0  0  0  0  0999 V2000\n" + block;
  Input(entry + "M  END\n$$$$\n" + entry + "M  ISO  2   2   3   4  18\nM  END\n$$$$\n" + entry +
        "M  ISO  1   1  14\nM  ISO  1   6 235\nM  END\n$$$$\n");
  const std::vector<int> expected[] = {{13, 2, 81, 0, 13, 235}, {0, 3, 0, 18, 0, 0}, {14, 0, 0, 0, 0, 235}};
  for (const std::vector<int> &masses : expected) {
    ASSERT_EQ(Next(), READ_ENTRY) << Message();
    std::vector<int> got;
    for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) got.push_back(a->mass);
    EXPECT_EQ(got, masses);
  }
  EXPECT_EQ(StandardMass(6), 12);
  EXPECT_EQ(StandardMass(35), 80);
  EXPECT_EQ(StandardMass(94), 244);
  EXPECT_EQ(StandardMass(95), 0);
}

TEST_F(ReaderTest, ManyChargedAtomsOnOneLineOrOnSeveral)
{
  std::vector<AtomLine> atoms;
  std::string oneLine = "M  CHG 10", eight = "M  CHG  8", rest = "M  CHG  2";
  for (int i = 1; i <= 10; i++) {
    atoms.push_back({double(i), 0, i % 2 ? "Na" : "Cl"});
    char entry[16];
    std::snprintf(entry, sizeof entry, "%4d%4d", i, i % 2 ? 1 : -1);
    oneLine += entry;
    (i <= 8 ? eight : rest) += entry;
  }
  Input(Molfile("long line", atoms, {}, oneLine + "\n") + Molfile("two lines", atoms, {}, eight + "\n" + rest + "\n"));
  for (int k = 0; k < 2; k++) {
    ASSERT_EQ(Next(), 0) << Message();
    int i = 1;
    for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next, i++) EXPECT_EQ(a->charge, i % 2 ? 1 : -1) << mol.rid;
  }
}

TEST_F(ReaderTest, WindowsLineEnds)
{
  std::string text = Ethanol("crlf") + Ethanol("second");
  std::string crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  Input(crlf);
  EXPECT_EQ(Names(), std::vector<std::string>({"crlf", "second"}));
}

TEST_F(ReaderTest, MemoryInput)
{
  std::string text = Ethanol("one") + Ethanol("two");
  dataPtr = text.data();
  dataEnd = text.data() + text.size();
  Input("");
  options.inType = INPUT_MDLCLIP;
  EXPECT_EQ(Names(), std::vector<std::string>({"one", "two"}));
  EXPECT_EQ(Message(), "");
}

TEST_F(ReaderTest, EveryReaderMessage)
{
  const std::string header = "m\n\n\n";
  auto withAtoms = [&](const std::string &atomLines, const std::string &rest = "M  END\n") {
    return header + "  2  0  0  0  0  0  0  0  0  0999 V2000\n" + atomLines + rest;
  };
  const std::string c = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n";
  std::vector<AtomLine> two = {{0, 0, "C"}, {1, 0, "C"}};
  std::vector<AtomLine> many(256, AtomLine{0, 0, "C"});
  struct Case {
    std::string text;
    std::string message;  // expected text after "Error while reading Molfile (mol->rid = <rid>): "
    std::string rid = "m";
    ReadResult result = READ_SKIPPED;  // a fault of the entry's text passes the entry over
  } cases[] = {
      {"", "Record of molecules not found.\nLine: 1\n", "", READ_NONE},
      {"$$$$\n\n", "I/O error occurred.\nLine: 3\n", "", READ_NONE},
      // A header the end of the input cuts short names its entry.
      {"m", "I/O error occurred.\nLine: 2\n", "m", READ_NONE},
      {"m\n\n", "I/O error occurred.\nLine: 3\n", "m", READ_NONE},
      {header, "I/O error occurred.\nLine: 4\n", "m", READ_NONE},
      {header + "  2  0\n" + c, "I/O error occurred.\nLine: 6\n", "m", READ_NONE},
      {withAtoms(c + c, ""), "I/O error occurred.\nLine: 7\n", "m", READ_NONE},
      {header + "  1", "Can't read number of atoms and bonds.\nLine: 4\n\nCharacters read: '  1'\n"},
      {header + "  a  0", "Can't read number of atoms and bonds.\nLine: 4\n"},
      {header + "  0  0", "natom/nbond inconsistency.\nLine: 4\n"},
      {header + "  1 -1", "natom/nbond inconsistency.\nLine: 4\n"},
      {Molfile("m", many, {}), "Overflow of structures of atom data.\nLine: 4\n"},
      {withAtoms(c + "    0.0000    0.0000    0.0000 Xx  0  0  0\n"), "Unknown type of atom  or bond.\nLine: 6\n"},
      {withAtoms(c + "    0.0000    0.0000    0.0000 C   0  8  0\n"), "Unknown type of atom  or bond.\nLine: 6\n"},
      {withAtoms(c + "    0.0000    0.0000    0.0000 C   0  0  4\n"), "Unknown type of atom  or bond.\nLine: 6\n"},
      {withAtoms(c + "    0.0000    0.0000    0.0000 C   0  0\n"), "Can't read atom information.\nLine: 6\n"},
      {withAtoms(c + "       nan    0.0000    0.0000 C   0  0  0\n"), "Can't read atom information.\nLine: 6\n"},
      {Molfile("m", two, {{1, 2, 4}}), "Unknown type of atom  or bond.\nLine: 7\n"},
      {Molfile("m", two, {{1, 3, 1}}), "natom/nbond inconsistency.\nLine: 7\n"},
      {Molfile("m", two, {{0, 2, 1}}), "natom/nbond inconsistency.\nLine: 7\n"},
      {Molfile("m", two, {{2, 2, 1}}), "natom/nbond inconsistency.\nLine: 7\n"},
      {header + "  2  1\n" + c + c + "  1  2  x  0\n", "Can't read bond information.\nLine: 7\n"},
      {header + "  2  1\n" + c + c + "  1  2  1\n", "Can't read bond information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  CHG  1   1  16\n"), "Can't read charge information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  CHG  1   1   x\n"), "Can't read charge information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  CHG  2   1   1\n"), "Can't read charge information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  CHG999   1   1\n"), "Can't read charge information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  CHG  1   3   1\n"), "natom/nbond inconsistency.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  RAD  1   1   4\n"), "Can't read radius information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  ISO  1   1   0\n"), "Can't read isotope information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  ISO  1   1 x13\n"), "Can't read isotope information.\nLine: 7\n"},
      {Molfile("m", two, {}, "M  ISO  1   3  13\n"), "natom/nbond inconsistency.\nLine: 7\n"},
      {withAtoms(c + "    0.0000    0.0000    0.0000 H  -1  0  0\n"), "Unknown type of atom  or bond.\nLine: 6\n"},
      {header + "  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  END\n$$$$\n",
       "V3000 records are not read.\nLine: 4\n"},
      {header + "  0  0  0     0  0            999 V3000  \r\n", "V3000 records are not read.\nLine: 4\n"},
  };
  for (const Case &k : cases) {
    Input(k.text);
    reporter.status[0] = '\0';
    EXPECT_EQ(Next(), k.result) << k.text;
    EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = " + k.rid + "): " + k.message) << k.text;
    EXPECT_EQ(mol.firstAtom, nullptr);  // the reader frees what it built
    if (k.result == READ_SKIPPED) {
      // The input goes on after the entry passed over: here it ends, without
      // a further message.
      reporter.status[0] = '\0';
      EXPECT_EQ(Next(), READ_NONE) << k.text;
      EXPECT_EQ(Message(), "") << k.text;
    }
    EXPECT_EQ(inpFPtr, nullptr);
  }
}

TEST_F(ReaderTest, OpenAndAllocationFailures)
{
  ASSERT_EQ(opset(options, "missing.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_MOLFILE, 1, 0, 1), 0);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n");

  Input(Ethanol("a"));
  SetAllocationFailure(1);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = a): Error during allocation of ATOM.\nLine: 6\n");
  Input(Ethanol("a"));
  SetAllocationFailure(3);  // three atoms, then the first half-edge
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = a): Error during allocation of BOND.\nLine: 8\n");

  // A file that cannot be read on (here a folder, which opens but has no
  // lines) is no normal end of the input.
  std::filesystem::create_directory("folder.sdf");
  ASSERT_EQ(opset(options, "folder.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_MOLFILE, 1, 0, 1), 0);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = ): I/O error occurred.\nLine: 1\n");
  EXPECT_EQ(inpFPtr, nullptr);

  Input("");
  options.inType = INPUT_MDLCLIP;  // nothing fills the memory text
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "Error while reading Molfile (mol->rid = ): No connection table in clipboard.\nLine: 0\n");
}

}  // namespace
