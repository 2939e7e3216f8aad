#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "../ModelState.h"
#include "Exceptions.h"
#include "TestFiles.h"

namespace {

using ReaderTest = RunStateTest;

const std::string kHeader[] = {"methane", "  test", ""};

std::vector<std::string> Lines(std::initializer_list<std::string> body, bool withHeader = true) {
    std::vector<std::string> v;
    if (withHeader) v.assign(std::begin(kHeader), std::end(kHeader));
    v.insert(v.end(), body);
    return v;
}

std::string AtomLine(const char* sym, int h = 0, int v = 0) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "    0.0000    0.0000    0.0000 %-3s 0  0  0%3d  0%3d  0  0  0  0  0  0", sym, h, v);
    return buf;
}

std::string WriteFile(const std::vector<std::string>& lines, const char* ending = "\n") {
    // One file per test: ctest runs tests as parallel processes.
    std::string path = testfiles::TestTempDir() + "reader_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".mol";
    std::ofstream out(path, std::ios::binary);
    for (auto& l : lines) out << l << ending;
    return path;
}

enum Kind { kOutOfRange, kCorrupted, kInvalid };

struct FailureCase {
    const char* name;
    std::vector<std::string> lines;
    bool record;  // read as an SD record (else from a file)
    Kind kind;
    std::string message;
};

