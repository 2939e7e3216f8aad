// Set-up of the atom constraints from data-file lines: the parsers' messages,
// the tag-number checks, element symbols, and the tag-class order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "../ModelState.h"
#include "AtomConstraints.h"
#include "BranchTag.h"
#include "ConstrLess.h"
#include "ConstraintDataTypes.h"
#include "LabelLookup.h"
#include "MolFormula.h"
#include "Neighboring.h"
#include "ProtonConstraints.h"
#include "UnsaturationTags.h"
#include "TestFiles.h"

std::list<std::string> operator<<(std::list<std::string>& list, const char* text);

namespace {

class AtomConstraintSetUpTest : public RunStateTest {
protected:
    // Runs the set-up on the data lines with three carbons (atom 2 carrying
    // two hydrogen atoms of the input) and an oxygen; returns the messages.
    std::string SetUpWith(const std::string& lines, int* result = nullptr) {
        std::string dir = testfiles::TestTempDir() + "qv_setup_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/frag.mol") << "f\n\n\n  4  0  0  0  0  0  0  0  0  0999 V2000\n"
                                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                            "    0.0000    0.0000    0.0000 C   0  0  0  3  0  0  0  0  0  0  0  0\n"
                                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                            "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                            "M  END\n";
        std::ofstream(dir + "/run.dat") << "Molecular formula: C3H8O\nFragments: " << dir << "/frag.mol\n"
                                        << lines << "\n";
        ResetRunState();
        std::string data = dir + "/run.dat";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int r = InitializeQuorvane(data);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        if (result != nullptr) *result = r;
        return err + out;
    }
};

TEST_F(AtomConstraintSetUpTest, TagsOnHydrogenOrPastTheAtomsAreRefusedWithTheKindsMessage) {
    // Atoms 5 and 6 are the hydrogen atoms written for atom 2; 7 is past them.
    const struct {
        const char* line;
        const char* prefix;
    } cases[] = {
        {"Vicinal hydrogen atom tag: 5 MIN: 1", "vicinal hydrogen "},
        {"Alfa-beta unsaturation atom tag: 6 MIN: 1", "alfa-beta-unsaturation "},
        {"Branch atom tag: 5 F: C2, MIN: 1", "branch "},
        {"Neighboring atom tag: 6 (C), MIN: 1", "neighboring "},
        {"Neighboring atom tag: 5 (H), MIN: 1", "neighboring "},
        {"Internal unsaturation atom tag: 5", "internal unsaturations "},
        {"Vicinal hydrogen atom tag: 7 MIN: 1", "vicinal hydrogen "},
        {"Branch atom tag: 0 F: C2, MIN: 1", "branch "},
    };
    for (const auto& c : cases) {
        int r = -1;
        std::string text = SetUpWith(c.line, &r);
        EXPECT_EQ(r, 0) << c.line;
        EXPECT_NE(text.find(std::string("**Error** Cannot initialize constraint: ") + c.prefix +
                            "atom tag number out of range!"),
                  std::string::npos)
            << c.line << "\n" << text;
    }
}

