// Run driver in server mode, its status text and its message tables.
#include "OrmundTestUtil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

using namespace ormund_test;

namespace {

const char *kDone = "Calculation of 2D coordinates terminated";

void PresetStatus() { snprintf(gJNIStr, sizeof gJNIStr, "%s", kDone); }

std::vector<std::string> Names(const std::string &sd)
{
  std::vector<std::string> lines = Lines(ReadFile(sd)), names;
  for (size_t i = 0; i + 1 < lines.size(); i++)
    if (lines[i] == "> <name>") names.push_back(lines[i + 1]);
  return names;
}

std::vector<std::string> Headers(const std::string &sd)
{
  std::vector<std::string> out;
  for (const auto &l : Lines(ReadFile(sd)))
    if (l.rfind("Entry ", 0) == 0) out.push_back(l);
  return out;
}

// Entry list of the host, in force for one test.
struct EntryList {
  std::vector<int32_t> entries;
  explicit EntryList(std::vector<int32_t> e) : entries(std::move(e))
  {
    entries.reserve(entries.size() + 1);  // an empty list is a list too, as the host's
    gIndArr = entries.data();
    gIndNum = (int32_t)entries.size();
  }
  ~EntryList()
  {
    gIndArr = nullptr;
    gIndNum = 0;
  }
};

// A V3000 record as toolkits write it.
const std::string kV3000 =
    "ethanol\n     RDKit          2D\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
    "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
    "M  V30 1 C -1.299038 -0.250000 0.000000 0\nM  V30 2 C 0.000000 0.500000 0.000000 0\n"
    "M  V30 3 O 1.299038 -0.250000 0.000000 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\n"
    "M  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";

const std::vector<std::string> kTreeNames = {"propane", "ethanol",        "acetic acid", "neopentane",
                                             "allene",  "hexane", "sodium acetate", "acetonitrile"};

}  // namespace

class Driver : public ::testing::Test {
 protected:
  void SetUp() override
  {
    PresetStatus();
    trees = dir.File("trees.sdf");
    WriteFile(trees, ReadFile(DataPath("trees.sdf")));
    out = dir.File("out.sdf");
  }
  ScratchDir dir;
  std::string trees, out;
};

TEST_F(Driver, WholeFileLaidOut)
{
  EXPECT_EQ(RunMain({trees, out}), 0);
  EXPECT_STREQ(gJNIStr, kDone);
  EXPECT_EQ(Names(out), kTreeNames);
  EXPECT_EQ(Headers(out).front(), "Entry 1");
  EXPECT_EQ(Headers(out).back(), "Entry 8");
  EXPECT_EQ(gServer, 1);
}

TEST_F(Driver, FirstAndLastThroughTheIndex)
{
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  EXPECT_EQ(RunMain({trees, out, "3", "4", "0"}), 0);
  EXPECT_STREQ(gJNIStr, kDone);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"acetic acid", "neopentane"}));
  EXPECT_EQ(Headers(out), (std::vector<std::string>{"Entry 1", "Entry 2"})) << "headers count the run's entries";
}

// A run from behind entry 1 builds the index when there is none yet; an
// index that cannot be built, or a folder in its place, is reported as one
// that cannot be opened, before the output is made.
TEST_F(Driver, MissingIndexIsBuilt)
{
  EXPECT_EQ(RunMain({trees, out, "3", "4", "0"}), 0);
  EXPECT_STREQ(gJNIStr, kDone);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"acetic acid", "neopentane"}));
  EXPECT_EQ(ReadFile(trees + ".ind").size(), 8u * 4);

  PresetStatus();
  EntryList list({8, 1});
  std::string copy = dir.File("copy.sdf");
  WriteFile(copy, ReadFile(trees));
  EXPECT_EQ(RunMain({copy, out, "1", "2", "0"}), 0);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"acetonitrile", "propane"}));

  struct Case {
    const char *what;
    void (*block)(const std::string &index);
  } cases[] = {
      {"a folder of the index's name", [](const std::string &index) { std::filesystem::create_directory(index); }},
      {"a link into a folder that does not exist",
       [](const std::string &index) { std::filesystem::create_symlink(index + ".d/none/x.ind", index); }},
  };
  for (const auto &c : cases) {
    std::string in = dir.File("blocked.sdf"), fresh = dir.File("fresh.sdf");
    std::filesystem::remove_all(in + ".ind");
    WriteFile(in, ReadFile(trees));
    c.block(in + ".ind");
    PresetStatus();
    EXPECT_EQ(RunMain({in, fresh, "2", "3", "0"}), RUN_NO_INDEX) << c.what;
    EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Can't open index file!\n" + in + ".ind") << c.what;
    EXPECT_FALSE(std::filesystem::exists(fresh)) << c.what << ": no output made";
    EXPECT_TRUE(std::filesystem::is_symlink(in + ".ind") || std::filesystem::is_directory(in + ".ind"))
        << c.what << ": left alone";
    std::filesystem::remove_all(in + ".ind");
  }
}

