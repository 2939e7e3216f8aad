// Output: the dispatch by output type, the written atoms and bonds, the
// orientation, the titles of the records, and the MDL molfile writer in its
// three dialects.
#include <algorithm>
#include <cmath>
#include <random>

#include "MolfileReader.h"
#include "Output.h"
#include "TavrelTestUtil.h"

using namespace tavrel;

namespace {

class WriterTest : public tavrel_test::TavrelTest {
 protected:
  void SetUp() override
  {
    TavrelTest::SetUp();
    ServerMode("");
    opset(options, "in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, 0, 1);
  }
  ATOM *Add(int element, double x, int charge = 0, int freeElectrons = 0, int outNumber = -1, int mass = 0)
  {
    ATOM *a = insato(mol);
    a->mass = static_cast<int16_t>(mass);
    a->element = static_cast<uint8_t>(element);
    a->charge = static_cast<int8_t>(charge);
    a->freeElectrons = static_cast<int8_t>(freeElectrons);
    a->x = x;
    a->y = a->z = 0.0;
    a->flags = ATOM_IN_FRAGMENT;
    a->outNumber = static_cast<int16_t>(outNumber >= 0 ? outNumber : ++count_);
    return a;
  }
  void Bond(ATOM *a, ATOM *b, int order)
  {
    BOND *h = insbon(a, b);
    h->order = h->partner->order = static_cast<uint8_t>(order);
  }
  // Writes the molecule with the output type; returns the file's lines.
  std::vector<std::string> Write(int16_t type)
  {
    options.outType = type;
    EXPECT_EQ(ausgab(*this, nullptr, 0), 0) << reporter.status;
    std::fclose(outFPtr);
    outFPtr = nullptr;
    return tavrel_test::Lines(tavrel_test::ReadFile("out.sdf"));
  }
  int count_ = 0;
};

TEST_F(WriterTest, V2000RecordOfAChargedAtom)
{
  std::snprintf(mol.rid, sizeof mol.rid, "chloride");
  std::snprintf(mol.comment, sizeof mol.comment, "a comment");
  Add(17, 0.0, -1);
  std::vector<std::string> lines = Write(OUTPUT_V2000);
  tavrel_test::ExpectChlorideRecord(lines);
  EXPECT_EQ(lines[2], "a comment");
  EXPECT_EQ(fragAndConf, 1);
}

TEST_F(WriterTest, MolfileAndRasmolDialectsEndWithAnEmptyLine)
{
  Add(6, 0.0, 1);
  for (int16_t type : {OUTPUT_MOLFILE, OUTPUT_RASMOL}) {
    std::vector<std::string> lines = Write(type);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "  1  0  0  0  0  0");
    EXPECT_EQ(lines[4], "    0.0000    0.0000    0.0000 C   0  3  0  0  0  0");  // no property lines
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "$$$$");
  }
}

TEST_F(WriterTest, ChargeCodesAndSymbolColumns)
{
  struct Case {
    int element, charge, freeElectrons, code;
  } cases[] = {{17, -1, 0, 5}, {6, 4, 0, 0}, {6, 0, 1, 4}, {8, -2, 0, 6}, {7, -3, 0, 7},
               {7, 1, 0, 3},   {12, 2, 0, 2}, {13, 3, 0, 1}, {6, 0, 2, 0}, {6, 1, 1, 3}};
  for (const Case &c : cases) Add(c.element, 0.0, c.charge, c.freeElectrons);
  std::vector<std::string> lines = Write(OUTPUT_MOLFILE);
  for (size_t i = 0; i < std::size(cases); i++) {
    const std::string &line = lines[4 + i];
    EXPECT_EQ(line.substr(31, 3), std::string(ElementSymbol(cases[i].element)) + " ");
    EXPECT_EQ(std::stoi(line.substr(36, 3)), cases[i].code) << i;
  }
}

