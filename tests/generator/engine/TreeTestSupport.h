// Test support for the generation levels and the tree: a folder per test,
// small fragments files, a run set up from them, and constraints that record
// every call the engine makes on them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../ModelState.h"
#include "Atom.h"
#include "ConstraintBases.h"
#include "GenTree.h"
#include "GenTreeLevel.h"
#include "PossibleBond.h"
#include "RunSetup.h"
#include "TestFiles.h"

namespace treetest {

// A folder of its own for the running test: ctest runs the tests of one
// program in parallel processes.
inline std::string TestDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = testfiles::TestTempDir() + "qv_" + info->test_suite_name() + "_" + info->name() + "_" +
                      std::to_string(getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

// A heavy atom of a fragments file and the hydrogens written for it.
struct MolAtom {
    const char* symbol;
    int hydrogens = 0;
};
// A bond line: 0-based atom numbers and the order.
using MolBond = std::tuple<int, int, int>;

// Writes a fragments file (MDL V2000, coordinates 0) and returns its path.
inline std::string WriteMolfile(const std::string& path, const std::vector<MolAtom>& atoms,
                                const std::vector<MolBond>& bonds) {
    std::ofstream mol(path);
    char line[100];
    mol << "test fragments\n  test\n\n";
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
    mol << line;
    for (const MolAtom& a : atoms) {
        int field = a.hydrogens > 0 ? a.hydrogens + 1 : 0;
        std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0%3d  0  0  0  0  0  0  0  0\n",
                      a.symbol, field);
        mol << line;
    }
    for (auto [a, b, o] : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", a + 1, b + 1, o);
        mol << line;
    }
    mol << "M  END\n";
    return path;
}

struct SetUpResult {
    int result = 0;
    std::string out;
    std::string err;
};

// Runs the generation set-up on a fragments file with either a formula or
// a number of single bonds to add (formula empty). Constraints filed into
// the global lists before the call take part in applying the input bonds.
inline SetUpResult SetUp(const std::string& molfile, const std::string& formula, int singleBondsToAdd = 0) {
    DataFileSettings settings;
    settings.fragmentsFileName = molfile;
    settings.bFragmentsFileName = true;
    if (!formula.empty()) {
        settings.molecularFormula = formula;
        settings.bMolecularFormula = true;
    }
    settings.iSingleBondCount = singleBondsToAdd + 1;
    SetUpResult r;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.result = SetUpGenerationRun(settings);
    r.out = ::testing::internal::GetCapturedStdout();
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

// The pair's present order in the working structure.
inline int PairOrder(Atom* a, Atom* b) {
    if (QuorvaningTree == nullptr || a->position < 0 || b->position < 0 || a == b) return -1;
    return QuorvaningTree->Candidate(a->position, b->position)->iOrder;
}

// One call received by a recording constraint.
struct Call {
    std::string what;  // "<name>.<operation>"
    int level;         // the tree's current level at the call
    int o, k;
};

// A constraint that stands for itself and records every call it receives.
// Check and Update answer with the given results unless a hook decides.
// Every Check, Update and Reset also verifies that it sees the structure
// without the step: the pair's order is still o.
class Recorder : public SingleConstraint {
public:
    Recorder(std::string name, std::vector<Call>* log, int check = 2, int update = 1)
        : name(std::move(name)), log(log), checkResult(check), updateResult(update) {}
    void Initialize() override { bInitialized = true; }
    void Uninitialize() override { bInitialized = false; }
    int Check(Atom* a, Atom* b, int o, int k) override {
        Note("Check", a, b, o, k);
        return checkHook ? checkHook(a, b, o, k) : checkResult;
    }
    void Trigger(UpdateSchedule* level) override {
        Note("Trigger");
        SingleConstraint::Trigger(level);
    }
    int Update(Atom* a, Atom* b, int o, int k) override {
        Note("Update", a, b, o, k);
        return updateHook ? updateHook(a, b, o, k) : updateResult;
    }
    void Reset(Atom* a, Atom* b, int o, int k) override {
        Note("Reset", a, b, o, k);
        if (resetHook) resetHook(a, b, o, k);
    }
    void UnTrigger() override {
        Note("UnTrigger");
        Constraint::UnTrigger();
    }
    int RetroCheck() override { return 1; }

    std::string name;
    std::vector<Call>* log;
    int checkResult;
    int updateResult;
    std::function<int(Atom*, Atom*, int, int)> checkHook;
    std::function<int(Atom*, Atom*, int, int)> updateHook;
    std::function<void(Atom*, Atom*, int, int)> resetHook;
    int stepVisible = 0;  // calls that saw the step already applied

private:
    void Note(const char* op, Atom* a = nullptr, Atom* b = nullptr, int o = 0, int k = 0) {
        int level = QuorvaningTree != nullptr ? QuorvaningTree->CurrentLevel() : -1;
        if (log != nullptr) log->push_back({name + "." + op, level, o, k});
        if (a != nullptr && b != nullptr && PairOrder(a, b) != o) ++stepVisible;
    }
};

// Detaches every recorder from the test's locals before the run state is
// released: the tree's destructor still resets the input levels.
inline void DropHooks() {
    for (Constraint* c : AllConstraints) {
        if (auto* r = dynamic_cast<Recorder*>(c)) {
            r->checkHook = nullptr;
            r->updateHook = nullptr;
            r->resetHook = nullptr;
            r->log = nullptr;
        }
    }
}

// Only the names of the recorded calls, in order.
inline std::vector<std::string> Names(const std::vector<Call>& log) {
    std::vector<std::string> names;
    for (const Call& c : log) names.push_back(c.what);
    return names;
}

// Files a constraint the way the data-file handlers do: at the front of
// AllConstraints (which owns it) and ActiveConstraints.
template <class C>
C* FileActive(C* c) {
    AllConstraints.push_front(c);
    ActiveConstraints.push_front(c);
    return c;
}

// The working-structure position of atom i of the fragments file.
inline int Pos(int i) { return ppFragments[0]->atoms[i]->position; }

}  // namespace treetest