// An index made for an earlier state of its SD file is built anew, whether
// the file is newer than the index or an offset no longer starts an entry.
// Index files of the unchanged format (no header) stay in use.
TEST_F(Driver, StaleIndexIsRebuilt)
{
  const std::vector<std::string> parts = [&] {
    std::vector<std::string> p;
    std::string text = ReadFile(trees);
    for (size_t at = 0, end; (end = text.find("$$$$\n", at)) != std::string::npos; at = end + 5)
      p.push_back(text.substr(at, end + 5 - at));
    return p;
  }();
  ASSERT_EQ(parts.size(), 8u);
  auto join = [&](size_t from) {
    std::string s;
    for (size_t k = from; k < parts.size(); k++) s += parts[k];
    return s;
  };
  // Sets the index's time against its SD file's.
  auto age = [&](int seconds) {
    std::filesystem::last_write_time(trees + ".ind",
                                     std::filesystem::last_write_time(trees) + std::chrono::seconds(seconds));
  };
  struct Case {
    const char *what;
    std::string edited;
    bool indexNewer;  // the index looks younger than the edit: only its offsets tell
    std::vector<std::string> names;
    bool rebuilt;
  } cases[] = {
      {"first entry removed", join(1), false, {"neopentane", "allene"}, true},
      {"first entry removed, index younger", join(1), true, {"neopentane", "allene"}, true},
      {"an entry put in front, index younger", parts[7] + join(0), true, {"ethanol", "acetic acid"}, true},
      {"unchanged, index younger", join(0), true, {"acetic acid", "neopentane"}, false},
  };
  for (const auto &c : cases) {
    WriteFile(trees, ReadFile(DataPath("trees.sdf")));
    ASSERT_EQ(CreateIndex(trees.c_str()), 8);
    const std::string oldIndex = ReadFile(trees + ".ind");
    WriteFile(trees, c.edited);
    age(c.indexNewer ? 100 : -100);
    PresetStatus();
    EXPECT_EQ(RunMain({trees, out, "3", "4", "0"}), 0) << c.what << ": " << gJNIStr;
    EXPECT_EQ(Names(out), c.names) << c.what;
    EXPECT_EQ(ReadFile(trees + ".ind") != oldIndex, c.rebuilt) << c.what;
  }

  // Through an entry list every entry is looked up before the run.
  WriteFile(trees, ReadFile(DataPath("trees.sdf")));
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  WriteFile(trees, join(2));
  age(100);
  EntryList list({2, 5});
  PresetStatus();
  EXPECT_EQ(RunMain({trees, out, "1", "2", "0"}), 0) << gJNIStr;
  EXPECT_EQ(Names(out), (std::vector<std::string>{"neopentane", "sodium acetate"}));
}

// The reader and the index builder end entries at the same lines: "$$$$"
// with blanks or a tab around it.
TEST_F(Driver, SeparatorsWithBlanksCountAlike)
{
  std::string text = ReadFile(trees);
  const std::string sep = "$$$$\n";
  size_t p1 = text.find(sep), p2 = text.find(sep, p1 + 5), p3 = text.find(sep, p2 + 5);
  text.replace(p3, 4, "\t$$$$ ");
  text.replace(p2, 4, "$$$$\t \r");
  text.replace(p1, 4, "  $$$$");
  std::string in = dir.File("blanks.sdf");
  WriteFile(in, text);
  for (int n = 1; n <= 8; n++) {
    std::string one = dir.File("one.sdf");
    PresetStatus();
    EXPECT_EQ(RunMain({in, one, std::to_string(n), std::to_string(n), "1"}), 0) << n << ": " << gJNIStr;
    EXPECT_EQ(Names(one), std::vector<std::string>{kTreeNames[n - 1]}) << n;
  }
  EXPECT_EQ(CreateIndex(in.c_str()), 8);
}

