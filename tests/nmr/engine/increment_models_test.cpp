// The increment models on small invented tables: plain column increments
// (model 0), alpha and beta substituents (1), olefinic hydrogens (4) and
// ring atoms with axial or equatorial substituents (6), with the shifts and
// contribution texts they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShiftTestUtil.h"
#include "nmr/engine/MessageBuffer.h"

namespace nmr {
namespace {

using nmrtest::ChairPoint;
using nmrtest::Contributions;
using nmrtest::MatchedMolecule;
using nmrtest::Molfile;
using Texts = std::vector<std::string>;

class IncrementModels : public nmrtest::InScratchFolder {
protected:
    void Tables(int16_t nucleus, const std::string& substructures, const std::string& increments)
    {
        FreeTables();
        nmrtest::WriteTables(scratch_.Path(), nucleus, substructures, increments, nmrtest::TableForm::Text);
    }
};

// A carbon with three substituents (labels), bonded in the order given.
std::string Methine(const std::vector<std::string>& substituents)
{
    Molfile molfile;
    molfile.Atom("C");
    int atom = 1;
    for (const std::string& label : substituents) molfile.Atom(label).Bond(1, ++atom, 1);
    return molfile.Text();
}

// ---- model 0 ----

struct ColumnCase {
    std::vector<std::string> substituents;
    int16_t shift;
    Texts contributions;
    int16_t siteUnknown;
    int16_t matchUnknown;
};

TEST_F(IncrementModels, ColumnIncrementsOfTheIdentifiedSubstituents)
{
    Tables(7, "methine\n1 3 0\nC a100\n1 0 1\n1 0 1\n1 0 1\n-\n", "methine\n1\nCl 10\nBr 20\nI _\n*\n");
    const ColumnCase cases[] = {
        // The fluorine is no row: an unknown substituent, handed back to the match.
        {{"Cl", "Br", "F"}, 130, {"10 1 Cl", "20 1 Br", "10000 1 unknown substituent(s)"}, 0, 1},
        // Two chlorines: twice the value in one slot.
        {{"Cl", "Br", "Cl"}, 140, {"20 2 Cl", "20 1 Br"}, 0, 0},
        // A value the table marks as missing counts as unknown on the site.
        {{"Cl", "I", "Br"}, 130, {"10 1 Cl", "20 1 Br", "5000 1 I"}, 1, 0},
    };
    for (const ColumnCase& column : cases) {
        SCOPED_TRACE(column.shift);
        MatchedMolecule molecule(Methine(column.substituents), 7);
        ASSERT_EQ(NmrErrorCode::Success, molecule.code);
        EXPECT_EQ(column.shift, molecule.Shift(0));
        EXPECT_EQ(column.contributions, Contributions(molecule.Site(0)));
        EXPECT_EQ(column.siteUnknown, molecule.Site(0).nUnknown);
        EXPECT_EQ(column.matchUnknown, Prediction().subList[1].nUnknown);
    }
}

TEST_F(IncrementModels, AColumnBeyondTheTableIsReportedAndAddsNothing)
{
    Tables(7, "methine\n1 3 0\nC c100\n1 0 1\n1 0 1\n1 0 1\n-\n", "methine\n1\nCl 10\n*\n");
    ClearMessageBuffer();
    MatchedMolecule molecule(Methine({"Cl", "Cl", "Cl"}), 7);
    ASSERT_EQ(NmrErrorCode::Success, molecule.code);
    EXPECT_EQ(100, molecule.Shift(0));
    EXPECT_TRUE(Contributions(molecule.Site(0)).empty());
    EXPECT_EQ("Error: Undefined increment column used in substructure definition!\n", MessageBufferText());
}

// Sixteen '!' records in a row at one carbon: each takes over the position
// the one before left unknown, the last identifies it. The fifteenth and
// sixteenth contribution find no free slot: the last slot then refers to
// the newest entry, whose text says the list was cut; the shift still
// takes the value.
TEST_F(IncrementModels, ASixteenthContributionCutsTheList)
{
    std::string substructures;
    std::string increments;
    for (int k = 1; k <= 16; ++k) {
        std::string name = "r";
        name += std::to_string(k);
        substructures += "!" + name + "\n1 1 0\nC a100\n1 0 1\n-\n";
        increments += name + "\n1\n" + (k < 16 ? "Br 7" : "Cl 9") + "\n*\n";
    }
    Tables(7, substructures, increments);
    MatchedMolecule chloromethane(Molfile().Atom("C").Atom("Cl").Bond(1, 2, 1).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, chloromethane.code);
    EXPECT_EQ(109, chloromethane.Shift(0));
    Texts expected(13, "10000 1 unknown substituent(s)");
    expected.push_back("10000 substituent list has been cut here");
    EXPECT_EQ(expected, Contributions(chloromethane.Site(0)));
}

// Rows are parsed when a match reaches them: a malformed row after the
// rows that identified every substituent is never read. The parsed rows
// stay in the table only when the caller asks to keep data.
TEST_F(IncrementModels, RowsAreParsedWhenReachedAndKeptOnlyOnRequest)
{
    Tables(7, "methine\n1 3 0\nC a100\n1 0 1\n1 0 1\n1 0 1\n-\n", "methine\n1\nCl 10\nBr 20\nC(( 5\n*\n");
    for (int16_t keepData : {0, 1}) {
        SCOPED_TRACE(keepData);
        MatchedMolecule molecule(Methine({"Cl", "Br", "Cl"}), 7, keepData);
        ASSERT_EQ(NmrErrorCode::Success, molecule.code);
        const IncrementTable& table = *CurrentTables()->records.front().increments;
        EXPECT_EQ(keepData != 0, table.rows[0].substituent != nullptr);
        EXPECT_EQ(keepData != 0, table.rows[1].substituent != nullptr);
        EXPECT_EQ(nullptr, table.rows[2].substituent);
    }
    // A molecule that reaches the malformed row ends with its code.
    MatchedMolecule reached(Methine({"Cl", "Br", "F"}), 7);
    EXPECT_EQ(NmrErrorCode::IncTextParse, reached.code);
    EXPECT_EQ("Error: The brackets in the substituent do not make sense: C((!\n", MessageBufferText());
}

// A row whose first atom is R is tried at every open position.
TEST_F(IncrementModels, AnRRowIsTriedAtEveryPosition)
{
    Tables(7, "methine\n1 3 0\nC a100\n1 0 1\n1 0 1\n1 0 1\n-\n", "methine\n1\nR 5\n*\n");
    MatchedMolecule molecule(Methine({"Cl", "O", "C"}), 7);
    ASSERT_EQ(NmrErrorCode::Success, molecule.code);
    EXPECT_EQ((Texts{"15 3 R"}), Contributions(molecule.Site(0)));
}

// ---- model 1 ----

const std::string kAlphaBetaTable = "methylene\n1 2 0 alpha\nC a100\n1 0 1\n1 0 1\n-\n";

TEST_F(IncrementModels, AlphaAndBetaSubstituents)
{
    Tables(1, kAlphaBetaTable, "methylene\n2\nCl 300 40\nO 250 _\nC 0 -5\n*\n");
    // Cl-CH2-CH2-CH2-OH: alpha substituents on a site's own carbon, beta
    // ones on its chain-carbon neighbours; the hydroxyl has no beta value.
    MatchedMolecule chain(Molfile().Atom("Cl").Atom("C").Atom("C").Atom("C").Atom("O").Chain({1, 2, 3, 4, 5}, 1).Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, chain.code);
    EXPECT_EQ(395, chain.Shift(1));
    EXPECT_EQ((Texts{"300 1 alpha Cl", "-5 1 beta C"}), Contributions(chain.Site(1)));
    EXPECT_EQ(140, chain.Shift(2));
    EXPECT_EQ((Texts{"40 1 beta Cl", "5000 1 unknown beta substituent(s)"}), Contributions(chain.Site(2)));
    EXPECT_EQ(0, chain.Site(2).nUnknown);
    EXPECT_EQ(1, chain.Site(2).nUnknownCorrections);
    EXPECT_EQ(345, chain.Shift(3));
    EXPECT_EQ((Texts{"250 1 alpha O", "-5 1 beta C"}), Contributions(chain.Site(3)));

}

// A methyl is no chain carbon but an alpha substituent; bromine is unknown.
// A '!' record, whose anchor has no plain match, finds the same: a position
// that shares no match with the anchor is no part of it.
TEST_F(IncrementModels, UnknownAlphaSubstituentsAreCounted)
{
    for (const char* bang : {"", "!"}) {
        SCOPED_TRACE(bang);
        Tables(1, std::string(bang) + kAlphaBetaTable, "methylene\n2\nCl 300 40\nO 250 _\nC 0 -5\n*\n");
        MatchedMolecule bromoethane(Molfile().Atom("Br").Atom("C").Atom("C").Chain({1, 2, 3}, 1).Text(), 1);
        ASSERT_EQ(NmrErrorCode::Success, bromoethane.code);
        EXPECT_EQ(100, bromoethane.Shift(1));
        EXPECT_EQ((Texts{"0 1 alpha C", "5000 1 unknown alpha substituent(s)"}), Contributions(bromoethane.Site(1)));
        EXPECT_EQ(1, bromoethane.Site(1).nUnknown);
        EXPECT_EQ(0, bromoethane.Site(1).nUnknownCorrections);
    }
}

TEST_F(IncrementModels, AnAlphaBetaTableNeedsTwoColumns)
{
    Tables(1, kAlphaBetaTable, "methylene\n3\nCl 300 40 1\n*\n");
    MatchedMolecule chain(Molfile().Atom("Cl").Atom("C").Atom("C").Chain({1, 2, 3}, 1).Text(), 1);
    EXPECT_EQ(NmrErrorCode::AlphaColumns, chain.code);
}

// ---- model 4 ----

const std::string kEthylene = "!1-ethylene\n2 2 0 trans\nC a500\nC b500\n1 2 2\n1 0 1\n-\n";
const std::string kEthyleneIncrements =
    "1-ethylene\n6\nC 40 -20 -30 _ _ _\nC(=O)OR 80 110 50 70 100 40\nCl 10 20 30 _ _ _\n*\n";

struct OlefinicSite {
    int atom;
    int16_t kind;
    int16_t shift;
    int16_t altShift;
    Texts contributions;
};

void ExpectSites(const MatchedMolecule& molecule, const std::vector<OlefinicSite>& expected)
{
    for (const OlefinicSite& site : expected) {
        SCOPED_TRACE(site.atom);
        const std::vector<const ShiftRecord*> records = molecule.Sites(site.atom);
        const ShiftRecord* record = nullptr;
        for (const ShiftRecord* candidate : records)
            if (candidate->kind == site.kind) record = candidate;
        ASSERT_NE(nullptr, record) << "no record of kind " << site.kind;
        EXPECT_EQ(site.shift, record->shift);
        EXPECT_EQ(site.altShift, record->altShift);
        EXPECT_EQ(site.contributions, Contributions(*record));
    }
}

TEST_F(IncrementModels, ATerminalMethyleneIsSplitIntoItsCisAndTransHydrogen)
{
    Tables(1, kEthylene, kEthyleneIncrements);
    // Propene drawn with the methyl up-right of the CH.
    MatchedMolecule propene(Molfile().Atom("C", 0, 0).Atom("C", 1, 0).Atom("C", 1.5, std::sqrt(0.75))
                                .Bond(1, 2, 2).Bond(2, 3, 1).Text(),
                            1);
    ASSERT_EQ(NmrErrorCode::Success, propene.code);
    ASSERT_EQ(2u, propene.Sites(0).size());
    EXPECT_EQ(4, propene.Sites(0)[0]->kind) << "the record cis to the methyl comes first";
    ExpectSites(propene, {{0, 4, 480, 470, {"-20 1 C cis"}},
                          {0, 5, 470, 480, {"-30 1 C trans"}},
                          {1, 0, 540, 540, {"40 1 C gem"}}});
    // The hydrogens get drawing positions 60 degrees off the double bond:
    // the cis one on the methyl's side, the geminal one away from it.
    const ShiftRecord& cis = *propene.Sites(0)[0];
    const ShiftRecord& trans = *propene.Sites(0)[1];
    const ShiftRecord& gem = propene.Site(1);
    EXPECT_NEAR(-0.5, cis.hX, 1e-5);
    EXPECT_NEAR(std::sqrt(0.75), cis.hY, 1e-5);
    EXPECT_NEAR(-0.5, trans.hX, 1e-5);
    EXPECT_NEAR(-std::sqrt(0.75), trans.hY, 1e-5);
    EXPECT_NEAR(1.5, gem.hX, 1e-5);
    EXPECT_NEAR(-std::sqrt(0.75), gem.hY, 1e-5);
}

TEST_F(IncrementModels, SubstituentsOnTheSameCarbonAreCisAndTransToOppositeHydrogens)
{
    Tables(1, kEthylene, kEthyleneIncrements);
    // CH2=C(CH3)Cl: the hydrogen cis to the methyl is trans to the chlorine.
    MatchedMolecule chloropropene(Molfile().Atom("C").Atom("C").Atom("C").Atom("Cl")
                                      .Bond(1, 2, 2).Bond(2, 3, 1).Bond(2, 4, 1).Text(),
                                  1);
    ASSERT_EQ(NmrErrorCode::Success, chloropropene.code);
    ExpectSites(chloropropene, {{0, 4, 510, 490, {"-20 1 C cis", "30 1 Cl trans"}},
                                {0, 5, 490, 510, {"-30 1 C trans", "20 1 Cl cis"}}});
    // Two methyls: each hydrogen is cis to one and trans to the other.
    MatchedMolecule isobutylene(Molfile().Atom("C").Atom("C").Atom("C").Atom("C")
                                    .Bond(1, 2, 2).Bond(2, 3, 1).Bond(2, 4, 1).Text(),
                                1);
    ASSERT_EQ(NmrErrorCode::Success, isobutylene.code);
    ExpectSites(isobutylene, {{0, 4, 450, 450, {"-50 2 C c + t"}}, {0, 5, 450, 450, {"-50 2 C c + t"}}});
}

// The sum of a cis and a missing trans value is missing, not 5000 more.
TEST_F(IncrementModels, ACisPlusTransSumWithAMissingValueIsUnknown)
{
    Tables(1, kEthylene, "1-ethylene\n3\nC 40 -20 _\n*\n");
    MatchedMolecule isobutylene(Molfile().Atom("C").Atom("C").Atom("C").Atom("C")
                                    .Bond(1, 2, 2).Bond(2, 3, 1).Bond(2, 4, 1).Text(),
                                1);
    ASSERT_EQ(NmrErrorCode::Success, isobutylene.code);
    ExpectSites(isobutylene, {{0, 4, 500, 500, {"5000 2 C c + t"}}, {0, 5, 500, 500, {"5000 2 C c + t"}}});
    for (const ShiftRecord* record : isobutylene.Sites(0)) EXPECT_EQ(1, record->nUnknown);
}

// The record named "1-ethylene" takes the conjugated values (columns 4 to
// 6) when the unsaturated system around the substituted carbon holds six
// atoms or more: vinyl acrylate, not methyl acrylate.
TEST_F(IncrementModels, ConjugatedSystemsTakeTheirOwnValues)
{
    Tables(1, kEthylene, kEthyleneIncrements);
    const auto acrylate = [](bool vinyl) {
        Molfile molfile;
        molfile.Atom("C").Atom("C").Atom("C").Atom("O").Atom("O").Atom("C");
        molfile.Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(3, 5, 1).Bond(5, 6, 1);
        if (vinyl) molfile.Atom("C").Bond(6, 7, 2);
        return molfile.Text();
    };
    MatchedMolecule methyl(acrylate(false), 1);
    ASSERT_EQ(NmrErrorCode::Success, methyl.code);
    ExpectSites(methyl, {{1, 0, 580, 580, {"80 1 C(=O)OR gem"}},
                         {0, 4, 610, 550, {"110 1 C(=O)OR cis"}},
                         {0, 5, 550, 610, {"50 1 C(=O)OR trans"}}});
    MatchedMolecule vinyl(acrylate(true), 1);
    ASSERT_EQ(NmrErrorCode::Success, vinyl.code);
    ExpectSites(vinyl, {{1, 0, 570, 570, {"70 1 C(=O)OR gem"}},
                        {0, 4, 600, 540, {"100 1 C(=O)OR cis"}},
                        {0, 5, 540, 600, {"40 1 C(=O)OR trans"}}});
}

// 1-Chloropropene: each olefinic CH is cis or trans to the substituent on
// the other carbon as drawn. Without a drawing (all coordinates zero, as
// the generator writes them) it is taken as cis, silently; a drawing that
// does not tell is reported and taken as cis.
struct ConfigurationCase {
    const char* name;
    std::vector<std::pair<double, double>> points;
    int16_t kind;
    int16_t chloroCarbon;
    int16_t methylCarbon;
    std::string message;
};

TEST_F(IncrementModels, TheConfigurationOfAnOlefinicHydrogenComesFromTheDrawing)
{
    Tables(1, kEthylene, kEthyleneIncrements);
    const double h = 0.866;
    const ConfigurationCase cases[] = {
        {"E", {{0, 0}, {h, 0.5}, {2 * h, 0}, {3 * h, 0.5}}, 4, 490, 560, ""},
        {"Z", {{0, 0}, {h, 0.5}, {2 * h, 0}, {2 * h, -1}}, 5, 480, 570, ""},
        {"undrawn", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 4, 490, 560, ""},
        {"in a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4, 490, 560,
         "Error: The configuration at the double bond is not clear! The result may be wrong!\n"},
    };
    for (const ConfigurationCase& configuration : cases) {
        SCOPED_TRACE(configuration.name);
        Molfile molfile;
        const char* labels[] = {"C", "C", "C", "Cl"};
        for (int k = 0; k < 4; ++k) molfile.Atom(labels[k], configuration.points[k].first, configuration.points[k].second);
        molfile.Bond(1, 2, 1).Bond(2, 3, 2).Bond(3, 4, 1);
        ClearMessageBuffer();
        MatchedMolecule chloropropene(molfile.Text(), 1);
        ASSERT_EQ(NmrErrorCode::Success, chloropropene.code);
        EXPECT_EQ(configuration.kind, chloropropene.Site(2).kind);
        EXPECT_EQ(configuration.chloroCarbon, chloropropene.Shift(2));
        EXPECT_EQ(configuration.kind, chloropropene.Site(1).kind);
        EXPECT_EQ(configuration.methylCarbon, chloropropene.Shift(1));
        const char* toChlorine = configuration.kind == 4 ? "20 1 Cl cis" : "30 1 Cl trans";
        const char* toMethyl = configuration.kind == 4 ? "-20 1 C cis" : "-30 1 C trans";
        EXPECT_EQ((Texts{"40 1 C gem", toChlorine}), Contributions(chloropropene.Site(1)));
        EXPECT_EQ((Texts{toMethyl, "10 1 Cl gem"}), Contributions(chloropropene.Site(2)));
        EXPECT_EQ(configuration.message, MessageBufferText());
        if (configuration.message.empty() && std::string(configuration.name) == "undrawn") {
            EXPECT_EQ(kNoDrawingPosition, chloropropene.Site(2).hX) << "no hydrogen position without a drawing";
        }
    }
}

// A model-4 table has the three values gem, cis, trans, or six with those
// of conjugated systems; a table between is refused before it is read.
TEST_F(IncrementModels, ADoubleBondTableOfAnotherWidthIsRefused)
{
    for (const auto& [columns, row] : {std::pair{"2", "C 40 -20"}, std::pair{"4", "C 40 -20 -30 7"}}) {
        SCOPED_TRACE(columns);
        Tables(1, kEthylene, std::string("1-ethylene\n") + columns + "\n" + row + "\n*\n");
        ClearMessageBuffer();
        MatchedMolecule propene(Molfile().Atom("C").Atom("C").Atom("C").Bond(1, 2, 2).Bond(2, 3, 1).Text(), 1);
        EXPECT_EQ(NmrErrorCode::MessageWritten, propene.code);
        const std::string expected = std::string(columns) == "2"
                                         ? "Error: Increment table '1-ethylene' is too small: it needs at least 3 columns!\n"
                                         : "Error: Increment table '1-ethylene' needs 3 columns, or 6 with those of "
                                           "conjugated systems!\n";
        EXPECT_EQ(expected, MessageBufferText());
    }
}

// ---- model 6 ----

// The monosubstituted chair: columns a (H1), b (H2/H6), c (H3/H5), d (H4);
// bases: equatorial hydrogen, then axial. Rows in pairs: substituent
// equatorial, then axial; values H1, then axial and equatorial hydrogen of
// each further ring position.
const std::string kChairRecord =
    "ring\n6 7 0 axial\nC a100 90\nC b200 150\nC c300 250\nC d400 350\nC c300 250\nC b200 150\n"
    "1 2 1\n2 3 1\n3 4 1\n4 5 1\n5 6 1\n6 1 1\n1 0 1\n-\n";
const std::string kChairRows = "7\nC 1 2 3 4 5 6 7\nC 10 20 30 40 50 60 70\n*\n";
const std::string kChairIncrements = "ring\n" + kChairRows;

// A chair-drawn cyclohexane with methyls on ring atom 0, equatorial and/or axial.
std::string MethylChair(bool equatorial, bool axial, const char* atom0 = "C")
{
    Molfile molfile;
    for (int k = 0; k < 6; ++k) molfile.Atom(k == 0 ? atom0 : "C", ChairPoint(k).first, ChairPoint(k).second);
    molfile.Ring({1, 2, 3, 4, 5, 6}, 1);
    const auto [x0, y0] = ChairPoint(0);
    int next = 7;
    if (equatorial) {
        molfile.Atom("C", x0 + ChairPoint(5).first - ChairPoint(4).first, y0 + ChairPoint(5).second - ChairPoint(4).second);
        molfile.Bond(1, next++, 1);
    }
    if (axial) molfile.Atom("C", x0, y0 + 1.1).Bond(1, next, 1);
    return molfile.Text();
}

// The shifts of ring atoms 0 to 3, each as {equatorial H, axial H}; atom 0 has one.
std::vector<std::vector<int16_t>> RingShifts(const MatchedMolecule& molecule)
{
    std::vector<std::vector<int16_t>> shifts;
    for (int k = 0; k <= 3; ++k) {
        std::vector<int16_t> atom;
        for (const ShiftRecord* record : molecule.Sites(k)) atom.push_back(record->shift);
        shifts.push_back(atom);
    }
    return shifts;
}

TEST_F(IncrementModels, AChairTakesTheRowOfTheSubstituentsPosition)
{
    Tables(1, kChairRecord, kChairIncrements);
    // Equatorial methyl: the ring hydrogen at C1 is axial (base 90).
    MatchedMolecule equatorial(MethylChair(true, false), 1);
    ASSERT_EQ(NmrErrorCode::Success, equatorial.code);
    EXPECT_EQ(6, equatorial.Site(0).kind);
    EXPECT_EQ((std::vector<std::vector<int16_t>>{{91}, {203, 152}, {305, 254}, {407, 356}}), RingShifts(equatorial));
    EXPECT_EQ((Texts{"1 1 C eq"}), Contributions(equatorial.Site(0)));
    // Axial methyl: the ring hydrogen is equatorial (base 100).
    MatchedMolecule axial(MethylChair(false, true), 1);
    ASSERT_EQ(NmrErrorCode::Success, axial.code);
    EXPECT_EQ(7, axial.Site(0).kind);
    EXPECT_EQ((std::vector<std::vector<int16_t>>{{110}, {230, 170}, {350, 290}, {470, 410}}), RingShifts(axial));
    EXPECT_EQ((Texts{"30 1 C ax"}), Contributions(*axial.Sites(1)[0]));
}

TEST_F(IncrementModels, AnAxialAndAnEquatorialSubstituentAddBothRows)
{
    const std::string gemRecord =
        "ring\n6 8 0 axial\nC a100 90\nC b200 150\nC c300 250\nC d400 350\nC c300 250\nC b200 150\n"
        "1 2 1\n2 3 1\n3 4 1\n4 5 1\n5 6 1\n6 1 1\n1 0 1\n1 0 1\n-\n";
    Tables(1, gemRecord, kChairIncrements);
    MatchedMolecule dimethyl(MethylChair(true, true), 1);
    ASSERT_EQ(NmrErrorCode::Success, dimethyl.code);
    EXPECT_EQ((std::vector<std::vector<int16_t>>{{}, {233, 172}, {355, 294}, {477, 416}}), RingShifts(dimethyl));
    EXPECT_EQ((Texts{"33 2 C eq+ax"}), Contributions(*dimethyl.Sites(1)[0]));
}

// A table whose last row is an equatorial one has no axial row: an axial
// substituent finds its values missing, and nothing past the table is read.
TEST_F(IncrementModels, AMissingAxialRowLeavesTheValuesUnknown)
{
    Tables(1, kChairRecord, "ring\n7\nC 1 2 3 4 5 6 7\n*\n");
    MatchedMolecule axial(MethylChair(false, true), 1);
    ASSERT_EQ(NmrErrorCode::Success, axial.code);
    EXPECT_EQ((std::vector<std::vector<int16_t>>{{100}, {200, 150}, {300, 250}, {400, 350}}), RingShifts(axial));
    EXPECT_EQ((Texts{"5000 1 C ax"}), Contributions(axial.Site(0)));
    EXPECT_EQ(1, axial.Site(0).nUnknown);
}

// A model-6 record of fewer than six atoms whose anchor carries no
// hydrogen: the position of the substituent comes from the drawing alone
// (a bond along the axial direction is axial), never from matched atoms the
// record does not have.
TEST_F(IncrementModels, AShortRingRecordDecidesTheSubstituentByTheAxialDirection)
{
    Tables(1, "!amine\n3 3 0 axial\nN\nC b100 90\nC b100 90\n1 2 1\n1 3 1\n1 0 1\n-\n", "amine\n" + kChairRows);
    for (const auto& [equatorialMethyl, shifts] :
         {std::pair{true, std::vector<int16_t>{103, 92}}, std::pair{false, std::vector<int16_t>{130, 110}}}) {
        SCOPED_TRACE(equatorialMethyl);
        MatchedMolecule piperidine(MethylChair(equatorialMethyl, !equatorialMethyl, "N"), 1);
        ASSERT_EQ(NmrErrorCode::Success, piperidine.code);
        for (int atom : {1, 5}) {
            std::vector<int16_t> values;
            for (const ShiftRecord* record : piperidine.Sites(atom)) values.push_back(record->shift);
            EXPECT_EQ(shifts, values) << atom;
        }
    }
}

}  // namespace
}  // namespace nmr
