// Central control of the 3D library: the job record, the job driver
// TavrelMain (the library's main) and the pipeline steps per entry and
// fragment.
#pragma once

#include <cstdint>

#include "ConformationData.h"
#include "FragmentManagement.h"
#include "IoJob.h"
#include "OptionRecord.h"
#include "PiModule.h"
#include "ReaderCommon.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

// The values the host hands to a job (JNITavrel), which sets every one of
// them; the console's modes without an option file run with the defaults:
// molfiles in, V2000 records out (the dialect other toolkits read).
struct HostValues {
  int32_t inType = INPUT_MOLFILE;    // gInpType
  int32_t outType = OUTPUT_V2000;    // gOutType
  int32_t fillH = 0;                 // gFillH: HFILL
  int32_t bridgeH = 0;               // gBridgeH: HBOND
  int32_t numConf = 1;               // gNumConf: CONFORM
};

// The whole run state of one job: what the readers, writers and reporter
// share (IoJob), the host's values and the records of the current
// fragment, which the next fravel releases wholesale.
struct TavrelJob : IoJob {
  HostValues host;
  FRAG frag = {};
  TORS *tor = nullptr;
  RINGS rings = {};
  PEX pex = {};
  CONFO confo = {};

  TavrelJob() = default;
  ~TavrelJob();  // releases the records of the last fragment
};

// Releases the records of the current fragment: the conformation record,
// then fragment management's own.
void ReleaseFragment(TavrelJob &job);

enum ControlMessage : int16_t {
  CONTROL_NO_OPTION_FILE = 0,
  CONTROL_FORMAT = 1,
  CONTROL_INTERRUPTED = 2,
  CONTROL_NO_ERROR_FILE = 3,
  CONTROL_OPTION_FILE_UNDEFINED = 4,
  CONTROL_NO_RASMOL = 5,
  CONTROL_NO_INPUT_NAME = 6,
  CONTROL_NO_OUTPUT_NAME = 7,
  CONTROL_PATH_TOO_LONG = 8,      // a path longer than its field is refused, never cut
  CONTROL_TOO_MANY_ENTRIES = 9,   // the 16-bit entry counter is exhausted
  CONTROL_OUTPUT_IS_INPUT = 10,   // writing would empty the input
  CONTROL_OUTPUT_IS_OPTION_FILE = 11,
  CONTROL_OUTPUT_IS_LOCATION = 12,
  CONTROL_OUTPUT_IS_ERROR_FILE = 13,  // records and messages would share one file
  CONTROL_INPUT_IS_ERROR_FILE = 14,   // the first message would empty the input
  CONTROL_OPTION_FILE_IS_ERROR_FILE = 15,
  CONTROL_INPUT_IS_FOLDER = 16,
};

// The answer when memory runs out anywhere in a run (a container or text
// that cannot grow): the status text of the host, the console's message.
inline constexpr char kNotEnoughMemory[] = "Error in Tavrel: Not enough memory";

// What TavrelMain returns: the console program's exit code.
enum RunStatus : int {
  RUN_DONE = 0,        // the run went through its input; messages may have been reported
  RUN_FAILED = 1,      // the run could not be set up, its output failed, or memory ran out
  RUN_NO_EXECUTE = 2,  // the option file ended before EXECUTE
};

// The library's main: argc 0 or 1 interactive, 2 option file, 3 file
// arguments, 4 or more the host's server mode. Messages go to the job's
// reporter. An entry that cannot be read or built is reported and the run
// goes on with the next; an output that names a file of the run (the
// input, the option file, the RasMol location, a console run's message
// file) is refused before anything is written, and one that cannot be
// opened or written stops the run. Memory that runs out ends the run with
// kNotEnoughMemory.
int TavrelMain(TavrelJob &job, int argc, char **argv);

// The next entry of the input into the job's molecule, by the reader of the
// input type.
ReadResult ReadNextEntry(IoJob &job, int16_t &counter);
StepResult StandardiseEntry(const OptionRecord &opt, MOLECULE &m);
StepResult PerceiveStructure(FRAG &f, RINGS &r, PEX &p);
void PlaceSmallMolecule(FRAG &f);
void ResetMolecule(FRAG &f, RINGS &r, PEX &p, CONFO &c);
void ReportControlError(int16_t code);

}  // namespace tavrel