TEST_F(AtomConstraintSetUpTest, InitialisationMessages) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"Atom: H MIN: 1", "unknown element type in 'Atom constraints': H"},
        {"Atom: Abcdefg MIN: 1", "unknown element type in 'Atom constraints': Abcdefg"},
        {"Atom: Xy H: 3, MIN: 1", "unknown element type in 'Atom constraints': Xy"},
        {"Atom: N H: 0, MAX: 1", "unknown element type in 'Atom constraints': N"},
        {"Neighboring atom tag: 1 (N), MIN: 1", "unknown neighboring tag element type: N"},
        {"Neighboring atom tag: 1 (C H), B: 2, MIN: 1", "unknown neighboring tag element type: H"},
        {"Neighboring atom tag: 1 (ALL O), MIN: 1", "unknown neighboring tag element type: ALL"},
        {"Neighboring atom tag: 2 (H), MAX: 1", "number of hydrogenes exceeds neighboring tag max!"},
        {"Neighboring atom tag: 2 (O), MIN: 5", "Neighboring atom tag cannot be satisfied: min is unreachable"},
        {"Branch atom tag: 1 F: C2N1, MIN: 1", "unknown branch tag element type: N"},
    };
    for (const auto& c : cases) {
        int r = -1;
        std::string text = SetUpWith(c.line, &r);
        EXPECT_EQ(r, 0) << c.line;
        EXPECT_NE(text.find(std::string("**Error** Cannot initialize constraint: ") + c.message), std::string::npos)
            << c.line << "\n" << text;
    }
    // "All" written last stands for every element and is not looked up.
    int r = -1;
    SetUpWith("Neighboring atom tag: 1 (Zz All), MIN: 1", &r);
    EXPECT_EQ(r, 1);
}

TEST_F(AtomConstraintSetUpTest, ProtonNeedsCarbon) {
    std::string dir = testfiles::TestTempDir() + "qv_setup_noc_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << "f\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n"
                                        "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                        "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                        "M  END\n";
    for (const char* kind : {"hetero", "cyclopropyl", "vinyl-aromatic"}) {
        std::ofstream(dir + "/run.dat") << "Molecular formula: N1O1H3\nFragments: " << dir << "/frag.mol\nProton: " << kind
                                        << " MIN: 1\n";
        ResetRunState();
        std::string data = dir + "/run.dat";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(InitializeQuorvane(data), 0);
        std::string text = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find(std::string("**Error** Cannot initialize constraint:  no carbon atoms to use 'Proton ") +
                            kind + "'!"),
                  std::string::npos)
            << text;
    }
}

struct LineCase {
    const char* line;
    const char* err;
};

// Reads one line through the handler of its data type.
int ReadLine(const std::string& line, std::string& err) {
    size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::istringstream in(line.substr(colon + 1));
    in >> std::ws;
    int atom = -1;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    int r = 0;
    if (name == "Atom") r = EvaluateAtom(in);
    if (name == "Proton") r = EvaluateProton(in);
    if (name == "Branch atom tag") r = EvaluateBranchAtomTag(in, &atom);
    if (name == "Vicinal hydrogen atom tag") r = EvaluateVicinalHydrogenAtomTag(in, &atom);
    if (name == "Alfa-beta unsaturation atom tag") r = EvaluateAlfaBetaUnsatAtomTag(in, &atom);
    if (name == "Internal unsaturation atom tag") r = EvaluateInternalUnsatAtomTag(in, &atom);
    if (name.rfind("Nei", 0) == 0) r = EvaluateNeighboringAtomTag(in, &atom, name);
    err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    return r;
}

