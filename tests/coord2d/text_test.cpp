// Text routines: line termination, first word, path separators.
#include "OrmundTestUtil.h"

#include <cstring>

// Checks three text routines on literal inputs: two return whether the text fitted the given size,
// and the third rewrites a path in place.
TEST(TerminateStr, CutsAtLineEndOrSize)
{
  char out[16];
  EXPECT_TRUE(TerminateStr(out, "abc\r\n", 10));
  EXPECT_STREQ(out, "abc");
  // Size counts the terminator: 8 leaves seven letters, and false reports the cut.
  EXPECT_FALSE(TerminateStr(out, "abcdefghijkl", 8));
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_TRUE(TerminateStr(out, "", 8));
  EXPECT_STREQ(out, "");
  char same[] = "line\nrest";
  EXPECT_TRUE(TerminateStr(same, same, (int32_t)sizeof same));
  EXPECT_STREQ(same, "line");
}

TEST(FirstWordStr, SkipsBlanksAndStopsAtSeparators)
{
  struct Case {
    const char *source;
    // Skipped blanks use up size too: with 6, two blanks leave "abcd", not five letters.
    int16_t size;
    bool result;
    const char *word;
  } cases[] = {
      {"  <name> (1)\n", 64, true, "<name>"},
      {"\tEND", 64, true, "END"},
      {"   ", 64, true, ""},
      {"abcdefgh", 5, false, "abcd"},
      {"  abcdefgh", 6, false, "abcd"},
  };
  for (const auto &c : cases) {
    // Holds the largest size in the table, 64.
    char out[64];
    EXPECT_EQ(FirstWordStr(out, c.source, c.size), c.result) << c.source;
    EXPECT_STREQ(out, c.word) << c.source;
  }
  char same[] = "  word rest";
  FirstWordStr(same, same, (int16_t)sizeof same);
  EXPECT_STREQ(same, "word");
}

TEST(ConvertDelimiters, TurnsBackslashesIntoSlashes)
{
  // A writable array, since the conversion changes the characters themselves.
  char path[] = "C:\\data\\run 1\\in.sdf";
  ConvertDelimiters(path);
  EXPECT_STREQ(path, "C:/data/run 1/in.sdf");
  char unix_path[] = "/tmp/a.sdf";
  ConvertDelimiters(unix_path);
  EXPECT_STREQ(unix_path, "/tmp/a.sdf");
}
