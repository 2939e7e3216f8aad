// The one reader of V2000 integer columns, which the fragments and record
// reader, the substructure search and the substructure constraint share.
#include <gtest/gtest.h>

#include <string>

#include "MolfileColumns.h"

namespace {

TEST(MolfileColumns, FieldsAreReadByTheirColumnsOnly) {
    const struct {
        const char* line;
        size_t col, width;
        bool digits;
        int value;
    } cases[] = {
        {"  6  5  0", 0, 3, true, 6},
        {"  6  5  0", 3, 3, true, 5},
        {"123456", 0, 3, true, 123},    // a full field runs into the next one
        {"123456", 3, 3, true, 456},
        {" -1", 0, 3, true, -1},
        {" +7", 0, 3, true, 7},
        {"\t12", 0, 3, true, 12},       // a tab pads like a blank
        {"1 23", 0, 3, true, 1},        // the field ends at the first other character
        {"1 23", 3, 3, true, 3},
        {"   ", 0, 3, false, 0},
        {"  -", 0, 3, false, 0},
        {" x1", 0, 3, false, 0},
        {"  6", 3, 3, false, 0},        // beyond the end of the line
        {"  6  1", 4, 3, true, 1},      // a short last field
        {"", 0, 3, false, 0},
    };
    for (const auto& c : cases) {
        int value = -99;
        EXPECT_EQ(ReadColumnInt(c.line, c.col, c.width, value), c.digits) << '"' << c.line << "\" at " << c.col;
        // A field without digits leaves the value alone.
        EXPECT_EQ(value, c.digits ? c.value : -99) << '"' << c.line << "\" at " << c.col;
        EXPECT_EQ(ColumnIntOrZero(c.line, c.col, c.width), c.value) << '"' << c.line << "\" at " << c.col;
    }
}

}  // namespace
