#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MolText.h"
#include "search/AdjacList.h"

using namespace searchtest;
using substructure::AdjacList;
using substructure::BigWord;

namespace {

// Type of every bond (by bond index) after ring and aromaticity perception,
// read from both ends of the bond.
std::vector<int> PerceivedBondTypes(const MolText& m, int* ringsFound = nullptr)
{
    AdjacList mol(m.atoms, m.bonds);
    EXPECT_LT(mol.ReadMemMolFile(m.ptrs.data(), m.LineCount(), 3), 0);
    mol.CountComponents();
    mol.SetEncodedBonds();
    mol.SetNElectrons();
    int r = 0;
    BigWord* rings = nullptr;
    mol.FindRings(r, rings);
    if (ringsFound) {
        *ringsFound = 0;
        for (int i = 0; i < r; ++i)
            if (rings[i].WordTrue())
                ++*ringsFound;
    }
    mol.FindAlternatingBonds(r, rings);
    substructure::FreeMemRings(r, rings);
    std::vector<int> types(m.bonds, -1);
    for (int a = 0; a < mol.NumberOfAtoms(); ++a)
        for (int k = 0; k < mol[a].degree; ++k) {
            int& t = types[mol[a].bondIndices[k]];
            EXPECT_TRUE(t == -1 || t == mol[a].bondTypes[k]);
            t = mol[a].bondTypes[k];
            EXPECT_EQ(mol[a].bondMasks[k], substructure::EncodeBondType(t));
        }
    return types;
}

std::vector<int> Repeat(int type, int n) { return std::vector<int>(n, type); }

} // namespace

TEST(Aromaticity, RingsAreJudgedByTheirPiElectrons)
{
    struct Case { const char* fixture; std::vector<int> types; };
    const std::vector<Case> cases = {
        {"benzene_kekule.mol", Repeat(4, 6)},
        {"benzene_kekule_alt.mol", Repeat(4, 6)},
        {"pyridine.mol", Repeat(4, 6)},
        {"pyrrole.mol", Repeat(4, 5)},
        {"furan.mol", Repeat(4, 5)},
        {"cyclopentadiene.mol", {1, 2, 1, 2, 1}}, // the CH2 atom breaks the ring
        {"cyclohexane.mol", Repeat(1, 6)},
        {"naphthalene_kekule.mol", Repeat(4, 11)},
        {"toluene.mol", {4, 4, 4, 4, 4, 4, 1}},
        {"benzyne.mol", {4, 4, 4, 4, 3, 4}}, // the triple bond keeps its type
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerceivedBondTypes(Fixture(c.fixture)), c.types) << c.fixture;
}

TEST(Aromaticity, NaphthaleneHasTwoSixRings)
{
    int rings = 0;
    PerceivedBondTypes(Fixture("naphthalene_kekule.mol"), &rings);
    EXPECT_EQ(rings, 2);
}

TEST(Aromaticity, OnlyTheComponentOfAtomZeroGetsRings)
{
    int rings = 0;
    std::vector<int> types = PerceivedBondTypes(Fixture("two_benzenes.mol"), &rings);
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 6), Repeat(4, 6));
    EXPECT_EQ(std::vector<int>(types.begin() + 6, types.end()), (std::vector<int>{2, 1, 2, 1, 2, 1}));
}

TEST(Aromaticity, ChargedCarbonsFollowTheirElectronCount)
{
    // Tropylium: six carbons with one double bond each and a cation.
    MolText tropylium = Mol("C C C C C C C+", "1=2 2-3 3=4 4-5 5=6 6-7 7-1");
    EXPECT_EQ(PerceivedBondTypes(tropylium), Repeat(4, 7));
    // Cyclopentadienyl anion: the anion gives a lone pair, six electrons.
    MolText anion = Mol("C C C C C-", "1=2 2-3 3=4 4-5 5-1");
    EXPECT_EQ(PerceivedBondTypes(anion), Repeat(4, 5));
    // Cyclobutadiene has four electrons and stays as drawn.
    MolText four = Mol("C C C C", "1=2 2-3 3=4 4-1");
    EXPECT_EQ(PerceivedBondTypes(four), (std::vector<int>{2, 1, 2, 1}));
}

// Densely bridged ring systems offer many more candidate rings than the
// ring count; the ring set must still hold independent rings only.
TEST(Aromaticity, RingSetOfDenseCagesIsACycleBasis)
{
    // Cube: 8 atoms, 12 bonds, 5 independent rings of 4 bonds.
    MolText cube = Mol("C C C C C C C C",
                       "1-2 2-3 3-4 4-1 5-6 6-7 7-8 8-5 1-5 2-6 3-7 4-8");
    int rings = 0;
    PerceivedBondTypes(cube, &rings);
    EXPECT_EQ(rings, 5);
    // Complete graph on 6 nitrogen atoms: 10 independent rings.
    std::string bonds;
    for (int i = 1; i <= 6; ++i)
        for (int j = i + 1; j <= 6; ++j)
            bonds.append(" ").append(std::to_string(i)).append("-").append(std::to_string(j));
    testing::internal::CaptureStdout(); // over-valent atoms are reported
    PerceivedBondTypes(Mol("N N N N N N", bonds), &rings);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rings, 10);
}