TEST_F(Driver, EntryListVisitsEntriesInItsOrder)
{
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  EntryList list({7, 2});
  EXPECT_EQ(RunMain({trees, out, "1", "2", "0"}), 0);
  EXPECT_STREQ(gJNIStr, kDone);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"sodium acetate", "ethanol"}));
  EXPECT_EQ(Headers(out), (std::vector<std::string>{"Entry 1", "Entry 2"}));

  // A last position behind the list's end means the list's end.
  std::string out2 = dir.File("out2.sdf");
  EXPECT_EQ(RunMain({trees, out2, "2", "100000", "0"}), 0);
  EXPECT_EQ(Names(out2), (std::vector<std::string>{"ethanol"}));
}

// Entries the index has no slot for, or that lie at the file's end, are
// refused before the output is made: through the list and as first.
TEST_F(Driver, EntriesBeyondTheInputAreRefused)
{
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  struct Case {
    std::vector<int32_t> list;
    std::string first, last;
    long missing;
  } cases[] = {
      {{2, 10}, "1", "2", 10}, {{9}, "1", "1", 9}, {{}, "9", "9", 9}, {{}, "12", "13", 12},
  };
  for (const auto &c : cases) {
    EntryList list(c.list);
    if (c.list.empty()) gIndArr = nullptr;  // no list: first and last are entries
    PresetStatus();
    std::filesystem::remove(out);
    EXPECT_EQ(RunMain({trees, out, c.first, c.last, "0"}), RUN_INDEX_UNREADABLE) << c.missing;
    char expect[64];
    snprintf(expect, sizeof expect, "Error in Ormund: Input file has no entry no: %6ld\n", c.missing);
    EXPECT_EQ(std::string(gJNIStr), expect + trees);
    EXPECT_FALSE(std::filesystem::exists(out)) << c.missing;
  }
}

TEST_F(Driver, SetUpFailures)
{
  std::string missing = dir.File("missing.sdf");
  EXPECT_EQ(RunMain({missing, out}), 13);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Can't open input file!\n" + missing);

  std::string badOut = dir.File("no/such/folder/out.sdf");
  EXPECT_EQ(RunMain({trees, badOut}), 14);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Can't open output file!\n" + badOut);

  // A folder, a file of V3000 records only: refused by name, no output made.
  std::filesystem::remove(out);
  EXPECT_EQ(RunMain({dir.Path(), out}), RUN_NO_INPUT);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Input file is a folder!\n" + dir.Path());
  std::string v3000 = dir.File("v3000.sdf");
  WriteFile(v3000, kV3000 + kV3000);
  EXPECT_EQ(RunMain({v3000, out}), RUN_NO_INPUT);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: V3000 records are not read\n" + v3000);
  EXPECT_FALSE(std::filesystem::exists(out));

  // A name that does not fit the name buffer is refused, not cut.
  std::string longName = dir.Path() + "/" + std::string(300, 'n');
  EXPECT_EQ(RunMain({longName, out}), 13);
  EXPECT_EQ(std::string(gJNIStr).rfind("Error in Ormund: Can't open input file!\n", 0), 0u);
  EXPECT_EQ(RunMain({trees, longName}), 14);
  // Input name fits but its index name does not.
  std::string longInput = dir.Path() + "/" + std::string(252 - dir.Path().size(), 'i');
  WriteFile(longInput, ReadFile(trees));
  EXPECT_EQ(RunMain({longInput, out, "2", "2", "0"}), 15);
}

