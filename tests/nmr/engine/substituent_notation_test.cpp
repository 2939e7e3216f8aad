// The substituent notation of increment rows: every form of the notation,
// the refusals with their messages, and the ring perception of parsed
// substituents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nmr/engine/ElementCodes.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/SubstituentNotation.h"

namespace nmr {
namespace {

// One atom of a parsed substituent, written compactly: type, hydrogens,
// neighbours with their bond types ("1:2" = atom 1 by a double bond).
struct ExpectedAtom {
    int16_t type;
    int16_t nH;
    std::vector<std::string> bonds;
    int16_t bondClass;
};

struct FormCase {
    const char* notation;
    std::vector<ExpectedAtom> atoms;
};

std::vector<std::string> BondsOf(const SubstituentAtom& atom)
{
    std::vector<std::string> bonds;
    for (int k = 0; k < atom.nNeighbours; ++k)
        bonds.push_back(std::to_string(atom.neighbours[k]) + ":" + std::to_string(atom.bonds[k]));
    return bonds;
}

TEST(SubstituentNotation, EveryFormParsesIntoItsGraph)
{
    constexpr int16_t C = TypeCode::C, O = TypeCode::O, N = TypeCode::N, R = TypeCode::R;
    const FormCase cases[] = {
        // An atom alone: implicit single attachment bond, full valence minus one.
        {"C", {{C, 3, {}, 100}}},
        {"O", {{O, 1, {}, 100}}},
        {"Cl", {{TypeCode::Cl, 0, {}, 100}}},
        // A leading bond character is the attachment bond of that type; only a single one counts.
        {"=O", {{O, 2, {}, 100}}},
        {"-C", {{C, 3, {}, 100}}},
        {"CC", {{C, 2, {"1:1"}, 100}, {C, 3, {"0:1"}, 100}}},
        {"C=C", {{C, 1, {"1:2"}, 207}, {C, 2, {"0:2"}, 207}}},
        {"C+N", {{C, 0, {"1:3"}, 310}, {N, 0, {"0:3"}, 307}}},
        // Brackets branch from the atom before them; after ')' the next bond starts there again.
        {"C(=O)OC", {{C, 0, {"1:2", "2:1"}, 213}, {O, 0, {"0:2"}, 207}, {O, 0, {"0:1", "3:1"}, 100}, {C, 3, {"2:1"}, 100}}},
        {"C(C)(C)C", {{C, 0, {"1:1", "2:1", "3:1"}, 100}, {C, 3, {"0:1"}, 100}, {C, 3, {"0:1"}, 100}, {C, 3, {"0:1"}, 100}}},
        {"N(=O)=O", {{N, 0, {"1:2", "2:2"}, 213}, {O, 0, {"0:2"}, 210}, {O, 0, {"0:2"}, 210}}},
        // R has no standard valence: 6 stands in for it.
        {"C(*R)*R", {{C, 0, {"1:4", "2:4"}, 400}, {R, 4, {"0:4"}, 400}, {R, 4, {"0:4"}, 400}}},
        // Three aromatic bonds add up to 4.0, not 4.5 (the attachment bond '*' counts nothing).
        {"*R(*C)(*C)*C", {{R, 2, {"1:4", "2:4", "3:4"}, 400}, {C, 2, {"0:4"}, 400}, {C, 2, {"0:4"}, 400}, {C, 2, {"0:4"}, 400}}},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(form.notation);
        Substituent substituent;
        ASSERT_EQ(NmrErrorCode::Success, PrepareSubstituent(form.notation, substituent));
        ASSERT_EQ(static_cast<int16_t>(form.atoms.size()), substituent.nAtoms);
        for (std::size_t i = 0; i < form.atoms.size(); ++i) {
            SCOPED_TRACE(i);
            const SubstituentAtom& atom = substituent.atoms[i];
            EXPECT_EQ(form.atoms[i].type, atom.type);
            EXPECT_EQ(form.atoms[i].nH, atom.nH);
            EXPECT_EQ(form.atoms[i].bonds, BondsOf(atom));
            EXPECT_EQ(form.atoms[i].bondClass, atom.bondClass);
            EXPECT_EQ(0, atom.nAtomRings);
        }
    }
}

// Rings written with labels: a label opens on the next atom, a bond
// character followed by the label closes the ring there; ':' separates two
// labels of one atom.
struct RingCase {
    const char* notation;
    int16_t nAtoms;
    int16_t nRings;
    std::vector<int16_t> ringCounts;
    int16_t smallestRing;
    int16_t bondClass;  // of every ring atom
};

TEST(SubstituentNotation, RingLabelsCloseRingsOfTheirSize)
{
    const RingCase cases[] = {
        {"1C*C*C*C*C*C*1", 6, 1, {1, 1, 1, 1, 1, 1}, 6, 400},
        {"1C-C-C-C-C-C-1", 6, 1, {1, 1, 1, 1, 1, 1}, 6, 100},
        // Kekule rings and five-rings with a heteroatom are aromatic, as in the molecule.
        {"1C=C-C=C-C=C-1", 6, 1, {1, 1, 1, 1, 1, 1}, 6, 400},
        {"1O-C=C-C=C-1", 5, 1, {1, 1, 1, 1, 1}, 5, 400},
        {"1C-C-C-1", 3, 1, {1, 1, 1}, 3, 100},
        {"O1C*C*C*C*C*C*1", 7, 1, {0, 1, 1, 1, 1, 1, 1}, 6, 400},
        // Two labels on atom 0: a bicycle of three rings.
        {"1:2C-C-C-2C-C-1", 5, 3, {3, 2, 3, 2, 2}, 3, 100},
    };
    for (const RingCase& ring : cases) {
        SCOPED_TRACE(ring.notation);
        Substituent substituent;
        ASSERT_EQ(NmrErrorCode::Success, PrepareSubstituent(ring.notation, substituent));
        EXPECT_EQ(ring.nAtoms, substituent.nAtoms);
        EXPECT_EQ(ring.nRings, substituent.nRings);
        for (int i = 0; i < substituent.nAtoms; ++i) {
            SCOPED_TRACE(i);
            const SubstituentAtom& atom = substituent.atoms[static_cast<std::size_t>(i)];
            EXPECT_EQ(ring.ringCounts[static_cast<std::size_t>(i)], atom.nAtomRings);
            if (atom.nAtomRings == 0) continue;
            if (ring.nRings == 1) {
                EXPECT_EQ(ring.smallestRing, atom.smallestRing);
            }
            EXPECT_EQ(ring.bondClass, atom.bondClass);
            for (int k = 0; k < atom.nNeighbours; ++k) {
                if (ring.bondClass == 400 && substituent.atoms[static_cast<std::size_t>(atom.neighbours[k])].nAtomRings > 0) {
                    EXPECT_EQ(4, atom.bonds[k]);
                }
            }
        }
    }
}

TEST(SubstituentNotation, AFifthRingClearsTheRingInformation)
{
    // Four carbons all bonded to each other hold seven cycles.
    Substituent substituent;
    ClearMessageBuffer();
    ASSERT_EQ(NmrErrorCode::Success, PrepareSubstituent("1:2C3C-C-2C-3-1", substituent));
    EXPECT_EQ(4, substituent.nAtoms);
    EXPECT_EQ(3, substituent.atoms[0].nNeighbours);
    EXPECT_EQ(0, substituent.nRings);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0, substituent.atoms[static_cast<std::size_t>(i)].nAtomRings);
        EXPECT_EQ(0, substituent.atoms[static_cast<std::size_t>(i)].smallestRing);
    }
    EXPECT_EQ("Error: Too many substituent rings found!\n", MessageBufferText());
}

