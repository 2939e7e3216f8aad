// The SD filter: records pass through the same constraints as generated
// structures; the filter and the generator agree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../ProgramRun.h"
#include "TestFiles.h"
#include "../StructureCheck.h"

namespace {

std::string TempDir(const std::string& name) {
    std::string dir = testfiles::TestTempDir() + "qv_filter_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string RunIn(const std::string& dir, const std::string& data) {
    std::ofstream(dir + "/run.dat") << data;
    return RunQuorvane(dir, "run.dat gen.sd");
}

std::string Carbons(int n) { return HeavyAtomMolfile(std::vector<std::string>(n, "C")); }

std::set<std::string> Forms(const std::string& path) {
    std::set<std::string> forms;
    for (const auto& mol : reference::ReadSD(path)) forms.insert(reference::CanonicalForm(mol));
    return forms;
}

// Writes every structure of the file once for each of its atoms, with that
// atom moved to the front: a constraint on atom 1 then meets every placement.
void WriteEveryPlacement(const std::string& from, const std::string& to) {
    std::ofstream out(to);
    char line[100];
    for (const auto& mol : reference::ReadSD(from)) {
        int n = static_cast<int>(mol.elements.size());
        for (int k = 0; k < n; ++k) {
            std::vector<int> place(n);  // old atom -> new position
            place[k] = 0;
            for (int i = 0, next = 1; i < n; ++i)
                if (i != k) place[i] = next++;
            std::vector<std::string> elements(n);
            for (int i = 0; i < n; ++i) elements[place[i]] = mol.elements[i];
            out << "\nplacement\n\n";
            std::snprintf(line, sizeof line, "%3d%3zu  0  0  0  0  0  0  0  0  1 V2000\n", n, mol.bonds.size());
            out << line;
            for (const auto& e : elements) {
                std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                              e.c_str());
                out << line;
            }
            for (auto [a, b, o] : mol.bonds) {
                std::snprintf(line, sizeof line, "%3d%3d%3d  0  0  0  0\n", place[a] + 1, place[b] + 1, o);
                out << line;
            }
            out << "M  END\n\n$$$$\n";
        }
    }
}

