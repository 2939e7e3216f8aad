// The keyword table of the data file, in matching order: a name written on
// a line selects the first row of which it is a leading part.
#include "DataFileReader.h"

namespace {

const char* const kDataTypeNames[kNumberOfDataTypes + 1] = {
    "",
    "Molecular formula",
    "New element",
    "Editor input structures",
    "Editor output structures",
    "Fragments",
    "Number of single bonds to add",
    "Double bonds",
    "Triple bonds",
    "Atom",
    "Proton",
    "Rings",
    "Cycles",
    "CSizes",
    "Substructures",
    "Topological symmetry",
    "Cycle atom tag",
    "Branch atom tag",
    "Vicinal hydrogen atom tag",
    "Alfa-beta unsaturation atom tag",
    "Internal unsaturation atom tag",
    "Neighboring atom tag",
    "Fixed bond",
    "Strain 1",
    "Strain 2",
    "Strain 3",
    "Strain 4",
    "Strain 5",
    "Strain 6",
    "Strain 7",
};

}  // namespace

DataTypeRow MatchDataType(const std::string& name) {
    if (name.empty()) return kUnknownDataType;
    for (int row = kMolecularFormula; row <= kNumberOfDataTypes; ++row) {
        std::string full = kDataTypeNames[row];
        if (name.size() <= full.size() && full.compare(0, name.size(), name) == 0)
            return static_cast<DataTypeRow>(row);
    }
    return kUnknownDataType;
}

const char* DataTypeName(DataTypeRow row) {
    if (row < kUnknownDataType || row > kNumberOfDataTypes) return "";
    return kDataTypeNames[row];
}
