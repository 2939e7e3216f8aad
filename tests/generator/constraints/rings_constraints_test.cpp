// "Cycles", "CSizes" and "Cycle atom tag" end to end against the simple
// cycles counted here on every unconstrained structure; their data-file rows;
// fresh size defaults on every initialisation; the bond-set limit.
#include <gtest/gtest.h>

#include <climits>

#include "../ModelState.h"
#include "Cycles.h"
#include "DataFileReader.h"
#include "Exceptions.h"
#include "Hybridization.h"
#include "Strain.h"
#include "rings_TestSupport.h"
#include "TestFiles.h"

namespace {
using namespace rings_test;

std::vector<int> RingSizes(const Mol& m) {
    std::vector<int> sizes;
    for (auto& r : SimpleCycles(m.order)) sizes.push_back(static_cast<int>(r.atoms.size()));
    return sizes;
}

int RingsThrough(const Mol& m, const std::string& symbol, int minSize, int maxSize) {
    int count = 0;
    for (auto& r : SimpleCycles(m.order)) {
        int s = static_cast<int>(r.atoms.size());
        if (s < minSize || s > maxSize) continue;
        for (int a : r.atoms) count += m.symbols[a] == symbol;
    }
    return count;
}

int InRange(const std::vector<int>& sizes, int lo, int hi) {
    int n = 0;
    for (int s : sizes) n += s >= lo && s <= hi;
    return n;
}

TEST(RingConstraintsRunTest, CyclesAndCSizesKeepExactlyTheStructuresWithTheirCounts) {
    std::string mol = AtomsMolfile(std::vector<std::string>(6, "C"));
    std::vector<Mol> all = RunGenerator("all", "Molecular formula: C6H8\n", mol);
    ASSERT_GT(all.size(), 100u);
    const struct {
        const char* line;
        std::function<bool(const std::vector<int>&)> keep;
    } cases[] = {
        {"Cycles: MIN: 2", [](auto& s) { return s.size() >= 2; }},
        {"Cycles: MAX: 1", [](auto& s) { return s.size() <= 1; }},
        {"Cycles: MIN: 3, MAX: 3", [](auto& s) { return s.size() == 3; }},
        {"CSizes: MINSIZE: 4, MAXSIZE: 5, MIN: 1", [](auto& s) { return InRange(s, 4, 5) >= 1; }},
        {"CSizes: MINSIZE: 3, MAXSIZE: 3, MAX: 0", [](auto& s) { return InRange(s, 3, 3) == 0; }},
        {"CSizes: MAX: 1", [](auto& s) { return InRange(s, 3, 1000) <= 1; }},
    };
    for (auto& c : cases) {
        std::vector<Mol> kept = RunGenerator("cyc", std::string("Molecular formula: C6H8\n") + c.line + "\n", mol);
        EXPECT_EQ(Forms(kept), FormsWhere(all, [&](const Mol& m) { return c.keep(RingSizes(m)); })) << c.line;
    }
    // Several lines share one container.
    std::vector<Mol> kept =
        RunGenerator("two", "Molecular formula: C6H8\nCycles: MIN: 1\nCSizes: MINSIZE: 6, MAX: 0\n", mol);
    EXPECT_EQ(Forms(kept), FormsWhere(all, [](const Mol& m) {
                  auto s = RingSizes(m);
                  return s.size() >= 1 && InRange(s, 6, 1000) == 0;
              }));
}

TEST(RingConstraintsRunTest, CycleAtomTagCountsTheRingsThroughItsAtom) {
    // The oxygen (atom 5) is the only atom of its kind, so the rings through
    // it are a property of each structure.
    std::string mol = AtomsMolfile({"C", "C", "C", "C", "O"});
    std::vector<Mol> all = RunGenerator("all", "Molecular formula: C4H6O\n", mol);
    ASSERT_GT(all.size(), 50u);
    const struct {
        const char* line;
        std::function<bool(const Mol&)> keep;
    } cases[] = {
        {"Cycle atom tag: 5", [](auto& m) { return RingsThrough(m, "O", 3, 100) >= 1; }},
        {"Cycle atom tag: 5 MAX: 0", [](auto& m) { return RingsThrough(m, "O", 3, 100) == 0; }},
        {"Cycle atom tag: 5 MINSIZE: 4, MAXSIZE: 5, MIN: 1", [](auto& m) { return RingsThrough(m, "O", 4, 5) >= 1; }},
        {"Cycle atom tag: 5 MIN: 2", [](auto& m) { return RingsThrough(m, "O", 3, 100) >= 2; }},
        {"Cycle atom tag: 5 MAXSIZE: 3, MAX: 0", [](auto& m) { return RingsThrough(m, "O", 3, 3) == 0; }},
    };
    for (auto& c : cases) {
        std::vector<Mol> kept = RunGenerator("tag", std::string("Molecular formula: C4H6O\n") + c.line + "\n", mol);
        EXPECT_EQ(Forms(kept), FormsWhere(all, c.keep)) << c.line;
    }
}

// A tag on a hydrogen made from a hydrogen count: its number lies beyond the
// atoms of the molfile, and no ring passes through it.
TEST(RingConstraintsRunTest, CycleAtomTagOnAHydrogenFromACount) {
    std::string mol = "frag\n  test\n\n  4  0  0  0  0  0  0  0  0  0999 V2000\n"
                      "    0.0000    0.0000    0.0000 C   0  0  0  2  0  0  0  0  0  0  0  0\n"
                      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                      "M  END\n";
    std::vector<Mol> all = RunGenerator("all", "Molecular formula: C4H6\n", mol);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(Forms(RunGenerator("h0", "Molecular formula: C4H6\nCycle atom tag: 5 MAX: 0\n", mol)), Forms(all));
    EXPECT_TRUE(RunGenerator("h1", "Molecular formula: C4H6\nCycle atom tag: 5 MIN: 1\n", mol).empty());
}

TEST(RingConstraintsRunTest, RunThatCouldPassTheBondSetSizeIsRefusedAtSetUp) {
    // 334 carbons with two hydrogens each: 668 bonds to hydrogen, and a chain
    // of 333 more would pass serial 999.
    std::string mol = "frag\n  test\n\n334  0  0  0  0  0  0  0  0  0999 V2000\n";
    for (int i = 0; i < 334; ++i) mol += "    0.0000    0.0000    0.0000 C   0  0  0  3  0  0  0  0  0  0  0  0\n";
    mol += "M  END\n";
    for (const char* line : {"Cycles: MAX: 0", "Strain 5"}) {
        std::string log;
        std::vector<Mol> out = RunGenerator("big", std::string("Molecular formula: C334H670\n") + line + "\n", mol, &log, false);
        EXPECT_TRUE(out.empty()) << line;
        EXPECT_NE(log.find("**Error** Cannot initialize constraint: structure may get more than 1000 bonds, too many "
                           "for the ring sets!"),
                  std::string::npos)
            << log;
    }
}

class RingRowsTest : public RunStateTest {
protected:
    int Read(const std::string& lines, std::string* err = nullptr) {
        static int counter = 0;
        std::string path = testfiles::TestTempDir() + "qv_rings_rows_" + std::to_string(getpid()) + "_" +
                           std::to_string(++counter) + ".dat";
        std::ofstream(path) << lines;
        DataFileSettings settings;
        ::testing::internal::CaptureStderr();
        int r = ReadDataFile(path, settings);
        std::string text = ::testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = text;
        std::remove(path.c_str());
        return r;
    }
};

TEST_F(RingRowsTest, LinesAndTheirMessages) {
    const struct {
        const char* line;
        const char* message;
    } refused[] = {
        {"CSizes: MIN: 1, MINSIZE: 2", "**Error** Invalid value of MINSIZE in 'CSizes'!\n"},
        {"Cycles: MINSIZE: 3", "**Error** Unknown specifier 'MINS' in 'Cycles'!\n"},
        {"Cycles:", "**Error** MIN and/or MAX are required in 'Cycles'!\n"},
        {"CSizes: MAXSIZE: 5", "**Error** MIN and/or MAX are required in 'CSizes'!\n"},
        {"Cycle atom tag: x", "**Error** No tagged atom number in 'Cycle atom tag'.\n"},
        {"Cycle atom tag: 2 MAXSIZE: 1", "**Error** Invalid value of MAXSIZE in 'Cycle atom tag'!\n"},
        {"Cycles: MIN: 3, MAX: 2", "**Error** In 'Cycles' MIN is greater then MAX!"},
    };
    for (auto& c : refused) {
        std::string err;
        EXPECT_EQ(Read(std::string(c.line) + "\n", &err), 0) << c.line;
        EXPECT_EQ(err, c.message) << c.line;
        EXPECT_EQ(Cycles::GlobalPtr, nullptr) << c.line;
        ResetRunState();
    }
}

TEST_F(RingRowsTest, OneContainerForEveryRingAndStrainLine) {
    ASSERT_EQ(Read("Cycles: MIN: 1\nCycle atom tag: 3\nCSizes: MINSIZE: 5, MAX: 2\nStrain 1\nStrain 7\nStrain 4\n"
                   "Strain 6\nStrain 7: 2147483647\n"),
              1);
    Cycles* c = Cycles::GlobalPtr;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Instances.size(), 8u);
    EXPECT_EQ(c->TriggerList.size(), 8u);
    // Rules 6 and 7 (twice) are also judged on finished structures.
    EXPECT_EQ(c->RetroList.size(), 6u);
    ASSERT_NE(Sp2_Hybridization::GlobalPtr, nullptr);
    EXPECT_EQ(Sp2_Hybridization::GlobalPtr->Instances.size(), 3u);
    ASSERT_NE(Sp1_Hybridization::GlobalPtr, nullptr);
    EXPECT_EQ(Sp1_Hybridization::GlobalPtr->Instances.size(), 1u);
    auto* tag = dynamic_cast<CycleAtomTag*>(*std::next(c->Instances.begin(), 6));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->iTaggedAtomNumber, 2);
    EXPECT_EQ(tag->MIN, 1);
    auto* last = dynamic_cast<Strain7*>(c->Instances.front());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->iPartnerLimit, INT_MAX);
    auto* plain = dynamic_cast<Strain7*>(*std::next(c->Instances.begin(), 3));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->iFirstSize, 4);
    EXPECT_EQ(plain->iLastSize, 7);
    EXPECT_EQ(plain->iPartnerLimit, 7);
    // Cycles is in the four lists once; the hybridisation containers in three.
    EXPECT_EQ(std::count(RetroConstraints.begin(), RetroConstraints.end(), c), 1);
    EXPECT_EQ(std::count(ActiveConstraints.begin(), ActiveConstraints.end(), Sp2_Hybridization::GlobalPtr), 1);
    EXPECT_EQ(std::count(RetroConstraints.begin(), RetroConstraints.end(), Sp2_Hybridization::GlobalPtr), 0);
}