TEST_F(WriterTest, ChargesAndRadicalsTakeEightEntriesPerLine)
{
  for (int i = 0; i < 10; i++) Add(i % 2 ? 17 : 11, i, i % 2 ? -1 : 1);
  Add(6, 10.0, 0, 2);
  std::vector<std::string> lines = Write(OUTPUT_V2000);
  EXPECT_EQ(lines[3].substr(30), "  4 V2000");  // END, two charge lines, one radical line
  EXPECT_EQ(lines[15], "M  CHG  8   1   1   2  -1   3   1   4  -1   5   1   6  -1   7   1   8  -1");
  EXPECT_EQ(lines[16], "M  CHG  2   9   1  10  -1");
  EXPECT_EQ(lines[17], "M  RAD  1  11   3");  // a carbene: a triplet
}

// "M  RAD" holds the MDL multiplicity: one unpaired electron (with pairs
// beside it, as some input formats count them) a doublet, two a triplet;
// more pairs are no radical. Each reads back as the count it came from,
// but for odd counts beyond one, which the multiplicity cannot tell.
TEST_F(WriterTest, RadicalLinesHoldTheMultiplicity)
{
  struct Case {
    int freeElectrons, code, readBack;  // code 0: no entry
  } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 3, 2}, {3, 2, 1}, {4, 0, 0}, {5, 2, 1}};
  for (const Case &c : cases) Add(6, 0.0, 0, c.freeElectrons);
  std::vector<std::string> lines = Write(OUTPUT_V2000);
  std::string entries;
  int count = 0;
  for (size_t i = 0; i < std::size(cases); i++)
    if (cases[i].code != 0) entries += Format("%4zu%4d", i + 1, cases[i].code), count++;
  EXPECT_EQ(lines[10], Format("M  RAD%3d", count) + entries);
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(std::stoi(lines[4 + i].substr(36, 3)), cases[i].freeElectrons % 2 ? 4 : 0) << i;  // charge codes agree

  delabo(mol);
  ASSERT_EQ(opset(options, "out.sdf", "again.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, 0, 1), 0);
  int16_t counter = 0;
  ASSERT_EQ(ReadNextEntry(*this, counter), READ_ENTRY) << reporter.status;
  const ATOM *a = mol.firstAtom;
  for (const Case &c : cases) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->freeElectrons, c.readBack) << c.freeElectrons;
    a = a->next;
  }
}

// Formats that count lone pairs among the free electrons (CTX, ROSDAL,
// VELDRAN, BRCT) give an amine's nitrogen two of them: a lone pair, no
// radical, where a molfile's two free electrons (from "M  RAD" 1 or 3) are
// a carbene or nitrene. A carbon's two take two of its bonds (a carbene),
// so they stay a triplet from any input.
TEST_F(WriterTest, LonePairsOfOtherInputFormatsAreNoRadicals)
{
  Add(7, 0.0, 0, 2);
  Add(6, 1.5, 0, 2);
  for (int16_t in : {INPUT_CTX, INPUT_CTXHF, INPUT_ROSDAL, INPUT_BRCT, INPUT_MOLFILE}) {
    options.inType = in;
    std::vector<std::string> lines = Write(OUTPUT_V2000);
    std::string rad = in == INPUT_MOLFILE ? "M  RAD  2   1   3   2   3" : "M  RAD  1   2   3";
    EXPECT_EQ(lines[6], rad) << in;
  }
}

// Isotopes: the atom block's mass difference from the mass in the periodic
// table where the molfile rules allow one (-3..+4), and in V2000 an
// "M  ISO" line with every mass.
TEST_F(WriterTest, IsotopesInEveryMolfileDialect)
{
  struct Case {
    int element, mass, difference;
  } cases[] = {{6, 13, 1}, {1, 2, 1}, {53, 123, 0}, {53, 131, 4}, {92, 235, -3}, {35, 81, 1}, {8, 0, 0}, {6, 11, -1}};
  for (const Case &c : cases) Add(c.element, 0.0, 0, 0, -1, c.mass);
  std::vector<std::string> v2000 = Write(OUTPUT_V2000);
  EXPECT_EQ(v2000[3].substr(30), "  2 V2000");
  EXPECT_EQ(v2000[12], "M  ISO  7   1  13   2   2   3 123   4 131   5 235   6  81   8  11");
  EXPECT_EQ(v2000[13], "M  END");
  for (int16_t type : {OUTPUT_V2000, OUTPUT_MOLFILE, OUTPUT_RASMOL}) {
    std::vector<std::string> lines = Write(type);
    for (size_t i = 0; i < std::size(cases); i++) {
      EXPECT_EQ(std::stoi(lines[4 + i].substr(34, 2)), cases[i].difference) << type << " " << i;
    }
    if (type != OUTPUT_V2000) {
      EXPECT_EQ(lines[12], "");  // the mass difference alone
    }
  }
}