void ExpectFailure(const FailureCase& c) {
    SCOPED_TRACE(c.name);
    int fragmentsBefore = iNumberOfFragments;
    int bondsBefore = iNumberOfBonds;
    try {
        if (c.record) {
            RecordLines r(c.lines);
            new ZeroFragment(r.lines);
        } else {
            std::string path = WriteFile(c.lines);
            new ZeroFragment(path.c_str());
        }
        ADD_FAILURE() << "no exception";
    } catch (Out_of_range& e) {
        EXPECT_EQ(c.kind, kOutOfRange);
        EXPECT_EQ(std::string(e.what()), c.message);
    } catch (Corrupted_file& e) {
        EXPECT_EQ(c.kind, kCorrupted);
        EXPECT_EQ(std::string(e.what()), c.message);
    } catch (Invalid_argument& e) {
        EXPECT_EQ(c.kind, kInvalid);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A failed read leaves nothing behind.
    EXPECT_EQ(iNumberOfFragments, fragmentsBefore);
    EXPECT_EQ(iNumberOfBonds, bondsBefore);
}

TEST_F(ReaderTest, EveryFailureGivesItsClassAndText) {
    const std::string C = AtomLine("C"), H = AtomLine("H");
    const FailureCase cases[] = {
        {"record too short", Lines({"  1  0"}), true, kCorrupted, "Mol-file is too short"},
        {"file ends in comment lines", Lines({}, false), false, kCorrupted,
         "Failed while reading comment lines in mol-file"},
        {"record line 4 short", Lines({"  1  ", C, "M  END"}), true, kCorrupted,
         "Failed while reading line 4 in mol-file"},
        {"no atom count", Lines({"abcdef", C, "M  END"}), true, kCorrupted,
         "Failed while reading number of atoms in mol-file"},
        {"file without counts", Lines({}), false, kCorrupted, "Failed while reading number of atoms in mol-file"},
        {"zero atoms", Lines({"  0  0", C, "M  END"}), true, kOutOfRange, "Bad number of atoms!"},
        {"negative atoms", Lines({" -1  0", C}), false, kOutOfRange, "Bad number of atoms!"},
        {"no bond count", Lines({"  1 xx", C, "M  END"}), true, kCorrupted,
         "Failed while reading number of bonds in mol-file"},
        {"negative bonds", Lines({"  1 -1", C, "M  END"}), true, kOutOfRange, "Bad number of bonds!"},
        {"file ends at line 4", Lines({"  1  0"}), false, kCorrupted, "Failed while reading line 4 in mol-file"},
        {"atom line empty", Lines({"  1  0", "", "M  END"}), true, kCorrupted,
         "Failed while reading atoms in mol-file"},
        {"fewer atom lines than counted", Lines({"  3  0", C, C}), true, kCorrupted,
         "Failed while reading atoms in mol-file"},
        {"file atom line lacks integers", Lines({"  1  0", "    0.0 0.0 0.0 C   0  0"}), false, kCorrupted,
         "Failed while reading atoms in mol-file"},
        {"bond line short", Lines({"  2  1", C, C, "  1  2", "M  END"}), true, kCorrupted,
         "Failed while reading bonds in mol-file"},
        {"bond line missing", Lines({"  2  1", C, C}), false, kCorrupted, "Failed while reading bonds in mol-file"},
        {"bond field not a number", Lines({"  2  1", C, C, "  1  2  x", "M  END"}), true, kCorrupted,
         "Failed while reading bonds in mol-file"},
        {"same atom twice", Lines({"  2  1", C, C, "  1  1  1", "M  END"}), true, kOutOfRange,
         "Bad atom number(s) in bonds' line 0"},
        {"atom beyond the block", Lines({"  2  2", C, C, "  1  2  1", "  1  3  1", "M  END"}), true, kOutOfRange,
         "Bad atom number(s) in bonds' line 1"},
        {"bond type zero", Lines({"  2  1", C, C, "  1  2  0", "M  END"}), true, kOutOfRange,
         "Bad bond type in bonds' line 0"},
        {"valence exceeded by bond line", Lines({"  3  2", AtomLine("O"), H, H, "  1  2  1", "  1  3  2"}), false,
         kOutOfRange, "Number of bonds has exceeded atom 1 valence in bonds' line 1"},
        {"second atom's valence", Lines({"  2  2", C, H, "  1  2  1", "  2  1  1", "M  END"}), true, kOutOfRange,
         "Number of bonds has exceeded atom 2 valence in bonds' line 1"},
        {"bond type 4 after a hydrogen", Lines({"  3  2", C, H, C, "  1  2  1", "  1  3  4", "M  END"}), true,
         kOutOfRange, "Number of bonds has exceeded atom 1 valence in bonds' line 1"},
        {"counted hydrogens exceed valence", Lines({"  1  0", AtomLine("O", 4), "M  END"}), true, kOutOfRange,
         "Number of bonds has exceeded atom 1 valence"},
        // Heavy bonds are laid in later, through the constraints; an atom
        // they would overfill is refused here, before it can overrun its room
        // for bonds.
        {"heavy bonds exceed a given valence", Lines({"  2  1", AtomLine("C", 2, 2), C, "  1  2  2", "M  END"}), true,
         kOutOfRange, "Number of bonds has exceeded atom 1 valence"},
        {"oxygen with three bonds", Lines({"  4  3", AtomLine("O"), C, C, C, "  1  2  1", "  1  3  1", "  1  4  1"}),
         false, kOutOfRange, "Number of bonds has exceeded atom 1 valence"},
        {"hydrogen count beyond any valence", Lines({"  1  0", "    0.0000    0.0000    0.0000 C   0  0  0 999  0  0  0  0  0  0  0  0", "M  END"}), true, kOutOfRange,
         "Number of bonds has exceeded atom 1 valence"},
        {"valence field beyond 15", Lines({"  1  0", AtomLine("C", 0, 16), "M  END"}), true, kOutOfRange,
         "Bad valence in atoms' line 0"},
        {"element without valence", Lines({"  2  0", C, AtomLine("Si"), "M  END"}), true, kOutOfRange,
         "Valence of Si is not predefined!"},
        {"element without valence in a file", Lines({"  1  0", AtomLine("Si")}), false, kOutOfRange,
         "Valence of Si is not predefined!"},
        // The generator has no charges: a fragments file must not carry any.
        {"charge line in a fragments file", Lines({"  1  0", C, "M  CHG  1   1   1", "M  END"}), false, kOutOfRange,
         "Charge on atom 1: give a valence instead (N 5 in nitro)"},
        {"charge field in a fragments file",
         Lines({"  2  0", C, "    0.0000    0.0000    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0"}), false,
         kOutOfRange, "Charge on atom 2: give a valence instead (N 5 in nitro)"},
        {"radical in a fragments file", Lines({"  1  0", C, "M  RAD  1   1   2", "M  END"}), false, kOutOfRange,
         "Radical on atom 1: give a valence instead"},
        {"charge line short of its pairs", Lines({"  1  0", C, "M  CHG  2   1   1", "M  END"}), true, kCorrupted,
         "Bad \"M  CHG\" line in mol-file"},
        {"radical on an atom beyond the block", Lines({"  1  0", C, "M  RAD  1   5   2", "M  END"}), true, kCorrupted,
         "Bad \"M  RAD\" line in mol-file"},
        {"nitrogen charge of +5", Lines({"  1  0", AtomLine("N"), "M  CHG  1   1   5", "M  END"}), true, kOutOfRange,
         "Charge or radical on atom 1 cannot be used"},
        {"M  END missing", Lines({"  2  0", C, C}), true, kCorrupted,
         "Failed while reading \"M  END\" line in mol-file"},
        {"negative hydrogen count", Lines({"  1  0", AtomLine("C", -2), "M  END"}), true, kOutOfRange,
         "Bad hydrogen count in atoms' line 0"},
        {"negative valence", Lines({"  2  0", C, AtomLine("N", 0, -3), "M  END"}), true, kOutOfRange,
         "Bad valence in atoms' line 1"},
        {"huge valence", Lines({"  1  0", "    0.0 0.0 0.0 C 0 0 0 0 0 100000 0 0 0 0 0 0"}), false, kOutOfRange,
         "Bad valence in atoms' line 0"},
        {"symbol longer than its field", Lines({"  1  0", AtomLine("Abc"), "M  END"}), true, kOutOfRange,
         "Bad element symbol in atoms' line 0"},
    };
    for (const auto& c : cases) ExpectFailure(c);
}

TEST_F(ReaderTest, UnreadableFileIsAnInvalidArgument) {
    std::string dir = testfiles::TestTempDir() + "no/such/file.mol";
    try {
        new ZeroFragment(dir.c_str());
        ADD_FAILURE();
    } catch (Invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Bad mol-file name");
    }
}

TEST_F(ReaderTest, FailureAfterHydrogenBondsUndoesThem) {
    // Two hydrogens are bonded to the oxygen before the third fails.
    iNumberOfBonds = 5;
    ExpectFailure({"oxygen with three hydrogens", Lines({"  2  0", AtomLine("C", 2), AtomLine("O", 4), "M  END"}),
                   true, kOutOfRange, "Number of bonds has exceeded atom 2 valence"});
    EXPECT_EQ(iNumberOfBonds, 5);
}

TEST_F(ReaderTest, CarbonWithCountedHydrogens) {
    RecordLines r(Lines({"  1  0", AtomLine("C", 4), "M  END"}));
    auto* z = new ZeroFragment(r.lines);
    EXPECT_EQ(z->number, 0);
    ASSERT_EQ(z->iAtomCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(z->atoms[i]->number, i);
    EXPECT_STREQ(z->atoms[0]->Symbol(), "C");
    EXPECT_STREQ(z->atoms[3]->Symbol(), "H");
    EXPECT_EQ(z->iBondCount, 3);
    EXPECT_EQ(z->levels, 0);
    EXPECT_EQ(iNumberOfAtoms, 1);
    EXPECT_EQ(iNumberOfBonds, 3);
    EXPECT_EQ(z->atoms[0]->BondSum(), 3);
    EXPECT_EQ(z->hydrogenConnections->connections.size(), 3u);
    EXPECT_EQ(z->atoms[0]->bonds[0]->info->fragment, z);
}

TEST_F(ReaderTest, HeavyBondsAreRecordedNotMade) {
    std::string path = WriteFile(Lines({"  2  1", AtomLine("C"), AtomLine("C"), "  1  2  2"}), "\r\n");
    auto* z = new ZeroFragment(path.c_str());
    EXPECT_EQ(iNumberOfBonds, 0);
    EXPECT_EQ(z->iBondCount, 0);
    EXPECT_EQ(z->levels, 2);
    ASSERT_EQ(z->heavyConnections->connections.size(), 1u);
    Connection* c = &z->heavyConnections->connections.front();
    EXPECT_EQ(c->first, z->atoms[0]);
    EXPECT_EQ(c->second, z->atoms[1]);
    EXPECT_EQ(c->order, 2);
    // "H" always has an entry in the element table.
    ASSERT_EQ(iNumberOfElements, 2);
    EXPECT_STREQ(DefinedChemSymbols[1], "H");
}

// Records written by other programs: property lines before "M  END" are read
// (charges, radicals) or passed over, and atoms take the valence their charge,
// radical or bonds call for when no valence field gives one.
TEST_F(ReaderTest, RecordPropertyLinesAndValences) {
    const std::string C = AtomLine("C"), O = AtomLine("O");
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<int> valences;  // of the atoms of the atom block
    } cases[] = {
        {"nitro group as N+ and O-",
         Lines({"  4  3", C, AtomLine("N"), O, O, "  1  2  1", "  2  3  2", "  2  4  1", "M  CHG  2   2   1   4  -1",
                "M  END"}),
         {4, 4, 2, 1}},
        {"charge field of the atom block (5 is -1)",
         Lines({"  2  1", C, "    0.0000    0.0000    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0", "  1  2  1",
                "M  END"}),
         {4, 1}},
        {"charge lines replace the atom block's charges",
         Lines({"  2  1", C, "    0.0000    0.0000    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0", "  1  2  1",
                "M  CHG  1   1  -1", "M  END"}),
         {3, 2}},
        {"doublet radical", Lines({"  1  0", C, "M  RAD  1   1   2", "M  END"}), {3}},
        {"other property lines and an alias", Lines({"  1  0", C, "M  ISO  1   1  13", "A    1", "Me", "M  END"}), {4}},
        {"end mark with a trailing blank", Lines({"  1  0", C, "M  END "}), {4}},
        {"sulfone", Lines({"  5  4", C, AtomLine("S"), O, O, C, "  1  2  1", "  2  3  2", "  2  4  2", "  2  5  1",
                           "M  END"}),
         {4, 6, 2, 2, 4}},
        {"sulfoxide", Lines({"  4  3", C, AtomLine("S"), O, C, "  1  2  1", "  2  3  2", "  2  4  1", "M  END"}),
         {4, 4, 2, 4}},
        {"valence field 15 is no valence", Lines({"  1  0", AtomLine("C", 0, 15), "M  END"}), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRunState();
        RecordLines r(c.lines);
        ZeroFragment* z = nullptr;
        try {
            z = new ZeroFragment(r.lines);
        } catch (Exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        for (size_t i = 0; i < c.valences.size(); ++i) EXPECT_EQ(z->atoms[i]->Valency(), c.valences[i]) << i;
    }
}

TEST_F(ReaderTest, BondType4BetweenBareCarbonsAddsFourLevels) {
    RecordLines r(Lines({"  2  1", AtomLine("C"), AtomLine("C"), "  1  2  4", "M  END"}));
    auto* z = new ZeroFragment(r.lines);
    EXPECT_EQ(z->levels, 4);
}

TEST_F(ReaderTest, HeavyConnectionsReadFromTheBackInFileOrder) {
    RecordLines r(Lines({"  3  2", AtomLine("C"), AtomLine("C"), AtomLine("O"), "  1  2  1", "  2  3  1", "M  END"}));
    auto* z = new ZeroFragment(r.lines);
    auto& list = z->heavyConnections->connections;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().second, z->atoms[1]);
    EXPECT_EQ(list.front().second, z->atoms[2]);
    EXPECT_EQ(&*list.front().position, &list.front());
}

}  // namespace
