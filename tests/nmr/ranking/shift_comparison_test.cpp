// The shift comparison: measured and predicted lists by class, the
// refinement of doubtful predictions, padding and match codes, the
// deviations, and the 1H moves between multiplicity classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "NmrTestUtil.h"
#include "TestTables.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/ranking/ShiftComparison.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

SpectrumInput Signals(const std::vector<float>& shifts, const std::vector<int16_t>& nuclei,
                      const std::vector<int16_t>& patterns)
{
    SpectrumInput input;
    input.count = static_cast<int16_t>(shifts.size());
    input.shifts = shifts;
    input.nNuclei = nuclei;
    input.pattern = patterns;
    return input;
}

std::vector<int16_t> Shifts(const ShiftNodeList& list)
{
    std::vector<int16_t> shifts;
    for (const ShiftNode& node : list) shifts.push_back(node.shift);
    return shifts;
}

TEST(ShiftLists, MeasuredShiftsAreScaledAndRoundedHalfAwayFromZero)
{
    EXPECT_EQ(772, ScaledShift(77.16f, 7));
    EXPECT_EQ(7716, ScaledShift(77.16f, 1));
    EXPECT_EQ(-5, ScaledShift(-0.45f, 7)) << "-4.5 rounds away from zero";
    EXPECT_EQ(5, ScaledShift(0.45f, 7));
    EXPECT_EQ(-13, ScaledShift(-0.126f, 1));
    EXPECT_EQ(32767, ScaledShift(1e9f, 7));
}

// Every pattern code gets a valid class; codes without a class of their own
// (the analysis library's 100 among them) are "not determined".
TEST(ShiftLists, EveryPatternCodeMapsToAValidClass)
{
    struct Case {
        int16_t method;
        int16_t pattern;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 0}, {0, 3, 2}, {0, 6, 5}, {0, 7, 5}, {0, 100, 5}, {0, 0, 5}, {0, -1, 5},
        {1, 0, 0}, {1, 3, 3}, {1, 4, 4}, {1, 6, 5}, {1, 100, 5}, {1, -2, 5},
        {2, 0, 0}, {2, 1, 1}, {2, 2, 5}, {2, 100, 5}, {2, -1, 5},
        {3, 0, 5}, {3, 1, 5}, {3, 100, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, MeasuredClass(c.method, c.pattern)) << c.method << "/" << c.pattern;
}

TEST(ShiftLists, MeasuredListsHoldOneNodePerNucleusInDescendingOrder)
{
    const SpectrumInput input = Signals({20.0f, 128.5f, 77.16f, 50.0f}, {2, 1, 0, 1}, {3, 100, 1, 3});
    ClassLists lists;
    BuildMeasuredLists(input, lists, 1);
    EXPECT_EQ((std::vector<int16_t>{500, 200, 200}), Shifts(lists[3]));
    EXPECT_EQ((std::vector<int16_t>{1285}), Shifts(lists[5]));
    EXPECT_EQ(4, CountShiftNodes(lists)) << "a signal with no nuclei adds nothing";
    ClassLists pooled;
    BuildMeasuredListsPooled(input, pooled, 1);
    EXPECT_EQ((std::vector<int16_t>{1285, 500, 200, 200}), Shifts(pooled[5]));
    ClassLists method3;
    BuildMeasuredLists(input, method3, 3);
    EXPECT_EQ(4u, method3[5].size()) << "method 3 compares without multiplicities";
}

class PredictedLists : public nmrtest::WithInertTables {};