// A record's title is the entry's, blanks and all, up to the 80 characters
// of the header line; a conformation adds "  # i/n", for which a long title
// gives way.
TEST_F(WriterTest, TitlesAndConformationSuffixes)
{
  struct Case {
    std::string title;
    int16_t i, conform;
    std::string expected;
  } cases[] = {
      {"erythronolide B", 0, 1, "erythronolide B"},
      {"water", 0, 3, "water  # 1/3"},
      {"water", 4, 0, "water"},
      {" two  blanks ", 1, 2, " two  blanks   # 2/2"},
      {"ring  # 3 of the panel", 0, 2, "ring  # 3 of the panel  # 1/2"},
      {std::string(80, 'x'), 0, 1, std::string(80, 'x')},
      {std::string(80, 'x'), 0, 2, std::string(73, 'x') + "  # 1/2"},
      {std::string(70, 'z'), 99, 100, std::string(69, 'z') + "  # 100/100"},
      {std::string(70, 'w'), 32766, 32767, std::string(65, 'w') + "  # 32767/32767"},
  };
  Add(6, 0.0);
  for (const Case &c : cases) {
    std::snprintf(mol.rid, sizeof mol.rid, "%s", c.title.c_str());
    SetConformationSuffix(mol, c.i, c.conform);
    EXPECT_EQ(RecordTitle(mol, kTitleLine), c.expected);
    EXPECT_EQ(Write(OUTPUT_V2000)[0], c.expected);
  }
  // Conformations of one entry in a row: each has its own suffix.
  std::snprintf(mol.rid, sizeof mol.rid, "butane");
  for (int16_t i = 0; i < 3; i++) {
    SetConformationSuffix(mol, i, 5);
    EXPECT_EQ(RecordTitle(mol, kTitleLine), "butane  # " + std::to_string(i + 1) + "/5");
  }
  EXPECT_STREQ(mol.rid, "butane");
}

// The entry's data items follow every record written for it: after "M  END"
// in V2000, after the closing empty line of the other two dialects.
TEST_F(WriterTest, DataItemsFollowEveryRecord)
{
  Add(6, 0.0);
  mol.data = "> <ID>\nx-1\n\n>  <NOTE> (2)\nfirst line\nsecond line\n\n";
  options.outType = OUTPUT_V2000;
  ASSERT_EQ(ausgab(*this, nullptr, 0), 0);
  ASSERT_EQ(ausgab(*this, nullptr, 1), 0);
  std::fclose(outFPtr);
  outFPtr = nullptr;
  std::string record = "M  END\n" + mol.data + "$$$$\n";
  std::string text = tavrel_test::ReadFile("out.sdf");
  ASSERT_EQ(text.size() % 2, 0u);
  EXPECT_EQ(text.substr(text.size() / 2 - record.size(), record.size()), record);
  EXPECT_EQ(text.substr(text.size() - record.size()), record);
  for (int16_t type : {OUTPUT_MOLFILE, OUTPUT_RASMOL}) {
    std::vector<std::string> lines = Write(type);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
              std::vector<std::string>({"", "> <ID>", "x-1", "", ">  <NOTE> (2)", "first line", "second line", "", "$$$$"}));
  }
  // The other formats have no place for them.
  for (int16_t type : {OUTPUT_CTX, OUTPUT_ROSDAL, OUTPUT_SYBYL}) {
    std::string all;
    for (const std::string &line : Write(type)) all += line + "\n";
    EXPECT_EQ(all.find("x-1"), std::string::npos) << type;
  }
}

