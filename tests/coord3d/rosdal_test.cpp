// ROSDAL reader and ROSDAL / VELDRAN writer: the notation as written, every
// message of the reader, bond groups, ranges and coordinate sections, and
// what the writer writes reading back as written.
#include <cmath>

#include "Allocation.h"
#include "FormatTestUtil.h"

using namespace tavrel;

namespace {

class RosdalTest : public tavrel_test::FormatTest {
 protected:
  // Writes mol as ROSDAL and reads it back into mol.
  int16_t WriteAndReadBack(int16_t type = OUTPUT_ROSDAL)
  {
    EXPECT_EQ(WriteOnce(type), 0) << Message();
    ReadFrom("out.dat", type == OUTPUT_VELDRAN ? INPUT_VELDRAN : INPUT_ROSDAL);
    return Next();
  }
};

const char kPrefix[] = "Error while reading ROSDAL file (mol->rid = ";

TEST_F(RosdalTest, EthanolAsTheNotationShowsIt)
{
  // In a line the atoms are centred, not turned.
  ATOM *c2 = Pair(6, -1.5, 6, 0.0)->to;
  Bond(c2, Add(8, 1.5));
  EXPECT_EQ(Written(OUTPUT_ROSDAL), "1C(X-750),2C,3O(X750),1-2-3.\n");
}

TEST_F(RosdalTest, NameCommentChargesAndFreeElectrons)
{
  Name("ions", "two \"quoted\" words");
  ATOM *n = Add(7, -1.0, 0, 0, 1);
  ATOM *c = Add(6, 1.0, 0, 0, -1, 1);
  Bond(n, c);
  EXPECT_EQ(Written(OUTPUT_ROSDAL), "(NA\"ions\",CO\"two 'quoted' words\")1N(+1,X-500),2C(-1,U1,X500),1-2.\n");
  for (int f : {2, 3}) {
    c->freeElectrons = static_cast<int8_t>(f);
    c->charge = 0;
    n->x = -1.0, c->x = 1.0;
    EXPECT_NE(Written(OUTPUT_ROSDAL).find(f == 2 ? "2C(P2,X500)" : "2C(P2,U1,X500)"), std::string::npos) << f;
  }
  // Only a comment: the group opens with it.
  Name("", "only a comment");
  EXPECT_EQ(Written(OUTPUT_ROSDAL).substr(0, 21), "(CO\"only a comment\")1");
}

TEST_F(RosdalTest, CoordinatesInUnitsOfTwoThousandthsTruncated)
{
  struct Case {
    double x;
    const char *text;
  } cases[] = {{1.0, "1C(X-500),2C(X500),1-2.\n"},
               {0.0014, "1C,2C,1-2.\n"},
               {0.0015, "1C,2C,1-2.\n"},
               {64.0, "1C(X-32000),2C(X32000),1-2.\n"}};
  for (const Case &c : cases) {
    delabo(mol);
    count_ = 0;
    Pair(6, -c.x, 6, c.x);
    EXPECT_EQ(Written(OUTPUT_ROSDAL), c.text) << c.x;
  }
}

TEST_F(RosdalTest, CoordinatesBeyond64AngstromAfterOrientationAreRefused)
{
  Pair(6, -64.0001, 6, 64.0001);
  EXPECT_EQ(WriteOnce(OUTPUT_ROSDAL), 1);
  EXPECT_EQ(Message(), "Error in molecule output: Molecular co-ordinates too large.");
  EXPECT_EQ(tavrel_test::ReadFile("out.dat"), "");
  EXPECT_EQ(fragAndConf, 0);
  // Every input coordinate within 64, but the orientation puts the most
  // distant atom 84.9 Angstrom out on x.
  delabo(mol);
  ATOM *a = Add(6, 60.0, 60.0), *b = Add(6, -60.0, -60.0);
  Bond(a, Add(6, 0.0, 0.0, 1.0));
  Bond(b, a);
  EXPECT_EQ(WriteOnce(OUTPUT_ROSDAL), 1);
}

TEST_F(RosdalTest, BenzeneRingIsClosedInsideItsChain)
{
  for (int i = 0; i < 6; i++) Add(6, std::cos(i * M_PI / 3) * 1.4, std::sin(i * M_PI / 3) * 1.4);
  for (int i = 0; i < 6; i++) Bond(tavrel_test::AtomAt(mol, i), tavrel_test::AtomAt(mol, (i + 1) % 6), 1 + i % 2);
  std::string text = Written(OUTPUT_ROSDAL);
  // The walk takes the last of the unvisited half-edges, goes once round
  // the ring and writes the closing bond as the last step of the chain.
  EXPECT_EQ(text.substr(text.find(",1-")), ",1-2=3-4=5-6=1.\n");
  tavrel_test::Description written = tavrel_test::Describe(mol);
  ReadFrom("out.dat", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(tavrel_test::Describe(mol), written);
}

TEST_F(RosdalTest, AddedAtomsAreNumberedAboveTheInputNumbersOrInTheGaps)
{
  // Input numbers 2 and 5, two added atoms: they become 6 and 7.
  ATOM *a = Add(6, 0.0, 0, 0, 0, 0, 5), *b = Add(6, 1.0, 0, 0, 0, 0, 2);
  Bond(a, b);
  Bond(a, Add(1, -1.0, 0, 0, 0, 0, 0));
  Bond(b, Add(1, 2.0, 0, 0, 0, 0, 0));
  EXPECT_EQ(WriteAndReadBack(), 0) << Message();
  EXPECT_EQ(tavrel_test::Describe(mol).atoms,
            (std::vector<std::tuple<int, int, int, int>>{{2, 6, 0, 0}, {5, 6, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}}));
  // Input number 256 leaves no room above it: the added atoms take the
  // lowest free numbers, which the reader accepts.
  delabo(mol);
  a = Add(6, 0.0, 0, 0, 0, 0, 256);
  Bond(a, Add(1, 1.0, 0, 0, 0, 0, 0));
  Bond(a, Add(1, -1.0, 0.5, 0, 0, 0, 0));
  EXPECT_EQ(WriteAndReadBack(), 0) << Message();
  EXPECT_EQ(tavrel_test::Describe(mol).bonds, (std::set<std::tuple<int, int, int>>{{1, 256, 1}, {2, 256, 1}}));
}

TEST_F(RosdalTest, ManyRingsAndMoreThan256BondsAreWrittenOnceEach)
{
  // A 16 x 16 grid: 256 atoms, 480 bonds and 225 rings.
  for (int i = 0; i < 256; i++) Add(6, (i % 16) * 0.3, (i / 16) * 0.3);
  std::vector<ATOM *> atoms;
  for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) atoms.push_back(a);
  for (int i = 0; i < 256; i++) {
    if (i % 16 < 15) Bond(atoms[i], atoms[i + 1]);
    if (i < 240) Bond(atoms[i], atoms[i + 16]);
  }
  tavrel_test::Description written = tavrel_test::Describe(mol);
  ASSERT_EQ(WriteAndReadBack(), 0) << Message();
  EXPECT_EQ(tavrel_test::Describe(mol), written);
}

TEST_F(RosdalTest, VeldranFrameAndLinesOf72Characters)
{
  opset(options, "in.dat", "longfilename.vel", INPUT_ROSDAL, OUTPUT_VELDRAN, 1, 0, 1);
  Name("a name that makes the record longer than one line of the frame", "and a comment");
  Pair(6, -1.0, 17, 1.0);
  ASSERT_EQ(ausgab(*this, nullptr, 0), 0);
  ASSERT_EQ(ausgab(*this, nullptr, 1), 0);  // the same file goes on
  CloseOutput();
  std::vector<std::string> lines = tavrel_test::Lines(tavrel_test::ReadFile("longfilename.vel"));
  std::string record = "(NA\"a name that makes the record longer than one line of the frame\",CO\"and a comment\")"
                       "1C(X-500),2Cl(X500),1-2";
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "longfile,00000000,VELDRAN ,000");
  EXPECT_EQ(lines[1], "CRC=  ");
  EXPECT_EQ(lines[2], "INO=1");
  EXPECT_EQ(lines[3], "HSF=");
  EXPECT_EQ(lines[4], "OSF=");
  EXPECT_EQ(lines[5], record.substr(0, 72));
  EXPECT_EQ(lines[6], record.substr(72) + ".");
  EXPECT_EQ(lines[7], "@@");
  EXPECT_EQ(lines[8], "CRC=  ");  // no header line for the second conformation
  EXPECT_EQ(lines[9], "INO=2");
  // Both records read back, the line break inside the comment dropped.
  ReadFrom("longfilename.vel", INPUT_VELDRAN);
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(Next(), 0) << Message();
    EXPECT_STREQ(mol.rid, "a name that makes the record longer than one line of the frame");
    EXPECT_STREQ(mol.comment, "and a comment");
  }
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "");
}