// Sizes not written take their default from the structure at hand on every
// initialisation, as the filter does for each record.
TEST_F(RingRowsTest, SizeDefaultsAreRenewedForEveryInitialisation) {
    auto* cycles = new Cycles;
    auto* sizes = new CycleSizes(1, -1, -1, -1);
    auto* tag = new CycleAtomTag(0, 1, -1, 4, -1);
    for (Constraint* x : {static_cast<Constraint*>(sizes), static_cast<Constraint*>(tag)}) {
        cycles->AddNewInstance(x, true, true);
        AllConstraints.push_back(x);
    }
    AllConstraints.push_back(cycles);
    for (int n : {3, 5}) {
        std::vector<std::string> lines;
        std::istringstream text(AtomsMolfile(std::vector<std::string>(n, "C")));
        for (std::string l; std::getline(text, l);) lines.push_back(l);
        RecordLines record(lines);
        new ZeroFragment(record.lines);
        cycles->Initialize();
        EXPECT_EQ(sizes->MINSIZE, 3);
        EXPECT_EQ(sizes->MAXSIZE, 4 * n);
        EXPECT_EQ(tag->MINSIZE, 4);
        EXPECT_EQ(tag->MAXSIZE, 4 * n);
        for (Constraint* x : {static_cast<Constraint*>(sizes), static_cast<Constraint*>(tag),
                              static_cast<Constraint*>(cycles)})
            x->Uninitialize();
        delete ppFragments[0];
        delete[] ppFragments;
        ppFragments = nullptr;
        iNumberOfFragments = 0;
    }
}