TEST_F(WriterTest, EveryBondOnceFromItsLowerNumberAndAddedAtomsByHfill)
{
  ATOM *c1 = Add(6, 0.0);
  ATOM *h = Add(1, 1.0, 0, 0, 0);  // added by the standardisation
  ATOM *c2 = Add(6, 2.0);
  ATOM *p = Add(0, 3.0, 0, 0, 0);  // pseudo-atom
  Bond(c1, h, 1);
  Bond(c2, c1, 2);
  Bond(c2, p, 0);
  std::vector<std::string> on = Write(OUTPUT_MOLFILE);
  EXPECT_EQ(on[3], "  3  2  0  0  0  0");
  EXPECT_EQ(on[7], "  1  3  2  0  0  0");
  EXPECT_EQ(on[8], "  1  2  1  0  0  0");
  EXPECT_EQ(on[9], "");
  options.hfill = 0;
  h->outNumber = 0;  // the writer renumbered it
  std::vector<std::string> off = Write(OUTPUT_MOLFILE);
  EXPECT_EQ(off[3], "  2  1  0  0  0  0");
  EXPECT_EQ(off[6], "  1  2  2  0  0  0");
}

TEST_F(WriterTest, RecordsOfARunShareOneFileAndReadBack)
{
  options.outType = OUTPUT_V2000;
  const int charges[] = {2, -1, 1, 1, -3, 3, 1, -1, -1, 0};  // nine charged atoms
  const int masses[] = {18, 0, 17, 0, 0, 0, 0, 0, 0, 14};
  for (int i = 0; i < 10; i++) Add(i == 9 ? 6 : 8, i * 1.5, charges[i], i == 9 ? 1 : 0, -1, masses[i]);
  for (int i = 0; i < 9; i++) Bond(tavrel_test::AtomAt(mol, i), tavrel_test::AtomAt(mol, i + 1), 1 + i % 2);
  const std::string data = "> <ID>\n7\n\n";
  mol.data = data;
  std::snprintf(mol.rid, sizeof mol.rid, "first record");
  ASSERT_EQ(ausgab(*this, nullptr, 0), 0);
  const std::string longTitle(80, 't');
  std::snprintf(mol.rid, sizeof mol.rid, "%s", longTitle.c_str());
  ASSERT_EQ(ausgab(*this, nullptr, 0), 0);
  std::fclose(outFPtr);
  outFPtr = nullptr;
  EXPECT_EQ(fragAndConf, 2);
  // What was written reads back with the same atoms, charges and bonds.
  MOLECULE written = mol;
  mol = MOLECULE{};
  opset(options, "out.sdf", "x.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, 0, 1);
  int16_t counter = 0;
  for (const std::string &name : {std::string("first record"), longTitle}) {
    ASSERT_EQ(ReadNextEntry(*this, counter), 0) << reporter.status;
    EXPECT_EQ(mol.rid, name);
    EXPECT_EQ(mol.data, data);
    for (ATOM *a = mol.firstAtom, *w = written.firstAtom; w != nullptr; a = a->next, w = w->next) {
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->element, w->element);
      EXPECT_EQ(a->charge, w->charge);
      EXPECT_EQ(a->freeElectrons, w->freeElectrons);
      EXPECT_EQ(a->mass, w->mass);
      EXPECT_NEAR(std::hypot(a->x - mol.firstAtom->x, a->y - mol.firstAtom->y),
                  std::hypot(w->x - written.firstAtom->x, w->y - written.firstAtom->y), 1e-4);
      EXPECT_EQ(tavrel_test::Neighbours(a), tavrel_test::Neighbours(w));
    }
    delabo(mol);
  }
  EXPECT_NE(ReadNextEntry(*this, counter), 0);
  delabo(written);
}

TEST_F(WriterTest, OutputTypeOutsideTheTableWritesNothingButCounts)
{
  Add(6, 0.0);
  tavrel_test::WriteFile("out.sdf", "old content");
  EXPECT_TRUE(Write(9).empty());
  EXPECT_EQ(fragAndConf, 1);
}

