// SD writer: the library's record dialect and the drawing codes of double bonds.
#include "OrmundTestUtil.h"

#include <cmath>
#include <regex>

using namespace ormund_test;

namespace {

std::string Write(CTBlk *ct, long entry, const char *comment, int32_t mode)
{
  FILE *fp = tmpfile();
  WriteSDF(ct, fp, entry, comment, mode);
  long n = ftell(fp);
  rewind(fp);
  std::string s((size_t)n, '\0');
  size_t got = fread(s.data(), 1, s.size(), fp);
  s.resize(got);
  fclose(fp);
  return s;
}

void Load(Table &t, const std::string &text, int32_t mode = 1) { ASSERT_EQ(ReadText(text, t.ct, mode), SDF_OK); }

// Side of the bond's line A->B on which a point lies: 3 left, 2 right.
int SideOf(const CTBlk *ct, int b, double px, double py)
{
  int A = ct->bondA[b], B = ct->bondB[b];
  double cross = (ct->x[B] - ct->x[A]) * (py - ct->y[A]) - (ct->y[B] - ct->y[A]) * (px - ct->x[A]);
  return cross < 0 ? 2 : 3;
}

}  // namespace

TEST(WriteSDF, RecordLayout)
{
  Table t;
  Load(t, MolText("", {{"C", 0, 1.25, -2.5, 0.75}, {"Na", 3, 0.0, 0.0, 0.0}}, {{1, 2, 1}},
                  "M  END\n> <LOGKOW>\n1.5\n\n$$$$\n"));
  t->hField[1] = 2;
  t->valence[2] = 15;
  t->bondStereo[1] = 6;
  std::string out = Write(t.ct, 42, "a comment", 0);
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 13u) << out;
  EXPECT_EQ(lines[0], "Entry 42");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("Qz Ormund   [0-9]{10}2D 1   1\\.00000     0\\.00000     0")))
      << lines[1];
  EXPECT_EQ(lines[1].substr(22, 2), "2D") << "the dimension code stands at the 23rd character";
  EXPECT_EQ(lines[2], "a comment");
  EXPECT_EQ(lines[3], "  2  1  0  0  0  0  0  0  0  0999 V2000");
  EXPECT_EQ(lines[4], "    1.2500   -2.5000    0.7500 C   0  0  0  2  0  0  0  0");
  EXPECT_EQ(lines[5], "    0.0000    0.0000    0.0000 Na  0  3  0  0  0 15  0  0");
  EXPECT_EQ(lines[6], "  1  2  1  6  0");
  EXPECT_EQ(lines[7], "M  CHG  1   2   1");
  EXPECT_EQ(lines[8], "M  END");
  EXPECT_EQ(lines[9], "> <LOGKOW>");
  EXPECT_EQ(lines[10], "1.5");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], "$$$$");
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

// The atom and bond lines are put together field by field: each field is
// what printf writes with the format of the record ("%10.4f" coordinates,
// "%Nhd" numbers), here for coordinates of every kind: ordinary ones, ones
// a hair from a rounding half (exact halves such as 1/32 among them),
// negative ones that round to zero, and ones too wide for the field, up
// to the largest a record can give (1e308, infinite, not a number).
TEST(WriteSDF, FieldsAsPrintfWritesThem)
{
  std::vector<double> values = {0.0,     -0.0,     0.03125, -0.03125,  0.00005,  -0.00004999, 1.23445, 2.00005,
                                -1e-300, 99999.99995, 1e5,   -123456.7, 1e12,    0.5,         -0.5,    0.99995,
                                1e308,   -1.7e308, HUGE_VAL, -HUGE_VAL,  NAN};
  srand48(41);
  for (int k = 0; k < 3000; k++) {
    double units = std::floor((drand48() - 0.5) * 2e6);
    values.push_back((units + (k % 2 ? 0.5 : 0.0)) / 10000.0 + (drand48() - 0.5) * 1e-11);
    values.push_back((drand48() - 0.5) * 400.0);
  }
  const int16_t shorts[] = {0, 7, -9, 99, 100, -100, 999, -999, 32767, -32768};
  for (size_t at = 0; at < values.size(); at += 255) {
    size_t n = std::min<size_t>(255, values.size() - at);
    Table t;
    Load(t, MolText("", Carbons((int)n), ChainBonds((int)n)));
    for (size_t i = 1; i <= n; i++) {
      t->x[i] = values[at + i - 1], t->y[i] = -values[at + i - 1], t->z[i] = values[(at + 3 * i) % values.size()];
      t->charge[i] = shorts[i % 10], t->hField[i] = shorts[(i + 3) % 10], t->valence[i] = shorts[(i + 7) % 10];
      t->massDiff[i] = (int16_t)(i % 109 - 9);
    }
    for (size_t b = 1; b < n; b++) t->bondStereo[b] = shorts[b % 10], t->bondSide[b] = shorts[(b + 5) % 10];
    std::vector<std::string> lines = Lines(Write(t.ct, 1, "", 0));
    ASSERT_GT(lines.size(), 4 + n + (n - 1));
    char want[1200];
    for (size_t i = 1; i <= n; i++) {
      std::snprintf(want, sizeof want, "%10.4f%10.4f%10.4f %-3s%2hd%3hd  0%3hd  0%3hd  0  0", t->x[i], t->y[i], t->z[i],
                    "C", t->massDiff[i], t->charge[i], t->hField[i], t->valence[i]);
      ASSERT_EQ(lines[3 + i], want) << "atom " << i << ", x " << t->x[i];
    }
    for (size_t b = 1; b < n; b++) {
      std::snprintf(want, sizeof want, "%3hd%3hd%3hd%3hd%3hd", t->bondA[b], t->bondB[b], t->bondType[b],
                    t->bondStereo[b], t->bondSide[b]);
      ASSERT_EQ(lines[3 + n + b], want) << "bond " << b;
    }
  }
}

