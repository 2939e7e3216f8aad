// Run set-up from the data file. This first form reads only the fragments
// file named by a "Fragments" line and splits it; the data-file reader with
// every data type replaces it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "Exceptions.h"
#include "RunState.h"
#include "ZeroFragment.h"

int InitializeQuorvane(std::string& dataFileName) {
    if (dataFileName.empty()) {
        std::printf("Enter data file name: [data/quorvane.dat] ");
        std::fflush(stdout);
        std::getline(std::cin, dataFileName);
        if (!dataFileName.empty() && dataFileName.back() == '\r') dataFileName.pop_back();
    }
    if (dataFileName.empty()) dataFileName = "data/quorvane.dat";
    std::ifstream in(dataFileName);
    if (!in) {
        std::cerr << "**Error** Data file '" << dataFileName << "' cannot be opened." << std::endl;
        return 0;
    }
    std::string line, fragments;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Fragments:", 0) == 0 && fragments.empty()) {
            size_t at = line.find_first_not_of(" \t", 10);
            if (at != std::string::npos) fragments = line.substr(at);
        }
    }
    if (fragments.empty()) {
        std::cout << "**Error** Fragments' file name is missing." << std::endl;
        return 0;
    }
    try {
        (new ZeroFragment(fragments.c_str()))->Disjoint();
    } catch (Exception& e) {
        std::cout << "**Error** " << e.what() << std::endl;
        return 0;
    }
    std::cout << "**Error** The generation is not yet available." << std::endl;
    return 0;
}

void GenerateStructures(const char*) {}
