// Offset index of SD files.
#include "OrmundTestUtil.h"

#include <cstring>

using namespace ormund_test;

namespace {

std::vector<uint32_t> Slots(const std::string &indexPath)
{
  std::string bytes = ReadFile(indexPath);
  std::vector<uint32_t> slots;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    auto b = [&](size_t k) { return (uint32_t)(unsigned char)bytes[i + k]; };
    slots.push_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
  }
  EXPECT_EQ(bytes.size() % 4, 0u);
  return slots;
}

// Offsets just behind every separator line: "$$$$" with blanks or tabs
// before it and white space behind it.
std::vector<uint32_t> SeparatorEnds(const std::string &text)
{
  std::vector<uint32_t> ends;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    while (!line.empty() && strchr(" \t\r\v\f", line.back()) != nullptr && line.back() != '\0') line.pop_back();
    size_t lead = line.find_first_not_of(" \t");
    if (lead != std::string::npos && line.substr(lead) == "$$$$") ends.push_back((uint32_t)end);
    pos = end;
  }
  return ends;
}

}  // namespace

TEST(CreateIndex, SlotsFollowTheSeparators)
{
  ScratchDir dir;
  std::string long_line(500, 'x');
  long_line.replace(127, 4, "$$$$");  // a separator-like piece inside a long line
  struct Case {
    const char *what;
    std::string text;
    int32_t count;
  } cases[] = {
      {"fixture", ReadFile(DataPath("trees.sdf")), 8},
      {"crlf separators", "a\r\n$$$$\r\nb\r\n$$$$\r\n", 2},
      {"separator with more behind it", "a\n$$$$ x\n$$$$x\nb\n$$$$\n", 1},
      {"separators with blanks and tabs", "a\n  $$$$\nb\n$$$$ \t\r\nc\n\t$$$$\n", 3},
      {"not separators", "a\n$$$$$\n$$ $$\n\r$$$$\nx$$$$\n$$$\n", 0},
      {"blanks behind a separator beyond any line buffer", "a\n$$$$" + std::string(300, ' ') + "\n", 1},
      {"a word behind blanks beyond any line buffer", "a\n$$$$" + std::string(300, ' ') + "x\n", 0},
      {"long line", "a\n" + long_line + "\n$$$$\n", 1},
      {"last separator without line end", "a\n$$$$\nb\n$$$$", 2},
      {"nothing", "a\nb\n", 0},
      {"NUL bytes before a separator", std::string("a\0b\n$$$$\nc\0\n$$$$\n", 17), 2},
      {"a NUL byte behind the dollars", std::string("a\n$$$$\0\n", 8), 0},
  };
  for (const auto &c : cases) {
    std::string sd = dir.File("in.sdf");
    WriteFile(sd, c.text);
    EXPECT_EQ(CreateIndex(sd.c_str()), c.count) << c.what;
    std::vector<uint32_t> expect = SeparatorEnds(c.text);
    EXPECT_EQ(Slots(sd + ".ind"), expect) << c.what;
  }
}

TEST(CreateIndex, SingleEntryWithoutSeparator)
{
  ScratchDir dir;
  for (const char *end : {"M  END\n", "M END\n", "M  END"}) {
    std::string sd = dir.File("one.sdf");
    std::string text = MolText("m", Carbons(2), ChainBonds(2), end);
    WriteFile(sd, text);
    EXPECT_EQ(CreateIndex(sd.c_str()), 1) << end;
    EXPECT_EQ(Slots(sd + ".ind"), std::vector<uint32_t>{(uint32_t)text.size()}) << end;
  }
}

TEST(CreateIndex, Failures)
{
  ScratchDir dir;
  EXPECT_EQ(CreateIndex(dir.File("missing.sdf").c_str()), INDEX_NO_SDFILE);
  std::string sd = dir.File("in.sdf");
  WriteFile(sd, "$$$$\n");
  std::filesystem::create_directory(sd + ".ind");  // the index cannot be created
  EXPECT_EQ(CreateIndex(sd.c_str()), INDEX_NO_INDEX);
  // A folder is no SD file: no index is made for it.
  std::string folder = dir.File("folder.sdf");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(CreateIndex(folder.c_str()), INDEX_NO_SDFILE);
  EXPECT_FALSE(std::filesystem::exists(folder + ".ind"));
  // A name whose index name would not fit is refused, not cut.
  std::string longName = dir.Path() + "/" + std::string(252 - dir.Path().size(), 'a');
  WriteFile(longName, "$$$$\n");
  EXPECT_EQ(CreateIndex(longName.c_str()), INDEX_NO_INDEX);
}

