// Builds the run from the data file: 0 error, 1 ready to generate, 2 filter
// run finished.
#include <iostream>

#include "DataFileReader.h"
#include "RunSetup.h"
#include "RunState.h"

int InitializeQuorvane(std::string& dataFileName) {
    DataFileSettings settings;
    if (ReadDataFile(dataFileName, settings) == 0) return 0;
    if (settings.bFilterInputFileName) {
        // The filter of SD files cannot run yet; refuse rather than generate.
        std::cerr << "**Error** Data type 'Editor input structures' is not yet supported." << std::endl;
        return 0;
    }
    return SetUpGenerationRun(settings);
}
