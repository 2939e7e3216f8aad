// The constraint base classes (MIN/MAX limits, counts, atom tags, multiple
// constraints), serial numbers and atom labels.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "../ModelState.h"
#include "AtomLabel.h"
#include "ConstraintBases.h"
#include "Exceptions.h"
#include "GenTreeLevel.h"

namespace {

// The smallest concrete kinds over each base class.
class Count : public MinMaxCurrent {
public:
    Count(int min, int max, constr_type t = kNumberOfHydrogensType) : MinMaxCurrent(min, max) { type = t; }
    void Initialize() override { bInitialized = true; }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom*, Atom*, int, int) override { return 1; }
    int Update(Atom*, Atom*, int, int) override { return 1; }
    void Reset(Atom*, Atom*, int, int) override {}
};

class Tag : public AtomTag {
public:
    explicit Tag(int atom) : AtomTag(atom) {}
    void Initialize() override {
        AtomTag::Initialize();
        bInitialized = true;
    }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom*, Atom*, int, int) override { return 1; }
    int Update(Atom*, Atom*, int, int) override { return 1; }
    void Reset(Atom*, Atom*, int, int) override {}
    int RetroCheck() override { return 1; }
};

// A tag with a count, as the tagged counting kinds are built.
class TaggedCount : public AtomTag, public MinMaxCurrent {
public:
    TaggedCount(int atom, int min, int max) : AtomTag(atom), MinMaxCurrent(min, max) {}
    void Initialize() override {
        AtomTag::Initialize();
        bInitialized = true;
    }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom*, Atom*, int, int) override { return 1; }
    int Update(Atom*, Atom*, int, int) override { return 1; }
    void Reset(Atom*, Atom*, int, int) override {}
};

class Container : public MultipleConstraint {
public:
    void Initialize() override { bInitialized = true; }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom*, Atom*, int, int) override { return 1; }
    int Update(Atom*, Atom*, int, int) override { return 1; }
    void Reset(Atom*, Atom*, int, int) override {}
};

