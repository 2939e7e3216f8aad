#include "Messages.h"
#include "SDFilter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "RunClock.h"
#include "Constraint.h"
#include "Exceptions.h"
#include "Fragment.h"
#include "GenTree.h"
#include "InputFile.h"
#include "NamedFiles.h"
#include "OutputFiles.h"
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

// Compares a line with a mark, trailing blanks ignored.
bool IsMark(const std::string& line, const char* mark) {
    size_t end = line.find_last_not_of(" \t");
    return end != std::string::npos && line.compare(0, end + 1, mark) == 0;
}

// One record of the input: its connection table (through "M  END") and the
// data items that follow up to "$$$$". A record that reaches "$$$$" without
// "M  END" is damaged.
struct SDRecord {
    std::list<char*> table;
    std::list<char*> items;
    bool ended = false;
};

// Thrown when the output file cannot be made; the handler names that file.
class OutputFileError : public Invalid_argument {
public:
    using Invalid_argument::Invalid_argument;
};

// Holds bEditorMode for the length of a filter run.
struct EditorModeScope {
    EditorModeScope() { bEditorMode = true; }
    ~EditorModeScope() { bEditorMode = false; }
};

// Judges one record; false with the reason when it cannot be judged.
bool JudgeRecord(SDRecord& record, bool& passed, std::string& reason) {
    try {
        new ZeroFragment(record.table);
    } catch (Exception& e) {
        reason = e.what();
        return false;
    }
    ZeroFragment* input0 = static_cast<ZeroFragment*>(ppFragments[0]);
    PrepareInputFragment(input0);
    iMaxLevelNumber = input0->levels;
    QuorvaningTree = new GenTree;
    if (!InitializeConstraints(reason)) {
        TearDownRecord();
        return false;
    }
    CreateInvariantList();
    try {
        passed = QuorvaningTree->BuildEditorStructure(record.table);
    } catch (Exception& e) {
        TearDownRecord();
        reason = e.what();
        return false;
    }
    TearDownRecord();
    return true;
}

}  // namespace