// An index name that is a link to the SD file itself (symbolic or hard) is
// not written: creating the index would empty the SD file.
TEST(CreateIndex, IndexThatIsTheSDFileIsNotWritten)
{
  ScratchDir dir;
  std::string sd = dir.File("in.sdf");
  const std::string text = ReadFile(DataPath("trees.sdf"));
  WriteFile(sd, text);
  for (bool hard : {false, true}) {
    if (hard)
      std::filesystem::create_hard_link(sd, sd + ".ind");
    else
      std::filesystem::create_symlink(sd, sd + ".ind");
    EXPECT_EQ(CreateIndex(sd.c_str()), INDEX_NO_INDEX) << (hard ? "hard link" : "symbolic link");
    EXPECT_EQ(ReadFile(sd), text);
    EXPECT_TRUE(std::filesystem::exists(sd + ".ind")) << "the link stays";
    std::filesystem::remove(sd + ".ind");
  }
  // A link to another file is written through, as any index name.
  std::string other = dir.File("other.bin");
  WriteFile(other, "old");
  std::filesystem::create_symlink(other, sd + ".ind");
  EXPECT_EQ(CreateIndex(sd.c_str()), 8);
  EXPECT_EQ(ReadFile(other).size(), 32u);
}

TEST(ReadOneIndex, OffsetsOfEntries)
{
  ScratchDir dir;
  std::string sd = dir.File("in.sdf");
  std::string text = ReadFile(DataPath("trees.sdf"));
  WriteFile(sd, text);
  ASSERT_EQ(CreateIndex(sd.c_str()), 8);
  FILE *ind = fopen((sd + ".ind").c_str(), "r");
  ASSERT_NE(ind, nullptr);
  std::vector<uint32_t> ends = SeparatorEnds(text);
  EXPECT_EQ(ReadOneIndex(ind, 1), 0);
  EXPECT_EQ(ReadOneIndex(ind, -5), 0);
  for (int n = 2; n <= 9; n++) EXPECT_EQ(ReadOneIndex(ind, n), (int64_t)ends[n - 2]) << n;
  EXPECT_EQ(ReadOneIndex(ind, 10), -1);
  EXPECT_EQ(ReadOneIndex(ind, INT32_MAX), -1);
  fclose(ind);
}

// The reader ends its entries at the lines the index counts, whatever form
// the separator lines take: read one after the other, or each from its
// slot, the entries are the same.
TEST(CreateIndex, EntriesAreThoseTheReaderReads)
{
  ScratchDir dir;
  auto entry = [](int k) {
    std::string title = "e";
    title += std::to_string(k);  // (not "e" + ...: g++ 12 warns wrongly of overlapping copies there)
    return MolText(title, Carbons(2), ChainBonds(2), "M  END\n");
  };
  for (const std::string line : {"$$$$", "  $$$$", "\t$$$$", "$$$$ ", "$$$$\t\r", " \t$$$$  \t ", "$$$$$", "$$ $$",
                                  "x$$$$", "$$$$ x", "\r$$$$", "$$$"}) {
    SCOPED_TRACE("'" + line + "'");
    std::string sd = dir.File("in.sdf");
    WriteFile(sd, entry(1) + line + "\n" + entry(2) + "$$$$\n" + entry(3) + line + "\n" + entry(4) + "$$$$\n");
    const int32_t count = CreateIndex(sd.c_str());
    EXPECT_EQ(count, IsSeparatorText(line.data(), line.size()) ? 4 : 2);
    FILE *fp = fopen(sd.c_str(), "r");
    FILE *ind = fopen((sd + ".ind").c_str(), "r");
    ASSERT_TRUE(fp != nullptr && ind != nullptr);
    std::vector<std::string> names;
    for (;;) {
      Table t;
      uint8_t code = ReadSDF(fp, t.ct, 0);
      if (code == SDF_EOF_BEFORE_ENTRY) break;
      ASSERT_EQ(code, SDF_OK);
      names.push_back(t->name);
    }
    EXPECT_EQ((int32_t)names.size(), count);
    for (int32_t n = 2; n <= count; n++) {
      int64_t offset = ReadOneIndex(ind, n);
      ASSERT_GE(offset, 0);
      ASSERT_EQ(fseeko(fp, offset, SEEK_SET), 0);
      Table t;
      ASSERT_EQ(ReadSDF(fp, t.ct, 0), SDF_OK) << n;
      EXPECT_EQ(std::string(t->name), names[n - 1]) << n;
    }
    fclose(ind);
    fclose(fp);
  }
}

// An offset fits its SD file when it lies right behind a separator line or
// at the file's end; offsets of an older state of the file do not.
TEST(IndexOffsetStartsEntry, OffsetsBehindSeparators)
{
  ScratchDir dir;
  std::string sd = dir.File("in.sdf");
  const std::string text = "a\nb\n  $$$$ \r\nc\n$$$$\n" + std::string(600, ' ') + "$$$$\nd\n";
  WriteFile(sd, text);
  std::vector<uint32_t> ends = SeparatorEnds(text);
  ASSERT_EQ(ends.size(), 3u);
  FILE *fp = fopen(sd.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  for (int64_t offset = -1; offset <= (int64_t)text.size() + 1; offset++) {
    bool expected = offset == 0 || offset == (int64_t)text.size() ||
                    std::find(ends.begin(), ends.end(), (uint32_t)offset) != ends.end();
    EXPECT_EQ(IndexOffsetStartsEntry(fp, offset), expected) << offset;
  }
  fclose(fp);
}