std::string Thrown(int min, int max) {
    try {
        Count c(min, max);
    } catch (Out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(MinMaxTest, LimitsAsGivenOrAtLeastOne) {
    const struct {
        int min, max;
        int storedMin, storedMax;
    } accepted[] = {{-1, -1, 1, -1}, {-1, 4, -1, 4}, {5, -1, 5, -1}, {4, 4, 4, 4}, {0, 0, 0, 0}};
    for (auto c : accepted) {
        Count count(c.min, c.max);
        EXPECT_EQ(count.MIN, c.storedMin) << c.min << " " << c.max;
        EXPECT_EQ(count.MAX, c.storedMax) << c.min << " " << c.max;
        EXPECT_EQ(count.WhatMax(), c.storedMax);
        EXPECT_EQ(count.iCurrent, 0);
    }
    EXPECT_EQ(Thrown(5, 4), "MIN is greater then MAX!");
    EXPECT_EQ(Thrown(1, 0), "MIN is greater then MAX!");
    EXPECT_EQ(Thrown(4, 4), "");
}

TEST(MinMaxTest, CountJudgedAgainstItsLimits) {
    const struct {
        int min, max, current;
        int retro;
        bool checkMax;
    } cases[] = {
        {2, -1, 2, 1, true},  {2, -1, 1, 0, true},   {-1, 0, 0, 1, true},  {-1, 0, 1, 0, false},
        {-1, -1, 0, 0, true}, {-1, -1, 99, 1, true}, {1, 3, 3, 1, true},   {1, 3, 4, 0, false},
    };
    for (auto c : cases) {
        Count count(c.min, c.max);
        count.iCurrent = c.current;
        EXPECT_EQ(count.RetroCheck(), c.retro) << c.min << " " << c.max << " " << c.current;
        EXPECT_EQ(count.CheckMax(), c.checkMax) << c.min << " " << c.max << " " << c.current;
    }
}

class ConstraintBasesTest : public RunStateTest {
protected:
    static void ReadOneCarbon() {
        std::string path = std::string(QV_TEST_DATA) + "/engine/c1.mol";
        new ZeroFragment(path.c_str());
    }
};

TEST_F(ConstraintBasesTest, TaggedAtomNumberMustNameAnAtomOfTheInput) {
    ReadOneCarbon();
    ASSERT_EQ(ppFragments[0]->iAtomCount, 1);
    Tag first(0);
    EXPECT_EQ(first.WhatTaggedAtom(), nullptr);
    first.Initialize();
    EXPECT_EQ(first.WhatTaggedAtom(), ppFragments[0]->atoms[0]);
    EXPECT_TRUE(first.IsAtomTag());
    for (int number : {1, -1, 1000}) {
        Tag beyond(number);
        std::string what;
        try {
            beyond.Initialize();
        } catch (Out_of_range& e) {
            what = e.what();
        }
        EXPECT_EQ(what, "atom tag number out of range!") << number;
        EXPECT_FALSE(beyond.bInitialized);
        EXPECT_EQ(beyond.WhatTaggedAtom(), nullptr);
    }
}

// A tag with a count is one constraint: one serial number, one type, one
// pair of flags, and the operations of both bases.
TEST_F(ConstraintBasesTest, TagWithACountIsOneConstraint) {
    ReadOneCarbon();
    AllConstraints.push_front(new Count(-1, -1));
    auto* both = new TaggedCount(0, -1, 2);
    AllConstraints.push_front(both);
    EXPECT_EQ(both->iSerialNumber, 2);
    both->Initialize();
    EXPECT_TRUE(both->bInitialized);
    EXPECT_TRUE(both->IsAtomTag());
    EXPECT_EQ(both->WhatTaggedAtom(), ppFragments[0]->atoms[0]);
    EXPECT_EQ(both->WhatMax(), 2);
    both->iCurrent = 3;
    EXPECT_FALSE(both->CheckMax());
    EXPECT_EQ(both->RetroCheck(), 0);
    // One Constraint part: the conversion is unambiguous, and both bases
    // reach the same flags.
    Constraint* asConstraint = both;
    AtomTag* tagPart = both;
    MinMax* limitPart = both;
    EXPECT_EQ(static_cast<Constraint*>(tagPart), asConstraint);
    EXPECT_EQ(static_cast<Constraint*>(limitPart), asConstraint);
}

TEST_F(ConstraintBasesTest, SerialNumbersFollowTheLengthOfAllConstraints) {
    for (int expected : {1, 2, 3}) {
        auto* c = new Count(-1, -1);
        EXPECT_EQ(c->iSerialNumber, expected);
        EXPECT_FALSE(c->bInitialized);
        EXPECT_FALSE(c->bTriggered);
        AllConstraints.push_front(c);
    }
    // An object made before the one before it is filed shares its number.
    auto* container = new Container;
    auto* instance = new Count(-1, -1);
    EXPECT_EQ(container->iSerialNumber, 4);
    EXPECT_EQ(instance->iSerialNumber, 4);
    EXPECT_EQ(container->type, kNoType);
    AllConstraints.push_front(container);
    AllConstraints.push_front(instance);
}

TEST_F(ConstraintBasesTest, InstancesGoInAtTheFrontOfTheListsTheyAreFiledIn) {
    Container box;
    Count a(-1, -1, kNumberOfDoubleBondsType), b(-1, -1, kTripleBondsType), c(-1, -1, kNumberOfDoubleBondsType);
    box.AddNewInstance(&a, true, false);
    box.AddNewInstance(&b, false, true);
    box.AddNewInstance(&c, true, true);
    EXPECT_EQ(box.Instances, (std::list<Constraint*>{&c, &b, &a}));
    EXPECT_EQ(box.TriggerList, (std::list<Constraint*>{&c, &a}));
    EXPECT_EQ(box.RetroList, (std::list<Constraint*>{&c, &b}));
    EXPECT_TRUE(box.TypesPresent[kNumberOfDoubleBondsType]);
    EXPECT_TRUE(box.TypesPresent[kTripleBondsType]);
    // A type never added reads as absent.
    EXPECT_FALSE(box.TypesPresent[kCyclesType]);
}

TEST_F(ConstraintBasesTest, ContainerJudgesThroughItsInstances) {
    Container box;
    EXPECT_EQ(box.RetroCheck(), 1) << "an empty retrospective list accepts";
    EXPECT_TRUE(box.CheckMax());
    Count retroOnly(2, -1), triggerOnly(-1, 1);
    box.AddNewInstance(&retroOnly, false, true);
    box.AddNewInstance(&triggerOnly, true, false);
    retroOnly.iCurrent = 2;
    triggerOnly.iCurrent = 1;
    EXPECT_EQ(box.RetroCheck(), 1);
    EXPECT_TRUE(box.CheckMax());
    retroOnly.iCurrent = 1;
    EXPECT_EQ(box.RetroCheck(), 0);
    // CheckMax asks only the trigger list; RetroCheck only the retrospective.
    EXPECT_TRUE(box.CheckMax());
    triggerOnly.iCurrent = 2;
    EXPECT_FALSE(box.CheckMax());
    retroOnly.iCurrent = 3;
    EXPECT_EQ(box.RetroCheck(), 1);
}

// The container schedules its untriggered instances, in trigger-list order,
// then itself, so that it stands at the front of the schedule; an instance
// already triggered on the level is not scheduled a second time.
TEST_F(ConstraintBasesTest, ContainerTriggerSchedulesUntriggeredInstancesThenItself) {
    GenTreeLevel level(3);
    Container box;
    Count first(-1, -1), second(-1, -1), third(-1, -1), notTriggering(-1, -1);
    box.AddNewInstance(&first, true, false);
    box.AddNewInstance(&second, true, false);
    box.AddNewInstance(&third, true, false);
    box.AddNewInstance(&notTriggering, false, true);
    second.Trigger(&level);
    box.Trigger(&level);
    EXPECT_EQ(level.ScheduledConstraints, (std::list<Constraint*>{&box, &first, &third, &second}));
    for (Constraint* c : {static_cast<Constraint*>(&box), static_cast<Constraint*>(&first),
                          static_cast<Constraint*>(&second), static_cast<Constraint*>(&third)})
        EXPECT_TRUE(c->bTriggered);
    EXPECT_FALSE(notTriggering.bTriggered);
    level.ScheduledConstraints.clear();
}

TEST(AtomLabelTest, PlainLabelStoresNothing) {
    AtomLabel label;
    EXPECT_EQ(label.SetLabelNumber(5), 0);
    EXPECT_EQ(label.LabelNumber(), 0);
    label.SetLabel2ndNumber(6);
    EXPECT_EQ(label.Label2ndNumber(), 0);
    label.SetAtom(reinterpret_cast<Atom*>(&label));
    EXPECT_EQ(label.WhatAtom(), nullptr);
    label.SetOnOff(true);
    label.SetOK(true);
    label.SetCanBeChanged(true);
    EXPECT_FALSE(label.IsSetOn());
    EXPECT_FALSE(label.IsSetOK());
    EXPECT_FALSE(label.CanBeChanged());
}

// Each label keeps the state behind the operations its owner uses; every
// other operation behaves as on a plain label.
TEST(AtomLabelTest, EachKindKeepsOnlyItsOwnState) {
    Atom* someAtom = reinterpret_cast<Atom*>(0x1000);
    struct Seen {
        int setNumber, number, second;
        bool atom, on, ok, changeable;
        bool operator==(const Seen&) const = default;
    };
    auto exercise = [&](AtomLabel& l) {
        Seen s{};
        s.setNumber = l.SetLabelNumber(7);
        s.number = l.LabelNumber();
        l.SetLabel2ndNumber(8);
        s.second = l.Label2ndNumber();
        l.SetAtom(someAtom);
        s.atom = l.WhatAtom() == someAtom;
        l.SetOnOff(true);
        s.on = l.IsSetOn();
        l.SetOK(true);
        s.ok = l.IsSetOK();
        l.SetCanBeChanged(true);
        s.changeable = l.CanBeChanged();
        return s;
    };
    AlfaBetaLabel alfaBeta;
    BranchLabel branch;
    CycleLabel cycle;
    ProtonLabel proton;
    CyclopropylLabel cyclopropyl;
    HeteroLabel hetero;
    NeighboringLabel neighboring;
    const struct {
        const char* kind;
        AtomLabel* label;
        Seen seen;
    } cases[] = {
        {"AlfaBeta", &alfaBeta, {0, 0, 0, false, true, false, false}},
        {"Branch", &branch, {1, 7, 0, false, false, false, false}},
        {"Cycle", &cycle, {1, 7, 8, true, false, false, false}},
        {"Proton", &proton, {0, 0, 0, true, false, false, false}},
        {"Cyclopropyl", &cyclopropyl, {0, 0, 0, true, false, false, false}},
        {"Hetero", &hetero, {0, 0, 0, true, false, false, false}},
        {"Neighboring", &neighboring, {0, 0, 0, false, true, true, true}},
    };
    for (const auto& c : cases) EXPECT_TRUE(exercise(*c.label) == c.seen) << c.kind;

    // The three flags of a neighbouring label are independent.
    NeighboringLabel flags;
    flags.SetOK(true);
    EXPECT_FALSE(flags.IsSetOn());
    EXPECT_TRUE(flags.IsSetOK());
    EXPECT_FALSE(flags.CanBeChanged());
    // A fresh switchable label is off.
    EXPECT_FALSE(AlfaBetaLabel().IsSetOn());
}

// Two constraints of one kind hang their labels on the same atom under
// their own serial numbers and never see each other's.
class LabelOwner : public Tag {
public:
    using Tag::Tag;
    void Initialize() override {
        Tag::Initialize();
        for (int i = 0; i < ppFragments[0]->iAtomCount; ++i)
            ppFragments[0]->atoms[i]->labels[iSerialNumber] = new AlfaBetaLabel;
    }
    void Uninitialize() override {
        for (int i = 0; i < ppFragments[0]->iAtomCount; ++i) {
            Atom* a = ppFragments[0]->atoms[i];
            delete a->labels[iSerialNumber];
            a->labels.erase(iSerialNumber);
        }
        Tag::Uninitialize();
    }
};

TEST_F(ConstraintBasesTest, LabelsOfTwoOwnersOnOneAtomStaySeparate) {
    ReadOneCarbon();
    auto* one = new LabelOwner(0);
    AllConstraints.push_front(one);
    auto* two = new LabelOwner(0);
    AllConstraints.push_front(two);
    ASSERT_NE(one->iSerialNumber, two->iSerialNumber);
    one->Initialize();
    two->Initialize();
    Atom* atom = ppFragments[0]->atoms[0];
    atom->labels[one->iSerialNumber]->SetOnOff(true);
    EXPECT_TRUE(atom->labels[one->iSerialNumber]->IsSetOn());
    EXPECT_FALSE(atom->labels[two->iSerialNumber]->IsSetOn());
    one->Uninitialize();
    EXPECT_EQ(atom->labels.count(one->iSerialNumber), 0u);
    EXPECT_EQ(atom->labels.count(two->iSerialNumber), 1u);
}

}  // namespace
