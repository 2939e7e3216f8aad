#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MolText.h"
#include "search/AdjacList.h"

using namespace searchtest;
using substructure::AdjacList;

namespace {

int Read(AdjacList& mol, const MolText& m)
{
    return mol.ReadMemMolFile(m.ptrs.data(), m.LineCount(), 3);
}

// Atom line i (0-based) and bond line b of a built molfile.
std::string& AtomText(MolText& m, int i) { return m.lines[4 + i]; }
std::string& BondText(MolText& m, int b) { return m.lines[4 + m.atoms + b]; }

} // namespace

TEST(MolfileReader, ReadsSymbolsChargesAndHydrogenFields)
{
    MolText m = MakeMol({{"C", 0, 0}, {"N", 3, 0}, {"O", 5, 2}, {"Cl", 0, 0}, {"Si", 1, 0}, {"Na", 7, 0}, {"X", 4, 0}},
                        {{1, 2, 1}, {2, 3, 1}, {1, 4, 1}, {1, 5, 1}, {5, 6, 1}, {6, 7, 2}});
    AdjacList mol(m.atoms, m.bonds);
    EXPECT_EQ(Read(mol, m), -3); // a hydrogen field, no hydrogen atoms
    const int elements[] = {6, 7, 8, 17, 111, 111, 9};
    const int charges[] = {0, 1, -1, 0, 3, -3, 0};
    for (int i = 0; i < m.atoms; ++i) {
        EXPECT_EQ(mol[i].element, elements[i]) << i;
        EXPECT_EQ(mol[i].charge, charges[i]) << i;
        EXPECT_EQ(mol[i].index, i);
    }
    EXPECT_EQ(mol[2].hydrogens, 2);
    EXPECT_EQ(mol[0].degree, 3);
    EXPECT_EQ(mol[0].orderSum, 3);
    EXPECT_EQ(mol[5].typeCounts[1], 1);
    EXPECT_EQ(mol[5].typeCounts[2], 1);
    EXPECT_EQ(mol[5].neighbours[1], 6);
    EXPECT_EQ(mol[5].bondIndices[1], 5);
}

TEST(MolfileReader, ResultTellsWhichHydrogenInformationIsPresent)
{
    struct Case { const char* atoms; const char* bonds; int result; };
    const Case cases[] = {
        {"C C", "1-2", -1},
        {"C{2} C", "1-2", -3},
        {"C H", "1-2", -5},
        {"C{3} C H", "1-2 2-3", -7},
    };
    for (const Case& c : cases) {
        MolText m = Mol(c.atoms, c.bonds);
        AdjacList mol(m.atoms, m.bonds);
        EXPECT_EQ(Read(mol, m), c.result) << c.atoms;
    }
}

TEST(MolfileReader, AcceptsCrLfLineEnds)
{
    MolText m = Mol("C C O{2}", "1-2 2-3");
    for (std::string& l : m.lines)
        l += "\r\n";
    m.Seal();
    AdjacList mol(m.atoms, m.bonds);
    EXPECT_EQ(Read(mol, m), -3);
    EXPECT_EQ(mol[2].hydrogens, 2);
    EXPECT_EQ(mol[1].degree, 2);
}

TEST(MolfileReader, HydrogenAtomsOfQueryBecomeHydrogenFields)
{
    MolText m = Fixture("propane_explicit_h.mol");
    AdjacList mol(m.atoms, m.bonds);
    ASSERT_EQ(Read(mol, m), -5);
    EXPECT_EQ(mol[0].orderSum, 1); // bonds to hydrogen do not count
    mol.HandleHydrogenes(int8_t{-1}, int8_t{-5}, int8_t{0});
    ASSERT_EQ(mol.NumberOfAtoms(), 3);
    EXPECT_EQ(mol.NumberOfBonds(), 2);
    const int fields[] = {4, 3, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mol[i].hydrogens, fields[i]) << i;
        EXPECT_EQ(mol[i].typeCounts[1], i == 1 ? 2 : 1) << i;
        for (int k = 0; k < mol[i].degree; ++k) {
            EXPECT_LT(mol[i].neighbours[k], 3);
            EXPECT_LT(mol[i].bondIndices[k], 2);
        }
    }
}

TEST(MolfileReader, TargetHydrogenFieldsAreFilledFromValences)
{
    MolText m = Mol("C C O N+ C", "1-2 2=3 2-4 4-5");
    AdjacList mol(m.atoms, m.bonds);
    ASSERT_EQ(Read(mol, m), -1);
    mol.HandleHydrogenes(int8_t{-1}, int8_t{-3}, int8_t{-1});
    const int fields[] = {4, 1, 1, 3, 4}; // CH3, C, O, NH2+, CH3
    for (int i = 0; i < m.atoms; ++i)
        EXPECT_EQ(mol[i].hydrogens, fields[i]) << i;
}