// Butan-2-one by carbon: CH3 (atom 0), C=O (1), CH2 (3), CH3 (4).
TEST_F(PredictedLists, CarbonsGoByAttachedHydrogensOrParityAndQualityGivesTheCode)
{
    PredictedMolecule prediction(
        Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("C").Bond(1, 2, 1).Bond(2, 3, 2).Bond(2, 4, 1).Bond(4, 5, 1).Text(),
        7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    std::vector<SubListEntry>& subList = Prediction().subList;
    subList.resize(3);
    subList[2].nUnknown = 1;
    const int16_t shifts[] = {294, 2090, 369, 79};  // the records of atoms 0, 1, 3 and 4
    int k = 0;
    for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next(), ++k) {
        record->shift = shifts[k];
        record->contributions[0] = Contribution{1, shifts[k]};
    }
    ClassLists lists;
    int16_t code = -1;
    BuildPredictedLists(*prediction.molecule, lists, code, 1);
    EXPECT_EQ(0, code) << "every shift fully estimated";
    EXPECT_EQ((std::vector<int16_t>{2090}), Shifts(lists[0]));
    EXPECT_EQ((std::vector<int16_t>{369}), Shifts(lists[2]));
    EXPECT_EQ((std::vector<int16_t>{294, 79}), Shifts(lists[3]));

    ClassLists parity;
    BuildPredictedLists(*prediction.molecule, parity, code, 2);
    EXPECT_EQ((std::vector<int16_t>{2090, 369}), Shifts(parity[0]));
    EXPECT_EQ((std::vector<int16_t>{294, 79}), Shifts(parity[1]));

    // A missing increment of the base fragment makes the shift doubtful;
    // a carbon without a base is not estimated.
    ShiftRecord* ketone = prediction.Atom(1).shiftRecord;
    ketone->contributions[0].ref = 2;
    ShiftRecord* methyl = prediction.Atom(4).shiftRecord;
    methyl->contributions[0] = Contribution{};
    methyl->shift = kNotEstimated;
    ClassLists doubtful;
    BuildPredictedLists(*prediction.molecule, doubtful, code, 3);
    EXPECT_EQ(4, code);
    ASSERT_EQ(4u, doubtful[5].size());
    EXPECT_EQ((std::vector<int16_t>{2090, 369, 294, -kNotEstimated}), Shifts(doubtful[5]));
    EXPECT_EQ(1, doubtful[5][0].uncertainty);
    EXPECT_FALSE(doubtful[5][0].Firm());
    EXPECT_TRUE(doubtful[5][1].Firm());
    EXPECT_FALSE(doubtful[5][3].Firm());
}

// Ethanol by proton: three methyl nodes, two methylene nodes, one OH node
// (always doubtful), classed by the first multiplicity.
TEST_F(PredictedLists, ProtonsGiveOneNodePerHydrogenInTheClassOfTheirFirstMultiplicity)
{
    PredictedMolecule prediction(Molfile().Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 1).Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    Prediction().subList.resize(2);
    const int16_t shifts[] = {122, 369, 260};
    const int16_t first[] = {3, 4, 0};
    int k = 0;
    for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next(), ++k) {
        record->shift = shifts[k];
        record->contributions[0] = Contribution{1, shifts[k]};
        record->pattern = {first[k], 6, 6, 6, 6, 6};
    }
    ClassLists lists;
    int16_t code = -1;
    BuildPredictedLists(*prediction.molecule, lists, code, 0);
    EXPECT_EQ((std::vector<int16_t>{122, 122, 122}), Shifts(lists[2]));
    EXPECT_EQ((std::vector<int16_t>{369, 369}), Shifts(lists[3]));
    ASSERT_EQ(1u, lists[5].size());
    EXPECT_FALSE(lists[5][0].Firm()) << "a proton on a heteroatom is doubtful";
    EXPECT_EQ(1, code);
    EXPECT_EQ(&prediction.Atom(0).shiftRecord->pattern, lists[2][0].pattern);
}

ClassLists Lists(int classIndex, const std::vector<std::pair<int16_t, int16_t>>& nodes)
{
    ClassLists lists;
    for (const auto& [shift, uncertainty] : nodes) InsertShiftNode(lists[classIndex], shift, uncertainty);
    return lists;
}

