// The prediction driver: the order of its steps, its own codes, the status
// left in the record and the release of the per-molecule data.
#include <gtest/gtest.h>

#include <fstream>

#include "NmrTestUtil.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/PredictMolecule.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Tables.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

const std::string kBenzene = Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                                 .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1)
                                 .Text();

class Driver : public nmrtest::InScratchFolder {};

TEST_F(Driver, ARecordWithoutAtomsGivesItsCode)
{
    ExchangeRecord exchange;
    exchange.nucleus = 7;
    std::unique_ptr<EngineMolecule> molecule;
    EXPECT_EQ(NmrErrorCode::NoAtomsInRecord, PredictMolecule(molecule, exchange));
    EXPECT_EQ(NmrErrorCode::NoAtomsInRecord, exchange.status);
    EXPECT_EQ(nullptr, molecule);
    ReleasePrediction(molecule);
}

// Without tables the table step fails; the molecule exists already, the
// ring step has not run, and the status holds the code.
TEST_F(Driver, StepsAfterAFailureDoNotRun)
{
    PredictedMolecule prediction(kBenzene, 7);
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, prediction.code);
    EXPECT_EQ(NmrErrorCode::SubBinaryMissing, prediction.exchange.status);
    ASSERT_NE(nullptr, prediction.molecule);
    EXPECT_EQ(6, prediction.molecule->nAtoms);
    EXPECT_EQ(0, prediction.molecule->nRings);
    EXPECT_EQ(0, prediction.Atom(0).bondClass);
}

TEST_F(Driver, TheMoleculeIsCheckedBeforeTheTablesAreLoaded)
{
    PredictedMolecule hydrogen(Molfile().Atom("H").Atom("H").Bond(1, 2, 1).Text(), 7);
    EXPECT_EQ(NmrErrorCode::EstimationImpossible, hydrogen.code);
    ClearMessageBuffer();
    PredictedMolecule unknown(Molfile().Atom("Xx").Text(), 7);
    EXPECT_EQ(NmrErrorCode::MessageWritten, unknown.code);
    EXPECT_EQ("Error: Unknown atom label 'Xx' encountered in molecule!\n", MessageBufferText());
}

TEST_F(Driver, AllStepsRunOnAMoleculeWithTables)
{
    nmrtest::WriteMinimalTables(".", 7);
    PredictedMolecule prediction(kBenzene, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_EQ(NmrErrorCode::Success, prediction.exchange.status);
    EXPECT_EQ(1, prediction.molecule->nRings);
    EXPECT_EQ(400, prediction.Atom(0).bondClass);
    ASSERT_NE(nullptr, Prediction().settings);
    EXPECT_EQ(7, Prediction().settings->nucleus);
    EXPECT_EQ(1, Prediction().settings->mode);
    ASSERT_NE(nullptr, CurrentTables());
}

TEST_F(Driver, AnUnhandledNucleusIsRefusedByTheTableStep)
{
    nmrtest::WriteMinimalTables(".", 7);
    PredictedMolecule prediction(kBenzene, 0);
    EXPECT_EQ(NmrErrorCode::UnhandledMethod, prediction.code);
    EXPECT_EQ(6, prediction.molecule->nAtoms);
}

TEST_F(Driver, ReleaseFreesEverythingOfTheMolecule)
{
    nmrtest::WriteMinimalTables(".", 1);
    ExchangeRecord exchange;
    exchange.nucleus = 1;
    ASSERT_EQ(NmrErrorCode::Success, nmrtest::ReadText(kBenzene, exchange));
    std::unique_ptr<EngineMolecule> molecule;
    ASSERT_EQ(NmrErrorCode::Success, PredictMolecule(molecule, exchange));
    EXPECT_NE(nullptr, Prediction().shiftRecords.Head());
    ReleasePrediction(molecule);
    EXPECT_EQ(nullptr, molecule);
    EXPECT_EQ(nullptr, Prediction().settings);
    EXPECT_EQ(nullptr, Prediction().shiftRecords.Head());
    EXPECT_TRUE(Prediction().contributionList.empty());
    EXPECT_TRUE(Prediction().subList.empty());
    ReleaseExchangeArrays(exchange);
    EXPECT_TRUE(exchange.a.empty());
    EXPECT_TRUE(exchange.b.empty());
    ReleasePrediction(molecule);  // safe with a null molecule
}

// Many molecules in a row through one record, as the candidate loop runs
// them: each prediction starts from nothing.
TEST_F(Driver, PredictionsInARowDoNotMix)
{
    nmrtest::WriteMinimalTables(".", 1);
    ExchangeRecord exchange;
    exchange.nucleus = 1;
    for (int round = 0; round < 50; ++round) {
        const std::string text = round % 2 == 0 ? kBenzene : Molfile().Atom("C").Atom("O").Bond(1, 2, 1).Text();
        ASSERT_EQ(NmrErrorCode::Success, nmrtest::ReadText(text, exchange));
        std::unique_ptr<EngineMolecule> molecule;
        ASSERT_EQ(NmrErrorCode::Success, PredictMolecule(molecule, exchange));
        int records = 0;
        for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next())
            ++records;
        EXPECT_EQ(round % 2 == 0 ? 6 : 2, records);
        ReleaseExchangeArrays(exchange);
        ReleasePrediction(molecule);
    }
}

// Every entry of the SD fixtures, through every step, with the tables
// shipped with the libraries.
TEST_F(Driver, RealMoleculesRunThroughEveryStepWithTheShippedTables)
{
    nmrtest::CopyShippedTables(".");
    for (int16_t nucleus : {1, 7}) {
        for (const char* file : {"generator_c3h6o.sd", "ormund_real12.sdf", "toolkits.sdf"}) {
            std::ifstream in(nmrtest::DataPath(file), std::ios::binary);
            ExchangeRecord exchange;
            exchange.nucleus = nucleus;
            int entries = 0;
            while (ReadMolfile(in, exchange) == NmrErrorCode::Success) {
                ++entries;
                std::unique_ptr<EngineMolecule> molecule;
                ClearMessageBuffer();
                EXPECT_EQ(NmrErrorCode::Success, PredictMolecule(molecule, exchange))
                    << file << " entry " << entries << " " << MessageBufferText();
                ReleaseExchangeArrays(exchange);
                ReleasePrediction(molecule);
            }
            EXPECT_LT(0, entries) << file;
        }
    }
}

}  // namespace
}  // namespace nmr
