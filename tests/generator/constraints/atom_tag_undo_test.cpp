// Every incremental atom constraint undoes exactly what it did: the whole
// depth-first search is walked through the level protocol, and each time a
// level is taken back the constraints' counts, labels, branch snapshots and
// neighbour counts must be what they were when that level was reached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../ModelState.h"
#include "AtomConstraints.h"
#include "AtomLabel.h"
#include "BranchTag.h"
#include "GenTree.h"
#include "LabelLookup.h"
#include "Neighboring.h"
#include "UnsaturationTags.h"
#include "TestFiles.h"

namespace {

std::string LabelState(Constraint* c) {
    std::ostringstream s;
    Fragment* f = ppFragments[0];
    for (int i = 0; i < f->iAtomCount; ++i) {
        AtomLabel* l = FindLabel(f->atoms[i], c->iSerialNumber);
        if (l == nullptr) continue;
        s << i << ":" << l->LabelNumber() << l->IsSetOn() << l->IsSetOK() << l->CanBeChanged() << " ";
    }
    return s.str();
}

std::string State() {
    std::ostringstream s;
    for (Constraint* c : AllConstraints) {
        if (auto* m = dynamic_cast<MinMaxCurrent*>(c)) s << "cur " << m->iCurrent << " ";
        if (auto* n = dynamic_cast<Neighboring*>(c))
            s << "fixed " << n->iFixed << " excluded " << n->iExcluded << " undo " << n->UndoStack.size() << " ";
        if (auto* b = dynamic_cast<BranchTag*>(c)) {
            // Branch numbers are never reused, so the next number is not
            // part of what an undo restores.
            for (auto& [number, search] : b->branches) {
                s << "[" << number << " open " << search->open << " complete " << search->complete << " history "
                  << search->history.size() << " counts";
                for (auto& [e, k] : search->counts) s << " " << e << "=" << k;
                s << "] ";
            }
        }
        s << LabelState(c) << "| ";
    }
    return s.str();
}

class AtomTagUndoTest : public RunStateTest {
protected:
    // Sets up a run in-process; true when the set-up succeeded.
    bool SetUpRun(const std::string& name, const std::string& formula, int atoms, const std::string& lines) {
        dir = testfiles::TestTempDir() + "qv_undo_" + std::to_string(getpid()) + "_" + name;
        std::filesystem::create_directories(dir);
        std::ofstream mol(dir + "/frag.mol");
        mol << "f\n\n\n" << (atoms < 10 ? "  " : " ") << atoms << "  0  0  0  0  0  0  0  0  0999 V2000\n";
        for (int i = 0; i < atoms; ++i)
            mol << "    0.0000    0.0000    0.0000 " << (i == atoms - 1 && formula.find('O') != std::string::npos ? "O" : "C")
                << "   0  0  0  0  0  0  0  0  0  0  0  0\n";
        mol << "M  END\n";
        mol.close();
        std::ofstream(dir + "/run.dat") << "Molecular formula: " << formula << "\nFragments: " << dir
                                        << "/frag.mol\n" << lines << "\n";
        std::string data = dir + "/run.dat";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int r = InitializeQuorvane(data);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, 1) << out << err;
        return r == 1;
    }

    // Walks the whole search; returns the number of levels made.
    long WalkAndCompare() {
        GenTree* tree = QuorvaningTree;
        const size_t base = tree->LevelStack.size();
        std::vector<std::string> reached{State()};
        long levels = 0;
        for (;;) {
            // A level whose partial structure was met before is made and
            // then refused, so the stack of levels is what tells depth.
            for (bool more = true; more;) {
                const size_t depth = tree->LevelStack.size();
                more = tree->CreateLevel() != 0;
                if (tree->LevelStack.size() > depth) {
                    reached.push_back(State());
                    levels += 1;
                }
            }
            if (tree->LevelStack.size() == base) break;
            tree->EleminateLevel();
            reached.pop_back();
            const std::string now = State();
            EXPECT_EQ(now, reached.back()) << "after undoing a level at depth " << reached.size();
            // One mismatch is enough; the search is still unwound below.
            if (now != reached.back()) reached.back() = now;
        }
        EXPECT_EQ(State(), reached.front());
        return levels;
    }

    std::string dir;
};

TEST_F(AtomTagUndoTest, EveryKindReturnsToItsStateWhenItsLevelsAreUndone) {
    const struct {
        const char* name;
        const char* formula;
        int atoms;
        const char* lines;
    } cases[] = {
        {"h0", "C5H8", 5, "Atom: C H: 0, MAX: 1"},
        {"hmax", "C5H8", 5, "Atom: C H: 3, MIN: 1"},
        {"alfabeta", "C5H6", 5, "Alfa-beta unsaturation atom tag: 1 MIN: 0\nAlfa-beta unsaturation atom tag: 2 MAX: 1"},
        {"branch", "C5H8", 5, "Branch atom tag: 1 F: C2H5, MIN: 0\nBranch atom tag: 3 F: C1, MIN: 1"},
        {"branch_oxygen", "C4H8O", 5, "Branch atom tag: 5 F: C2H3, MAX: 2"},
        {"neighbours", "C5H8", 5, "Nei: 1 (C), B: 2, MIN: 0\nNei: 2 (C), H: 2, SP: 3, MAX: 2\nNei: 3 (ALL), MAX: 2"},
        {"neighbours_bh", "C5H6", 5, "Nei: 1 (C), B: 1, H: 1, MIN: 1, MAX: 2\nNei: 4 (C), SP: 2, MIN: 1"},
        {"neighbours_o", "C4H6O", 5, "Nei: 5 (C), H: 2, MAX: 1\nNei: 1 (O C), MIN: 1"},
        {"all_kinds", "C5H8", 5,
         "Atom: C H: 0, MAX: 3\nAtom: C H: 3, MIN: 0\nAlfa-beta unsaturation atom tag: 2 MIN: 0\n"
         "Branch atom tag: 2 F: C2H3, MIN: 0\nNei: 2 (C), B: 2, MIN: 0, MAX: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRunState();
        if (!SetUpRun(c.name, c.formula, c.atoms, c.lines)) continue;
        EXPECT_GT(WalkAndCompare(), 10);
        ResetRunState();
    }
}

// The neighbour constraint's undo records balance its updates over a run.
TEST_F(AtomTagUndoTest, NeighbourUndoRecordsAreAllTakenBack) {
    ASSERT_TRUE(SetUpRun("records", "C5H8", 5, "Nei: 1 (C), H: 2, MIN: 1"));
    Neighboring* n = nullptr;
    for (Constraint* c : AllConstraints)
        if (auto* x = dynamic_cast<Neighboring*>(c)) n = x;
    ASSERT_NE(n, nullptr);
    WalkAndCompare();
    EXPECT_TRUE(n->UndoStack.empty());
}

}  // namespace
