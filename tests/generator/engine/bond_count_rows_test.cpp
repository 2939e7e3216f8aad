// The data-file rows of the bond-count constraints: the specifier grammar's
// messages, and the filing of what they create into the lists.
#include <gtest/gtest.h>

#include <sstream>

#include "../ModelState.h"
#include "BondCountConstraints.h"
#include "ConstraintDataTypes.h"

namespace {

struct RowResult {
    int accepted;
    std::string err;
};

RowResult Evaluate(int (*handler)(std::istringstream&), const std::string& value) {
    std::istringstream line(value);
    testing::internal::CaptureStderr();
    int accepted = handler(line);
    return {accepted, testing::internal::GetCapturedStderr()};
}

using BondCountRowsTest = RunStateTest;

TEST_F(BondCountRowsTest, MessagesOfTheSpecifierGrammar) {
    const struct {
        int (*handler)(std::istringstream&);
        const char* value;
        int accepted;
        const char* err;
    } cases[] = {
        {EvaluateDoubleBonds, "MIN: 2, MAX: 1", 0, "**Error** In 'Double bonds' MIN is greater then MAX!"},
        {EvaluateDoubleBonds, "MAX: 3", 1, ""},
        {EvaluateDoubleBonds, "", 0, "**Error** MIN and/or MAX are required in 'Double bonds'!\n"},
        {EvaluateDoubleBonds, "min: 1, max: 1,", 1, ""},
        {EvaluateRings, "MIN 2", 0, "**Error** Unknown specifier 'MIN ' in 'Rings'!\n"},
        {EvaluateRings, "MIN:", 0, "**Error** Invalid value of MIN in 'Rings'!\n"},
        {EvaluateRings, "MIN: x", 0, "**Error** Invalid value of MIN in 'Rings'!\n"},
        {EvaluateRings, "MIN: 2, MIN: x", 1, ""},
        {EvaluateRings, "MIN: 1,, MAX: 2", 0, "**Error** Unknown specifier '' in 'Rings'!\n"},
        {EvaluateRings, "MAX: -1", 0, "**Error** Invalid value of MAX in 'Rings'!\n"},
        {EvaluateRings, "MINSIZE: 5", 0, "**Error** Unknown specifier 'MINS' in 'Rings'!\n"},
        {EvaluateRings, "MAX: 010", 1, ""},
        {EvaluateTripleBonds, "MAX: 0", 1, ""},
        {EvaluateTripleBonds, "Max: 1", 0, "**Error** Unknown specifier 'Max' in 'Triple bonds'!\n"},
        {EvaluateFixedBond, "1 2", 1, ""},
        {EvaluateFixedBond, "1", 0, "**Error** No tagged atom number in 'Fixed bond'.\n"},
        {EvaluateFixedBond, "x 2", 0, "**Error** No tagged atom number in 'Fixed bond'.\n"},
    };
    for (const auto& c : cases) {
        ResetRunState();
        RowResult r = Evaluate(c.handler, c.value);
        EXPECT_EQ(r.accepted, c.accepted) << c.value;
        EXPECT_EQ(r.err, c.err) << c.value;
        // A refused line files nothing.
        if (!c.accepted) {
            EXPECT_TRUE(AllConstraints.empty()) << c.value;
        }
    }
}

TEST_F(BondCountRowsTest, FilingIntoTheListsAndTheContainer) {
    ASSERT_EQ(Evaluate(EvaluateDoubleBonds, "MIN: 1").accepted, 1);
    // The instance first, then the new container, each at the front.
    ASSERT_EQ(AllConstraints.size(), 2u);
    auto* container = dynamic_cast<DoubleBonds*>(AllConstraints.front());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container, DoubleBonds::GlobalPtr);
    auto* first = dynamic_cast<NumberOfDoubleBonds*>(AllConstraints.back());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->MIN, 1);
    EXPECT_EQ(first->MAX, -1);
    EXPECT_EQ(ActiveConstraints, std::list<Constraint*>{container});
    EXPECT_EQ(RetroConstraints, std::list<Constraint*>{container});
    EXPECT_EQ(ConstraintsToInitialize, (std::list<Constraint*>{container, first}));
    // A second line only adds an instance.
    ASSERT_EQ(Evaluate(EvaluateDoubleBonds, "MAX: 2").accepted, 1);
    EXPECT_EQ(AllConstraints.size(), 3u);
    EXPECT_EQ(container->Instances.size(), 2u);
    EXPECT_EQ(container->Instances.front(), AllConstraints.front());

    ASSERT_EQ(Evaluate(EvaluateTripleBonds, "MAX: 0").accepted, 1);
    Constraint* triple = AllConstraints.front();
    EXPECT_EQ(triple, TripleBonds::GlobalPtr);
    EXPECT_EQ(ActiveConstraints.front(), triple);
    EXPECT_EQ(RetroConstraints.front(), triple);
    ASSERT_EQ(Evaluate(EvaluateTripleBonds, "MAX: 1").accepted, 1);
    EXPECT_EQ(TripleBonds::GlobalPtr, AllConstraints.front());

    ASSERT_EQ(Evaluate(EvaluateRings, "MAX: 1").accepted, 1);
    EXPECT_NE(dynamic_cast<Rings*>(ActiveConstraints.front()), nullptr);

    ASSERT_EQ(Evaluate(EvaluateFixedBond, "3 5").accepted, 1);
    auto* fixed = dynamic_cast<FixedBond*>(AllConstraints.front());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->iFirstAtom, 2);
    EXPECT_EQ(fixed->iSecondAtom, 4);
    EXPECT_EQ(ConstraintsToInitialize.front(), fixed);
    EXPECT_NE(ActiveConstraints.front(), fixed);
}

}  // namespace
