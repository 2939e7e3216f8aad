// Tests of the analysis library's driver: the proposed structure through the
// engine's analysis build, the spectrum file, the table file and the answer
// with the message of every failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NmrTestUtil.h"
#include "SyntheticNmr.h"
#include "TestMolecules.h"
#include "nmr/analysis/AnalysisDriver.h"
#include "nmr/engine/Variant.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::JcampForm;
using nmrtest::Molfile;
using nmrtest::SyntheticNmr;

static_assert(nmr::kAnalysisLibrary, "the analysis library links the engine's analysis build");

namespace {

// CH3-C(=O)-CH2Cl: five hydrogens, three carbons.
std::string Chloroacetone()
{
    return Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("Cl").Bond(1, 2, 1).Bond(2, 3, 2).Bond(2, 4, 1)
        .Bond(4, 5, 1).Text("chloroacetone");
}

// CH3-C(=O)-O-CH2-CH3: eight hydrogens, four carbons.
std::string EthylAcetate()
{
    return Molfile().Atom("C").Atom("C").Atom("O").Atom("O").Atom("C").Atom("C").Bond(1, 2, 1).Bond(2, 3, 2)
        .Bond(2, 4, 1).Bond(4, 5, 1).Bond(5, 6, 1).Text("ethyl acetate");
}

// Ethyl acetate whose ester oxygen bond is listed a second time.
std::string EthylAcetateWithABondTwice()
{
    return Molfile().Atom("C").Atom("C").Atom("O").Atom("O").Atom("C").Atom("C").Bond(1, 2, 1).Bond(2, 3, 2)
        .Bond(2, 4, 1).Bond(4, 5, 1).Bond(5, 6, 1).Bond(4, 2, 1).Text("ethyl acetate");
}

// Hectan-1-ol: 101 atoms, each an environment of its own.
std::string Hectanol() { return nmrtest::Chain(100).Atom("O").Bond(100, 101, 1).Text("hectan-1-ol"); }

// Dodecahedrane, C20H20: twelve five-rings, more rings than the ring search
// follows.
std::string Dodecahedrane()
{
    Molfile m;
    for (int i = 0; i < 20; ++i) m.Atom("C");
    m.Ring({1, 2, 3, 4, 5}, 1).Ring({6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1).Ring({16, 17, 18, 19, 20}, 1);
    for (int i = 0; i < 5; ++i) m.Bond(1 + i, 6 + 2 * i, 1).Bond(16 + i, 7 + 2 * i, 1);
    return m.Text("dodecahedrane");
}

std::string Butane() { return Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Chain({1, 2, 3, 4}, 1).Text("butane"); }

std::string CarbonTetrachloride()
{
    return Molfile().Atom("C").Atom("Cl").Atom("Cl").Atom("Cl").Atom("Cl").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1)
        .Bond(1, 5, 1).Text("tetrachloromethane");
}

// The example of a 3H singlet at 2.10 ppm and a 2H triplet at 1.25 ppm.
SyntheticNmr ProtonExample(double lastPpm = -1.0)
{
    SyntheticNmr s(400.0, 12.0, lastPpm, 32768);
    s.Noise(0.9, 7).Solvent(Solvent::Cdcl3).Line(2.10, 3.0).Multiplet(1.25, 2.0, 2, 7.0).Line(7.26, 0.2);
    return s;
}

SyntheticNmr CarbonEthylAcetate(bool signs)
{
    double sign = signs ? -1.0 : 1.0;
    SyntheticNmr s(100.0, 220.0, -10.0, 32768);
    s.Noise(1.5, 3).Solvent(Solvent::Cdcl3).Line(171.1, 1.0, 2.0).Line(60.5, 1.0, 2.0).Line(21.0, sign, 2.0)
        .Line(14.2, sign, 2.0).Line(77.0, 3.0, 2.0);
    return s;
}

std::string Jcamp(const SyntheticNmr& s) { return nmrtest::WriteJcamp(s.Jcamp(), JcampForm::DifDup); }

// One call in the scratch folder, which holds minimal 1H and 13C tables.
class AnalysisCall : public nmrtest::WithMinimalTables {
protected:
    struct Result {
        NmrErrorCode code;
        std::string answer;
        std::string table;  // the table file, "<none>" when there is none
    };

