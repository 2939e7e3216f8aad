// Reading the generator's data file: lines, data-type names, settings.
#pragma once
#include <cstddef>
#include <istream>
#include <string>

#include "RunSetup.h"

// Longest data-type name; a longer name keeps its first characters.
constexpr std::size_t kMaxDataTypeNameLength = 79;
// Longest molecular formula text.
constexpr std::size_t kMaxMolFormulaLength = 49;
// Longest symbol of a "New element" line.
constexpr std::size_t kMaxNewElementSymbolLength = 4;
// Largest valence of a "New element" line: the most a record's valence field
// can state.
constexpr int kMaxNewElementValence = 14;

// Hands out the lines of a data file: LF or CRLF line ends, the last line
// needs none, and every line comes whole, however long it is.
class DataFileLines {
public:
    explicit DataFileLines(std::istream& in) : in(in) {}
    // The next line without its line end; false when nothing is left.
    bool Next(std::string& line);

private:
    std::istream& in;
};

// Splits a line into its data-type name (the text before the first colon, at
// most kMaxDataTypeNameLength characters, nothing trimmed) and the position
// of its value (after the colon and the white space that follows it). A line
// without a colon is all name and has an empty value.
void SplitDataLine(const std::string& line, std::string& name, std::size_t& valueAt);

// Rows of the keyword table, in matching order.
enum DataTypeRow {
    kUnknownDataType = 0,
    kMolecularFormula = 1,
    kNewElement,
    kEditorInputStructures,
    kEditorOutputStructures,
    kFragments,
    kNumberOfSingleBondsToAdd,
    kDoubleBonds,
    kTripleBonds,
    kAtom,
    kProton,
    kRings,
    kCycles,
    kCSizes,
    kSubstructures,
    kTopologicalSymmetry,
    kCycleAtomTag,
    kBranchAtomTag,
    kVicinalHydrogenAtomTag,
    kAlfaBetaUnsaturationAtomTag,
    kInternalUnsaturationAtomTag,
    kNeighboringAtomTag,
    kFixedBond,
    kStrain1,
    kStrain2,
    kStrain3,
    kStrain4,
    kStrain5,
    kStrain6,
    kStrain7,
    kNumberOfDataTypes = kStrain7
};

// The first row whose data-type name begins with the given name (case
// counts), or kUnknownDataType. An empty name matches nothing.
DataTypeRow MatchDataType(const std::string& name);
// The full data-type name of a row.
const char* DataTypeName(DataTypeRow row);

// Opens the data file (asking for its name when dataFileName is empty) and
// reads every line: keeps the settings, declares new elements and hands
// constraint lines to their handlers. Returns 1 when the whole file was
// read, 0 after reporting an error.
int ReadDataFile(std::string& dataFileName, DataFileSettings& settings);