TEST_F(AtomConstraintSetUpTest, RowMessages) {
    const LineCase cases[] = {
        {"Atom:", "**Error** No atom symbol in 'Atom'.\n"},
        {"Atom: C,MIN:1", "**Error** MIN and/or MAX are required in 'Atom'!\n"},
        {"Atom: C H: x, MIN: 1", "**Error** Invalid value of 'H' in 'Atom'!\n"},
        {"Atom: C SP: -2, MIN: 1", "**Error** Invalid value of 'SP' in 'Atom'!\n"},
        {"Atom: C MIN: 2, MAX: 1", "**Error** In 'Atom' MIN is greater then MAX!"},
        {"Proton:", "**Error** No atom symbol in 'Proton'.\n"},
        {"Proton: cyclopropyl, MIN: 1", "**Error** Unknown type 'cyclopropyl,' in 'Proton' constraint!\n"},
        {"Proton: Hetero MIN: 1", "**Error** Unknown type 'Hetero' in 'Proton' constraint!\n"},
        {"Proton: heteros MIN: 1", "**Error** Unknown type 'heteros' in 'Proton' constraint!\n"},
        {"Proton: vinyl MIN: x", "**Error** Invalid value of MIN in 'Proton vinyl-aromatic'!\n"},
        {"Proton: h MIN: 2, MAX: 1", "**Error** In 'Proton hetero': MIN is greater then MAX!"},
        {"Branch atom tag: 4 FORMULA:, MIN: 1", "**Error** No formula in 'Branch atom tag'\n"},
        {"Branch atom tag: 4 F: C 6H5, MIN: 1", "**Error** Bad formula ' C 6H5' in 'Branch atom tag'!\n"},
        {"Branch atom tag: 4 F: C2H5", "**Error** MIN and/or MAX are required in 'Branch atom tag'!\n"},
        {"Branch atom tag: 4 Form: C2H5, MIN: 1", "**Error** Unknown specifier 'Form' in 'Branch atom tag'!\n"},
        {"Branch atom tag: x F: C2H5, MIN: 1", "**Error** No tagged atom number in 'Branch atom tag'.\n"},
        {"Vicinal hydrogen atom tag: 2", "**Error** MIN and/or MAX are required in 'Vicinal hydrogen atom tag'!\n"},
        {"Alfa-beta unsaturation atom tag: 2 MIN: 3, MAX: 1",
         "**Error** In 'Alfa-beta unsaturation atom tag' MIN is greater then MAX!"},
        {"Internal unsaturation atom tag: x", "**Error** No tagged atom number in 'Internal unsaturation atom tag'.\n"},
        {"Nei: 5 (C N), Q: 2", "**Error** Unknown data type 'Nei' in neighboring atom tag.\n"},
        {"Neighboring atom tag: 5 (C), MIN: 3, MAX: 1", "**Error** In 'Neighboring atom tag' MIN is greater then MAX!"},
    };
    for (const LineCase& c : cases) {
        ResetRunState();
        std::string err;
        EXPECT_EQ(ReadLine(c.line, err), 0) << c.line;
        EXPECT_EQ(err, c.err) << c.line;
        EXPECT_TRUE(AllConstraints.empty()) << c.line;
    }
}

