#include "SDFilter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "Console.h"
#include "Constraint.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "GenTree.h"
#include "RunState.h"
#include "StructureCode.h"
#include "TaggedAtomClasses.h"
#include "ZeroFragment.h"

long EditorStart = 0;
long EditorEnd = 0;

namespace {

// Tears down what was built for one record, so the next record starts from
// the state of a fresh run. The constraint objects stay.
void TearDownRecord() {
    delete QuorvaningTree;
    QuorvaningTree = nullptr;
    for (Constraint* c : AllConstraints)
        if (c->bInitialized) c->Uninitialize();
    ReleaseInputState();
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::exists(b, error) && std::filesystem::equivalent(a, b, error)) return true;
    return a == b;
}

}  // namespace

namespace {
// Holds bEditorMode for the length of a filter run.
struct EditorModeScope {
    EditorModeScope() { bEditorMode = true; }
    ~EditorModeScope() { bEditorMode = false; }
};
}  // namespace

int Editor(const std::string& input, const std::string& output) {
    EditorModeScope editorMode;
    std::ifstream in(input, std::ios::binary);
    if (!in) throw Invalid_argument("Bad input sd-file name");
    const std::string outputName = output.empty() ? "edit_out.sd" : output;
    // Opening the output empties it: never when it is the input itself.
    if (SameFile(input, outputName)) throw Invalid_argument("Output sd-file is the input sd-file");
    std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
    if (!out) throw Invalid_argument(output.empty() ? "Cannot open 'edit_out.sd' file" : "Bad output sd-file name");

    std::cout << "Reading input SD-file.." << std::endl;
    // Lines are kept whole, whatever their length.
    std::list<std::string> all;
    int read = 0;
    std::string line;
    auto next = [&](std::string& l) {
        if (!std::getline(in, l)) return false;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return true;
    };
    while (next(line)) {
        all.push_back(line);
        if (line != "M  END") continue;
        read += 1;
        while (next(line) && line != "$$$$") {
        }
    }
    std::cout << read << " structures read." << std::endl << "Editing:" << std::endl;

    EditorStart = ClockTicks();
    long lastProgress = EditorStart;
    int judged = 0, passed = 0;
    std::list<char*> record;
    std::list<char*> passedLines;
    for (std::string& text : all) {
        record.push_back(text.data());
        if (text != "M  END") continue;
        judged += 1;
        bool ok = false;
        try {
            new ZeroFragment(record);
        } catch (Exception& e) {
            // One unreadable record is reported and skipped; the run goes on.
            std::cerr << "**Error** Record " << judged << " skipped: " << e.what() << std::endl;
            record.clear();
            continue;
        }
        ZeroFragment* input0 = static_cast<ZeroFragment*>(ppFragments[0]);
        PrepareInputFragment(input0);
        iMaxLevelNumber = input0->levels;
        QuorvaningTree = new GenTree;
        if (!InitializeConstraints()) throw Runtime_error("");
        CreateInvariantList();
        ok = QuorvaningTree->BuildEditorStructure(record);
        if (ok) {
            passed += 1;
            passedLines.splice(passedLines.end(), record);
        }
        record.clear();
        TearDownRecord();
        long now = ClockTicks();
        if (now - lastProgress >= 200) {
            std::cout << "\rProcessed: " << judged << "; Passed: " << passed << std::flush;
            lastProgress = ClockTicks();
        }
    }
    EditorEnd = ClockTicks();
    std::cout << "\rDone!" << std::string(54, ' ') << std::endl;
    std::cout << "Editor has passed " << passed << " out of " << read << " structures." << std::endl;
    std::cout << "\nTotal editing time: " << 0.001 * static_cast<double>(EditorEnd - EditorStart) << " sec."
              << std::endl;
    if (passed > 0) {
        std::cout << "\nSaving.." << std::flush;
        for (char* l : passedLines) {
            out << l << "\n";
            if (std::strcmp(l, "M  END") == 0) out << "\n$$$$\n";
        }
        out.flush();
        std::cout << "\rSaved!  " << std::endl;
    }
    std::cout << "\nPress any key.." << std::flush;
    return passed;
}

int RunFilter(const DataFileSettings& settings) {
    if (settings.bFragmentsFileName) {
        std::cerr << "**Error** Cannot input fragments if editor input file is defined!" << std::endl;
        return 0;
    }
    if (settings.bMolecularFormula) {
        std::cerr << "**Error** Cannot input molecular formula if editor input file is defined!" << std::endl;
        return 0;
    }
    if (settings.iSingleBondCount != 0) {
        std::cerr << "**Error** Cannot input number of single bonds to add if editor input file is defined!"
                  << std::endl;
        return 0;
    }
    const std::string& name = settings.filterInputFileName;
    try {
        Editor(name, settings.bFilterOutputFileName ? settings.filterOutputFileName : std::string());
    } catch (Out_of_range& e) {
        std::cerr << "**Error** Wrong parameters in '" << name << "': " << e.what() << std::endl;
        return 0;
    } catch (Runtime_error&) {
        return 0;
    } catch (Exception& e) {
        std::cerr << "**Error** " << e.what() << " '" << name << "'" << std::endl;
        return 0;
    }
    return 2;
}