    Result Run(const std::string& molfile, const std::string& spectrum, int method,
               const std::string& tablePath = "table.txt")
    {
        nmrtest::WriteFile("mol.mol", molfile);
        nmrtest::WriteFile("spec.jdx", spectrum);
        std::filesystem::remove(tablePath);
        Result r;
        r.answer = PresetAnswer(method);
        r.code = RunSpectrumAnalysis("mol.mol", "spec.jdx", tablePath, method, r.answer);
        r.table = std::filesystem::exists(tablePath) ? nmrtest::ReadFile(tablePath) : "<none>";
        return r;
    }
};

}  // namespace

// The table of the example, whether the file's axis ends at 0 Hz (LASTX 0)
// or below it.
TEST_F(AnalysisCall, ProtonSpectrumGivesItsSignalTable)
{
    for (double lastPpm : {-1.0, 0.0}) {
        SCOPED_TRACE(lastPpm);
        Result r = Run(Chloroacetone(), Jcamp(ProtonExample(lastPpm)), 0);
        EXPECT_EQ(r.code, NmrErrorCode::Success);
        EXPECT_EQ(r.answer, "Analysis of H-NMR spectrum terminated");
        EXPECT_EQ(r.table, "Shift\tnNuclei\tPattern\n2.10\t3\t1\n1.25\t2\t3\n");
    }
}

// The integrals are read against the hydrogen count of the structure.
TEST_F(AnalysisCall, NucleiFollowTheProposedStructure)
{
    Result r = Run(Butane(), Jcamp(ProtonExample()), 0);
    EXPECT_EQ(r.code, NmrErrorCode::Success);
    EXPECT_EQ(r.table, "Shift\tnNuclei\tPattern\n2.10\t6\t1\n1.25\t4\t3\n");
}

TEST_F(AnalysisCall, CarbonSpectrumByMethod)
{
    const std::string undetermined = "Shift\tnNuclei\tPattern\n171.10\t1\t100\n60.50\t1\t100\n21.00\t1\t100\n14.20\t1\t100\n";
    for (int method : {1, 3}) {
        Result r = Run(EthylAcetate(), Jcamp(CarbonEthylAcetate(false)), method);
        EXPECT_EQ(r.code, NmrErrorCode::Success);
        EXPECT_EQ(r.answer, "Analysis of C-NMR spectrum terminated");
        EXPECT_EQ(r.table, undetermined) << "method " << method;
    }
    Result r = Run(EthylAcetate(), Jcamp(CarbonEthylAcetate(true)), 2);
    EXPECT_EQ(r.code, NmrErrorCode::Success);
    EXPECT_EQ(r.table, "Shift\tnNuclei\tPattern\n171.10\t1\t0\n60.50\t1\t0\n21.00\t1\t1\n14.20\t1\t1\n");
}

// A spectrum in which no signal is found gives the one-line table text and
// the success answer.
TEST_F(AnalysisCall, NoSignalFoundIsTheTableText)
{
    SyntheticNmr flat(100.0, 220.0, -10.0, 4096);
    flat.Noise(1.5, 2);
    Result r = Run(EthylAcetate(), Jcamp(flat), 1);
    EXPECT_EQ(r.code, NmrErrorCode::Success);
    EXPECT_EQ(r.answer, "Analysis of C-NMR spectrum terminated");
    EXPECT_EQ(r.table, "Error: Not possible to analyze spectrum");
}

