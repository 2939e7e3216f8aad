// Integers of the data file: sign, base prefix, unchanged on failure, and the
// stream left right after the number.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "DataInteger.h"

namespace {

struct IntegerCase {
    const char* text;
    bool read;
    int value;       // expected value (the preset when nothing is read)
    const char* rest;  // what the stream still holds afterwards
};

TEST(DataIntegerTest, ReadsLikePercentI) {
    const IntegerCase cases[] = {
        {"42", true, 42, ""},
        {"  \t-17 x", true, -17, " x"},
        {"+5", true, 5, ""},
        {"010", true, 8, ""},
        {"08", true, 0, "8"},
        {"0x1F,", true, 31, ","},
        {"0X10", true, 16, ""},
        {"0xg", true, 0, "xg"},
        {"0x", true, 0, "x"},
        {"0", true, 0, ""},
        {"-010", true, -8, ""},
        {"12abc", true, 12, "abc"},
        {"abc", false, -100, "abc"},
        {"", false, -100, ""},
        {"   ", false, -100, ""},
        {"-", false, -100, "-"},
        {"- 5", false, -100, "- 5"},
        {"+x", false, -100, "+x"},
        {"99999999999", true, INT_MAX, ""},
        {"-99999999999", true, INT_MIN, ""},
        {"0xFFFFFFFFFF", true, INT_MAX, ""},
    };
    for (const IntegerCase& c : cases) {
        std::istringstream in(c.text);
        int value = -100;
        EXPECT_EQ(ReadDataInteger(in, value), c.read) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        std::string rest;
        in.clear();
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest) << '"' << c.text << '"';
    }
}

TEST(DataIntegerTest, ReadsSeveralNumbersInARow) {
    std::istringstream in("3 0x4 05 x");
    int a = 0, b = 0, c = 0, d = 77;
    EXPECT_TRUE(ReadDataInteger(in, a));
    EXPECT_TRUE(ReadDataInteger(in, b));
    EXPECT_TRUE(ReadDataInteger(in, c));
    EXPECT_FALSE(ReadDataInteger(in, d));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(d, 77);
}

}  // namespace
