// Offset index of SD files.
#include "OrmundTestUtil.h"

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

// Offsets just behind every line that is exactly "$$$$" (CR allowed).
std::vector<uint32_t> SeparatorEnds(const std::string &text)
{
  std::vector<uint32_t> ends;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    std::string line = text.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line == "$$$$") ends.push_back((uint32_t)end);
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
      {"long line", "a\n" + long_line + "\n$$$$\n", 1},
      {"last separator without line end", "a\n$$$$\nb\n$$$$", 2},
      {"nothing", "a\nb\n", 0},
      {"NUL bytes before a separator", std::string("a\0b\n$$$$\nc\0\n$$$$\n", 17), 2},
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
  // A name whose index name would not fit is refused, not cut.
  std::string longName = dir.Path() + "/" + std::string(252 - dir.Path().size(), 'a');
  WriteFile(longName, "$$$$\n");
  EXPECT_EQ(CreateIndex(longName.c_str()), INDEX_NO_INDEX);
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