// first, last and mode are decimal numbers, given together: first from 1,
// last not below it, mode 0 to 2. Anything else is refused by the
// argument's name before the output is made.
TEST_F(Driver, ArgumentsAreChecked)
{
  struct Case {
    std::vector<std::string> numbers;
    const char *status;
  } cases[] = {
      {{"x", "y", "z"}, "Bad argument first: 'x'\nfirst is a whole number of 1 or more"},
      {{"0", "5", "0"}, "Bad argument first: '0'\nfirst is a whole number of 1 or more"},
      {{"2x", "5", "0"}, "Bad argument first: '2x'\nfirst is a whole number of 1 or more"},
      {{" 2", "5", "0"}, "Bad argument first: ' 2'\nfirst is a whole number of 1 or more"},
      {{"", "5", "0"}, "Bad argument first: ''\nfirst is a whole number of 1 or more"},
      {{"99999999999", "5", "0"}, "Bad argument first: '99999999999'\nfirst is a whole number of 1 or more"},
      {{"3", "2", "0"}, "Bad argument last: '2'\nlast is a whole number not below first (3)"},
      {{"1", "1.5", "0"}, "Bad argument last: '1.5'\nlast is a whole number not below first (1)"},
      {{"1", "2", "7"}, "Bad argument mode: '7'\nmode is 0, 1 or 2"},
      {{"1", "2", "-1"}, "Bad argument mode: '-1'\nmode is 0, 1 or 2"},
      {{"1", "2", "1 "}, "Bad argument mode: '1 '\nmode is 0, 1 or 2"},
      {{"1"}, "Missing argument: last\nfirst, last and mode are given together or not at all"},
      {{"1", "2"}, "Missing argument: mode\nfirst, last and mode are given together or not at all"},
      {{"1", "2", "0", "0"}, "Unexpected argument: '0'\nOrmund takes input, output, first, last and mode"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {trees, out};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    PresetStatus();
    EXPECT_EQ(RunMain(args), RUN_BAD_ARGUMENT) << c.status;
    EXPECT_EQ(std::string(gJNIStr), std::string("Error in Ormund: ") + c.status);
    EXPECT_FALSE(std::filesystem::exists(out)) << c.status;
  }
  EXPECT_EQ(RunMain({trees, out, "+2", "0002", "0"}), 0) << gJNIStr;
  EXPECT_EQ(Names(out), (std::vector<std::string>{"ethanol"}));

  // With an entry list: first within the list, entry numbers from 1.
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  std::filesystem::remove(out);
  {
    EntryList list({3, 1});
    EXPECT_EQ(RunMain({trees, out, "3", "3", "0"}), RUN_BAD_ARGUMENT);
    EXPECT_STREQ(gJNIStr, "Error in Ormund: Bad argument first: '3'\nthe entry list ends at position 2");
  }
  {
    EntryList list({3, 0});
    EXPECT_EQ(RunMain({trees, out, "1", "1", "0"}), RUN_BAD_ARGUMENT);
    EXPECT_STREQ(gJNIStr, "Error in Ormund: Bad argument entry list: '0'\nentries are numbered from 1");
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // An empty list asks for nothing and gets nothing.
  EntryList none({});
  EXPECT_EQ(RunMain({trees, out, "1", "5", "0"}), 0);
  EXPECT_EQ(ReadFile(out), "");
}

TEST_F(Driver, InputThatCannotBePositioned)
{
  // A pipe cannot seek: the index is found but the input cannot be moved.
  std::string fifo = dir.File("pipe.sdf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int keepOpen = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // so that opening it for reading does not block
  ASSERT_GE(keepOpen, 0);
  WriteFile(fifo + ".ind", std::string("\0\0\0\x10", 4));
  EXPECT_EQ(RunMain({fifo, out, "2", "2", "0"}), 17);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Can't position input file!\n" + fifo);
  {
    EntryList list({2});
    PresetStatus();
    EXPECT_EQ(RunMain({fifo, out, "1", "1", "0"}), 17) << "nor through an entry list";
    EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Can't position input file!\n" + fifo);
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  close(keepOpen);
}

TEST_F(Driver, EmptyInputAndNormalEnd)
{
  for (const char *text : {"", "\n  \n\t\n"}) {
    std::string empty = dir.File("empty.sdf");
    WriteFile(empty, text);
    std::filesystem::remove(out);
    EXPECT_EQ(RunMain({empty, out}), RUN_NO_ENTRY);
    EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Unexpected eof at begin of molecule\n" + empty);
    EXPECT_FALSE(std::filesystem::exists(out)) << "refused before the output is made";
  }

  PresetStatus();
  std::string single = dir.File("single.sdf");
  WriteFile(single, MolText("one", Carbons(3), ChainBonds(3), "M  END\n"));
  EXPECT_EQ(RunMain({single, out}), 0) << "running out of entries after some is the normal end";
  EXPECT_STREQ(gJNIStr, kDone);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"one"}));

  // A last entry cut short by the end of the file is reported, not lost.
  PresetStatus();
  std::string cut = dir.File("cut.sdf");
  WriteFile(cut, ReadFile(trees) + MolText("cut", Carbons(3), ChainBonds(3), "> <A>\nvalue\n"));
  EXPECT_EQ(RunMain({cut, out}), RUN_ENTRIES_REPORTED);
  EXPECT_STREQ(gJNIStr, "Error in Ormund: Can't read SDF entry no:      9\nUnexpected eof at end of molecule");
  EXPECT_EQ(Names(out), kTreeNames);
  // So is one cut short in its header, before its counts line; blank lines
  // after the last entry are no entry.
  for (const char *tail : {"cut", "cut\n", "cut\n  Ormund", "cut\n  Ormund\n\n", "\n\n  -ISIS-  \n"}) {
    PresetStatus();
    WriteFile(cut, ReadFile(trees) + tail);
    EXPECT_EQ(RunMain({cut, out}), RUN_ENTRIES_REPORTED) << tail;
    EXPECT_STREQ(gJNIStr, "Error in Ormund: Can't read SDF entry no:      9\nUnexpected eof at end of molecule") << tail;
    EXPECT_EQ(Names(out), kTreeNames) << tail;
  }
  PresetStatus();
  WriteFile(cut, ReadFile(trees) + "\n  \n\n");
  EXPECT_EQ(RunMain({cut, out}), 0);
  EXPECT_STREQ(gJNIStr, kDone);
  // Lines without any counts line are no entry at all (a SMILES file).
  std::filesystem::remove(out);
  std::string smiles = dir.File("drugs.smi");
  WriteFile(smiles, "CCO ethanol\nc1ccccc1 benzene\n");
  EXPECT_EQ(RunMain({smiles, out}), RUN_NO_ENTRY);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Unexpected eof at begin of molecule\n" + smiles);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// V3000 records among V2000 entries are reported by their number and
// skipped; the file is not refused.
TEST_F(Driver, V3000RecordsAmongOthersAreReported)
{
  std::string mixed = dir.File("mixed.sdf");
  WriteFile(mixed, kV3000 + MolText("after", Carbons(2), ChainBonds(2)) + kV3000);
  EXPECT_EQ(RunMain({mixed, out}), RUN_ENTRIES_REPORTED);
  EXPECT_STREQ(gJNIStr, "Error in Ormund: Can't read SDF entry no:      3\nV3000 records are not read");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"after"}));
  EXPECT_EQ(Headers(out), (std::vector<std::string>{"Entry 2"}));
}

