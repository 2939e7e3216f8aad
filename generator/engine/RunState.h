// Process-wide run state of the generator and its release at exit.
#pragma once
#include <string>

#include "CodeSet.h"
#include "MyList.h"

// The codes of the complete structures found so far.
extern CodeSet FinalSet;

// Builds the run from the data file: 0 error, 1 ready to generate, 2 filter
// run finished. The data file name may be empty; then it is asked for.
// outputFileName is the output the command line names (empty: none); a
// filter run writes it when the data file names no output of its own.
int InitializeQuorvane(std::string& dataFileName, const std::string& outputFileName = std::string());
// What a generation run reports at its end.
struct GenerationTotals {
    long structures = 0;  // records written
    long isomers = 0;     // complete structures reached, duplicates included
    double seconds = 0;   // computation time
    // False when the run ended early after reporting an output file that
    // cannot be made or written, or that is one of the run's own inputs.
    bool completed = false;
};

// Enumerates the structures, writes them to the output SD file, prints the
// totals and returns them.
GenerationTotals GenerateStructures(const char* outputFileName);
// Releases everything the run built, in the fixed order; safe after a set-up
// that failed half-way and safe to call twice.
void ReleaseRunState();
// Releases what was built from one input (fragments, invariant lists, code
// widths, element table) and zeroes the counters: the part of the run state
// that the SD filter builds anew for every record.
void ReleaseInputState();