TEST_F(AnalysisCall, FailuresAnswerWithTheirMessageAndWriteNoTable)
{
    const std::string spectrum = Jcamp(ProtonExample());
    const std::string broken = nmrtest::InsertBefore(spectrum, "##XYDATA=", "##FOO= 1");
    int fooLine = 0;
    std::istringstream in(broken);
    for (std::string line; std::getline(in, line);) {
        ++fooLine;
        if (line == "##FOO= 1") break;
    }
    struct Case {
        const char* name;
        std::string molfile;
        std::string spectrum;
        int method;
        NmrErrorCode code;
        std::string answer;
    };
    const Case cases[] = {
        {"empty molfile", "", spectrum, 0, NmrErrorCode::EndOfInput, "Error: File end reached in mol.mol!\n"},
        {"molfile without atoms", "x\n\n\n  0  0\nM  END\n", spectrum, 0, NmrErrorCode::NoMolecule,
         "Error: Molfile contains no molecule!\n"},
        {"spectrum not read", Chloroacetone(), broken, 0, NmrErrorCode::SpectrumRead,
         "Error: Not possible to read spec.jdx: Reading jcamp -> problem in line: ##FOO= 1 (unknown label, line " +
             std::to_string(fooLine) + ")!\n"},
        {"spectrum without MAXY", Chloroacetone(), nmrtest::DropLabel(spectrum, "##MAXY="), 0,
         NmrErrorCode::SpectrumRead,
         "Error: Not possible to read spec.jdx: Reading jcamp -> problem in line: ##XYDATA= (X++(Y..Y)) (MAXY "
         "missing or not above 0, line 21)!\n"},
        {"one signal only", Chloroacetone(),
         Jcamp(SyntheticNmr(400.0, 12.0, -1.0, 32768).Noise(0.9, 1).Line(2.10, 3.0)), 0,
         NmrErrorCode::OneSignalOnly,
         "Error: Spectrum interpretation not possible: only 1 non-solvent signal in spectrum!\n"},
        {"no hydrogen in the structure", CarbonTetrachloride(), spectrum, 0, NmrErrorCode::NoIntegral,
         "Error: Spectrum interpretation not possible: no integral within lower and upper limits!\n"},
        {"unknown method", Chloroacetone(), spectrum, 7, NmrErrorCode::UnhandledMethod,
         "Error: Unhandled NMR method!\n"},
        {"atom list", Molfile().Atom("C").Atom("L").Bond(1, 2, 1).Text(), spectrum, 0, NmrErrorCode::MessageWritten,
         "Error: Unknown atom label 'L' encountered in molecule!\n"},
        {"a bond listed twice, 1H", Molfile().Atom("C").Atom("C").Bond(1, 2, 2).Bond(1, 2, 2).Text(), spectrum, 0,
         NmrErrorCode::MessageWritten, "Error: Two bonds between the same atoms.!\n"},
        {"a bond listed twice, 13C by parity", EthylAcetateWithABondTwice(), Jcamp(CarbonEthylAcetate(true)), 2,
         NmrErrorCode::MessageWritten, "Error: Two bonds between the same atoms.!\n"},
        {"complex ring system", Dodecahedrane(), Jcamp(CarbonEthylAcetate(false)), 1, NmrErrorCode::TooManyRings,
         "Error: Pindaroske.dll can't handle this complex ring system in a appropriate way!\n"},
        // Hectan-1-ol: its 101 atoms are 101 environments, more than the
        // symmetry step can tell apart.
        {"symmetry not determined", Hectanol(), Jcamp(CarbonEthylAcetate(false)), 1,
         NmrErrorCode::SymmetryFailed, "Error: Not possible to determine topological symmetry!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Run(c.molfile, c.spectrum, c.method);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.table, "<none>");
    }
}

TEST_F(AnalysisCall, FilesThatCannotBeOpened)
{
    std::string answer;
    EXPECT_EQ(RunSpectrumAnalysis("missing.mol", "spec.jdx", "table.txt", 0, answer), NmrErrorCode::InputFileOpen);
    EXPECT_EQ(answer, "Error: Not possible to open missing.mol!\n");

    nmrtest::WriteFile("mol.mol", Chloroacetone());
    EXPECT_EQ(RunSpectrumAnalysis("mol.mol", "missing.jdx", "table.txt", 0, answer), NmrErrorCode::SpectrumOpen);
    EXPECT_EQ(answer, "Error: Not possible to open missing.jdx!\n");

    Result r = Run(Chloroacetone(), Jcamp(ProtonExample()), 0, "no/such/folder/table.txt");
    EXPECT_EQ(r.code, NmrErrorCode::ResultFileOpen);
    EXPECT_EQ(r.answer, "Error: Not possible to open no/such/folder/table.txt!\n");
}

// A table file that is the spectrum or the molfile, under whatever name, is
// refused before anything is read or written: both inputs stay as they were.
TEST_F(AnalysisCall, ATableFileThatIsAnInputIsRefused)
{
    const std::string spectrum = Jcamp(ProtonExample());
    nmrtest::WriteFile("mol.mol", Chloroacetone());
    nmrtest::WriteFile("spec.jdx", spectrum);
    std::filesystem::create_symlink("spec.jdx", "link.jdx");
    std::filesystem::create_hard_link("mol.mol", "hard.mol");
    const std::pair<std::string, std::string> cases[] = {
        {"spec.jdx", "spec.jdx"}, {"./spec.jdx", "spec.jdx"}, {"link.jdx", "spec.jdx"},
        {std::filesystem::absolute("spec.jdx").string(), "spec.jdx"}, {"mol.mol", "mol.mol"}, {"hard.mol", "mol.mol"},
    };
    for (const auto& [tablePath, input] : cases) {
        SCOPED_TRACE(tablePath);
        std::string answer;
        EXPECT_EQ(RunSpectrumAnalysis("mol.mol", "spec.jdx", tablePath, 0, answer), NmrErrorCode::MessageWritten);
        EXPECT_EQ(answer, "Error: Not possible to write " + tablePath + ": it is the input file " + input + "!\n");
        EXPECT_EQ(nmrtest::ReadFile("spec.jdx"), spectrum);
        EXPECT_EQ(nmrtest::ReadFile("mol.mol"), Chloroacetone());
    }
}

// A table file named as one of the shift tables, which the analysis reads
// from the current folder, is refused: the tables stay as they were.
TEST_F(AnalysisCall, ATableFileThatIsAShiftTableIsRefused)
{
    nmrtest::WriteFile("mol.mol", Chloroacetone());
    nmrtest::WriteFile("spec.jdx", Jcamp(ProtonExample()));
    const std::string substr = nmrtest::ReadFile("substr.c13");
    for (const std::string table : {"substr.c13", "./increm.h1", "sub.h1"}) {
        SCOPED_TRACE(table);
        std::string answer;
        EXPECT_EQ(RunSpectrumAnalysis("mol.mol", "spec.jdx", table, 0, answer), NmrErrorCode::MessageWritten);
        const std::string name = table.rfind("./", 0) == 0 ? table.substr(2) : table;
        EXPECT_EQ(answer, "Error: Not possible to write " + table + ": it is the table file " + name + "!\n");
    }
    EXPECT_EQ(nmrtest::ReadFile("substr.c13"), substr);
    EXPECT_FALSE(std::filesystem::exists("sub.h1"));
}

// A 13C analysis runs the structure through the engine's 13C prediction, so
// it needs the 13C tables.
TEST(AnalysisCallWithoutTables, CarbonAnalysisNeedsTheCarbonTables)
{
    nmrtest::ScratchFolder scratch;
    nmrtest::WriteFile("mol.mol", EthylAcetate());
    nmrtest::WriteFile("spec.jdx", Jcamp(CarbonEthylAcetate(false)));
    std::string answer = PresetAnswer(1);
    EXPECT_NE(RunSpectrumAnalysis("mol.mol", "spec.jdx", "table.txt", 1, answer), NmrErrorCode::Success);
    EXPECT_EQ(answer, nmrtest::MissingTableAnswer("substr.c13", "sub.c13"));
    EXPECT_FALSE(std::filesystem::exists("table.txt"));
}

TEST(ProposedStructureTest, CountsHydrogensOrCarbons)
{
    nmrtest::ScratchFolder scratch;
    nmrtest::WriteMinimalTables(".", 7);
    struct Case {
        std::string molfile;
        int hydrogens;
        int carbons;
    };
    const Case cases[] = {
        {Chloroacetone(), 5, 3},
        {EthylAcetate(), 8, 4},
        {CarbonTetrachloride(), 0, 1},
        // Explicit hydrogens give no engine atom but count on their carbon;
        // OH and NH hydrogens count for 1H.
        {Molfile().Atom("C").Atom("H").Atom("O").Bond(1, 2, 1).Bond(1, 3, 1).Text("methanol"), 4, 1},
        {Molfile().Atom("N").Atom("C").Atom("C").Chain({1, 2, 3}, 1).Text("ethylamine"), 7, 2},
        {nmrtest::Chain(120).Text(), 242, 120},
    };
    for (const Case& c : cases) {
        nmrtest::WriteFile("mol.mol", c.molfile);
        int nuclei = -1;
        EXPECT_EQ(LoadProposedStructure("mol.mol", 0, nuclei), NmrErrorCode::Success);
        EXPECT_EQ(nuclei, c.hydrogens) << c.molfile;
        EXPECT_EQ(LoadProposedStructure("mol.mol", 1, nuclei), NmrErrorCode::Success);
        EXPECT_EQ(nuclei, c.carbons) << c.molfile;
    }
    nmr::FreeTables();
}

// A 13C analysis runs the structure through the engine's 13C prediction with
// the shipped tables. Carbons the tables do not cover stay "not estimated"
// without failing the call, so their number is still counted; what fails
// are labels the engine does not know, ring systems the ring search gives up
// on and more environments than the symmetry step tells apart.
TEST(ProposedStructureTest, CarbonsTheShippedTablesDoNotCoverAreCounted)
{
    nmrtest::ScratchFolder scratch;
    nmrtest::CopyShippedTables(scratch.Path());
    nmr::FreeTables();
    struct Case {
        const char* name;
        std::string molfile;
        NmrErrorCode code;
    };
    const Case cases[] = {
        {"ethyl acetate", EthylAcetate(), NmrErrorCode::Success},
        {"allene", Molfile().Atom("C").Atom("C").Atom("C").Chain({1, 2, 3}, 2).Text(), NmrErrorCode::Success},
        {"ketene", Molfile().Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 2).Text(), NmrErrorCode::Success},
        {"dimethyl carbonate",
         Molfile().Atom("C").Atom("O").Atom("C").Atom("O").Atom("O").Atom("C").Chain({1, 2, 3}, 1).Bond(3, 4, 2)
             .Chain({3, 5, 6}, 1).Text(),
         NmrErrorCode::Success},
        {"urea", Molfile().Atom("N").Atom("C").Atom("N").Atom("O").Chain({1, 2, 3}, 1).Bond(2, 4, 2).Text(),
         NmrErrorCode::Success},
        {"furan",
         Molfile().Atom("O").Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(2, 3, 2).Bond(3, 4, 1)
             .Bond(4, 5, 2).Bond(5, 1, 1).Text(),
         NmrErrorCode::Success},
        {"naphthalene",
         Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Atom("C").Ring({1, 2, 3, 4, 5, 6}, 4).Chain({5, 7, 8, 9, 10, 6}, 4).Text(),
         NmrErrorCode::Success},
        {"tetramethylsilane",
         Molfile().Atom("Si").Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1)
             .Bond(1, 5, 1).Text(),
         NmrErrorCode::Success},
        {"dimethyl selenide", Molfile().Atom("C").Atom("Se").Atom("C").Chain({1, 2, 3}, 1).Text(), NmrErrorCode::Success},
        {"a chain of 120 carbons", nmrtest::Chain(120).Text(), NmrErrorCode::Success},
        {"unknown label", Molfile().Atom("C").Atom("Qq").Bond(1, 2, 1).Text(), NmrErrorCode::MessageWritten},
        {"dodecahedrane", Dodecahedrane(), NmrErrorCode::TooManyRings},
        {"hectan-1-ol", Hectanol(), NmrErrorCode::SymmetryFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nmr::ExchangeRecord read;
        ASSERT_EQ(nmrtest::ReadText(c.molfile, read), NmrErrorCode::Success);
        int carbons = 0;
        for (const nmr::ExchangeAtom& atom : read.a) carbons += atom.s == "C" ? 1 : 0;
        nmrtest::WriteFile("mol.mol", c.molfile);
        int nuclei = -1;
        EXPECT_EQ(LoadProposedStructure("mol.mol", 1, nuclei), c.code);
        EXPECT_EQ(nuclei, c.code == NmrErrorCode::Success ? carbons : 0);
    }
    nmr::FreeTables();
}