TEST(WriteSDF, ReportsAWriteError)
{
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Table t;
  Load(t, MolText("m", Carbons(2), ChainBonds(2)));
  FILE *ok = tmpfile();
  EXPECT_EQ(WriteSDF(t.ct, ok, 1, "", 0), 1);
  fclose(ok);
  FILE *full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);  // the error shows at once, not when a buffer fills
  EXPECT_EQ(WriteSDF(t.ct, full, 1, "", 0), 0);
  fclose(full);
}

TEST(WriteSDF, DateFieldsAreLocalTime)
{
  Table t;
  Load(t, MolText("m", Carbons(1), {}));
  time_t before = time(nullptr);
  std::string line = Lines(Write(t.ct, 1, "", 0))[1];
  struct tm lt;
  localtime_r(&before, &lt);
  char expect[32];
  snprintf(expect, sizeof expect, "%02d%02d%02d", lt.tm_mon + 1, lt.tm_mday, lt.tm_year % 100);
  EXPECT_EQ(line.substr(12, 6), expect);
}

TEST(WriteSDF, ItemsInOrderOnlyWhenNotEmpty)
{
  Table t;
  Load(t, MolText("header", Carbons(1), {},
                  "> <CR>\nr\n\n> <CP>\np\n\n> <PKA>\nk\n\n> <formula>\nCH4\n\n$$$$\n"));
  std::string out = Write(t.ct, 1, "", 0);
  EXPECT_NE(out.find("> <name>\nheader\n\n> <formula>\nCH4\n\n> <PKA>\nk\n\n> <CP>\np\n\n> <CR>\nr\n\n$$$$\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Lines(out)[0], "Entry 1") << "the name travels in an item, not in line 1";
  Table bare;
  Load(bare, "  1  0\n    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0\n$$$$\n");
  EXPECT_EQ(Write(bare.ct, 1, "", 0).find("> <"), std::string::npos);
}

TEST(WriteSDF, WrittenEntryReadsBack)
{
  Table t;
  Load(t, ReadFile(DataPath("benzene.sdf")));
  std::string out = Write(t.ct, 7, "", 0);
  Table back;
  Load(back, out);
  EXPECT_STREQ(back->name, "benzene");
  EXPECT_STREQ(back->formula, "C6H6");
  ASSERT_EQ(back->natoms, t->natoms);
  ASSERT_EQ(back->nbonds, t->nbonds);
  for (int i = 1; i <= t->natoms; i++) {
    EXPECT_EQ(back->element[i], t->element[i]);
    EXPECT_NEAR(back->x[i], t->x[i], 1e-4);
    EXPECT_NEAR(back->y[i], t->y[i], 1e-4);
  }
  for (int b = 1; b <= t->nbonds; b++) {
    EXPECT_EQ(back->bondA[b], t->bondA[b]);
    EXPECT_EQ(back->bondType[b], t->bondType[b]);
  }
}

TEST(DrawingCoordi, RingDoubleBondsPointToTheRingCentre)
{
  Table t;
  Load(t, ReadFile(DataPath("benzene.sdf")));
  DrawingCoordi(t.ct);
  double cx = 0, cy = 0;
  for (int i = 1; i <= 6; i++) cx += t->x[i] / 6, cy += t->y[i] / 6;
  int doubles = 0;
  for (int b = 1; b <= t->nbonds; b++) {
    if (t->bondType[b] != 2) {
      EXPECT_EQ(t->bondSide[b], 0);
      continue;
    }
    doubles++;
    EXPECT_EQ(t->bondSide[b], SideOf(t.ct, b, cx, cy)) << "bond " << b;
  }
  EXPECT_EQ(doubles, 3);
}

TEST(DrawingCoordi, SideCodesNeedNeighboursOnBothEnds)
{
  // Acetic acid drawn flat: C1-C2(=O3)-O4. The C=O has no neighbour at O.
  Table acid;
  Load(acid, MolText("m", {{"C", 0, 0, 0}, {"C", 0, 1, 0}, {"O", 0, 1.5, 0.866}, {"O", 0, 1.5, -0.866}},
                     {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}));
  DrawingCoordi(acid.ct);
  EXPECT_EQ(acid->bondSide[2], 0);

  // Propene drawn straight: the centroid lies on the bond line.
  Table line;
  Load(line, MolText("m", {{"C", 0, 0, 0}, {"C", 0, 1, 0}, {"C", 0, 2, 0}, {"C", 0, 3, 0}},
                     {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}));
  DrawingCoordi(line.ct);
  EXPECT_EQ(line->bondSide[2], 1);

  // One bond only: nothing is decided, not even for a double bond.
  Table one;
  Load(one, MolText("m", {{"C", 0, 0, 0}, {"O", 0, 1, 0}}, {{1, 2, 2}}));
  DrawingCoordi(one.ct);
  EXPECT_EQ(one->bondSide[1], 0);

  // Side codes read from the file stay.
  Table kept;
  Load(kept, "m\n\n\n  4  3\n" + std::string("    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0\n") +
                 "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0\n" +
                 "    1.5000    0.8660    0.0000 C   0  0  0  0  0  0  0  0\n" +
                 "   -0.5000    0.8660    0.0000 C   0  0  0  0  0  0  0  0\n" +
                 "  1  2  2  0  7\n  2  3  1  0  0\n  1  4  1  0  0\nM  END\n$$$$\n");
  DrawingCoordi(kept.ct);
  EXPECT_EQ(kept->bondSide[1], 7);
}

TEST(DrawingCoordi, FirstBondGetsATypicalLength)
{
  // Bond 1 is 3.0 long, the others 1.0: the first bond inside the window
  // (0.8 to 1.2 times the mean) takes its place.
  Table t;
  Load(t, MolText("m", {{"C", 0, 0, 0}, {"C", 0, 3, 0}, {"C", 0, 4, 0}, {"C", 0, 5, 0}},
                  {{1, 2, 1}, {2, 3, 2}, {3, 4, 3}}));
  double mean = (3.0 + 1.0 + 1.0) / 3;  // 1.667: window 1.33 .. 2.0 holds no bond
  ASSERT_GT(0.8 * mean, 1.0);
  DrawingCoordi(t.ct);
  // No bond in the window: the closest to the mean (bond 2, the earliest of
  // the two at distance 0.667) is moved to the front.
  EXPECT_EQ(t->bondA[1], 2);
  EXPECT_EQ(t->bondB[1], 3);
  EXPECT_EQ(t->bondType[1], 2);
  EXPECT_EQ(t->bondA[2], 1);
  EXPECT_EQ(t->bondType[2], 1);
  EXPECT_EQ(t->nbr[1][1], 2) << "neighbour lists are not changed";

  Table inWindow;
  Load(inWindow, MolText("m", {{"C", 0, 0, 0}, {"C", 0, 0.5, 0}, {"C", 0, 1.5, 0}, {"C", 0, 3.5, 0}},
                         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}));
  DrawingCoordi(inWindow.ct);
  EXPECT_EQ(inWindow->bondA[1], 2) << "lengths 0.5, 1.0, 2.0: bond 2 is the first inside the window 0.93 .. 1.4";
  Table keeps;
  Load(keeps, MolText("m", {{"C", 0, 0, 0}, {"C", 0, 1, 0}, {"C", 0, 2, 0}}, {{1, 2, 1}, {2, 3, 1}}));
  DrawingCoordi(keeps.ct);
  EXPECT_EQ(keeps->bondA[1], 1);
  EXPECT_EQ(keeps->bondB[1], 2);
}

TEST(WriteSDF, WriterModeTwoRunsDrawingCodes)
{
  Table t;
  Load(t, ReadFile(DataPath("benzene.sdf")));
  std::string plain = Write(t.ct, 1, "", 0);
  EXPECT_NE(plain.find("  1  2  2  0  0\n"), std::string::npos);
  std::string drawn = Write(t.ct, 1, "", 2);
  EXPECT_EQ(drawn.find("  1  2  2  0  0\n"), std::string::npos);
}

// More than eight charged atoms take two "M  CHG" lines; radicals and
// masses their own lines; the charge codes of the atom block agree; the
// kept items follow the written ones.
TEST(WriteSDF, PropertyLinesAndKeptItems)
{
  const std::string props =
      "M  CHG  8   1  -1   2  -1   3  -1   4  -1   5  -1   6  -1   7  -1   8  -1\n"
      "M  CHG  1   9  -1\n"
      "M  RAD  1  10   3\n"
      "M  ISO  2   1  13   2  14\n";
  Table t;
  Load(t, MolText("ions", Carbons(10), {}, props + "M  END\n> <X>\na\nb\n\n> <formula>\nC10\n\n$$$$\n"));
  std::string out = Write(t.ct, 1, "", 0);
  EXPECT_NE(out.find(props + "M  END\n> <name>\nions\n\n> <formula>\nC10\n\n> <X>\na\nb\n\n$$$$\n"),
            std::string::npos)
      << out;
  std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(lines[4], "    0.0000    0.0000    0.0000 C   0  5  0  0  0  0  0  0");
  EXPECT_EQ(lines[13], "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0") << "a triplet has no code";
}