// A bad entry is reported with its number and skipped; the run goes on, and
// the entries behind it keep their numbers.
TEST_F(Driver, BadEntriesAreReportedAndTheRunGoesOn)
{
  struct Case {
    const char *fixture, *status;
    std::vector<std::string> names, headers;
  } cases[] = {
      {"mixed.sdf", "Can't read SDF entry no:      2\nUnknown atomic element(s) in molecule",
       {"propane", "cubane", "ethanol"}, {"Entry 1", "Entry 3", "Entry 4"}},
      {"ferrocene.sdf", "Can't read SDF entry no:      2\nNumber of neighbour atoms exceeds 7",
       {"ethanol", "acetone"}, {"Entry 1", "Entry 3"}},
      // Blocks cut short and an entry without counts line; the last report wins.
      {"damaged.sdf", "Can't read SDF entry no:      6\nAtom block of molecule is incomplete or empty",
       {"propane", "ethanol", "acetone", "formaldehyde"}, {"Entry 1", "Entry 3", "Entry 5", "Entry 7"}},
  };
  for (const auto &c : cases) {
    PresetStatus();
    EXPECT_EQ(RunMain({DataPath(c.fixture), out}), RUN_ENTRIES_REPORTED) << c.fixture;
    EXPECT_EQ(std::string(gJNIStr), std::string("Error in Ormund: ") + c.status) << c.fixture;
    EXPECT_EQ(Names(out), c.names) << c.fixture;
    EXPECT_EQ(Headers(out), c.headers) << c.fixture;
  }

  // The same through an entry list: the bad entry is skipped, the next visited.
  std::string ferro = dir.File("ferrocene.sdf");
  WriteFile(ferro, ReadFile(DataPath("ferrocene.sdf")));
  ASSERT_EQ(CreateIndex(ferro.c_str()), 3);
  EntryList list({3, 2, 1});
  EXPECT_EQ(RunMain({ferro, out, "1", "3", "0"}), RUN_ENTRIES_REPORTED);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"acetone", "ethanol"}));
  EXPECT_EQ(Headers(out), (std::vector<std::string>{"Entry 1", "Entry 3"}));
}

