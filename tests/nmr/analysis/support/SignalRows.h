// Signal rows for the analysis tests: the rows an analysis's lists give, and
// their comparison with the expected rows.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "nmr/analysis/SignalTable.h"

namespace nmrtest {

struct SignalRow {
    double shift;
    int nuclei;
    int pattern;
};

inline std::ostream& operator<<(std::ostream& out, const SignalRow& r)
{
    return out << "{" << r.shift << ", " << r.nuclei << ", " << r.pattern << "}";
}

// The rows of the signal table of the lists; method 0 (1H) or 1 (13C).
inline std::vector<SignalRow> RowsOf(const nmr::analysis::ShiftLists& lists, int method)
{
    nmr::analysis::SignalTable table;
    EXPECT_EQ(nmr::analysis::FillSignalTable(lists, method, table), nmr::NmrErrorCode::Success);
    std::vector<SignalRow> rows;
    for (std::size_t i = 0; i < table.Rows(); ++i) rows.push_back({table.shifts[i], table.nNuclei[i], table.pattern[i]});
    return rows;
}

// The rows match the expected ones in order: shift within the tolerance
// (ppm), nuclei and pattern equal.
inline void ExpectRows(const std::vector<SignalRow>& rows, const std::vector<SignalRow>& expected, double tolerance)
{
    ASSERT_EQ(rows.size(), expected.size()) << testing::PrintToString(rows);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(rows[i].shift, expected[i].shift, tolerance) << "row " << i << " " << testing::PrintToString(rows);
        EXPECT_EQ(rows[i].nuclei, expected[i].nuclei) << "row " << i << " " << testing::PrintToString(rows);
        EXPECT_EQ(rows[i].pattern, expected[i].pattern) << "row " << i << " " << testing::PrintToString(rows);
    }
}

}  // namespace nmrtest