TEST_F(RosdalTest, VeldranRecordWithoutNameGetsAnEmptyGroup)
{
  Pair(6, -1.0, 8, 1.0);
  std::string text = Written(OUTPUT_VELDRAN);
  EXPECT_NE(text.find("\n(NA\"\")1C"), std::string::npos) << text;
  ReadFrom("out.dat", INPUT_VELDRAN);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(tavrel_test::AtomCount(mol), 2);
  // A record written elsewhere without a group cannot be told from its
  // frame: it is refused, not read with its atom group taken for the
  // molecule's.
  Input("x       ,00000000,VELDRAN ,000\nCRC=  \nINO=1\nHSF=\nOSF=\n1C(X500),2O(X-500),1-2.\n@@\n", INPUT_VELDRAN);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), std::string(kPrefix) + "): VELDRAN record without molecule group.");
}

TEST_F(RosdalTest, ReaderBuildsAtomsBondsAndAttributes)
{
  struct Case {
    const char *text;
    const char *description;
  } cases[] = {
      {"1C-2C=3O.", "1:6/0/0 2:6/0/0 3:8/0/0 1-2(1) 2-3(2) "},
      {"1-=6.", "1:6/0/0 2:6/0/0 3:6/0/0 4:6/0/0 5:6/0/0 6:6/0/0 1-2(1) 2-3(2) 3-4(1) 4-5(2) 5-6(1) "},
      {"4-=1.", "1:6/0/0 2:6/0/0 3:6/0/0 4:6/0/0 1-2(1) 2-3(2) 3-4(1) "},
      {"1N(+1,H3),2C(P2,U1),3Cl(-1),1-2.", "1:7/1/0 2:6/0/3 3:17/-1/0 1-2(1) "},
      {"(NA\"x\")1C\n(X5 00)-\n 2\nBr.", "1:6/0/0 2:35/0/0 1-2(1) "},
      {"V123,(NA\"x\")1O.", "1:8/0/0 "},
      {"1C(F+),2C(F-),3C(F),1-2-3.", "1:6/0/0 2:6/0/0 3:6/0/0 1-2(1) 2-3(1) "},
  };
  for (const Case &c : cases) {
    Input(c.text, INPUT_ROSDAL);
    ASSERT_EQ(Next(), 0) << c.text << ": " << Message();
    std::ostringstream text;
    text << tavrel_test::Describe(mol);
    EXPECT_EQ(text.str(), c.description) << c.text;
    tavrel_test::ExpectSimpleGraph(mol);
  }
  Input("1N(+1,H3,F-),2C(P2,U1,F).", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(Numbered(1)->hydrogens, 3);
  EXPECT_EQ(Numbered(1)->stereo, -1);
  EXPECT_EQ(Numbered(2)->stereo, -10);
}

TEST_F(RosdalTest, NameAndCommentOfTheMoleculeGroup)
{
  Input("(NA\"my\tname\",XY(1,2),CO\"note\")1C.(CO\"BRN=12345\")1C.", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_STREQ(mol.rid, "myname");  // control characters are dropped
  EXPECT_STREQ(mol.comment, "note");
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_STREQ(mol.rid, "BRN=12345");
  EXPECT_STREQ(mol.comment, "name not available");
}

TEST_F(RosdalTest, CoordinatesGivenForSomeAtomsOnly)
{
  // -10000 (-20 Angstrom as written) is a value, not "not given".
  Input("1C(X-10000,Y5),2C(Y-7),3C,1-2-3.", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_DOUBLE_EQ(Numbered(1)->x, -10000.0);
  EXPECT_DOUBLE_EQ(Numbered(1)->y, 5.0);
  EXPECT_DOUBLE_EQ(Numbered(2)->x, 0.0);
  EXPECT_DOUBLE_EQ(Numbered(2)->y, -7.0);
  EXPECT_DOUBLE_EQ(Numbered(3)->x, 0.0);
  // Without any coordinate attribute the atoms stay unplaced.
  Input("1C-2C/+2+ 00A -0B\n 0C 00D.", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_DOUBLE_EQ(Numbered(1)->x, 10.0);
  EXPECT_DOUBLE_EQ(Numbered(1)->y, -11.0);
  EXPECT_DOUBLE_EQ(Numbered(2)->x, 12.0);
  EXPECT_DOUBLE_EQ(Numbered(2)->y, 13.0);
  Input("1C-2C.", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(Numbered(1)->x, kNotPlaced);
}

TEST_F(RosdalTest, BondGroupsMarkWedgesAndDoubleBondDescriptors)
{
  struct Case {
    const char *group;
    bool ascending;
    int from, to;  // up/down of the half-edge from the previous atom and of its partner
  } cases[] = {{"A+", true, 0, -1}, {"A-", true, 1, 0},   {"A", true, 2, -2},   {"A+", false, 1, 0},
               {"A-", false, 0, -1}, {"A", false, 2, -2}, {"B+", true, 0, 1},   {"B-", true, -1, 0},
               {"B", true, -2, 2},   {"B+", false, -1, 0}, {"B-", false, 0, 1}, {"B", false, -2, 2}};
  for (const Case &c : cases) {
    int from = c.ascending ? 2 : 5, to = c.ascending ? 5 : 2;
    Input(Format("%d-(X,%s)%d.", from, c.group, to), INPUT_ROSDAL);
    ASSERT_EQ(Next(), 0) << c.group << ": " << Message();
    BOND *h = BondBetween(Numbered(from), Numbered(to));
    EXPECT_EQ(h->upDown, c.from) << c.group << " " << c.ascending;
    EXPECT_EQ(h->partner->upDown, c.to) << c.group << " " << c.ascending;
  }
  Input("1C=(S+)2C,3C=(S-)4C.", INPUT_ROSDAL);
  ASSERT_EQ(Next(), 0) << Message();
  EXPECT_EQ(Numbered(1)->stereo, 2);
  EXPECT_EQ(Numbered(2)->stereo, 2);
  EXPECT_EQ(Numbered(4)->stereo, -2);
}

TEST_F(RosdalTest, ReaderMessages)
{
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"1C,-2C.", "): Syntax error occurred."},
      {"1C-2C,(A)3C.", "): Syntax error occurred."},
      {"1C-2C;", "): Error at atom attributes."},
      {"1Xq.", "): No known element symbol."},
      {"1Cla.", "): No known element symbol."},
      {"(FC+1)1C.", "): Fragment charged or radical."},
      {"(NA\"x\",DR2)1C.", "): Fragment charged or radical."},
      {"{1C}.", "): Multifragmental molecule."},
      {"1C-257C.", "): Overflow of atom data structure."},
      {"1C-1000000000000C.", "): Overflow of atom data structure."},
      {"0C.", "): Error at atom attributes."},
      {"1~C.", "): Error at atom attributes."},
      {"1C*.", "): Error at atom attributes."},
      {"1C(H<2).", "): Error at atom attributes."},
      {"1C(+x).", "): Error at atom attributes."},
      {"1C(+200).", "): Error at atom attributes."},
      {"1C(X40000).", "): Error at atom attributes."},
      {"1C(H2.", "): Syntax error occurred."},
      {"1C(H2", "): I/O error occurred or eof reached. "},
      {"(NA\"x", "): Syntax error occurred."},
      {"(NA\"x\"", "): I/O error occurred or eof reached. "},
      {"1C-1.", "): Syntax error occurred."},
      {"1C-2C-1C-2.", "): Syntax error occurred."},
      {"3-=3.", "): Syntax error occurred."},
      {"1C-2C/+3+ 000 000 000 000 000 000.", "): Error in 2D-HEX co-ordinates."},
      {"1C/+300+ 0 0.", "): Error in 2D-HEX co-ordinates."},
      {"1C/+1 0 0.", "): Error in 2D-HEX co-ordinates."},
      {"1C/+1+ 0G 0.", "): Error in 2D-HEX co-ordinates."},
      {"/+1+ 0 0 1C.", "): Syntax error occurred."},
      {"1C-2C", "): I/O error occurred or eof reached. "},
      {"", "): Record of molecules not found."},
      {"?1C.", "): Syntax error occurred."},
  };
  for (const Case &c : cases) {
    Input(c.text, INPUT_ROSDAL);
    EXPECT_EQ(Next(), 1) << c.text;
    EXPECT_EQ(Message(), std::string(kPrefix) + c.message) << c.text;
    EXPECT_EQ(mol.firstAtom, nullptr) << c.text;
    EXPECT_EQ(inpFPtr, nullptr) << c.text;
  }
  ReadFrom("no such file", INPUT_ROSDAL);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), std::string(kPrefix) + "): Can't open file.");
  // A file that cannot be read on (here a folder, which opens but has no
  // text) is no normal end of the input.
  std::filesystem::create_directory("folder.dat");
  ReadFrom("folder.dat", INPUT_ROSDAL);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), std::string(kPrefix) + "): I/O error occurred or eof reached. ");
  EXPECT_EQ(inpFPtr, nullptr);
}