TEST_F(Driver, OutputThatIsTheInputIsRefused)
{
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink(trees, dir.File("link.sdf"));
  std::filesystem::create_hard_link(trees, dir.File("hard.sdf"));
  const std::string original = ReadFile(trees);
  for (const std::string &alias : {trees, dir.Path() + "/./trees.sdf", dir.Path() + "/sub/../trees.sdf",
                                   dir.File("link.sdf"), dir.File("hard.sdf")}) {
    PresetStatus();
    EXPECT_EQ(RunMain({trees, alias}), 14) << alias;
    EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Output file is the input file!\n" + alias);
    EXPECT_EQ(ReadFile(trees), original) << alias;
  }
  // A copy is another file.
  std::string copy = dir.File("copy.sdf");
  WriteFile(copy, original);
  EXPECT_EQ(RunMain({trees, copy}), 0);

  // The index a run reads from is not its output either.
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  const std::string index = ReadFile(trees + ".ind");
  EXPECT_EQ(RunMain({trees, trees + ".ind", "2", "3", "0"}), 14);
  EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Output file is the index file!\n" + trees + ".ind");
  EXPECT_EQ(ReadFile(trees + ".ind"), index);
}

// The input's index is never written as the output, under any of its names
// and whether or not the run reads it: a run from entry 1 does not open the
// index, and an output written in its place would be taken for the index by
// the next run behind entry 1 (which builds it anew over that output). Where
// no index exists yet, its place is refused as well.
TEST_F(Driver, OutputThatIsTheIndexIsRefused)
{
  const std::string index = trees + ".ind", original = ReadFile(trees);
  std::filesystem::create_directory(dir.File("sub"));
  const std::vector<std::string> names = {index, dir.Path() + "/sub/../trees.sdf.ind", dir.File("link.ind"),
                                          dir.File("hard.ind")};
  std::vector<std::vector<std::string>> runs = {{}, {"1", "8", "0"}, {"1", "3", "1"}, {"2", "3", "0"}};
  ASSERT_EQ(CreateIndex(trees.c_str()), 8);
  std::filesystem::create_symlink(index, dir.File("link.ind"));
  std::filesystem::create_hard_link(index, dir.File("hard.ind"));
  const std::string slots = ReadFile(index);
  for (const auto &name : names)
    for (const auto &range : runs) {
      std::vector<std::string> args = {trees, name};
      args.insert(args.end(), range.begin(), range.end());
      SCOPED_TRACE(name + (range.empty() ? "" : " from entry " + range[0]));
      PresetStatus();
      EXPECT_EQ(RunMain(args), RUN_NO_OUTPUT);
      EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Output file is the index file!\n" + name);
      EXPECT_EQ(ReadFile(index), slots);
      EXPECT_EQ(ReadFile(trees), original);
    }

  // No index yet: the output may not take its place, also through a link
  // that does not lead to a file yet; the run builds no index either.
  std::filesystem::remove(index);
  std::filesystem::remove(dir.File("link.ind"));
  std::filesystem::create_symlink(index, dir.File("link.ind"));
  for (const std::string &name : {index, dir.Path() + "/sub/../trees.sdf.ind", dir.File("link.ind")}) {
    SCOPED_TRACE(name);
    PresetStatus();
    EXPECT_EQ(RunMain({trees, name}), RUN_NO_OUTPUT);
    EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Output file is the index file!\n" + name);
    EXPECT_FALSE(std::filesystem::exists(index));
  }
  // An index name that leads to the output (a link left by an earlier
  // run): the output is refused as the index and stays as it was, also in a
  // run that would build the index.
  const std::string kept = dir.File("kept.sdf");
  WriteFile(kept, "kept");
  std::filesystem::create_symlink(kept, index);
  for (const char *first : {"1", "2"}) {
    PresetStatus();
    EXPECT_EQ(RunMain({trees, kept, first, "3", "0"}), RUN_NO_OUTPUT) << first;
    EXPECT_EQ(ReadFile(kept), "kept") << first;
  }
  std::filesystem::remove(index);
  // The index of another file is an output like any other.
  EXPECT_EQ(RunMain({trees, dir.File("other.sdf.ind")}), 0);
  EXPECT_EQ(Names(dir.File("other.sdf.ind")), kTreeNames);
}

