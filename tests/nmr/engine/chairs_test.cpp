// Six-rings drawn as chairs: the drawing test, axial directions, and the
// axial and equatorial hydrogens of a 1H prediction.
#include <gtest/gtest.h>

#include <cmath>

#include "NmrTestUtil.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Rings.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

// A chair seen from the side: ring atoms at 60 degree steps around the ring
// axis, alternately above and below the mean plane (up atoms 0, 2, 4),
// projected with a small tilt.
struct Point {
    double x;
    double y;
};

Point ChairAtom(int k)
{
    const double angle = k * M_PI / 3.0;
    const double height = (k % 2 == 0) ? 0.25 : -0.25;
    return {std::cos(angle), height + 0.3 * std::sin(angle)};
}

Molfile Cyclohexane(bool chair)
{
    Molfile molfile;
    for (int k = 0; k < 6; ++k) {
        const Point p = chair ? ChairAtom(k) : Point{std::cos(k * M_PI / 3.0), std::sin(k * M_PI / 3.0)};
        molfile.Atom("C", p.x, p.y);
    }
    return molfile.Ring({1, 2, 3, 4, 5, 6}, 1);
}

class Chairs : public nmrtest::WithMinimalTables {};

TEST_F(Chairs, AChairDrawingGetsVerticalAxialDirectionsAlternatingUpAndDown)
{
    PredictedMolecule prediction(Cyclohexane(true).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    for (int k = 0; k < 6; ++k) {
        const EngineAtom& atom = prediction.Atom(k);
        EXPECT_EQ(1, atom.chairFlag) << k;
        const double dx = atom.axialX - atom.x;
        const double dy = atom.axialY - atom.y;
        EXPECT_GT(std::fabs(dy), 4 * std::fabs(dx)) << "axial direction is nearly vertical at " << k;
        EXPECT_EQ(k % 2 == 0, dy > 0) << "up atoms point up, down atoms down, at " << k;
    }
    // A 13C prediction places no hydrogens.
    int records = 0;
    for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next()) {
        EXPECT_EQ(0, record->kind);
        ++records;
    }
    EXPECT_EQ(6, records);
}

TEST_F(Chairs, ARegularHexagonIsNoChair)
{
    PredictedMolecule prediction(Cyclohexane(false).Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(0, prediction.Atom(k).chairFlag);
    for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next())
        EXPECT_EQ(0, record->kind);
}

TEST_F(Chairs, UnsaturatedOrUndrawnRingsAreNoChairs)
{
    Molfile cyclohexene;
    for (int k = 0; k < 6; ++k) cyclohexene.Atom("C", ChairAtom(k).x, ChairAtom(k).y);
    cyclohexene.Bond(1, 2, 2).Chain({2, 3, 4, 5, 6, 1}, 1);
    PredictedMolecule unsaturated(cyclohexene.Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, unsaturated.code);
    PredictedMolecule undrawn(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                           .Ring({1, 2, 3, 4, 5, 6}, 1).Text(),
                       1);
    ASSERT_EQ(NmrErrorCode::Success, undrawn.code);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(0, unsaturated.Atom(k).chairFlag);
        EXPECT_EQ(0, undrawn.Atom(k).chairFlag);
    }
}

// Kinds of the records of one ring atom, first record first.
std::vector<int16_t> KindsOf(int atom)
{
    std::vector<int16_t> kinds;
    for (ShiftRecord* record = Prediction().shiftRecords.Head(); record != nullptr; record = record->Next())
        if (record->atom == atom) kinds.push_back(record->kind);
    return kinds;
}

TEST_F(Chairs, RingMethyleneGroupsGetOneEquatorialAndOneAxialHydrogen)
{
    PredictedMolecule prediction(Cyclohexane(true).Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ((std::vector<int16_t>{7, 6}), KindsOf(k)) << k;
        const EngineAtom& atom = prediction.Atom(k);
        const ShiftRecord& equatorial = *atom.shiftRecord;
        const ShiftRecord& axial = *equatorial.Next();
        EXPECT_EQ(atom.axialX, axial.hX);
        EXPECT_EQ(atom.axialY, axial.hY);
        // The equatorial hydrogen points away from the ring, not along the axial one.
        const double ex = equatorial.hX - atom.x;
        const double ey = equatorial.hY - atom.y;
        const double ax = atom.axialX - atom.x;
        const double ay = atom.axialY - atom.y;
        EXPECT_LT((ex * ax + ey * ay) / (std::hypot(ex, ey) * std::hypot(ax, ay)), 0.5) << k;
        EXPECT_GT(ex * atom.x + ey * atom.y, 0.0) << "outward at " << k;
    }
}

TEST_F(Chairs, TheRingHydrogenNextToAMethylIsAxialOrEquatorialOppositeTheMethyl)
{
    // The methyl on up atom 0, drawn along the ring bond direction of an
    // equatorial bond, or straight up along the axis.
    const Point p0 = ChairAtom(0);
    const Point p4 = ChairAtom(4);
    const Point p5 = ChairAtom(5);
    const Point equatorial{p0.x + (p5.x - p4.x), p0.y + (p5.y - p4.y)};
    const Point axial{p0.x, p0.y + 1.1};
    for (const auto& [methyl, hydrogenKind] : {std::pair{equatorial, 6}, std::pair{axial, 7}}) {
        Molfile molfile = Cyclohexane(true);
        molfile.Atom("C", methyl.x, methyl.y).Bond(1, 7, 1);
        PredictedMolecule prediction(molfile.Text(), 1);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code);
        EXPECT_EQ(std::vector<int16_t>{static_cast<int16_t>(hydrogenKind)}, KindsOf(0));
        const ShiftRecord& ringHydrogen = *prediction.Atom(0).shiftRecord;
        EXPECT_NE(kNoDrawingPosition, ringHydrogen.hX);
        for (int k = 1; k < 6; ++k) EXPECT_EQ((std::vector<int16_t>{7, 6}), KindsOf(k)) << k;
        EXPECT_EQ(std::vector<int16_t>{0}, KindsOf(6)) << "the methyl itself";
    }
}

}  // namespace
}  // namespace nmr