TEST_F(RingRowsTest, CycleAtomTagOutsideTheInputStopsTheSetUp) {
    std::vector<std::string> lines;
    std::istringstream text(AtomsMolfile({"C", "C"}));
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    RecordLines record(lines);
    new ZeroFragment(record.lines);
    auto* cycles = new Cycles;
    auto* tag = new CycleAtomTag(2, 1, -1, -1, -1);
    cycles->AddNewInstance(tag, true, true);
    AllConstraints.push_back(tag);
    AllConstraints.push_back(cycles);
    try {
        cycles->Initialize();
        FAIL() << "no exception";
    } catch (Out_of_range& e) {
        EXPECT_STREQ(e.what(), "atom cycle tag atom tag number out of range!");
    }
    EXPECT_FALSE(cycles->bInitialized);
    EXPECT_EQ(ppFragments[0]->atoms[0]->labels.count(cycles->iSerialNumber), 0u);
}

TEST(CycleAtomTagOrder, LexicographicOnLimitsAndSizes) {
    CycleAtomTag a(0, 1, 2, 3, 5), b(4, 1, 2, 4, 5), c(1, 1, 2, 3, 5);
    EXPECT_TRUE(a.Less(&b));
    EXPECT_FALSE(b.Less(&a));
    EXPECT_FALSE(a.Less(&c));
    EXPECT_FALSE(c.Less(&a));
}

}  // namespace
