// The results step: shifts, quality codes, nuclei and labels written back
// into the exchange record, protocol texts, appended drawn hydrogens, and
// the engine's messages.
#include <gtest/gtest.h>

#include <cmath>

#include "NmrTestUtil.h"
#include "TestTables.h"
#include "nmr/engine/PredictionProtocol.h"
#include "nmr/engine/PredictionState.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

class Protocol : public nmrtest::WithInertTables {};

// A new match of the named fragment; returns its number.
int16_t AddMatch(const std::string& fragment, int16_t matchUnknown = 0)
{
    std::vector<SubListEntry>& subList = Prediction().subList;
    if (subList.empty()) subList.resize(1);  // entry 0 is never used
    SubListEntry entry;
    entry.name = fragment;
    entry.nUnknown = matchUnknown;
    subList.push_back(entry);
    return static_cast<int16_t>(subList.size() - 1);
}

// Gives a record a base shift from a new match of the named fragment.
void GiveBase(ShiftRecord& record, const std::string& fragment, int16_t base, int16_t matchUnknown = 0)
{
    record.contributions[0] = Contribution{AddMatch(fragment, matchUnknown), base};
    record.shift = base;
}

void AddIncrement(ShiftRecord& record, const std::string& text, int16_t value, int16_t match = 0)
{
    std::vector<ContributionEntry>& entries = Prediction().contributionList;
    const auto number = static_cast<int16_t>(entries.size());
    entries.push_back(ContributionEntry{number, text, match});
    std::size_t slot = 1;
    while (record.contributions[slot].ref != -1) ++slot;
    record.contributions[slot] = Contribution{number, value};
    if (value < kNotEstimated) record.shift = static_cast<int16_t>(record.shift + value);
}

// The record as read from the molfile again, as a front end hands it over.
ExchangeRecord Fresh(const std::string& molfile, int16_t nucleus)
{
    ExchangeRecord exchange;
    exchange.nucleus = nucleus;
    EXPECT_EQ(NmrErrorCode::Success, nmrtest::ReadText(molfile, exchange));
    BondAtomsToPositions(exchange);
    return exchange;
}

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kEthanol = Molfile().Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 1).Text();

TEST_F(Protocol, ACarbonPredictionOfEthanol)
{
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    GiveBase(*prediction.Atom(0).shiftRecord, "methyl", 180);
    GiveBase(*prediction.Atom(1).shiftRecord, "methylene", 582, 1);
    ExchangeRecord exchange = Fresh(kEthanol, 7);
    EXPECT_EQ(NmrErrorCode::Success, WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::Success));
    EXPECT_EQ(NmrErrorCode::Success, exchange.status);
    EXPECT_EQ("Prediction finished", exchange.errMssg);
    EXPECT_FLOAT_EQ(18.0f, exchange.a[0].shift);
    EXPECT_FLOAT_EQ(58.2f, exchange.a[1].shift);
    EXPECT_EQ(0, exchange.a[0].quality);
    EXPECT_EQ(2, exchange.a[1].quality) << "its fragment has an unknown increment";
    for (int k : {0, 1}) {
        EXPECT_EQ(1, exchange.a[k].nNuclei);
        EXPECT_EQ("C", exchange.a[k].s);
    }
    EXPECT_EQ(3, exchange.a[0].nHydrogens);
    EXPECT_EQ(Spaces(8) + "18.0" + Spaces(6) + "methyl", exchange.a[0].protocol);
    EXPECT_EQ("OH", exchange.a[2].s);
    EXPECT_EQ(0, exchange.a[2].nNuclei);
    EXPECT_TRUE(exchange.a[2].protocol.empty());
}

TEST_F(Protocol, AProtonPredictionOfEthanolReportsEachAtomsHydrogensOnIt)
{
    PredictedMolecule prediction(kEthanol, 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    GiveBase(*prediction.Atom(0).shiftRecord, "methyl", 122);
    GiveBase(*prediction.Atom(1).shiftRecord, "methylene", 369);
    GiveBase(*prediction.Atom(2).shiftRecord, "hydroxyl", 260);
    ExchangeRecord exchange = Fresh(kEthanol, 1);
    EXPECT_EQ(NmrErrorCode::Success, WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::Success));
    EXPECT_FLOAT_EQ(1.22f, exchange.a[0].shift);
    EXPECT_EQ(3, exchange.a[0].nNuclei);
    EXPECT_EQ(3, exchange.a[0].nHydrogens);
    EXPECT_EQ(2, exchange.a[1].nNuclei);
    EXPECT_EQ("OH", exchange.a[2].s);
    EXPECT_FLOAT_EQ(2.60f, exchange.a[2].shift);
    EXPECT_EQ(3, exchange.a[2].quality) << "a hydrogen on a heteroatom";
    EXPECT_EQ(Spaces(8) + "1.22" + Spaces(6) + "methyl", exchange.a[0].protocol);
}

