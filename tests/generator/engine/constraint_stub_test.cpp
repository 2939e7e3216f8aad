// Constraint lines reach the handler of their data type. Until the
// constraint parsers exist, every handler refuses its line with a clear
// message, and the reader stops at the first refused line. These cases go
// when the handlers are filled in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "DataFileReader.h"
#include "NewElements.h"
#include "RunState.h"

namespace {

TEST(ConstraintStubTest, EveryConstraintRowIsRecognisedAndRefused) {
    const struct {
        const char* line;
        const char* type;
    } cases[] = {
        {"Atom: C, H: 3, MIN: 1", "Atom"},
        {"Proton: hetero, MIN: 1", "Proton"},
        {"Branch atom tag: 4, F: C6H5, MIN: 1", "Branch atom tag"},
        {"Vicinal hydrogen atom tag: 1, MIN: 1", "Vicinal hydrogen atom tag"},
        {"Alfa-beta unsaturation atom tag: 1, MIN: 1", "Alfa-beta unsaturation atom tag"},
        {"Internal unsaturation atom tag: 7", "Internal unsaturation atom tag"},
        {"Nei: 5, (C N), B: 2, MIN: 1", "Neighboring atom tag"},
    };
    int counter = 0;
    for (const auto& c : cases) {
        std::string path = ::testing::TempDir() + "qv_stub_" + std::to_string(getpid()) + "_" +
                           std::to_string(++counter) + ".dat";
        // The line after the refused one must not be read.
        std::ofstream(path) << "Molecular formula: C6H6\n" << c.line << "\nFragments: frag.mol\n";
        std::string name = path;
        DataFileSettings settings;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDataFile(name, settings), 0) << c.line;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("**Error** Data type '") + c.type + "' is not yet supported.\n")
            << c.line;
        EXPECT_TRUE(settings.bMolecularFormula) << c.line;
        EXPECT_FALSE(settings.bFragmentsFileName) << c.line;
        ReleaseRunState();
        FreeNewElements();
    }
}

}  // namespace