TEST_F(WriterTest, UnopenableOutputIsReported)
{
  Add(6, 0.0);
  opset(options, "in.sdf", "no/such/folder/out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, 0, 1);
  EXPECT_EQ(ausgab(*this, nullptr, 0), 1);
  EXPECT_STREQ(reporter.status, "Error in molecule output: Can't open output file.");
  EXPECT_EQ(fragAndConf, 0);
}

// Orientation keeps every distance, centres the atoms, puts the most distant
// atom on +x and the one farthest from that axis on the +y side of xy.
TEST(OrientForOutput, IsARigidMoveIntoTheDrawingFrame)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
  for (int n : {1, 2, 3, 4, 7, 20}) {
    std::vector<ATOM> atoms(static_cast<size_t>(n));
    std::vector<ATOM *> pointers;
    for (ATOM &a : atoms) {
      a = ATOM{};
      a.x = coordinate(random), a.y = coordinate(random), a.z = coordinate(random);
      pointers.push_back(&a);
    }
    std::vector<ATOM> before = atoms;
    OrientForOutput(pointers.data(), static_cast<int16_t>(n));
    double centre[3] = {0, 0, 0};
    for (const ATOM &a : atoms) centre[0] += a.x / n, centre[1] += a.y / n, centre[2] += a.z / n;
    for (double c : centre) EXPECT_NEAR(c, 0.0, 1e-9);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        auto d = [](const ATOM &p, const ATOM &q) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z); };
        EXPECT_NEAR(d(atoms[i], atoms[j]), d(before[i], before[j]), 1e-9);
      }
    if (n < 3) {
      // Centred only: the offsets between the atoms are unchanged.
      EXPECT_NEAR(atoms[0].x - atoms[n - 1].x, before[0].x - before[n - 1].x, 1e-12);
      continue;
    }
    size_t far = 0;
    for (size_t i = 0; i < atoms.size(); i++)
      if (std::hypot(atoms[i].x, atoms[i].y, atoms[i].z) > std::hypot(atoms[far].x, atoms[far].y, atoms[far].z)) far = i;
    EXPECT_GT(atoms[far].x, 0.0);
    EXPECT_NEAR(atoms[far].y, 0.0, 1e-9);
    EXPECT_NEAR(atoms[far].z, 0.0, 1e-9);
    // Among atoms equally far from the axis any may define the y side.
    double farthest = 0.0;
    for (const ATOM &a : atoms) farthest = std::max(farthest, std::hypot(a.y, a.z));
    bool onYSide = false;
    for (const ATOM &a : atoms) onYSide |= std::fabs(a.y - farthest) < 1e-9 && std::fabs(a.z) < 1e-9;
    EXPECT_TRUE(onYSide) << n;
  }
}

TEST(OrientForOutput, LinesAreNotTurnedAndPlanesLieInXy)
{
  ATOM line[3] = {}, plane[4] = {};
  for (int i = 0; i < 3; i++) line[i].x = line[i].y = line[i].z = i;
  ATOM *lp[3] = {&line[0], &line[1], &line[2]};
  OrientForOutput(lp, 3);
  EXPECT_DOUBLE_EQ(line[2].x, 1.0);
  EXPECT_DOUBLE_EQ(line[2].y, 1.0);
  EXPECT_DOUBLE_EQ(line[2].z, 1.0);
  // Points s a + t b of a tilted plane.
  const double a[3] = {1, 2, 3}, b[3] = {-2, 0.5, 1}, st[4][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 3}};
  ATOM *pp[4];
  for (int i = 0; i < 4; i++) {
    plane[i].x = st[i][0] * a[0] + st[i][1] * b[0];
    plane[i].y = st[i][0] * a[1] + st[i][1] * b[1];
    plane[i].z = st[i][0] * a[2] + st[i][1] * b[2];
    pp[i] = &plane[i];
  }
  OrientForOutput(pp, 4);
  for (const ATOM &point : plane) EXPECT_NEAR(point.z, 0.0, 1e-9);
}

}  // namespace
