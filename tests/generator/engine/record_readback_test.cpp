// Every record the generator writes is read back by the molfile readers of
// the toolkit itself: the input reader (as an SD record) and the
// substructure-search library, where each structure occurs in itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../ModelState.h"
#include "../ProgramRun.h"
#include "Exceptions.h"
#include "search/SubStructureSearch.h"

namespace {

std::vector<std::vector<std::string>> Records(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> records(1);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "$$$$") {
            records.emplace_back();
            continue;
        }
        records.back().push_back(line);
    }
    records.pop_back();
    return records;
}

TEST(RecordReadbackTest, GeneratedRecordsAreReadBack) {
    std::string dir = testing::TempDir() + "qv_readback_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << HeavyAtomMolfile({"C", "C", "C", "C", "N", "O"});
    std::ofstream(dir + "/run.dat") << "Molecular formula: C4H7N1O1\nFragments: frag.mol\n";
    int exitCode = -1;
    RunQuorvane(dir, "run.dat out.sd", &exitCode);
    ASSERT_EQ(exitCode, 0);
    auto records = Records(dir + "/out.sd");
    ASSERT_GT(records.size(), 100u);
    for (size_t r = 0; r < records.size(); ++r) {
        // The record as written: an empty first line, the program line, an
        // empty comment line, the counts line, atoms, bonds, M  END, and an
        // empty line before $$$$.
        auto& lines = records[r];
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[1], "Quorvane Output File");
        EXPECT_EQ(lines.back(), "");
        lines.pop_back();
        EXPECT_EQ(lines.back(), "M  END");
        ResetRunState();
        RecordLines text(lines);
        try {
            new ZeroFragment(text.lines);
        } catch (Exception& e) {
            ADD_FAILURE() << "record " << r << ": " << e.what();
        }
        ResetRunState();
        int atoms = std::stoi(lines[3].substr(0, 3)), bonds = std::stoi(lines[3].substr(3, 3));
        std::vector<const char*> raw;
        for (auto& l : lines) raw.push_back(l.c_str());
        testing::internal::CaptureStdout();
        int found = SubStructureSearch(atoms, bonds, raw.data(), static_cast<int>(raw.size()), atoms, bonds, raw.data(),
                                       static_cast<int>(raw.size()));
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_GE(found, 1) << "record " << r << ": " << said;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