int Editor(const std::string& input, const std::string& output, const std::string& dataFile) {
    EditorModeScope editorMode;
    std::ifstream in;
    if (!OpenInputFile(in, input)) throw Invalid_argument("Bad input sd-file name");
    const std::string outputName = output.empty() ? "edit_out.sd" : output;
    // Opening the output empties it: never when it is one of the run's
    // inputs (the records, the data file, a substructure query).
    if (SameFile(input, outputName)) throw Invalid_argument("Output sd-file is the input sd-file");
    std::string kind = RunInputAt(outputName);
    if (kind.empty() && !dataFile.empty() && SameFile(dataFile, outputName)) kind = "data";
    if (!kind.empty()) throw OutputFileError("Output sd-file is the " + kind + " file");

    Message() << "Reading input SD-file.." << '\n';
    // Lines are kept whole, whatever their length.
    std::list<std::string> all;
    std::vector<SDRecord> records;
    SDRecord current;
    bool content = false;  // the present record has a line that is not blank
    bool text = false;     // the input has a line that is not blank
    bool table = false;    // some record of the input ends its table with "M  END"
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all.push_back(line);
        char* kept = all.back().data();
        if (IsMark(line, "$$$$")) {
            if (current.ended || content) records.push_back(std::move(current));
            current = SDRecord();
            content = false;
            continue;
        }
        if (current.ended) {
            current.items.push_back(kept);
            continue;
        }
        current.table.push_back(kept);
        if (IsMark(line, "M  END")) current.ended = table = true;
        if (line.find_first_not_of(" \t") != std::string::npos) content = text = true;
    }
    // Text without a single connection table is no SD file (a SMILES list,
    // a binary file): refused before the output is opened, so that an
    // output of earlier runs keeps its records. An empty input is no error.
    if (text && !table) throw Corrupted_file("No SD record in input sd-file");
    // A last record needs no "$$$$"; lines that never reach "M  END" form none.
    if (current.ended) records.push_back(std::move(current));
    else if (content) ErrorMessage() << "**Warning** Lines after the last record do not form a record: ignored.." << '\n';
    const int read = static_cast<int>(records.size());

    std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
    if (!out) throw OutputFileError(output.empty() ? "Cannot open 'edit_out.sd' file" : "Bad output sd-file name");
    Message() << read << " structures read." << '\n' << "Editing:" << '\n';

    const bool terminal = OutputIsTerminal();
    EditorStart = ClockTicks();
    long lastProgress = EditorStart;
    int judged = 0, passed = 0, skipped = 0;
    std::vector<SDRecord*> passing;
    for (SDRecord& record : records) {
        judged += 1;
        bool ok = false;
        std::string reason;
        if (!record.ended) reason = "Failed while reading \"M  END\" line in mol-file";
        if (reason.empty() && JudgeRecord(record, ok, reason)) {
            if (ok) {
                passed += 1;
                passing.push_back(&record);
            }
        } else {
            // One record that cannot be judged is reported and skipped; the
            // run goes on.
            ErrorMessage() << "**Error** Record " << judged << " skipped: " << reason << '\n';
            skipped += 1;
        }
        long now = ClockTicks();
        if (terminal && now - lastProgress >= 200) {
            Message() << "\rProcessed: " << judged << "; Passed: " << passed;
            lastProgress = ClockTicks();
        }
    }
    EditorEnd = ClockTicks();
    if (terminal) Message() << "\rDone!" << std::string(54, ' ') << '\n';
    else Message() << "Done!" << '\n';
    Message() << "Editor has passed " << passed << " out of " << read << " structures." << '\n';
    if (skipped > 0)
        Message() << skipped << (skipped == 1 ? " record was" : " records were")
                  << " skipped: it could not be judged (see the messages above)." << '\n';
    Message() << "\nTotal editing time: " << 0.001 * static_cast<double>(EditorEnd - EditorStart) << " sec."
              << '\n';
    if (passed > 0) {
        Message() << "\nSaving..";
        // Each passing record as it was read, its data items included.
        for (SDRecord* record : passing) {
            for (char* l : record->table) out << l << "\n";
            if (record->items.empty()) out << "\n";
            for (char* l : record->items) out << l << "\n";
            out << "$$$$\n";
        }
        out.close();
        if (!out) {
            Message() << '\n';
            ErrorMessage() << "**Error** Output sd-file '" << outputName << "' cannot be written." << '\n';
            throw Runtime_error("");
        }
        Message() << (terminal ? "\rSaved!  " : " Saved!") << '\n';
        Message() << passed << (passed == 1 ? " record" : " records") << " written to '" << outputName << "'."
                  << '\n';
    }
    return passed;
}

int RunFilter(const DataFileSettings& settings) {
    if (settings.bFragmentsFileName) {
        ErrorMessage() << "**Error** Cannot input fragments if editor input file is defined!" << '\n';
        return 0;
    }
    if (settings.bMolecularFormula) {
        ErrorMessage() << "**Error** Cannot input molecular formula if editor input file is defined!" << '\n';
        return 0;
    }
    if (settings.iSingleBondCount != 0) {
        ErrorMessage() << "**Error** Cannot input number of single bonds to add if editor input file is defined!"
                  << '\n';
        return 0;
    }
    const std::string name = FileNamedInDataFile(settings.filterInputFileName, settings.dataFileName);
    // The data file's output first, then the command line's, else edit_out.sd.
    const std::string output =
        settings.bFilterOutputFileName ? settings.filterOutputFileName : settings.commandLineOutputFileName;
    try {
        Editor(name, output, settings.dataFileName);
    } catch (Out_of_range& e) {
        ErrorMessage() << "**Error** Wrong parameters in '" << name << "': " << e.what() << '\n';
        return 0;
    } catch (Runtime_error&) {
        return kFilterRunFailed;
    } catch (OutputFileError& e) {
        ErrorMessage() << "**Error** " << e.what() << " '" << (output.empty() ? "edit_out.sd" : output) << "'" << '\n';
        return 0;
    } catch (Exception& e) {
        ErrorMessage() << "**Error** " << e.what() << " '" << name << "'" << '\n';
        return 0;
    }
    return 2;
}