TEST_F(RosdalTest, AllocationFailuresAreReported)
{
  const char *messages[] = {"Error during allocation of ATOM.", "Error during allocation of ATOM.",
                            "Error during allocation of BOND.", "Error during allocation of BOND."};
  for (int successes = 0; successes < 4; successes++) {
    Input("1C-2C.", INPUT_ROSDAL);
    SetAllocationFailure(successes);
    EXPECT_EQ(Next(), 1) << successes;
    SetAllocationFailure(-1);
    EXPECT_EQ(Message(), std::string(kPrefix) + "): " + messages[successes]) << successes;
  }
}

TEST_F(RosdalTest, SelectionByNameAndPosition)
{
  std::string three = "(NA\"a\")1C.\n(NA\"b\")1C-2C.\n(NA\"c\",CO\"third\")1C-2C-3C.\n";
  Input(three, INPUT_ROSDAL, "c");
  EXPECT_EQ(Names(), std::vector<std::string>({"c"}));
  EXPECT_EQ(options.posTo, 3);
  Input(three, INPUT_ROSDAL, "", 2, 2);
  EXPECT_EQ(Names(), std::vector<std::string>({"b"}));
  Input(three, INPUT_ROSDAL, "", 2);
  EXPECT_EQ(Names(), std::vector<std::string>({"b", "c"}));
  EXPECT_EQ(Message(), "");
  Input(three, INPUT_ROSDAL, "d");
  EXPECT_EQ(Names(), std::vector<std::string>());
  EXPECT_EQ(Message(), std::string(kPrefix) + "): Record of molecules not found.");
}

}  // namespace