// Filtering the unconstrained output gives what the constrained generation gives.
TEST(SDFilterTest, FilterAgreesWithConstrainedGeneration) {
    const struct {
        const char* name;
        int carbons;
        const char* formula;
        const char* constraint;
    } cases[] = {
        {"rings max 0", 6, "C6H12", "Rings: MAX: 0\n"},
        {"rings min 1", 6, "C6H10", "Rings: MIN: 1\n"},
        {"double bonds", 5, "C5H8", "Double bonds: MIN: 1, MAX: 1\n"},
        {"triple bonds", 5, "C5H6", "Triple bonds: MIN: 1\n"},
        {"double and triple", 5, "C5H6", "Triple bonds: MAX: 0\nDouble bonds: MAX: 1\n"},
        {"atom CH3", 6, "C6H14", "Atom: C H: 3, MIN: 3\n"},
        {"atom sp", 5, "C5H8", "Atom: C SP: 1, MIN: 2\n"},
        {"atom no CH", 5, "C5H10", "Atom: C H: 0, MAX: 0\n"},
        {"proton cyclopropyl", 4, "C4H8", "Proton: cyclopropyl MIN: 1\n"},
        {"proton vinyl", 5, "C5H8", "Proton: vinyl MIN: 2\n"},
        {"vicinal hydrogens", 5, "C5H10", "Vicinal hydrogen atom tag: 1 MIN: 3\n"},
        {"alfa-beta", 5, "C5H8", "Alfa-beta unsaturation atom tag: 1 MIN: 1\n"},
        {"branch", 6, "C6H14", "Branch atom tag: 1 F: C2H5, MIN: 1\n"},
        {"neighbours", 5, "C5H10", "Neighboring atom tag: 1 (C C), B: 1, MIN: 2\n"},
        {"hydrogens at an atom", 5, "C5H10", "Neighboring atom tag: 1 (H), MIN: 2, MAX: 2\n"},
        {"cycles", 6, "C6H10", "Cycles: MIN: 2\n"},
        {"ring sizes", 6, "C6H10", "CSizes: MIN: 1, MINSIZE: 5, MAXSIZE: 5\n"},
        {"ring at an atom", 5, "C5H8", "Cycle atom tag: 1 MIN: 1\n"},
        {"strain 1", 4, "C4H6", "Strain 1\n"},
        {"strains", 5, "C5H6", "Strain 2\nStrain 3\nStrain 4\nStrain 5\n"},
        {"symmetry", 6, "C6H14", "Topological symmetry: MAX: 3\n"},
        {"substructure", 5, "C5H10", "Substructures: " QV_TEST_DATA "/constraints/substructures/cyclopropane.mol MIN: 1\n"},
        {"substructure absent", 5, "C5H10", "Substructures: " QV_TEST_DATA "/constraints/substructures/ethene.mol MAX: 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = TempDir("agree");
        std::ofstream(dir + "/frag.mol") << Carbons(c.carbons);
        std::string head = std::string("Molecular formula: ") + c.formula + "\nFragments: frag.mol\n";
        // A constraint on atom 1 takes that atom wherever the generation
        // puts it, while a filter record holds it in one place: for these the
        // filter gets every placement of atom 1, and a structure agrees when
        // one of its placements passes.
        bool tagged = std::string(c.constraint).find("tag: 1") != std::string::npos;
        RunIn(dir, head);
        std::filesystem::rename(dir + "/gen.sd", dir + "/all.sd");
        if (tagged) {
            WriteEveryPlacement(dir + "/all.sd", dir + "/placed.sd");
            std::filesystem::rename(dir + "/placed.sd", dir + "/all.sd");
        }
        std::string constrained = RunIn(dir, head + c.constraint);
        std::string filtered = RunIn(dir, std::string("Editor input structures: all.sd\nEditor output structures: f.sd\n") +
                                              c.constraint);
        EXPECT_NE(filtered.find("Editor has passed"), std::string::npos) << filtered;
        auto expected = Forms(dir + "/gen.sd");
        EXPECT_FALSE(expected.empty()) << constrained;
        EXPECT_EQ(Forms(dir + "/f.sd"), expected) << filtered;
        std::filesystem::remove_all(dir);
    }
}

const char* kToolkitRecords =
    "ethanol\n  OtherKit  2D\n\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "   -0.8660   -0.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.8660   -0.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n"
    "  2  3  1  0  0  0  0\n"
    "M  END\n"
    ">  <NAME>\nethanol\n\n$$$$\n"
    "acetate\n  OtherKit  2D\n\n"
    "  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "   -0.8660   -0.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.8660   -0.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    1.0000    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n"
    "  2  3  2  0  0  0  0\n"
    "  2  4  1  0  0  0  0\n"
    "M  CHG  1   4  -1\n"
    "M  END\n"
    "$$$$\n"
    "ethene, a long title line that runs well past the seventy-nine characters of the old field\n"
    "  OtherKit  2D\n\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "   -0.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  2  0  0  0  0\n"
    "M  END\n"
    "$$$$\n";

TEST(SDFilterTest, OtherToolkitsRecordsJudgedWithTheirDataItemsAndLongLines) {
    std::string dir = TempDir("toolkit");
    std::ofstream(dir + "/in.sd") << kToolkitRecords;
    std::string out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n");
    // The charge line of the acetate is read, not taken for damage.
    EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
    EXPECT_NE(out.find("3 structures read."), std::string::npos) << out;
    EXPECT_NE(out.find("Editor has passed 3 out of 3 structures."), std::string::npos) << out;
    std::string written = testfiles::ReadFile(dir + "/out.sd");
    // Records are written as they were read, data items included; one
    // without data items ends with M  END, an empty line and $$$$.
    EXPECT_NE(written.find("M  END\n>  <NAME>\nethanol\n\n$$$$\n"), std::string::npos) << written;
    EXPECT_NE(written.find("M  CHG  1   4  -1\nM  END\n\n$$$$\n"), std::string::npos) << written;
    EXPECT_NE(written.find("ethene, a long title line that runs well past the seventy-nine characters of the old field\n"),
              std::string::npos);
    EXPECT_EQ(reference::ReadSD(dir + "/out.sd").size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST(SDFilterTest, RefusalsAndFileErrors) {
    std::string dir = TempDir("refusals");
    std::ofstream(dir + "/in.sd") << kToolkitRecords;
    const struct {
        std::string data;
        std::string message;
    } cases[] = {
        {"Editor input structures: in.sd\nFragments: f.mol\n",
         "**Error** Cannot input fragments if editor input file is defined!"},
        {"Molecular formula: C2H6\nEditor input structures: in.sd\n",
         "**Error** Cannot input molecular formula if editor input file is defined!"},
        {"Editor input structures: in.sd\nNumber of single bonds to add: 2\n",
         "**Error** Cannot input number of single bonds to add if editor input file is defined!"},
        {"Editor input structures: none.sd\n", "**Error** Bad input sd-file name 'none.sd'"},
        {"Editor input structures: in.sd\nEditor output structures: no/such/dir/out.sd\n",
         "**Error** Bad output sd-file name 'no/such/dir/out.sd'"},
        {"Editor input structures: in.sd\nEditor output structures: ./in.sd\n",
         "**Error** Output sd-file is the input sd-file 'in.sd'"},
        {"Editor input structures: in.sd\nEditor output structures: ./run.dat\n",
         "**Error** Output sd-file is the data file './run.dat'"},
    };
    for (const auto& c : cases) {
        std::string out = RunIn(dir, c.data);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.data << "\n" << out;
        EXPECT_NE(out.find("Error while initializing..."), std::string::npos) << out;
    }
    // The input named as output is left untouched, and so is the data file.
    EXPECT_EQ(testfiles::ReadFile(dir + "/in.sd"), kToolkitRecords);
    EXPECT_EQ(testfiles::ReadFile(dir + "/run.dat"), "Editor input structures: in.sd\nEditor output structures: ./run.dat\n");
    std::filesystem::remove_all(dir);
}

// An empty input (no byte, or blank lines only) is no error: nothing is
// read, and the default output is made empty.
TEST(SDFilterTest, DefaultOutputAndEmptyInput) {
    std::string dir = TempDir("default");
    // No output on the command line nor in the data file.
    std::ofstream(dir + "/run.dat") << "Editor input structures: in.sd\n";
    for (const char* input : {"", "\n  \n\n"}) {
        std::ofstream(dir + "/in.sd") << input;
        std::ofstream(dir + "/edit_out.sd") << "earlier\n";
        int code = -1;
        std::string out = RunQuorvane(dir, "run.dat", &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find("0 structures read."), std::string::npos) << out;
        EXPECT_NE(out.find("Editor has passed 0 out of 0 structures."), std::string::npos) << out;
        EXPECT_EQ(out.find("Saving.."), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(dir + "/edit_out.sd"));
        EXPECT_EQ(std::filesystem::file_size(dir + "/edit_out.sd"), 0u);
    }
    std::filesystem::remove_all(dir);
}

// An input that holds text but no SD record (a SMILES list, binary junk,
// records that never end their table, a folder) is refused with a message
// that names it and exit code 1, and the output keeps the records of an
// earlier run byte for byte. A good input then replaces them.
TEST(SDFilterTest, InputWithoutAnySDRecordIsRefusedAndTheOutputKept) {
    std::string dir = TempDir("nosd");
    std::string junk;
    for (int round = 0; round < 4; ++round)
        for (int c = 0; c < 256; ++c) junk.push_back(static_cast<char>(c));
    std::string propane = HeavyAtomMolfile({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
    std::string noEnd = propane.substr(0, propane.find("M  END"));
    std::filesystem::create_directories(dir + "/folder.sd");
    const struct {
        const char* name;
        std::string content;  // written unless the name is a folder
        const char* message;
    } cases[] = {
        {"drugs.smi", "CC(=O)Oc1ccccc1C(=O)O aspirin\nCC(C)Cc1ccc(cc1)C(C)C(=O)O ibuprofen\n",
         "**Error** No SD record in input sd-file 'drugs.smi'"},
        {"junk.bin", junk, "**Error** No SD record in input sd-file 'junk.bin'"},
        {"cut.sd", noEnd + "$$$$\n" + noEnd + "$$$$\n", "**Error** No SD record in input sd-file 'cut.sd'"},
        {"folder.sd", "", "**Error** Bad input sd-file name 'folder.sd'"},
    };
    const std::string earlier = propane + ">  <ID>\nearlier run\n\n$$$$\n";
    std::ofstream(dir + "/kept.sd", std::ios::binary) << earlier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::is_directory(dir + "/" + c.name))
            std::ofstream(dir + "/" + c.name, std::ios::binary) << c.content;
        std::ofstream(dir + "/filter.dat") << "Editor input structures: " << c.name << "\n";
        int code = -1;
        std::string out = RunQuorvane(dir, "filter.dat kept.sd", &code);
        EXPECT_EQ(code, 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("structures read"), std::string::npos) << out;
        EXPECT_EQ(testfiles::ReadFile(dir + "/kept.sd"), earlier);
    }
    std::ofstream(dir + "/good.sd") << kToolkitRecords;
    std::ofstream(dir + "/filter.dat") << "Editor input structures: good.sd\n";
    int code = -1;
    std::string out = RunQuorvane(dir, "filter.dat kept.sd", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("3 records written to 'kept.sd'."), std::string::npos) << out;
    EXPECT_EQ(reference::ReadSD(dir + "/kept.sd").size(), 3u);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A record without an element that a constraint names counts none of its
// atoms and is judged by the limits; the run goes on.
TEST(SDFilterTest, RecordsWithoutANamedElementAreJudgedNotFatal) {
    std::string dir = TempDir("elements");
    std::ofstream(dir + "/in.sd") << HeavyAtomMolfile({"N", "N"}, {{0, 1, 1}}) << "$$$$\n"
                                  << HeavyAtomMolfile({"C", "C"}, {{0, 1, 1}}) << "$$$$\n";
    const struct {
        const char* constraint;
        int passed;
    } cases[] = {
        {"Topological symmetry: MAX: 3", 2}, {"Topological symmetry: MIN: 1", 1}, {"Proton: hetero MAX: 3", 2},
        {"Proton: cyclopropyl MAX: 0", 2},   {"Atom: C MIN: 1", 1},               {"Atom: O MAX: 0", 2},
        {"Neighboring atom tag: 1 (C), MIN: 1", 1},
    };
    for (const auto& c : cases) {
        std::string out = RunIn(dir, std::string("Editor input structures: in.sd\nEditor output structures: out.sd\n") +
                                         c.constraint + "\n");
        EXPECT_NE(out.find("Editor has passed " + std::to_string(c.passed) + " out of 2 structures."), std::string::npos)
            << c.constraint << "\n" << out;
    }
    // The generation still refuses such a constraint at set-up.
    std::ofstream(dir + "/n.mol") << HeavyAtomMolfile({"N"});
    std::string out = RunIn(dir, "Molecular formula: N1H3\nFragments: n.mol\nTopological symmetry: MAX: 3\n");
    EXPECT_NE(out.find("no carbon atoms to use 'Topological symmetry'"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// An element without a valence makes one record unreadable, not the run.
TEST(SDFilterTest, RecordWithAnElementWithoutValenceIsSkipped) {
    std::string dir = TempDir("valence");
    std::ofstream(dir + "/in.sd") << HeavyAtomMolfile({"Si"}) << "$$$$\n"
                                  << HeavyAtomMolfile({"C", "C"}, {{0, 1, 1}}) << "$$$$\n";
    std::string out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n");
    EXPECT_NE(out.find("**Error** Record 1 skipped: Valence of Si is not predefined!"), std::string::npos) << out;
    EXPECT_NE(out.find("Editor has passed 1 out of 2 structures."), std::string::npos) << out;
    EXPECT_EQ(reference::ReadSD(dir + "/out.sd").size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A V3000 record, as other toolkits write large molecules, is skipped with
// that reason, among V2000 records that are judged; a file of V3000 records
// only judges none.
TEST(SDFilterTest, V3000RecordsAreSkippedByName) {
    std::string dir = TempDir("v3000");
    const std::string v3000 =
        "v3000\n  toolkit\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
        "M  V30 COUNTS 2 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 2 O 1.5 0 0 0\n"
        "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";
    std::ofstream(dir + "/in.sd") << HeavyAtomMolfile({"C", "C"}, {{0, 1, 1}}) << "$$$$\n"
                                  << v3000 << HeavyAtomMolfile({"C", "O"}, {{0, 1, 1}}) << "$$$$\n";
    std::string out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n");
    EXPECT_NE(out.find("**Error** Record 2 skipped: V3000 records are not read"), std::string::npos) << out;
    EXPECT_NE(out.find("Editor has passed 2 out of 3 structures."), std::string::npos) << out;
    EXPECT_EQ(reference::ReadSD(dir + "/out.sd").size(), 2u);
    std::ofstream(dir + "/in.sd", std::ios::trunc) << v3000;
    out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n");
    EXPECT_NE(out.find("**Error** Record 1 skipped: V3000 records are not read"), std::string::npos) << out;
    EXPECT_NE(out.find("Editor has passed 0 out of 1 structures."), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A mixed file: damaged records are reported by their number and the real
// reason and skipped; every good record is judged, and the output holds every
// record that passed, with its data items.
TEST(SDFilterTest, DamagedRecordsAreSkippedAndEveryGoodRecordJudged) {
    std::string dir = TempDir("damaged");
    std::string ethane = HeavyAtomMolfile({"C", "C"}, {{0, 1, 1}});
    std::string propane = HeavyAtomMolfile({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
    std::string noEnd = propane.substr(0, propane.find("M  END"));
    std::string blankAfterEnd = propane;
    blankAfterEnd.replace(blankAfterEnd.find("M  END"), 6, "M  END ");
    std::string overfilled = HeavyAtomMolfile({"N", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
    std::string bondTwice = HeavyAtomMolfile({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 1, 1}});
    std::ofstream(dir + "/in.sd") << ethane << ">  <ID>\n1\n\n$$$$\n"          // 1: good
                                  << noEnd << "$$$$\n"                            // 2: no M  END
                                  << propane << ">  <ID>\n3\n\n$$$$\n"          // 3: good
                                  << blankAfterEnd << "$$$$\n"                    // 4: good, M  END with a blank
                                  << overfilled << "$$$$\n"                       // 5: N with four bonds
                                  << HeavyAtomMolfile({"Si"}) << "$$$$\n"         // 6: no valence
                                  << ethane << ">  <ID>\n7\n\n$$$$\n"           // 7: good, two atoms only
                                  << bondTwice << "$$$$\n";                      // 8: one bond listed twice
    // A tag on atom 3 does not fit the two-atom records: those are skipped,
    // the three-atom ones judged.
    std::string out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n"
                                 "Vicinal hydrogen atom tag: 3 MIN: 0\n");
    const char* messages[] = {
        "**Error** Record 1 skipped: Cannot initialize constraint: ",
        "**Error** Record 2 skipped: Failed while reading \"M  END\" line in mol-file",
        "**Error** Record 5 skipped: Number of bonds has exceeded atom 1 valence",
        "**Error** Record 6 skipped: Valence of Si is not predefined!",
        "**Error** Record 7 skipped: Cannot initialize constraint: ",
        "**Error** Record 8 skipped: Two bonds of the record join the same two atoms",
    };
    for (const char* m : messages) EXPECT_NE(out.find(m), std::string::npos) << m << "\n" << out;
    EXPECT_EQ(out.find("Record 3 skipped"), std::string::npos) << out;
    EXPECT_EQ(out.find("Record 4 skipped"), std::string::npos) << out;
    EXPECT_NE(out.find("8 structures read."), std::string::npos) << out;
    EXPECT_NE(out.find("Editor has passed 2 out of 8 structures."), std::string::npos) << out;
    EXPECT_NE(out.find("6 records were skipped"), std::string::npos) << out;
    std::string written = testfiles::ReadFile(dir + "/out.sd");
    EXPECT_EQ(reference::ReadSD(dir + "/out.sd").size(), 2u);
    EXPECT_NE(written.find(">  <ID>\n3\n"), std::string::npos) << written;
    EXPECT_NE(written.find("M  END \n\n$$$$\n"), std::string::npos) << written;

    // Without the tag every good record passes.
    out = RunIn(dir, "Editor input structures: in.sd\nEditor output structures: out.sd\n");
    EXPECT_NE(out.find("Editor has passed 4 out of 8 structures."), std::string::npos) << out;
    EXPECT_NE(out.find("4 records were skipped"), std::string::npos) << out;
    written = testfiles::ReadFile(dir + "/out.sd");
    EXPECT_LT(written.find(">  <ID>\n1\n"), written.find(">  <ID>\n3\n"));
    EXPECT_LT(written.find(">  <ID>\n3\n"), written.find(">  <ID>\n7\n"));
    std::filesystem::remove_all(dir);
}

// Records as a common toolkit writes them: implicit hydrogens, hypervalent
// sulfur, charges on "M  CHG" lines and in the atom block, a radical. Each is
// judged with the hydrogens its atoms really carry, none is skipped.
TEST(SDFilterTest, ToolkitRecordsWithSulfurChargesAndRadicals) {
    std::string dir = TempDir("sulfur");
    const std::string input = QV_TEST_DATA "/engine/toolkit_records.sd";
    const struct {
        const char* constraint;
        std::vector<std::string> passing;  // names of the passing records
    } cases[] = {
        {"", {"dimethyl sulfone", "methanesulfonic acid", "methanesulfonamide", "nitromethane", "tetramethylammonium",
              "methyl", "acetate", "ethanol"}},
        {"Atom: C H: 3, MIN: 2", {"dimethyl sulfone", "tetramethylammonium"}},
        {"Atom: N H: 2, MIN: 1", {"methanesulfonamide"}},
        {"Atom: O H: 1, MIN: 1", {"methanesulfonic acid", "ethanol"}},
        {"Atom: N H: 0, MIN: 1", {"nitromethane", "tetramethylammonium"}},
        {"Atom: C H: 3, MIN: 4", {"tetramethylammonium"}},
        {"Double bonds: MIN: 2", {"dimethyl sulfone", "methanesulfonic acid", "methanesulfonamide"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constraint);
        std::string out = RunIn(dir, "Editor input structures: " + input + "\nEditor output structures: out.sd\n" +
                                         c.constraint + "\n");
        EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
        EXPECT_NE(out.find("Editor has passed " + std::to_string(c.passing.size()) + " out of 8 structures."),
                  std::string::npos)
            << out;
        std::string written = testfiles::ReadFile(dir + "/out.sd");
        for (const std::string& name : c.passing)
            EXPECT_NE(written.find(">  <NAME>\n" + name + "\n"), std::string::npos) << name;
    }
    std::filesystem::remove_all(dir);
}

// A write error ends the run with a message and a non-zero exit code, and
// "Saved!" is not claimed; progress lines stay off a console that is no
// terminal, and the run says where the records went.
TEST(SDFilterTest, WriteErrorsAndWhereTheOutputWent) {
    std::string dir = TempDir("writes");
    std::ofstream(dir + "/in.sd") << kToolkitRecords;
    int code = 0;
    std::ofstream(dir + "/run.dat") << "Editor input structures: in.sd\nEditor output structures: /dev/full\n";
    std::string out = RunQuorvane(dir, "run.dat", &code);
    EXPECT_NE(out.find("**Error** Output sd-file '/dev/full' cannot be written."), std::string::npos) << out;
    EXPECT_EQ(out.find("Saved!"), std::string::npos) << out;
    EXPECT_NE(code, 0);
    std::ofstream(dir + "/run.dat") << "Editor input structures: in.sd\nEditor output structures: out.sd\n";
    out = RunQuorvane(dir, "run.dat", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("3 records written to 'out.sd'."), std::string::npos) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

}  // namespace