// Explicit hydrogens take their heavy atom's shift one by one; a heteroatom
// is then labelled without them, while its engine atom keeps its count.
TEST_F(Protocol, ExplicitHydrogensTakeTheirHeavyAtomsShift)
{
    // H3C-CH2-O-H with one explicit hydrogen on C1 and one on the oxygen.
    const std::string molfile =
        Molfile().Atom("C").Atom("C").Atom("O").Atom("H").Atom("H").Chain({1, 2, 3}, 1).Bond(1, 4, 1).Bond(3, 5, 1).Text();
    PredictedMolecule prediction(molfile, 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    GiveBase(*prediction.Atom(0).shiftRecord, "methyl", 122);
    GiveBase(*prediction.Atom(2).shiftRecord, "hydroxyl", 260);
    ExchangeRecord exchange = Fresh(molfile, 1);
    WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::Success);
    EXPECT_EQ(2, exchange.a[0].nNuclei) << "three hydrogens, one of them drawn";
    EXPECT_EQ(3, exchange.a[0].nHydrogens);
    EXPECT_FLOAT_EQ(1.22f, exchange.a[3].shift);
    EXPECT_EQ(1, exchange.a[3].nNuclei);
    EXPECT_EQ(1, exchange.a[3].element);
    EXPECT_FLOAT_EQ(2.60f, exchange.a[4].shift);
    EXPECT_EQ("O", exchange.a[2].s) << "its one hydrogen is drawn";
    EXPECT_EQ(0, exchange.a[2].nNuclei);
    EXPECT_EQ(1, prediction.Atom(2).nH) << "the engine atom keeps its hydrogen for the comparison";
}

TEST_F(Protocol, DrawnChairHydrogensAreAppendedWithBonds)
{
    Molfile cyclohexane;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * M_PI / 3.0;
        cyclohexane.Atom("C", std::cos(angle), (k % 2 == 0 ? 0.25 : -0.25) + 0.3 * std::sin(angle));
    }
    const std::string molfile = cyclohexane.Ring({1, 2, 3, 4, 5, 6}, 1).Text();
    PredictedMolecule prediction(molfile, 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    ExchangeRecord& exchange = prediction.exchange;
    ASSERT_EQ(18u, exchange.a.size());
    ASSERT_EQ(18u, exchange.b.size());
    for (int k = 6; k < 18; ++k) {
        const ExchangeAtom& hydrogen = exchange.a[k];
        EXPECT_EQ(kAppendedHydrogenIndex, hydrogen.index);
        EXPECT_EQ("H", hydrogen.s);
        EXPECT_EQ(1, hydrogen.flag);
        EXPECT_EQ(1, hydrogen.nNuclei);
        EXPECT_NE(kNoDrawingPosition, hydrogen.x);
        const ExchangeBond& bond = exchange.b[k];
        EXPECT_EQ(k, bond.atom1);
        ASSERT_GE(bond.atom2, 0);
        ASSERT_LT(bond.atom2, 6);
        const double dx = hydrogen.x - exchange.a[bond.atom2].x;
        const double dy = hydrogen.y - exchange.a[bond.atom2].y;
        EXPECT_LT(std::hypot(dx, dy), 1.5) << "bound to the ring atom it was placed at";
    }
    for (int k = 0; k < 6; ++k) EXPECT_EQ(0, exchange.a[k].nNuclei) << "the ring atoms' hydrogens are atoms now";
}

TEST_F(Protocol, TheProtocolListsBaseIncrementsCorrectionsAndMissingIncrements)
{
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    ShiftRecord& record = *prediction.Atom(1).shiftRecord;
    const int16_t hydroxyl = AddMatch("hydroxyl");
    GiveBase(record, "primary carbon", 150, 1);
    const int16_t base = record.contributions[0].ref;
    AddIncrement(record, "1 alpha OH", 480, hydroxyl);
    AddIncrement(record, "1 unknown substituent(s)", 10000, base);
    AddIncrement(record, "steric corrections", -25, AddMatch("!primary carbon"));
    AddIncrement(record, "symmetry correction", 3);
    ++record.nUnknownCorrections;
    const std::string expected = Spaces(8) + "15.0" + Spaces(6) + "primary carbon\n" +
                                 Spaces(20) + "48.0" + Spaces(6) + "1 alpha OH from hydroxyl\n" +
                                 Spaces(21) + "?  " + Spaces(6) + "1 unknown substituent(s)\n" +
                                 Spaces(20) + "-2.2" + Spaces(6) + "general corrections\n" +
                                 Spaces(30) + "-> 2 increment(s) not found";
    EXPECT_EQ(expected, BuildProtocol(*prediction.molecule, record));

    ShiftRecord& bare = *prediction.Atom(0).shiftRecord;
    EXPECT_EQ(Spaces(9) + "?  " + Spaces(6) + "no substructure found", BuildProtocol(*prediction.molecule, bare));
}

