// Damaged molfile text never makes the input reader read or write out of
// bounds: every read either succeeds or throws one of the error classes, and
// a failed read leaves the run state as it found it.
#include <gtest/gtest.h>

#include <random>

#include "../ModelState.h"
#include "Exceptions.h"

namespace {

const std::vector<std::string> kValid = {
    "acetaldehyde oxime-ish", "  test", "",
    "  5  4  0  0  0  0  0  0  0  0999 V2000",
    "    0.0000    0.0000    0.0000 C   0  0  0  4  0  0  0  0  0  0  0  0",
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
    "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0",
    "    0.0000    0.0000    0.0000 O   0  0  0  2  0  0  0  0  0  0  0  0",
    "    0.0000    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0",
    "  1  2  1  0", "  2  3  2  0", "  3  4  1  0", "  2  5  1  0", "M  END"};

std::vector<std::string> Damage(std::mt19937& random) {
    std::vector<std::string> lines = kValid;
    const char alphabet[] = " 0123456789-+.xCNOH\t";
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t l = random() % lines.size();
        std::string& line = lines[l];
        switch (random() % 5) {
            case 0:  // change a character
                if (!line.empty()) line[random() % line.size()] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:  // cut the line
                line.resize(line.empty() ? 0 : random() % line.size());
                break;
            case 2:  // drop the line
                lines.erase(lines.begin() + static_cast<long>(l));
                if (lines.empty()) lines.push_back("");
                break;
            case 3:  // repeat the line
                lines.insert(lines.begin() + static_cast<long>(l), line);
                break;
            default:  // a big number in a random place
                line.insert(random() % (line.size() + 1), std::to_string(random()));
                break;
        }
    }
    return lines;
}

using ReaderFuzzTest = RunStateTest;

TEST_F(ReaderFuzzTest, DamagedRecordsFailCleanly) {
    // As in the SD filter: an element without a valence makes the record
    // unreadable instead of ending the process.
    bEditorMode = true;
    std::mt19937 random(12345);
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        ResetRunState();
        RecordLines record(Damage(random));
        try {
            auto* z = new ZeroFragment(record.lines);
            ASSERT_EQ(iNumberOfFragments, 1);
            EXPECT_EQ(ppFragments[0], z);
            ++accepted;
        } catch (Exception&) {
            EXPECT_EQ(iNumberOfFragments, 0) << "round " << round;
            EXPECT_EQ(iNumberOfBonds, 0) << "round " << round;
        }
    }
    bEditorMode = false;
    // Some damage leaves a readable record.
    EXPECT_GT(accepted, 0);
}

}  // namespace
