// Records as other toolkits write them, through the console program and
// back: charges, radicals, isotopes, valence fields and data items must
// come out as they went in, in records that a V2000 reader takes. The
// output is checked with a small V2000 reader of its own, written here
// from the format's fixed columns and rules, not with Ormund's reader.
#include "OrmundTestUtil.h"

#include <sys/wait.h>

#include <array>
#include <map>
#include <set>

using namespace ormund_test;

namespace {

// ------------------------------------------------ reference V2000 reader

struct RefAtom {
  std::string symbol;
  double x = 0, y = 0, z = 0;
  int charge = 0, radical = 0, mass = 0, massDiff = 0, hhh = 0, vvv = 0;
  bool operator==(const RefAtom &o) const
  {
    return symbol == o.symbol && charge == o.charge && radical == o.radical && mass == o.mass &&
           massDiff == o.massDiff && hhh == o.hhh && vvv == o.vvv;
  }
};

struct RefRecord {
  std::string title, counts;
  std::vector<RefAtom> atoms;
  std::multiset<std::array<int, 3>> bonds;  // lower atom, higher atom, type
  std::vector<std::pair<std::string, std::string>> items;
  bool mEnd = false;
};

std::ostream &operator<<(std::ostream &os, const RefAtom &a)
{
  return os << a.symbol << " chg " << a.charge << " rad " << a.radical << " mass " << a.mass << " dd "
            << a.massDiff << " hhh " << a.hhh << " vvv " << a.vvv;
}

// A number in fixed columns; blank or missing columns read as 0.
int Col(const std::string &line, size_t from, size_t width)
{
  if (from >= line.size()) return 0;
  std::string field = line.substr(from, width);
  if (field.find_first_not_of(' ') == std::string::npos) return 0;
  return std::stoi(field);
}

double ColD(const std::string &line, size_t from) { return std::stod(line.substr(from, 10)); }

std::string Trim(const std::string &s)
{
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Reads every record of an SD text. Property lines supersede the atom
// block as the format says: the first "M  CHG" or "M  RAD" line clears all
// charges and radicals, the first "M  ISO" line all mass differences.
std::vector<RefRecord> ReadV2000(const std::string &text)
{
  std::vector<std::string> lines;
  for (std::string l : Lines(text)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  std::vector<RefRecord> out;
  size_t i = 0;
  while (i + 3 < lines.size()) {
    RefRecord r;
    r.title = lines[i];
    r.counts = lines[i + 3];
    int na = Col(r.counts, 0, 3), nb = Col(r.counts, 3, 3);
    i += 4;
    // A record cut short ends at its "$$$$" line.
    for (int k = 0; k < na && lines.at(i) != "$$$$"; k++, i++) {
      const std::string &l = lines.at(i);
      RefAtom a;
      a.x = ColD(l, 0), a.y = ColD(l, 10), a.z = ColD(l, 20);
      a.symbol = Trim(l.substr(31, 3));
      a.massDiff = Col(l, 34, 2);
      int ccc = Col(l, 36, 3);
      if (ccc == 4) a.radical = 2;
      else if (ccc >= 1 && ccc <= 7) a.charge = 4 - ccc;
      a.hhh = Col(l, 42, 3);
      a.vvv = Col(l, 48, 3);
      r.atoms.push_back(a);
    }
    for (int k = 0; k < nb && lines.at(i) != "$$$$"; k++, i++) {
      const std::string &l = lines.at(i);
      int a = Col(l, 0, 3), b = Col(l, 3, 3);
      r.bonds.insert({std::min(a, b), std::max(a, b), Col(l, 6, 3)});
    }
    bool chgSeen = false, isoSeen = false;
    for (; i < lines.size() && lines[i] != "$$$$" && !r.mEnd; i++) {
      const std::string &l = lines[i];
      std::string key = l.substr(0, 6);
      if (key == "M  END") {
        r.mEnd = true;
        continue;
      }
      if (key != "M  CHG" && key != "M  RAD" && key != "M  ISO") continue;
      if (key == "M  ISO" && !isoSeen)
        for (auto &a : r.atoms) a.massDiff = 0;
      if (key != "M  ISO" && !chgSeen)
        for (auto &a : r.atoms) a.charge = a.radical = 0;
      (key == "M  ISO" ? isoSeen : chgSeen) = true;
      for (int k = 0, n = Col(l, 6, 3); k < n; k++) {
        RefAtom &a = r.atoms.at(Col(l, 10 + 8 * k, 3) - 1);
        int v = Col(l, 14 + 8 * k, 3);
        (key == "M  CHG" ? a.charge : key == "M  RAD" ? a.radical : a.mass) = v;
      }
    }
    while (i < lines.size() && lines[i] != "$$$$") {
      const std::string &l = lines[i++];
      if (l.empty() || l[0] != '>') continue;
      size_t lt = l.find('<'), gt = l.find('>', lt == std::string::npos ? l.size() : lt);
      std::string label = lt == std::string::npos ? "" : l.substr(lt + 1, gt == std::string::npos ? gt : gt - lt - 1);
      std::string value;
      for (bool first = true; i < lines.size() && !lines[i].empty() && lines[i] != "$$$$"; first = false)
        value += (first ? "" : "\n") + lines[i++];
      r.items.push_back({label, value});
    }
    i++;  // the "$$$$" line
    out.push_back(r);
  }
  return out;
}

// ------------------------------------------------------------ helpers

// Runs the console program in dir; its exit code, and its printed text in
// printed.
int RunConsole(const std::vector<std::string> &args, std::string *printed, const std::string &dir)
{
  std::string command = "cd '" + dir + "' && " ORMUND_CONSOLE;
  for (const auto &a : args) command += " '" + a + "'";
  std::string log = dir + "/console.txt";
  int status = std::system((command + " >'" + log + "' 2>&1 </dev/null").c_str());
  *printed = ReadFile(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CrLf(const std::string &lf)
{
  std::string s;
  for (char c : lf) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

std::string ItemValue(const RefRecord &r, const std::string &label)
{
  for (const auto &[l, v] : r.items)
    if (l == label) return v;
  return "<none>";
}

// A batch of toolkit records with the cases that used to go wrong between
// them: an item header without value and a cut header just before "$$$$"
// (each used to swallow the entry behind it), and a record whose atom block
// is cut short (skipped and reported; the run goes on).
std::string Batch(std::vector<std::string> *goodTitles)
{
  std::string records = ReadFile(DataPath("toolkit_records.sdf"));
  std::vector<std::string> parts;
  for (size_t at = 0, end; (end = records.find("$$$$\n", at)) != std::string::npos; at = end + 5)
    parts.push_back(records.substr(at, end + 5 - at));
  std::string batch;
  for (size_t k = 0; k < parts.size(); k++) {
    std::string part = parts[k];
    if (k == 3) part.insert(part.size() - 5, "> <NO_VALUE>\n");
    if (k == 4) part.insert(part.size() - 5, "> <\n");
    batch += part;
    goodTitles->push_back(Lines(part)[0]);
    if (k == 7) batch += "cut short\n  QzTest\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n$$$$\n";
  }
  return batch;
}

}  // namespace

class RoundTrip : public ::testing::Test {
 protected:
  ScratchDir dir;
};

// Every record of the batch, LF and CRLF, laid out (mode 0) and rewritten
// (mode 1): the same atoms with their charges, radicals, masses and
// valence fields, the same bonds, every input item with its value.
TEST_F(RoundTrip, ToolkitRecordsKeepEverythingButCoordinates)
{
  std::vector<std::string> titles;
  const std::string batch = Batch(&titles);
  ASSERT_EQ(titles.size(), 22u);
  const std::vector<RefRecord> in = ReadV2000(batch);
  ASSERT_EQ(in.size(), 23u) << "the reference reads the cut record too";
  std::map<std::string, const RefRecord *> byTitle;
  for (const auto &r : in) byTitle[r.title] = &r;
  int charged = 0, radicals = 0, isotopes = 0, longItems = 0;

  for (const char *mode : {"0", "1"})
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string("mode ") + mode + (crlf ? ", CRLF" : ", LF"));
      std::string input = dir.File("in.sdf"), output = dir.File("out.sdf"), printed;
      WriteFile(input, crlf ? CrLf(batch) : batch);
      ASSERT_EQ(RunConsole({input, output, "1", "100000", mode}, &printed, dir.Path()), RUN_ENTRIES_REPORTED)
          << "the cut record is reported: " << printed;
      EXPECT_NE(printed.find("Can't read SDF entry no:      9\nAtom block of molecule is incomplete or empty"),
                std::string::npos)
          << printed;
      const std::vector<RefRecord> out = ReadV2000(ReadFile(output));
      ASSERT_EQ(out.size(), titles.size());
      for (size_t k = 0; k < out.size(); k++) {
        const RefRecord &o = out[k];
        const std::string name = ItemValue(o, "name");
        ASSERT_EQ(name, titles[k]) << "record " << k + 1;
        const RefRecord &src = *byTitle.at(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(o.mEnd);
        EXPECT_EQ(o.counts.substr(30), "999 V2000");
        ASSERT_EQ(o.atoms.size(), src.atoms.size());
        for (size_t a = 0; a < o.atoms.size(); a++) {
          EXPECT_EQ(o.atoms[a], src.atoms[a]) << "atom " << a + 1;
          if (std::string(mode) == "1") {
            EXPECT_NEAR(o.atoms[a].x, src.atoms[a].x, 1e-4);
            EXPECT_NEAR(o.atoms[a].y, src.atoms[a].y, 1e-4);
          } else {
            EXPECT_EQ(o.atoms[a].z, 0.0);
          }
          charged += o.atoms[a].charge != 0;
          radicals += o.atoms[a].radical != 0;
          isotopes += o.atoms[a].mass != 0;
        }
        EXPECT_EQ(o.bonds, src.bonds);
        // The name item first, then every item of the input as it was.
        std::vector<std::pair<std::string, std::string>> expected = {{"name", name}};
        expected.insert(expected.end(), src.items.begin(), src.items.end());
        EXPECT_EQ(o.items, expected);
        for (const auto &item : o.items) longItems += item.second.size() > 127;
      }
    }
  // The batch holds what the test is about.
  EXPECT_GT(charged, 4 * 30);
  EXPECT_EQ(radicals, 4 * 4);
  EXPECT_EQ(isotopes, 4 * 2);
  EXPECT_GT(longItems, 4 * 3);
}

// Rewriting Ormund's own output changes nothing but the date line.
TEST_F(RoundTrip, RewritingTheOutputChangesNothingButTheDate)
{
  std::string input = dir.File("in.sdf"), once = dir.File("once.sdf"), twice = dir.File("twice.sdf"), printed;
  WriteFile(input, ReadFile(DataPath("toolkit_records.sdf")));
  ASSERT_EQ(RunConsole({input, once, "1", "100000", "0"}, &printed, dir.Path()), 0) << printed;
  ASSERT_EQ(RunConsole({once, twice, "1", "100000", "1"}, &printed, dir.Path()), 0) << printed;
  std::vector<std::string> a = Lines(ReadFile(once)), b = Lines(ReadFile(twice));
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); k++)
    if (a[k].rfind("Qz Ormund   ", 0) != 0) {
      EXPECT_EQ(a[k], b[k]) << "line " << k + 1;
    }
}

// Files Ormund wrote before it wrote "M  END" and property lines (charges
// as atom-block codes only), and files it writes now, read alike.
TEST_F(RoundTrip, FilesWrittenBeforeAndAfterReadAlike)
{
  std::string before = DataPath("written_before.sdf"), after = dir.File("after.sdf"), printed;
  ASSERT_EQ(RunConsole({before, after, "1", "100000", "1"}, &printed, dir.Path()), 0) << printed;
  EXPECT_NE(printed.find("Calculation of 2D coordinates terminated"), std::string::npos) << printed;
  for (const std::string &file : {before, after}) {
    SCOPED_TRACE(file);
    FILE *fp = fopen(file.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    Table acetate, toluene, none;
    ASSERT_EQ(ReadSDF(fp, acetate.ct, 1), SDF_OK);
    ASSERT_EQ(ReadSDF(fp, toluene.ct, 1), SDF_OK);
    EXPECT_EQ(ReadSDF(fp, none.ct, 1), SDF_EOF_BEFORE_ENTRY);
    fclose(fp);
    EXPECT_STREQ(acetate->name, "sodium acetate");
    EXPECT_STREQ(acetate->formula, "C2H3NaO2");
    EXPECT_STREQ(acetate->logkow, "-4.22");
    EXPECT_EQ(acetate->charge[4], 5);
    EXPECT_EQ(acetate->formalCharge[4], -1);
    EXPECT_EQ(acetate->formalCharge[5], 1);
    EXPECT_EQ(acetate->items, nullptr) << "no items beyond the written ones";
    EXPECT_STREQ(toluene->name, "toluene");
    EXPECT_EQ(toluene->nbonds, 7);
    EXPECT_EQ(toluene->bondSide[1], 2);
  }
  // The reference reader sees the charges of the new file in its property
  // lines, as the toolkits that ignore the atom block's codes do.
  std::vector<RefRecord> out = ReadV2000(ReadFile(after));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].atoms[3].charge, -1);
  EXPECT_EQ(out[0].atoms[4].charge, 1);
  EXPECT_NE(ReadFile(after).find("M  CHG  2   4  -1   5   1\nM  END\n> <name>\n"), std::string::npos);
}

// "-h" and "--help" say how to call the program and touch no file.
TEST_F(RoundTrip, HelpPrintsTheCallAndReadsNothing)
{
  for (const char *flag : {"-h", "--help"}) {
    std::string printed;
    EXPECT_EQ(RunConsole({flag}, &printed, dir.Path()), 0) << flag;
    EXPECT_EQ(printed.rfind("Usage: Ormund [input.sdf output.sdf [first last mode]]\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("entries;\ncoord2d/README.md lists the others."), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Enter the name"), std::string::npos) << printed;
  }
  std::vector<std::string> files;
  for (const auto &e : std::filesystem::directory_iterator(dir.Path())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"console.txt"});
}