// An index name that is a link to the input (symbolic or hard) is the input
// itself: reading offsets from it, or building it anew, would empty the
// input. The run is refused before anything is written or built.
TEST_F(Driver, IndexThatIsTheInputIsRefused)
{
  const std::string original = ReadFile(trees), index = trees + ".ind";
  for (bool hard : {false, true}) {
    if (hard)
      std::filesystem::create_hard_link(trees, index);
    else
      std::filesystem::create_symlink(trees, index);
    for (bool list : {false, true}) {
      SCOPED_TRACE(std::string(hard ? "hard link" : "symbolic link") + (list ? ", entry list" : ", range"));
      std::unique_ptr<EntryList> entries(list ? new EntryList({2, 1}) : nullptr);
      PresetStatus();
      EXPECT_EQ(RunMain({trees, out, list ? "1" : "2", "2", "1"}), RUN_NO_INDEX);
      EXPECT_EQ(std::string(gJNIStr), "Error in Ormund: Index file is the input file!\n" + index);
      EXPECT_EQ(ReadFile(trees), original);
      EXPECT_FALSE(std::filesystem::exists(out)) << "no output made";
    }
    // From entry 1 the index is not used: the run goes on as usual.
    EXPECT_EQ(RunMain({trees, out}), 0);
    EXPECT_EQ(ReadFile(trees), original);
    std::filesystem::remove(out);
    std::filesystem::remove(index);
  }
}

TEST_F(Driver, WriteErrorStopsTheRunWithItsCode)
{
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A small output fails when it is closed, a large one at its first full buffer.
  for (const char *fixture : {"trees.sdf", "real_molecules.sdf"})
    for (const char *mode : {"0", "1"}) {
      PresetStatus();
      EXPECT_EQ(RunMain({DataPath(fixture), "/dev/full", "1", "100000", mode}), RUN_WRITE_FAILED) << fixture;
      EXPECT_STREQ(gJNIStr, "Error in Ormund: Can't write to output file!\n/dev/full") << fixture;
    }
}

TEST_F(Driver, LayoutFailureIsWrittenWithItsMessage)
{
  std::string ring = dir.File("ring.sdf");
  WriteFile(ring, ReadFile(DataPath("cubane.sdf")) + ReadFile(trees));
  EXPECT_EQ(RunMain({ring, out, "1", "2", "0"}), RUN_ENTRIES_REPORTED) << "written, but not laid out";
  EXPECT_STREQ(gJNIStr, kDone) << "a layout failure does not change the status text";
  std::vector<std::string> lines = Lines(ReadFile(out));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Entry 1");
  EXPECT_EQ(lines[2], "Can't simplify complex ring system");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"cubane", "propane"}));
}

TEST_F(Driver, RewriteModesKeepCoordinates)
{
  std::string in = dir.File("in.sdf");
  WriteFile(in, MolText("zz", {{"C", 0, 0, 0, 1.5}, {"C", 0, 1, 0, -2.0}}, {{1, 2, 1}}) +
                    ReadFile(DataPath("benzene.sdf")));
  EXPECT_EQ(RunMain({in, out, "1", "2", "1"}), 0);
  std::string text = ReadFile(out);
  EXPECT_NE(text.find("    0.0000    0.0000    1.5000 C "), std::string::npos) << text;
  EXPECT_NE(text.find("    1.0000    0.0000   -2.0000 C "), std::string::npos);
  EXPECT_NE(text.find("  1  2  2  0  0\n"), std::string::npos) << "mode 1 leaves the side codes";

  std::string out2 = dir.File("out2.sdf");
  EXPECT_EQ(RunMain({in, out2, "1", "2", "2"}), 0);
  std::string drawn = ReadFile(out2);
  EXPECT_EQ(drawn.find("  1  2  2  0  0\n"), std::string::npos) << "mode 2 sets the drawing codes";

  // Laid out (mode 0): z is always 0.
  std::string out3 = dir.File("out3.sdf");
  RunMain({in, out3, "1", "1", "0"});
  EXPECT_EQ(ReadFile(out3).find("1.5000 C"), std::string::npos);
}

