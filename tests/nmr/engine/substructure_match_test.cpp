// Shift prediction by substructure match: which embeddings count, the base
// shifts of the first match, '!' records over covered atoms, type-0 atoms,
// corresponding records and the size of the match list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShiftTestUtil.h"
#include "nmr/engine/MessageBuffer.h"

namespace nmr {
namespace {

using nmrtest::Contributions;
using nmrtest::MatchedMolecule;
using nmrtest::MatchNames;
using nmrtest::Molfile;

class SubstructureMatch : public nmrtest::InScratchFolder {
protected:
    void Tables(const std::string& substructures, const std::string& increments,
                nmrtest::TableForm form = nmrtest::TableForm::Text)
    {
        nmrtest::WriteTables(scratch_.Path(), 7, substructures, increments, form);
    }
};

const std::string kButane = Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Chain({1, 2, 3, 4}, 1).Text();

TEST_F(SubstructureMatch, ARecordMatchingTwiceGivesTwoEntriesWithTheirOwnBases)
{
    // The carbon's valence 2 leaves it no hydrogen with the double bond alone.
    Tables("carbonyl\n2 1 0\nO\nC a2000 2\n1 2 2\n-\n", "carbonyl\n1\nC 5\n*\n");
    // Butane-2,3-dione: two carbonyl groups, two methyls.
    MatchedMolecule dione(Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("O").Atom("C")
                              .Chain({1, 2, 4, 6}, 1).Bond(2, 3, 2).Bond(4, 5, 2).Text(),
                          7);
    ASSERT_EQ(NmrErrorCode::Success, dione.code);
    EXPECT_EQ((std::vector<std::string>{"carbonyl", "carbonyl"}), MatchNames());
    EXPECT_EQ((std::vector<int16_t>{2, 1}), Prediction().subList[1].atoms);
    EXPECT_EQ((std::vector<int16_t>{4, 3}), Prediction().subList[2].atoms);
    EXPECT_EQ(2000, dione.Shift(1));
    EXPECT_EQ(1, dione.Site(1).contributions[0].ref);
    EXPECT_EQ(2000, dione.Shift(3));
    EXPECT_EQ(2, dione.Site(3).contributions[0].ref);
    EXPECT_EQ(kNotEstimated, dione.Shift(0));
    EXPECT_EQ(kNotEstimated, dione.Shift(5));
}

// A '!' record may cover atoms an earlier '!' match covered; only the first
// match gives an atom its base, and a match must cover something new.
TEST_F(SubstructureMatch, BangMatchesShareAtomsButKeepTheFirstBase)
{
    Tables("!pair\n2 1 0\nC a100\nC b200\n1 2 1\n-\n!triple\n3 2 0\nC a900\nC a900\nC a900\n1 2 1\n2 3 1\n-\n", "pair\n1\nC 5\n*\n");
    MatchedMolecule butane(kButane, 7);
    ASSERT_EQ(NmrErrorCode::Success, butane.code);
    // (1,2), then (2,3) and (3,4); the triple covers nothing new.
    EXPECT_EQ((std::vector<std::string>{"pair", "pair", "pair"}), MatchNames());
    EXPECT_EQ((std::vector<int16_t>{1, 2}), Prediction().subList[2].atoms);
    EXPECT_EQ(100, butane.Shift(0));
    EXPECT_EQ(200, butane.Shift(1)) << "atom 2 was the first atom of the second match, but keeps its first base";
    EXPECT_EQ(200, butane.Shift(2));
    EXPECT_EQ(200, butane.Shift(3));
    EXPECT_EQ(2, butane.Atom(1).bangMatch);
    EXPECT_EQ(1, butane.Atom(1).firstMatch);
}

// An ordinary record with an anchor counts only where its anchor atom has
// a singly bonded neighbour outside the match.
TEST_F(SubstructureMatch, AnAnchorWithoutPositionsDoesNotCount)
{
    Tables("aldehyde\n2 2 0\nO\nC a2000\n1 2 2\n2 0 1\n-\n", "aldehyde\n1\nC 5\n*\n");
    MatchedMolecule formaldehyde(Molfile().Atom("C").Atom("O").Bond(1, 2, 2).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, formaldehyde.code);
    EXPECT_TRUE(MatchNames().empty());
    EXPECT_EQ(kNotEstimated, formaldehyde.Shift(0));
}

// A type-0 atom matches any atom; that atom gets the record's base when it
// is new, but takes no increments of the match.
TEST_F(SubstructureMatch, ATypeZeroAtomTakesNoIncrements)
{
    Tables("CR\n2 2 0\nC a100\nR a300\n1 2 1\n1 0 1\n-\n", "CR\n1\nCl 50\n*\n");
    // The methyl is the CH2's first neighbour, so the R atom takes it.
    MatchedMolecule chloroethane(Molfile().Atom("Cl").Atom("C").Atom("C").Bond(2, 3, 1).Bond(1, 2, 1).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, chloroethane.code);
    EXPECT_EQ(150, chloroethane.Shift(1));
    EXPECT_EQ(300, chloroethane.Shift(2));
    EXPECT_EQ(0, chloroethane.Atom(2).open);
    EXPECT_TRUE(Contributions(chloroethane.Site(2)).empty());
}

// A '!' record contained in an earlier match at the same anchor takes over
// the positions that match left unknown, and gives their count back.
TEST_F(SubstructureMatch, ABangRecordTakesOverUnknownPositions)
{
    Tables("!ethyl\n2 2 0\nC a100\nC b200\n1 2 1\n1 0 1\n-\n!bromo\n1 1 0\nC a0\n1 0 1\n-\n",
           "ethyl\n2\nCl 1 2\n*\nbromo\n1\nBr 55\n*\n");
    MatchedMolecule bromoethane(Molfile().Atom("C").Atom("C").Atom("Br").Chain({1, 2, 3}, 1).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, bromoethane.code);
    EXPECT_EQ((std::vector<std::string>{"ethyl", "bromo"}), MatchNames());
    EXPECT_EQ(1, Prediction().subList[2].anchorAtom);
    EXPECT_EQ(0, Prediction().subList[1].nUnknown) << "the unknown bromine was identified after all";
    EXPECT_EQ(155, bromoethane.Shift(1));
    EXPECT_EQ((std::vector<std::string>{"10000 1 unknown substituent(s)", "55 1 Br"}), Contributions(bromoethane.Site(1)));
    EXPECT_EQ(200, bromoethane.Shift(0));
}

// Corresponding records: matched within the parent match where its rows
// left substituents unknown; their increments skip the sites first covered
// by the same match as the substituent. Names not in the table and records without an
// anchor are reported and skipped; a record larger than the molecule is
// skipped. The binary tables name them by number.
struct FollowCase {
    std::vector<std::string> follows;
    nmrtest::TableForm form;
    std::string lastMessage;
};

TEST_F(SubstructureMatch, CorrespondingRecordsApplyTheirIncrementsWithinTheParent)
{
    const std::string others =
        "no anchor\n2 1 0\nN\nN\n1 2 1\n-\n"
        "big\n4 4 0\nC\nC\nC\nC\n1 2 1\n2 3 1\n3 4 1\n1 0 1\n-\n"
        "bromo\n1 2 0\nC a0\n1 0 1\n1 0 1\n-\n";
    const std::string increments = "ethyl\n2\nCl 10 20\n*\nbromo\n1\nBr 55\nC 0\n*\n";
    const FollowCase cases[] = {
        {{"no anchor", "missing", "big", "bromo"}, nmrtest::TableForm::Text,
         "Error: Corresponding substructure could not be found: missing!\n"},
        {{"missing", "big", "no anchor", "bromo"}, nmrtest::TableForm::Text,
         "Error: No increments available for corresponding substructure: no anchor!\n"},
        {{"big", "no anchor", "bromo"}, nmrtest::TableForm::Binary,
         "Error: No increments available for corresponding substructure: no anchor!\n"},
    };
    for (const FollowCase& follow : cases) {
        SCOPED_TRACE(follow.lastMessage);
        std::string parent = "ethyl\n2 2 " + std::to_string(follow.follows.size()) + "\n";
        for (const std::string& name : follow.follows) parent += name + "\n";
        parent += "C a100\nC b200\n1 2 1\n1 0 1\n-\n";
        FreeTables();
        Tables(parent + others, increments, follow.form);
        ClearMessageBuffer();
        MatchedMolecule bromoethane(Molfile().Atom("C").Atom("C").Atom("Br").Chain({1, 2, 3}, 1).Text(), 7);
        ASSERT_EQ(NmrErrorCode::Success, bromoethane.code);
        EXPECT_EQ((std::vector<std::string>{"ethyl", "bromo"}), MatchNames());
        EXPECT_EQ(1, Prediction().subList[1].nUnknown);
        EXPECT_EQ(155, bromoethane.Shift(1));
        // The methyl, found by the row "C", belongs to the same first match
        // as the CH2, which therefore takes nothing of it.
        EXPECT_EQ((std::vector<std::string>{"10000 1 unknown substituent(s)", "55 1 Br"}),
                  Contributions(bromoethane.Site(1)));
        EXPECT_EQ(200, bromoethane.Shift(0));
        EXPECT_EQ((std::vector<std::string>{"10000 1 unknown substituent(s)"}), Contributions(bromoethane.Site(0)));
        EXPECT_EQ(follow.lastMessage, MessageBufferText());
    }
}

// The match list holds the atom count plus 100 entries, of which entry 0
// and the last one stay free. Each '!' record below matches both carbons of
// ethane (room for 102 entries, 100 matches).
TEST_F(SubstructureMatch, MoreMatchesThanTheListHoldsGiveTheirCode)
{
    const std::string ethane = Molfile().Atom("C").Atom("C").Bond(1, 2, 1).Text();
    for (const auto& [records, code] : {std::pair{50, NmrErrorCode::Success}, std::pair{51, NmrErrorCode::SubListFull}}) {
        SCOPED_TRACE(records);
        std::string substructures;
        for (int k = 0; k < records; ++k) {
            substructures += "!r";
            substructures += std::to_string(k) + "\n1 1 0\nC a100\n1 0 1\n-\n";
        }
        FreeTables();
        Tables(substructures, "r0\n1\nCl 5\n*\n");
        MatchedMolecule molecule(ethane, 7);
        EXPECT_EQ(code, molecule.code);
        if (code == NmrErrorCode::Success) {
            EXPECT_EQ(100u, MatchNames().size());
        }
    }
}

}  // namespace
}  // namespace nmr
