// Builds the run from the data file: 0 error, 1 ready to generate, 2 filter
// run finished.

#include "DataFileReader.h"
#include "RunSetup.h"
#include "RunState.h"
#include "SDFilter.h"

int InitializeQuorvane(std::string& dataFileName, const std::string& outputFileName) {
    DataFileSettings settings;
    settings.commandLineOutputFileName = outputFileName;
    if (ReadDataFile(dataFileName, settings) == 0) return 0;
    if (settings.bFilterInputFileName) return RunFilter(settings);
    return SetUpGenerationRun(settings);
}
