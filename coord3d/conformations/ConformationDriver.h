// Conformation driver: fixes the torsions of each conformation of the current
// fragment, builds its coordinates and writes it.
#pragma once

#include <cstdint>
#include <vector>

#include "ConformationData.h"
#include "FragmentManagement.h"
#include "IoJob.h"
#include "OptionRecord.h"
#include "OverlapRelaxation.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

enum DriverMessage : int16_t {
  DRIVER_NONE_FOUND = 0,   // "No confirmations found."
  DRIVER_MUL = 1,          // "Torsion tor[].mul == 0"
  DRIVER_PLAZIR = 2,       // "Bond angle unexpectedly 180 degrees."
  DRIVER_BACKUP = 3,       // "Error during back allocation."
  DRIVER_DISTANCES = 4,    // "Distances error in final control."
  DRIVER_CONFIGURATION = 5,  // "Configuration of double bond not kept in final control."
};

constexpr int kPlacementQueue = 256;

// Builds and writes the conformations of the current fragment into the
// job's output: 0 finished, 1 an error was reported, 2 a distance error of
// the overlap relaxation was reported.
StepResult cstruc(IoJob &job, FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo);

// The steps of cstruc, open to the tests.
StepResult FixedConformation(int16_t i, CONFO &confo, RINGS &rings, TORS *tor);
// On a distance error `crowded`, when given, names the pair of atoms; the
// torsions listed in `kept` keep their values through the torsion
// correction.
StepResult BuildConformation(FRAG &frag, RINGS &rings, TORS *tor, double contact, ClosePair *crowded = nullptr,
                             const std::vector<int16_t> *kept = nullptr);
StepResult PlaceAtoms(FRAG &frag, TORS *tor);

}  // namespace tavrel
