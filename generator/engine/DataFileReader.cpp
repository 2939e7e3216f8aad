// Reads the data file: each line names a data type and gives its value.
#include "DataFileReader.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ConstraintDataTypes.h"
#include "DataInteger.h"
#include "InputFile.h"
#include "Invariant.h"
#include "Messages.h"
#include "NewElements.h"
#include "OutputFiles.h"

namespace {

const char* const kDefaultDataFileName = "data/quorvane.dat";

void AskForDataFileName(std::string& dataFileName) {
    Message() << "Enter data file name: [" << kDefaultDataFileName << "] ";
    if (!std::getline(std::cin, dataFileName)) dataFileName.clear();
    if (!dataFileName.empty() && dataFileName.back() == '\r') dataFileName.pop_back();
}

// "New element": a symbol of at most four characters, then its valence. A
// line that does not give both cannot declare anything and is ignored. A
// built-in element keeps its valence, and a valence must fit the valence
// field of a record (0 to 14): such lines are refused (false).
bool ReadNewElement(std::istringstream& in, const std::string& dataFileName) {
    std::string symbol;
    while (in.peek() != std::char_traits<char>::eof() && !std::isspace(in.peek()) &&
           symbol.size() < kMaxNewElementSymbolLength)
        symbol += static_cast<char>(in.get());
    int valence = 0;
    bool symbolWhole = in.peek() == std::char_traits<char>::eof() || std::isspace(in.peek());
    if (symbol.empty() || !symbolWhole || !ReadDataInteger(in, valence)) {
        ErrorMessage() << "**Warning** Data type 'New element' in file '" << dataFileName
                  << "' needs a symbol of at most " << kMaxNewElementSymbolLength
                  << " characters and a valence: ignored.." << '\n';
        return true;
    }
    if (BuiltInValence(symbol.c_str()) != 0) {
        ErrorMessage() << "**Error** 'New element' cannot change the valence of the built-in element " << symbol
                  << ": give the atom's valence in the fragments file instead." << '\n';
        return false;
    }
    if (valence < 0 || valence > kMaxNewElementValence) {
        ErrorMessage() << "**Error** Valence of " << symbol << " in 'New element' must lie between 0 and "
                  << kMaxNewElementValence << "!" << '\n';
        return false;
    }
    DeclareNewElement(symbol.c_str(), valence);
    return true;
}

// Hands a constraint line to its handler; returns the handler's result.
int EvaluateConstraintLine(DataTypeRow row, std::istringstream& in, const std::string& name, int* atom,
                           const std::string& dataFileName) {
    switch (row) {
        case kDoubleBonds: return EvaluateDoubleBonds(in);
        case kTripleBonds: return EvaluateTripleBonds(in);
        case kAtom: return EvaluateAtom(in);
        case kProton: return EvaluateProton(in);
        case kRings: return EvaluateRings(in);
        case kCycles: return EvaluateCycles(in);
        case kCSizes: return EvaluateCSizes(in);
        case kSubstructures: return EvaluateSubstructures(in, dataFileName);
        case kTopologicalSymmetry: return EvaluateTopologicalSymmetrie(in);
        case kCycleAtomTag: return EvaluateCycleAtomTag(in, atom);
        case kBranchAtomTag: return EvaluateBranchAtomTag(in, atom);
        case kVicinalHydrogenAtomTag: return EvaluateVicinalHydrogenAtomTag(in, atom);
        case kAlfaBetaUnsaturationAtomTag: return EvaluateAlfaBetaUnsatAtomTag(in, atom);
        case kInternalUnsaturationAtomTag: return EvaluateInternalUnsatAtomTag(in, atom);
        case kNeighboringAtomTag: return EvaluateNeighboringAtomTag(in, atom, name);
        case kFixedBond: return EvaluateFixedBond(in);
        default: return EvaluateStrain(in, row - kStrain1 + 1);
    }
}

}  // namespace

int ReadDataFile(std::string& dataFileName, DataFileSettings& settings) {
    if (dataFileName.empty()) AskForDataFileName(dataFileName);
    if (dataFileName.empty()) dataFileName = kDefaultDataFileName;

    // Binary mode: line ends are handled by DataFileLines (LF or CRLF).
    std::ifstream file;
    if (!OpenInputFile(file, dataFileName)) {
        ErrorMessage() << "**Error** Data file '" << dataFileName << "' cannot be opened." << '\n';
        return 0;
    }

    settings.dataFileName = dataFileName;
    NoteRunInput("data", dataFileName);
    DataFileLines lines(file);
    std::string line, name;
    int taggedAtom = 0;  // the atom-tag handlers read into it; not used here
    while (lines.Next(line)) {
        if (line.empty()) continue;
        std::size_t valueAt = 0;
        SplitDataLine(line, name, valueAt);
        if (name.empty()) continue;
        std::string value = line.substr(valueAt);
        std::istringstream in(line);
        in.seekg(static_cast<std::streamoff>(valueAt));

        DataTypeRow row = MatchDataType(name);
        switch (row) {
            case kUnknownDataType:
                ErrorMessage() << "**Warning** Unknown data type '" << name << "' in file '" << dataFileName
                          << "': ignored.." << '\n';
                break;
            case kMolecularFormula:
                settings.molecularFormula = value.substr(0, kMaxMolFormulaLength);
                settings.bMolecularFormula = true;
                break;
            case kNewElement:
                if (!ReadNewElement(in, dataFileName)) return 0;
                break;
            case kEditorInputStructures:
                settings.filterInputFileName = value;
                settings.bFilterInputFileName = true;
                break;
            case kEditorOutputStructures:
                settings.filterOutputFileName = value;
                settings.bFilterOutputFileName = true;
                break;
            case kFragments:
                if (settings.bFragmentsFileName) {
                    Message() << "**Warning** Data type '" << name << "' cannot be used twice: ignored.."
                              << '\n';
                } else {
                    settings.fragmentsFileName = value;
                    settings.bFragmentsFileName = true;
                }
                break;
            case kNumberOfSingleBondsToAdd:
                ReadDataInteger(in, settings.iSingleBondCount);
                // The count is held as the number given plus one.
                if (settings.iSingleBondCount < INT_MAX) settings.iSingleBondCount += 1;
                break;
            default:
                if (EvaluateConstraintLine(row, in, name, &taggedAtom, dataFileName) == 0) return 0;
                break;
        }
    }
    return 1;
}