TEST_F(Protocol, QualityCodes)
{
    PredictedMolecule prediction(kEthanol, 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    struct Case {
        int atom;
        int16_t shift;
        int16_t recordUnknown;
        int16_t matchUnknown;
        int16_t unknownCorrections;
        int16_t quality;
    };
    const Case cases[] = {
        {0, 120, 0, 0, 0, 0}, {0, 120, 0, 0, 2, 1}, {0, 120, 1, 0, 0, 2}, {0, 120, 0, 1, 0, 2},
        {0, 120, 1, 0, 1, 3}, {0, kNotEstimated, 0, 0, 0, 4}, {2, 260, 0, 0, 0, 3}, {2, kNotEstimated, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        ShiftRecord& record = *prediction.Atom(c.atom).shiftRecord;
        GiveBase(record, "fragment", c.shift, c.matchUnknown);
        record.nUnknown = c.recordUnknown;
        record.nUnknownCorrections = c.unknownCorrections;
        EXPECT_EQ(c.quality, RecordQuality(*prediction.molecule, record))
            << c.atom << " " << c.shift << " " << c.recordUnknown << c.matchUnknown << c.unknownCorrections;
    }
}

TEST_F(Protocol, LabelsShowHydrogensAndCharges)
{
    struct Case {
        const char* label;
        int16_t nH;
        int16_t charge;
        const char* shown;
    };
    const Case cases[] = {
        {"N", 2, 0, "NH2"},  {"O", 0, -1, "O-"},   {"C", 4, 0, "CH4"},  {"N", 3, 1, "NH3+"},
        {"O", 0, -2, "O2-"}, {"OH", 1, 0, "OH"},   {"N+", 3, 1, "NH3+"}, {"NH+", 3, 1, "NH3+"},
        {"Cl", 0, 0, "Cl"},  {"Np", 0, 1, "N+"},   {"Hg", 0, 0, "Hg"},  {"CH3", 2, 0, "CH2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, LabelWithHydrogens(c.label, c.nH, c.charge)) << c.label;

    // Through the step: a charged nitrogen, a lone doubly charged oxygen (type
    // 111, no shift), a lone carbon.
    PredictedMolecule methylammonium(Molfile().Atom("C").Atom("N", 0, 0, 3).Bond(1, 2, 1).Text(), 7);
    EXPECT_EQ("NH3+", methylammonium.exchange.a[1].s);
    EXPECT_EQ("C", methylammonium.exchange.a[0].s);
    PredictedMolecule oxide(Molfile().Atom("O", 0, 0, 6).Text(), 7);
    EXPECT_EQ("O2-", oxide.exchange.a[0].s);
    EXPECT_EQ(0, oxide.exchange.a[0].nNuclei);
    PredictedMolecule methane(Molfile().Atom("C").Text(), 7);
    EXPECT_EQ("CH4", methane.exchange.a[0].s);
}

TEST_F(Protocol, AFailureWritesOnlyTheStatusAndItsMessage)
{
    PredictedMolecule prediction(kEthanol, 7);
    ExchangeRecord exchange = Fresh(kEthanol, 7);
    exchange.errMssg = "earlier";
    EXPECT_EQ(NmrErrorCode::MessageWritten,
              WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::MessageWritten));
    EXPECT_EQ("earlier", exchange.errMssg) << "the message is in MessageBuffer";
    EXPECT_EQ("O", exchange.a[2].s);
    EXPECT_TRUE(exchange.a[0].protocol.empty());
    EXPECT_EQ(NmrErrorCode::TooManyRings,
              WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::TooManyRings));
    EXPECT_EQ("Pelsorin can't handle this complex ring system in a appropriate way", exchange.errMssg);
    EXPECT_EQ(NmrErrorCode::SymmetryNote,
              WritePredictionProtocol(prediction.molecule.get(), exchange, NmrErrorCode::SymmetryNote));
    EXPECT_EQ("OH", exchange.a[2].s) << "a note writes the results";
    WritePredictionProtocol(nullptr, exchange, NmrErrorCode::NoAtomsInRecord);
    EXPECT_EQ("Not possible to read input molecule", exchange.errMssg);
}

TEST_F(Protocol, EngineMessages)
{
    struct Case {
        NmrErrorCode code;
        int16_t nucleus;
        const char* text;
    };
    const Case cases[] = {
        {NmrErrorCode::UnhandledMethod, 7, "Error encountered: -111 "},
        {NmrErrorCode::AtomList, 7, "Pelsorin cannot calculate shifts for structures containing atom lists"},
        {NmrErrorCode::IncBinaryMissing, 1, "The file 'inc.h1' must be in the 'Pelsorin' directory"},
        {NmrErrorCode::SimilarityUnreadable, 7, "Not possible to read 'simil.c13'"},
        {NmrErrorCode::SubListFull, 7, "Error: Internal array gSubList is too small"},
        {NmrErrorCode::EstimationImpossible, 7, "Estimation not possible"},
        {NmrErrorCode::SymmetryNote, 7, "Note that it was not possible to determine topological symmetry"},
    };
    for (const Case& c : cases) {
        std::string text;
        PredictionMessage(c.code, text, c.nucleus);
        EXPECT_EQ(c.text, text);
    }
}

}  // namespace
}  // namespace nmr
