// First steps of the generation set-up: the start fragments are read and
// split and the formula is checked against them. The generation itself
// cannot start yet, so the set-up ends with an error after these checks.
#include "RunSetup.h"

#include <iostream>

#include "Exceptions.h"
#include "MolFormula.h"
#include "ZeroFragment.h"

int SetUpGenerationRun(const DataFileSettings& settings) {
    if (!settings.bFragmentsFileName) {
        std::cerr << "**Error** Fragments' file name is missing." << std::endl;
        return 0;
    }
    const std::string& fileName = settings.fragmentsFileName;
    ZeroFragment* input = nullptr;
    try {
        // The fragment enters itself as ppFragments[0]; a failed read
        // leaves nothing behind.
        input = new ZeroFragment(fileName.c_str());
    } catch (Out_of_range& e) {
        std::cerr << "**Error** Wrong parameters in '" << fileName << "': " << e.what() << std::endl;
        return 0;
    } catch (Invalid_argument& e) {
        std::cerr << "**Error** " << e.what() << " '" << fileName << "'" << std::endl;
        return 0;
    } catch (Corrupted_file& e) {
        std::cerr << "**Error** " << e.what() << " '" << fileName << "'" << std::endl;
        return 0;
    }
    input->Disjoint();

    // Levels: the input's own bond units, then those still to be placed.
    int levels = input->levels;
    int toAdd = 0;
    if (settings.bMolecularFormula) {
        try {
            toAdd = GetMaxLevelNumber(settings.molecularFormula.c_str()) + 1 - levels;
        } catch (Out_of_range& e) {
            std::cerr << "**Error** while reading molecular formula: " << e.what() << std::endl;
            return 0;
        }
        if (toAdd <= 0) {
            std::cerr << "**Error** Molecular formula cannot be assembled!" << std::endl;
            return 0;
        }
    } else {
        toAdd = settings.iSingleBondCount;
        if (toAdd == 0) {
            std::cerr << "**Error** No way to find out about final molecular formula!" << std::endl;
            return 0;
        }
    }

    std::cerr << "**Error** The generation is not yet available." << std::endl;
    return 0;
}
