// Sets the generation run up from the settings of the data file.
#pragma once
#include <string>

// The settings that the data file gives outside the constraint lines. Each
// text has a flag telling whether its line was given (an empty value counts
// as given).
struct DataFileSettings {
    std::string molecularFormula;
    bool bMolecularFormula = false;
    std::string fragmentsFileName;
    bool bFragmentsFileName = false;
    std::string filterInputFileName;
    bool bFilterInputFileName = false;
    std::string filterOutputFileName;
    bool bFilterOutputFileName = false;
    // The number of single bonds to add plus one; 0 means not given.
    int iSingleBondCount = 0;
    // The data file itself, which no output may overwrite.
    std::string dataFileName;
    // The output the command line names, empty when it names none: the
    // filter writes there when the data file names no output.
    std::string commandLineOutputFileName;
};

// Reads the fragments, counts the levels and builds what the generation
// needs. Returns 1 when the generation can start, 0 after reporting an error.
int SetUpGenerationRun(const DataFileSettings& settings);

class ZeroFragment;
// Splits the input fragment into its parts, sizes the structure code and
// notes every atom's input part (generation set-up and filter records).
void PrepareInputFragment(ZeroFragment* input);