TEST(ShowDialog, ServerModeStatusText)
{
  gServer = 1;
  struct Case {
    int16_t kind;
    const char *text, *detail;
    long a, b;
    const char *status;
  } cases[] = {
      {DIALOG_ERROR, "Can't open input file!", "in.sdf", 0, 0, "Error in Ormund: Can't open input file!\nin.sdf"},
      {DIALOG_ERROR, "plain", "", 0, 0, "Error in Ormund: plain"},
      {DIALOG_INFO, "", "Calculating", 0, 0, "Error in Ormund: \nCalculating"},
      {DIALOG_REPORT, "Layout", "detail", 42, 0, "Error in Ormund: Layout reports and error !\ndetail   42"},
      {DIALOG_NUMBER, "Can't read SDF entry no: ", "why", 3, 0, "Error in Ormund: Can't read SDF entry no:      3\nwhy"},
      {DIALOG_SUMMARY, "\nEntries in file: ", "Entries calculated or rewritten: ", 10, 9,
       "Error in Ormund: \nEntries in file:     10\nEntries calculated or rewritten:      9"},
      {99, "t", "d", 0, 0, "Error in Ormund: Unknown dialog type: t\nd"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ShowDialog(c.kind, c.text, c.detail, c.a, c.b), 1);
    EXPECT_STREQ(gJNIStr, c.status);
  }
  // The last message wins; long texts are cut to the buffer.
  ShowDialog(DIALOG_ERROR, "first", "", 0, 0);
  ShowDialog(DIALOG_ERROR, "second", "", 0, 0);
  EXPECT_STREQ(gJNIStr, "Error in Ormund: second");
  std::string longText(1000, 'x');
  ShowDialog(DIALOG_ERROR, longText.c_str(), longText.c_str(), 0, 0);
  EXPECT_EQ(strlen(gJNIStr), 255u);
}

TEST(ShowDialog, ConsoleOutput)
{
  uint8_t saved = gServer;
  gServer = 0;
  testing::internal::CaptureStdout();
  ShowDialog(DIALOG_ERROR, "Can't open output file!", "x.sdf", 0, 0);
  ShowDialog(DIALOG_INFO, "Ormund terminated", "", 0, 0);
  std::string out = testing::internal::GetCapturedStdout();
  gServer = saved;
  EXPECT_EQ(out, "\a\nCan't open output file!\nx.sdf\n\n\nOrmund terminated\n\n");
}

TEST(Messages, ReaderAndLayoutTables)
{
  struct Case {
    uint8_t code;
    const char *reader, *layout;
  } cases[] = {
      {1, "Not enough memory to read SD-file", "Not enough memory to calculate coordinates"},
      {2, "Number of atoms or bonds exceeds 255", "Can't simplify complex ring system"},
      {3, "Number of neighbour atoms exceeds 7", "Number of cycles exceeds 199"},
      {4, "Unknown atomic element(s) in molecule", "Number of ring bonds exceeds 95"},
      {5, "V3000 records are not read", "Too complex ring system (>47)"},
      {6, "Reading SD-file. Code: 6", "Number of reduced cycles exceeds 111"},
      {7, "Can't read floating value in SD-file", "Number of attached cycles exceeds 15"},
      {8, "Atom block of molecule is incomplete or empty", "Number of spanning cycles exceeds 23"},
      {9, "Bond block of molecule is incomplete or empty", "Too much cycle information (>1999)"},
      {10, "Can't prune protons of molecule", "Too complex ring system (overflow)"},
      {11, "Unexpected eof at end of molecule", "In 2D calculation. Code: 11"},
      {12, "Unexpected eof at begin of molecule", "In 2D calculation. Code: 12"},
      {13, "Reading SD-file. Code: 13", "Number of neighbour atoms exceeds 7"},
      {255, "Reading SD-file. Code: 255", "In 2D calculation. Code: 255"},
  };
  for (const auto &c : cases) {
    char buf[MSGSIZE];
    GetSDFErrStr(c.code, buf, sizeof buf);
    EXPECT_STREQ(buf, c.reader);
    GetCoordiErrStr(c.code, buf, sizeof buf);
    EXPECT_STREQ(buf, c.layout);
  }
}