// Every one of these query files is refused with a message and gives 0;
// none may read or write beyond the text or the atom records.
TEST(MolfileReader, RefusesMalformedQueries)
{
    struct Case {
        const char* name;
        std::function<void(MolText&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"bond to atom 0", [](MolText& m) { BondText(m, 1).replace(0, 3, "  0"); }, "atom # out of range"},
        {"bond to atom beyond the atoms", [](MolText& m) { BondText(m, 0).replace(3, 3, " 99"); }, "atom # out of range"},
        {"bond of an atom to itself", [](MolText& m) { BondText(m, 0).replace(3, 3, "  1"); }, "bonded to itself"},
        {"bond type 9", [](MolText& m) { BondText(m, 0).replace(6, 3, "  9"); }, "bond type out of range"},
        {"bond type -1", [](MolText& m) { BondText(m, 1).replace(6, 3, " -1"); }, "bond type out of range"},
        {"charge code that wraps", [](MolText& m) { AtomText(m, 0).replace(36, 3, "200"); }, "(Charge Code)"},
        {"hydrogen field that wraps", [](MolText& m) { AtomText(m, 2).replace(42, 3, "300"); }, "(Hydrogen Count)"},
        {"atom lines too short for the symbol",
         [](MolText& m) { for (int i = 0; i < m.atoms; ++i) AtomText(m, i).resize(32); }, "(Atom Block)"},
        {"bond lines too short for the type",
         [](MolText& m) { for (int b = 0; b < m.bonds; ++b) BondText(m, b).resize(7); }, "(Bond Block)"},
        {"one atom line shorter", [](MolText& m) { AtomText(m, 1).pop_back(); }, "(atomPropLineL)"},
        {"one bond line shorter", [](MolText& m) { BondText(m, 1).pop_back(); }, "(bondPropLineL)"},
        {"more atoms counted than the text holds",
         [](MolText& m) { m.lines.resize(4 + 2); m.lines[3].replace(0, 3, "  3"); }, "(Atom Block)"},
        {"more bonds counted than the text holds",
         [](MolText& m) { m.lines.resize(4 + m.atoms + 1); }, "(Bond Block)"},
        {"no counts line", [](MolText& m) { m.lines.resize(3); }, "(Count Line)"},
        {"counts line disagrees", [](MolText& m) { m.lines[3].replace(0, 3, "  4"); }, "# of atoms passed"},
        {"bond count disagrees", [](MolText& m) { m.lines[3].replace(3, 3, "  5"); }, "# of bonds passed"},
    };
    const MolText target = Mol("C C C C", "1-2 2-3 3-4");
    for (const Case& c : cases) {
        MolText q = Mol("C C C", "1-2 2-3");
        c.spoil(q);
        q.Seal();
        testing::internal::CaptureStdout();
        const int count = Search(target, q);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, 0) << c.name;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        }
        EXPECT_FALSE(out.empty()) << c.name;
        AdjacList mol(3, 2);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Read(mol, q), 0) << c.name;
        testing::internal::GetCapturedStdout();
    }
}

TEST(MolfileReader, RefusesThirteenthNeighbour)
{
    std::string atoms = "C";
    std::string bonds;
    for (int i = 2; i <= 14; ++i) {
        atoms += " C";
        bonds += " 1-" + std::to_string(i);
    }
    MolText q = Mol(atoms, bonds);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Search(q, q), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("More than 12 neighbours at atom #: 1"), std::string::npos);

    // Twelve neighbours are still read.
    MolText twelve = Mol(atoms.substr(0, atoms.size() - 2), bonds.substr(0, bonds.rfind(' ')));
    AdjacList mol(twelve.atoms, twelve.bonds);
    EXPECT_EQ(Read(mol, twelve), -1);
    EXPECT_EQ(mol[0].degree, 12);
}

TEST(MolfileReader, RefusesMoleculesWithoutBondsAndTooLargeOnes)
{
    const MolText target = Mol("C C", "1-2");
    MolText lone = Mol("C", "");
    EXPECT_EQ(Search(target, lone), 0);

    std::string atoms;
    std::string bonds;
    for (int i = 1; i <= 300; ++i) {
        atoms += " C";
        if (i > 1)
            bonds.append(" ").append(std::to_string(i - 1)).append("-").append(std::to_string(i));
    }
    MolText big = Mol(atoms, bonds);
    big.lines[3].replace(0, 6, "300299"); // the three-column fields cannot hold 300 otherwise
    big.Seal();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Search(target, big), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Number of atoms exceeds 255!"), std::string::npos) << out;
    EXPECT_NE(out.find("You get into trouble."), std::string::npos) << out;
}

TEST(MolfileReader, NullLineArrayIsRefused)
{
    const MolText target = Mol("C C", "1-2");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SubStructureSearch(2, 1, target.ptrs.data(), target.LineCount(), 2, 1, nullptr, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot locate file in memory."), std::string::npos);
}

TEST(MolfileReader, OutIsSetToMinusOne)
{
    const MolText m = Mol("C C", "1-2");
    short out = 5;
    EXPECT_EQ(SubStructureSearch(m.atoms, m.bonds, m.ptrs.data(), m.LineCount(), m.atoms, m.bonds,
                                 m.ptrs.data(), m.LineCount(), &out),
              1);
    EXPECT_EQ(out, -1);
}

TEST(MolfileReader, ExtremeButRepresentableCodesAreSearchedSafely)
{
    // Charge code -99 reads as charge +103, hydrogen field 127 is the byte's
    // top: both pass the reader and must not upset the electron counts.
    MolText ring = MakeMol({{"C", -99, 0}, {"N", 0, 127}, {"C", 0, 0}, {"O", -99, 0}},
                           {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 1, 1}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Search(ring, ring), 1);
    testing::internal::GetCapturedStdout();
    AdjacList mol(ring.atoms, ring.bonds);
    EXPECT_EQ(Read(mol, ring), -3);
    EXPECT_EQ(mol[0].charge, 103);
    EXPECT_EQ(mol[1].hydrogens, 127);
}