// 100.0, 50.0 and 20.0 ppm against 98.0 and 19.0 ppm and a carbon that is
// not estimated: the refinement puts the not-estimated one between them.
TEST(ShiftComparison, ANotEstimatedShiftMovesToWhereItDisturbsLeast)
{
    const ClassLists measured = Lists(5, {{1000, 0}, {500, 0}, {200, 0}});
    ClassLists predicted = Lists(5, {{980, 0}, {190, 0}, {kNotEstimated, 0}});
    ComparisonResult result;
    InitComparisonResult(result, 3);
    CompareShiftLists(measured, predicted, result, 7);
    EXPECT_EQ(0, result.matchCode);
    EXPECT_FLOAT_EQ(1.5f, result.meanDeviation);
    EXPECT_FLOAT_EQ(2.0f, result.maxDeviation);
    EXPECT_EQ(2, result.comparedAtoms);
    EXPECT_EQ((std::vector<int16_t>{980, -kNotEstimated, 190}), Shifts(predicted[5]));
}

// The refinement on random lists keeps every node and never pairs worse
// than the sorted lists.
TEST(ShiftComparison, TheRefinementKeepsEveryNodeAndNeverScoresWorse)
{
    std::mt19937 random(4);
    for (int trial = 0; trial < 300; ++trial) {
        ClassLists measured;
        ClassLists predicted;
        const int nMeasured = 1 + static_cast<int>(random() % 8);
        const int nPredicted = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < nMeasured; ++k) InsertShiftNode(measured[5], static_cast<int16_t>(random() % 2000), 0);
        for (int k = 0; k < nPredicted; ++k) {
            const int16_t shift = random() % 5 == 0 ? kNotEstimated : static_cast<int16_t>(random() % 2000);
            InsertShiftNode(predicted[5], shift, static_cast<int16_t>(random() % 3 == 0 ? 1 : 0));
        }
        auto score = [&](const ShiftNodeList& list) {
            int64_t sum = 0;
            for (std::size_t i = 0; i < std::min(list.size(), measured[5].size()); ++i)
                if (list[i].Firm()) sum += int64_t{measured[5][i].shift - list[i].shift} * (measured[5][i].shift - list[i].shift);
            return sum;
        };
        ClassLists sorted = predicted;
        while (sorted[5].size() < measured[5].size()) InsertShiftNode(sorted[5], kNotEstimated, 0);
        ComparisonResult result;
        CompareShiftLists(measured, predicted, result, 7);
        auto key = [](const ShiftNode& n) { return std::make_pair(n.shift, n.uncertainty); };
        std::vector<std::pair<int16_t, int16_t>> before;
        std::vector<std::pair<int16_t, int16_t>> after;
        for (const ShiftNode& n : sorted[5]) before.push_back(key(n));
        for (const ShiftNode& n : predicted[5]) after.push_back(key(n));
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        ASSERT_EQ(before, after) << "trial " << trial;
        EXPECT_LE(score(predicted[5]), score(sorted[5])) << "trial " << trial;
    }
}

// A measured CH3 against a predicted CH2 at the same shift (method 1): class
// 2 has a predicted node too many.
TEST(ShiftComparison, AClassWithMorePredictedThanMeasuredShiftsSetsTheMatchCode)
{
    ClassLists measured = Lists(3, {{150, 0}});
    ClassLists predicted = Lists(2, {{150, 0}});
    ComparisonResult result;
    CompareShiftLists(measured, predicted, result, 7);
    EXPECT_EQ(2002, result.matchCode);
    EXPECT_EQ(1u, predicted[3].size()) << "the measured CH3 class was padded";
}

TEST(ShiftComparison, NoFirmPairMeansNoDeviation)
{
    const ClassLists measured = Lists(5, {{1000, 0}, {500, 0}});
    ClassLists predicted = Lists(5, {{990, 1}, {kNotEstimated, 0}});
    ComparisonResult result;
    InitComparisonResult(result, 2);
    CompareShiftLists(measured, predicted, result, 7);
    EXPECT_EQ(0, result.comparedAtoms);
    EXPECT_LT(result.meanDeviation, 0.0f);
}

