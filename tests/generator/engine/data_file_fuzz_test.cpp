// Damaged data-file lines never crash the reader or its constraint parsers:
// each line is accepted or refused with a message, and the run state they
// build is released cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "../ModelState.h"
#include "DataFileReader.h"
#include "TestFiles.h"

namespace {

const char* const kLines[] = {
    "Molecular formula: C6H6", "New element: P 5", "Fragments: f.mol", "Number of single bonds to add: 3",
    "Double bonds: MIN: 1, MAX: 2", "Triple bonds: MAX: 0", "Atom: C H: 3, SP: 3, MIN: 1, MAX: 2",
    "Proton: vinyl MIN: 1", "Rings: MIN: 1", "Cycles: MIN: 1, MAX: 3", "CSizes: MIN: 1, MINSIZE: 5, MAXSIZE: 6",
    "Substructures: q.mol MIN: 1", "Topological symmetry: MIN: 2", "Cycle atom tag: 3 MIN: 1, MINSIZE: 5",
    "Branch atom tag: 4 F: C2H5, MIN: 1", "Vicinal hydrogen atom tag: 1 MIN: 1",
    "Alfa-beta unsaturation atom tag: 2 MAX: 1", "Internal unsaturation atom tag: 7",
    "Neighboring atom tag: 5 (C N), B: 2, H: 1, SP: 2, MIN: 1", "Fixed bond: 1 2", "Strain 1", "Strain 7: 5",
};

std::string Damage(std::mt19937& random) {
    std::string line = kLines[random() % (sizeof kLines / sizeof kLines[0])];
    const char alphabet[] = " ,:()-0123456789xMINAXHSPFf\t";
    int edits = static_cast<int>(random() % 5);
    for (int e = 0; e < edits; ++e) {
        size_t at = random() % (line.size() + 1);
        switch (random() % 4) {
            case 0:
                if (at < line.size()) line[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                line.erase(at, random() % 6);
                break;
            case 2:
                line.insert(at, std::string(random() % 40, alphabet[random() % (sizeof alphabet - 1)]));
                break;
            default:
                line.insert(at, std::to_string(static_cast<int>(random())));
                break;
        }
    }
    return line;
}

using DataFileFuzzTest = RunStateTest;

TEST_F(DataFileFuzzTest, DamagedLinesAreAcceptedOrRefused) {
    std::mt19937 random(2026);
    std::string path = testfiles::TestTempDir() + "qv_datafuzz_" + std::to_string(getpid()) + ".dat";
    for (int round = 0; round < 10000; ++round) {
        ResetRunState();
        {
            std::ofstream out(path);
            for (int l = 0; l < 4; ++l) out << Damage(random) << "\n";
        }
        DataFileSettings settings;
        std::string name = path;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int result = ReadDataFile(name, settings);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        // A refused line always says why.
        if (result == 0) {
            EXPECT_NE(err.find("**Error**"), std::string::npos) << "round " << round;
        }
    }
    std::remove(path.c_str());
}

}  // namespace