TEST_F(AtomConstraintSetUpTest, RowsCreateTheirKindsAndFileThem) {
    std::string err;
    auto read = [&](const char* line) {
        ResetRunState();
        EXPECT_EQ(ReadLine(line, err), 1) << line << err;
        EXPECT_EQ(AllConstraints.size(), 1u) << line;
        return AllConstraints.empty() ? nullptr : AllConstraints.front();
    };
    EXPECT_NE(dynamic_cast<AtomConstrH0*>(read("Atom: C H: 0, MAX: 2")), nullptr);
    EXPECT_EQ(ActiveConstraints.size(), 1u);
    EXPECT_NE(dynamic_cast<AtomConstrHmax*>(read("Atom: C H: 3, MIN: 1")), nullptr);
    EXPECT_EQ(ActiveConstraints.size(), 1u);
    EXPECT_NE(dynamic_cast<AtomConstr*>(read("Atom: C H: 3, MAX: 1")), nullptr);
    EXPECT_TRUE(ActiveConstraints.empty());
    EXPECT_NE(dynamic_cast<AtomConstr*>(read("Atom: N H: 3, MIN: 1")), nullptr);
    EXPECT_NE(dynamic_cast<VinylAromatic*>(read("Proton: vinyl MAX: 0")), nullptr);
    EXPECT_NE(dynamic_cast<Cyclopropyl*>(read("Proton: c MIN: 1")), nullptr);
    EXPECT_EQ(RetroConstraints.size(), 1u);
    EXPECT_TRUE(ActiveConstraints.empty());
    auto* n = dynamic_cast<Neighboring*>(read("Nei: 5 (C N), B: 2, MIN: 1"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->iTaggedAtomNumber, 4);
    EXPECT_EQ(n->NeighbourSymbols, (std::list<std::string>{"N", "C"}));
    EXPECT_EQ(n->B, 2);
    auto* two = dynamic_cast<Neighboring*>(read("Nei: 5 (C N), (O), sp: -1"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->NeighbourSymbols, (std::list<std::string>{"O", "N", "C"}));
    EXPECT_EQ(two->MIN, 1);
    EXPECT_NE(dynamic_cast<NumberOfHydrogens*>(read("Nei: 5 (H), MIN: 2, MAX: 2")), nullptr);
    EXPECT_NE(dynamic_cast<NumberOfHydrogens*>(read("Nei: 5 (Hg), MIN: 2")), nullptr);
    auto* i = dynamic_cast<InternUnsats*>(read("Internal unsaturation atom tag: 7 MIN: 1"));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->iTaggedAtomNumber, 6);
    auto* b = dynamic_cast<BranchTag*>(read("Branch atom tag: 4 F: C6H5, MIN: 1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->formula.size(), 2u);
    EXPECT_EQ(b->iTaggedAtomNumber, 3);
    EXPECT_EQ(ActiveConstraints.size(), 1u);
    ResetRunState();
}

TEST(WordSplitterTest, PutsTheWordsInFrontLastWordFirst) {
    std::list<std::string> words;
    words << "X";
    std::list<std::string> copy = words << "C  N O";
    EXPECT_EQ(words, (std::list<std::string>{"O", "N", "C", "X"}));
    EXPECT_EQ(copy.size(), 4u);
    words << "";
    EXPECT_EQ(words.size(), 4u);
    words << "Abcdefghijkl";
    EXPECT_EQ(words.front(), "jkl");
}

TEST(AtomTagOrderTest, BranchTagsWithDifferentFormulasAreTold) {
    std::list<MolFormulaEntry> f1, f2, f3;
    ParseMolFormula(f1, "C2H5");
    ParseMolFormula(f2, "C1H3");
    ParseMolFormula(f3, "C2H5");
    BranchTag a(f1, 0, 1, -1), b(f2, 1, 1, -1), c(f3, 2, 1, -1);
    ConstrLess less;
    EXPECT_NE(less(&a, &b), less(&b, &a));
    EXPECT_FALSE(less(&a, &c));
    EXPECT_FALSE(less(&c, &a));
    VH_Tag v1(0, 1, 2), v2(1, 1, 3);
    EXPECT_TRUE(less(&v1, &v2));
    EXPECT_FALSE(less(&v2, &v1));
    // Different classes: by descending class name, so VH_Tag comes first.
    AlfaBeta ab(0, 1, 2);
    EXPECT_TRUE(less(&v1, &ab));
    EXPECT_FALSE(less(&ab, &v1));
    Neighboring n1(0, 2, {"C"}, -1, -1, 1, -1), n2(0, 1, {"C"}, -1, -1, 1, -1);
    EXPECT_TRUE(less(&n2, &n1));
    EXPECT_FALSE(less(&n1, &n2));
    AllConstraints.clear();
}

TEST_F(AtomConstraintSetUpTest, LabelLookupDoesNotInsert) {
    int r = -1;
    SetUpWith("Proton: cyclopropyl MIN: 0\nProton: hetero MIN: 0", &r);
    ASSERT_EQ(r, 1);
    Fragment* f = ppFragments[0];
    std::vector<size_t> sizes;
    for (int i = 0; i < f->iAtomCount; ++i) sizes.push_back(f->atoms[i]->labels.size());
    for (Constraint* c : RetroConstraints) c->RetroCheck();
    for (int i = 0; i < f->iAtomCount; ++i) EXPECT_EQ(f->atoms[i]->labels.size(), sizes[i]) << i;
    EXPECT_EQ(FindLabel(f->atoms[3], 9999), nullptr);
    EXPECT_EQ(f->atoms[3]->labels.count(9999), 0u);
}

}  // namespace