// 1H: a measured quintet that no prediction fills, and an empty class, are
// no failure.
TEST(ProtonClasses, EmptyAndUnfilledClassesNeedNothing)
{
    ClassLists measured = Lists(4, {{150, 0}});
    ClassLists predicted;
    ComparisonResult result;
    CompareShiftLists(measured, predicted, result, 1);
    EXPECT_EQ(0, result.matchCode);
    EXPECT_EQ(0, result.comparedAtoms);
}

// A predicted triplet with no measured triplet moves on to the next
// multiplicity its pattern allows (here a quintet), where it is measured.
TEST(ProtonClasses, APredictionWithoutPartnerMovesToItsNextMultiplicity)
{
    std::array<int16_t, kPatternSlots> pattern{3, 5, 6, 6, 6, 6};
    ClassLists measured;
    InsertShiftNode(measured[4], 130, 0);
    ClassLists predicted;
    InsertShiftNode(predicted[2], 128, 0, &pattern);
    ComparisonResult result;
    CompareShiftLists(measured, predicted, result, 1);
    EXPECT_TRUE(predicted[2].empty());
    EXPECT_EQ((std::vector<int16_t>{128}), Shifts(predicted[4]));
    EXPECT_EQ(0, result.matchCode);
    EXPECT_EQ(1, result.comparedAtoms);
    EXPECT_FLOAT_EQ(0.02f, result.meanDeviation);
}

// A predicted singlet 2 ppm from the measured singlet moves on; the one
// close to it stays.
TEST(ProtonClasses, APredictionFarFromEveryMeasuredShiftOfItsClassMovesOn)
{
    std::array<int16_t, kPatternSlots> near{1, 6, 6, 6, 6, 6};
    std::array<int16_t, kPatternSlots> far{1, 2, 6, 6, 6, 6};
    ClassLists measured;
    InsertShiftNode(measured[0], 210, 0);
    InsertShiftNode(measured[1], 400, 0);
    ClassLists predicted;
    InsertShiftNode(predicted[0], 405, 0, &far);
    InsertShiftNode(predicted[0], 212, 0, &near);
    ComparisonResult result;
    CompareShiftLists(measured, predicted, result, 1);
    EXPECT_EQ((std::vector<int16_t>{212}), Shifts(predicted[0]));
    EXPECT_EQ((std::vector<int16_t>{405}), Shifts(predicted[1]));
    EXPECT_EQ(0, result.matchCode);
    EXPECT_EQ(2, result.comparedAtoms);
    EXPECT_FLOAT_EQ(0.03f, result.meanDeviation);
    EXPECT_FLOAT_EQ(0.05f, result.maxDeviation);
}

// Doubtful protons of a class share the multiplicities any of them allows.
TEST(ProtonClasses, DoubtfulProtonsShareTheirMultiplicities)
{
    std::array<int16_t, kPatternSlots> a{2, 4, 6, 6, 6, 6};
    std::array<int16_t, kPatternSlots> b{2, 3, 6, 6, 6, 6};
    std::array<int16_t, kPatternSlots> firm{2, 5, 6, 6, 6, 6};
    ClassLists measured = Lists(1, {{300, 0}, {200, 0}, {100, 0}});
    ClassLists predicted;
    InsertShiftNode(predicted[1], 300, 1, &a);
    InsertShiftNode(predicted[1], 200, 1, &b);
    InsertShiftNode(predicted[1], 100, 0, &firm);
    MatchProtonMultiplicities(measured, predicted);
    EXPECT_EQ((std::array<int16_t, kPatternSlots>{2, 3, 4, 6, 6, 6}), a);
    EXPECT_EQ(a, b);
    EXPECT_EQ((std::array<int16_t, kPatternSlots>{2, 5, 6, 6, 6, 6}), firm);
}

}  // namespace
}  // namespace nmr
