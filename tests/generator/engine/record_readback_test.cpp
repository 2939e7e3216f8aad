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
#include "TestFiles.h"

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
    std::string dir = testfiles::TestTempDir() + "qv_readback_" + std::to_string(getpid());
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

namespace {

// Hydrogens of a record as another program counts them: the valence field
// when it is given, else the element's lowest usual valence that holds the
// atom's bonds (phosphorus 3 or 5).
int ImpliedHydrogens(const std::vector<std::string>& record) {
    int atoms = std::stoi(record[3].substr(0, 3)), bonds = std::stoi(record[3].substr(3, 3));
    std::vector<int> sum(atoms, 0);
    for (int b = 0; b < bonds; ++b) {
        const std::string& l = record[4 + atoms + b];
        int order = std::stoi(l.substr(6, 3));
        sum[std::stoi(l.substr(0, 3)) - 1] += order;
        sum[std::stoi(l.substr(3, 3)) - 1] += order;
    }
    int hydrogens = 0;
    for (int a = 0; a < atoms; ++a) {
        const std::string& l = record[4 + a];
        std::string symbol = l.substr(31, 3);
        symbol.erase(symbol.find_last_not_of(' ') + 1);
        int field = std::stoi(l.substr(48, 3));
        std::vector<int> usual = symbol == "C" ? std::vector<int>{4} : symbol == "O" ? std::vector<int>{2}
                                 : symbol == "N" ? std::vector<int>{3}
                                                 : std::vector<int>{3, 5};
        int valence = field == 15 ? 0 : field;
        for (size_t k = 0; field == 0 && k < usual.size(); ++k)
            if (valence < sum[a]) valence = usual[k];
        hydrogens += valence - sum[a];
    }
    return hydrogens;
}

// A valence that is not the element's default is written in the valence
// field, so that the records read back with the formula's hydrogens, here
// and in other programs; every other atom field stays 0.
TEST(RecordReadbackTest, NonDefaultValencesAreWritten) {
    std::string dir = testfiles::TestTempDir() + "qv_valence_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        std::string fragments;
        const char* data;
        int hydrogens;
    } cases[] = {
        {"P 5 from the data file", HeavyAtomMolfile({"C", "C", "O", "O", "O", "P"}),
         "New element: P 5\nMolecular formula: C2H7O3P1\n", 7},
        {"N 5 from the valence field",
         "nitro\n  test\n\n  4  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000    0.0000    0.0000 N   0  0  0  0  0  5  0  0  0  0  0  0\n"
         "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n",
         "Molecular formula: C1H3N1O2\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir + "/frag.mol") << c.fragments;
        std::ofstream(dir + "/run.dat") << c.data << "Fragments: frag.mol\n";
        int exitCode = -1;
        std::string out = RunQuorvane(dir, "run.dat out.sd", &exitCode);
        ASSERT_EQ(exitCode, 0) << out;
        auto records = Records(dir + "/out.sd");
        ASSERT_FALSE(records.empty()) << out;
        for (size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(ImpliedHydrogens(records[r]), c.hydrogens) << "record " << r;
            int atoms = std::stoi(records[r][3].substr(0, 3));
            for (int a = 0; a < atoms; ++a) {
                const std::string& l = records[r][4 + a];
                bool special = l.substr(31, 1) == "P" || l.substr(31, 1) == "N";
                EXPECT_EQ(l.substr(34), special ? " 0  0  0  0  0  5  0  0  0  0  0  0"
                                                : " 0  0  0  0  0  0  0  0  0  0  0  0")
                    << l;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