// Sixteen atoms in a row fill the ring walk to its end (the turn at the
// chain end is its sixteenth step); the substituent is accepted.
TEST(SubstituentNotation, TheLongestChainFitsTheRingWalk)
{
    Substituent substituent;
    ASSERT_EQ(NmrErrorCode::Success, PrepareSubstituent(std::string(16, 'C'), substituent));
    EXPECT_EQ(16, substituent.nAtoms);
    EXPECT_EQ(0, substituent.nRings);
}

struct RefusedCase {
    std::string notation;
    std::string message;
};

TEST(SubstituentNotation, MalformedNotationsAreRefusedWithTheirMessages)
{
    const std::string seventeen(17, 'C');
    const std::string ringOfSixteen = "1" + std::string(16, 'C') + "-1";  // the closing bond is the seventeenth
    const RefusedCase cases[] = {
        {"CH3", "Do not write H atoms in substituents"},
        {"CXx", "Unknown element 'Xx' encountered in substituent CXx"},
        {seventeen, "The substituent contains too many atoms: " + seventeen},
        {ringOfSixteen, "The substituent contains too many bonds: " + ringOfSixteen},
        {"C(C", "The brackets in the substituent do not make sense: C(C"},
        {"C)C", "The brackets in the substituent do not make sense: C)C"},
        {"(C)C", "The brackets in the substituent do not make sense: (C)C"},
        {"1C-C-C", "The ring labels in the substituent do not make sense: 1C-C-C"},
        // A label closed without a bond character, onto its own atom, or doubling a bond.
        {"1C-C-C1", "The ring labels in the substituent do not make sense: 1C-C-C1"},
        {"1C-1", "The ring labels in the substituent do not make sense: 1C-1"},
        {"1CC-1", "The ring labels in the substituent do not make sense: 1CC-1"},
        {"1:1C", "The ring labels in the substituent do not make sense: 1:1C"},
        {"C12CC", "The syntax of the substituent is not correct: C12CC"},
        {":C", "The syntax of the substituent is not correct: :C"},
        {"1::2C-C-C-2-1", "The syntax of the substituent is not correct: 1::2C-C-C-2-1"},
        {"C C", "The syntax of the substituent is not correct: C C"},
        {"cC", "The syntax of the substituent is not correct: cC"},
        {"C#N", "The syntax of the substituent is not correct: C#N"},
        {"C=", "The syntax of the substituent is not correct: C="},
        {"C==C", "The syntax of the substituent is not correct: C==C"},
        {"", "The syntax of the substituent is not correct: "},
        {"C(C)(C)(C)(C)(C)(C)C", "The syntax of the substituent is not correct: C(C)(C)(C)(C)(C)(C)C"},
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.notation);
        ClearMessageBuffer();
        Substituent substituent;
        EXPECT_EQ(NmrErrorCode::IncTextParse, ParseSubstituent(refused.notation, substituent));
        EXPECT_EQ("Error: " + refused.message + "!\n", MessageBufferText());
    }
}

}  // namespace
}  // namespace nmr
