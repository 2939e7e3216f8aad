// Central control of the 3D library: the job record, the job driver and the
// pipeline of each input entry (read, standardise, split into fragments,
// perceive, build and write).
#include "CentralControl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "BondLengths.h"
#include "BrctReader.h"
#include "BrctStandardiser.h"
#include "ConformationDriver.h"
#include "CtxReader.h"
#include "CtxStandardiser.h"
#include "FileIdentity.h"
#include "FormalStereo.h"
#include "MolfileReader.h"
#include "MolfileStandardiser.h"
#include "OptionFile.h"
#include "Output.h"
#include "RosdalReader.h"
#include "RosdalStandardiser.h"
#include "StepResult.h"
#include "TextRoutines.h"
#include "TorsionWeights.h"

namespace tavrel {

namespace {

const char *const kControlMessages[] = {
    "Can't open option file.",
    "Input format not implemented.",
    "Interrupted by user.",
    "Can't open error file.",
    "Option file not defined.",
    "RasMol location not defined.",
    "Input file not defined by user.",
    "Output file not defined by user.",
    "File name too long (max. 127 characters).",
    "Too many entries in input file (max. 32767).",
    "Output file is the input file.",
    "Output file is the option file.",
    "Output file is the RasMol location.",
    "Output file is the error file.",
    "Input file is the error file.",
    "Option file is the error file.",
    "Input file is a folder.",
};

constexpr int kNameBuffer = 256;  // console answers

// End of a run: every file of the run is closed, the input file too, so the
// next run starts reading its own input from the beginning. What could not
// be written when the output was closed is reported.
void CloseRunFiles(TavrelJob &job)
{
  CloseFile(job.optFPtr);
  CloseFile(job.inpFPtr);
  CloseOutput(job);
  CloseFile(job.reporter.errFPtr);
  CloseFile(job.infoFPtr);
}

// Where writing a path would create its file when it does not exist yet:
// the path with its symbolic links followed as far as they lead (a link to
// a file that does not exist creates its target), split into the folder,
// known by its device and inode, and the last name. False when the path
// cannot be followed.
bool CreationPlace(const char *given, struct stat &folder, char (&name)[PATH_MAX])
{
  char path[PATH_MAX];
  if (std::snprintf(path, sizeof path, "%s", given) >= static_cast<int>(sizeof path)) return false;
  struct stat s;
  for (int depth = 0; depth < 40 && lstat(path, &s) == 0 && S_ISLNK(s.st_mode); depth++) {
    char target[PATH_MAX];
    ssize_t n = readlink(path, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    char *slash = std::strrchr(path, '/');
    size_t kept = target[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
    if (kept + static_cast<size_t>(n) >= sizeof path) return false;
    std::memcpy(path + kept, target, static_cast<size_t>(n) + 1);
  }
  char *slash = std::strrchr(path, '/');
  std::snprintf(name, sizeof name, "%s", slash != nullptr ? slash + 1 : path);
  const char *where = ".";
  if (slash == path) {
    where = "/";
  } else if (slash != nullptr) {
    *slash = '\0';
    where = path;
  }
  return stat(where, &folder) == 0;
}

// Whether the output is the message file of a console run, "Error.txt" in
// the current folder, under any name. Before the run's first message that
// file may not exist yet: the output is then that file if both names
// would create one file, through symbolic links on either side ("Error.txt"
// a link to the output's name, or the output a link to "Error.txt").
// (Fixed buffers: the check allocates nothing, whatever files exist.)
bool NamesErrorFile(const char *output)
{
  if (output == nullptr || output[0] == '\0') return false;
  struct stat s;
  if (stat(kErrorFile, &s) == 0) return SameFile(kErrorFile, output);
  struct stat outputFolder, errorFolder;
  char outputName[PATH_MAX], errorName[PATH_MAX];
  return CreationPlace(output, outputFolder, outputName) && CreationPlace(kErrorFile, errorFolder, errorName) &&
         std::strcmp(outputName, errorName) == 0 && outputFolder.st_dev == errorFolder.st_dev &&
         outputFolder.st_ino == errorFolder.st_ino;
}

// The file of the run that the output names, if any: opening the output
// for writing (or appending, for BRCT) would change a file the run reads
// or names before it is read: the input, the option file, the RasMol
// location; or the message file that a console run writes its messages
// to, which would mix them with the records. The message of the one it
// is, or -1.
int16_t OutputNamesRunFile(const OptionRecord &opt, const char *optionFile, bool console)
{
  // Input type MDLCLIP is read from memory.
  if (opt.inType != INPUT_MDLCLIP && SameFile(opt.input, opt.output)) return CONTROL_OUTPUT_IS_INPUT;
  if (SameFile(optionFile, opt.output)) return CONTROL_OUTPUT_IS_OPTION_FILE;
  if (SameFile(opt.location, opt.output)) return CONTROL_OUTPUT_IS_LOCATION;
  if (console && NamesErrorFile(opt.output)) return CONTROL_OUTPUT_IS_ERROR_FILE;
  return -1;
}

// Tells the reporter which entry the loop is at: its number, and its title
// (the molecule's name while the reader reads it, then a copy, which the
// suffixes of the conformations written do not change).
class EntryContext {
 public:
  EntryContext(Reporter &reporter, const int16_t &counter) : reporter_(reporter)
  {
    reporter_.entryNumber = &counter;
  }
  ~EntryContext()
  {
    reporter_.entryNumber = nullptr;
    reporter_.entryTitle = nullptr;
    reporter_.entryHeaderRead = nullptr;
  }
  EntryContext(const EntryContext &) = delete;
  EntryContext &operator=(const EntryContext &) = delete;
  void Reading(const MOLECULE &m)
  {
    reporter_.entryTitle = m.rid;
    reporter_.entryHeaderRead = &m.headerRead;
  }
  // The entry is read, whatever its title (every input type may leave it
  // empty).
  void Read(const MOLECULE &m)
  {
    std::snprintf(title_, sizeof title_, "%s", m.rid);
    reporter_.entryTitle = title_;
    reporter_.entryHeaderRead = &read_;
  }

 private:
  Reporter &reporter_;
  char title_[kNameSize] = "";
  const bool read_ = true;
};

// All fragments of the entry in mol: small ones are placed here, larger ones
// go through perception and the model builder. A failing step skips the
// rest of its fragment only; an output that failed ends the entry.
void ProcessFragments(TavrelJob &job)
{
  const ReleaseBuilderRecords releaseBuilder = [&job] { FreeConfo(job.confo); };
  FRAG &frag = job.frag;
  while (!job.outputFailed) {
    job.mol.suffix[0] = '\0';  // set by the conformation driver for its records
    while (fravel(job.options, job.mol, frag, job.rings, job.pex, job.tor, releaseBuilder) != STEP_DONE) {
    }
    int16_t n = frag.atomCount;
    if (n < 1) return;
    if (n <= 2) {
      PlaceSmallMolecule(frag);
      ausgab(job, nullptr, 0);
      continue;
    }
    if (PerceiveStructure(frag, job.rings, job.pex) != STEP_DONE) continue;
    if (gentor(frag, job.rings, job.pex, job.tor) != STEP_DONE) continue;
    if (contur(frag, job.rings, job.tor, job.options.hbond, job.confo) != STEP_DONE) continue;
    cstruc(job, frag, job.rings, job.tor, job.confo);
  }
  // Stopped within the entry: no later fravel releases this fragment's
  // records.
  ReleaseFragment(job);
}

// One pass over the input: every selected entry. An entry the reader could
// not read has been reported and passed over; the loop goes on with the
// next. An output that failed ends the loop.
void EntryLoop(TavrelJob &job)
{
  int16_t counter = 0;
  const OptionRecord &options = job.options;
  EntryContext context(job.reporter, counter);
  for (;;) {
    context.Reading(job.mol);
    ReadResult read = ReadNextEntry(job, counter);
    if (read == READ_SKIPPED) continue;
    if (read != READ_ENTRY) break;
    context.Read(job.mol);
    if (job.reporter.interactive) std::snprintf(job.reporter.status, kStatusSize, "Entries in file: %hd", counter);
    if (StandardiseEntry(options, job.mol) != STEP_DONE) {
      delabo(job.mol);
      continue;
    }
    ProcessFragments(job);
    delabo(job.mol);
    if (job.outputFailed) break;
    if (options.inType == INPUT_MDLCLIP || options.outType == OUTPUT_RASMOL) {
      if (options.location[0] != '\0') break;
      ReportControlError(CONTROL_NO_RASMOL);
    }
  }
}

// Interactive mode: asks for both file names. 0 go on, 1 quit normally,
// -1 a name was not given (reported).
int AskFileNames(char *inName, char *outName)
{
  if (!GetStr("Enter the name of the input file ('q' to quit)", inName, "Default is:", "Demo_2D.sdf",
              kNameBuffer)) {
    // Standard input that has ended closes the dialogue as 'q' does.
    if (std::feof(stdin)) {
      ShowInfo("Tavrel terminated");
      return 1;
    }
    ReportControlError(CONTROL_NO_INPUT_NAME);
    return -1;
  }
  if (std::strcmp(inName, "q") == 0) {
    ShowInfo("Tavrel terminated");
    return 1;
  }
  if (!GetStr("Enter the name of the output file (overwrites)", outName, "Default is:", "Demo_3D.sdf",
              kNameBuffer)) {
    ReportControlError(CONTROL_NO_OUTPUT_NAME);
    return -1;
  }
  ShowInfo("Calculating");
  return 0;
}

}  // namespace

TavrelJob::~TavrelJob() { ReleaseFragment(*this); }

void ReleaseFragment(TavrelJob &job)
{
  FreeConfo(job.confo);
  FreeFragmentData(job.frag, job.rings, job.pex, job.tor);
}

void ReportControlError(int16_t code)
{
  ReportModule("Error in central control of Tavrel: %s", kControlMessages[code]);
}

namespace {

// The run of TavrelMain, which answers a lack of memory.
int RunJob(TavrelJob &job, int argc, char **argv)
{
  Reporter &reporter = job.reporter;
  reporter.argc = argc;
  reporter.interactive = 0;
  if (argc < 2) {
    reporter.interactive = 1;
    reporter.argc = 3;
    ShowInfo("");
  }
  reporter.firstErr = 1;
  reporter.errorSeen = false;
  const bool optionFile = reporter.argc < 3;
  if (optionFile) {
    // A folder opens for reading here but has no lines.
    job.optFPtr = IsFolder(argv[1]) ? nullptr : std::fopen(argv[1], "r");
    if (job.optFPtr == nullptr) {
      NameFile(argv[1], IsFolder(argv[1]) ? EISDIR : errno);
      ReportControlError(CONTROL_NO_OPTION_FILE);
      CloseRunFiles(job);
      return RUN_FAILED;
    }
    // The first message would empty it (the message itself is not written
    // there).
    if (SameFile(argv[1], kErrorFile)) {
      NameFile(argv[1], 0);
      ReportControlError(CONTROL_OPTION_FILE_IS_ERROR_FILE);
      CloseRunFiles(job);
      return RUN_FAILED;
    }
  }
  for (;;) {
    ResetMolecule(job.frag, job.rings, job.pex, job.confo);
    char inName[kNameBuffer] = "";
    char outName[kNameBuffer] = "";
    const char *input = !optionFile && !reporter.interactive ? argv[1] : inName;
    const char *output = !optionFile && !reporter.interactive ? argv[2] : outName;
    if (reporter.interactive) {
      int asked = AskFileNames(inName, outName);
      if (asked != 0) {
        CloseRunFiles(job);
        return asked < 0 ? RUN_FAILED : RUN_DONE;
      }
    }
    const HostValues &host = job.host;
    // A failed set-up ends the run with its status as the exit code.
    int status = optionFile ? static_cast<int>(opread(job))
                            : static_cast<int>(opset(job.options, input, output, host.inType, host.outType,
                                                     host.fillH, host.bridgeH, host.numConf));
    if (status != 0) {
      CloseRunFiles(job);
      return status;
    }
    // An option file that names an input but no output is refused before
    // any entry is built, naming the option file: the run could write
    // nothing. (Without an input type the run reports the format.)
    if (optionFile && job.options.inType >= 0 && job.options.output[0] == '\0') {
      NameFile(argv[1], 0);
      ReportControlError(CONTROL_NO_OUTPUT_NAME);
      CloseRunFiles(job);
      return RUN_FAILED;
    }
    // An input that is a console run's message file would be emptied by
    // the first message.
    if (!reporter.ServerMode() && SameFile(job.options.input, kErrorFile)) {
      NameFile(job.options.input, 0);
      ReportControlError(CONTROL_INPUT_IS_ERROR_FILE);
      CloseRunFiles(job);
      return RUN_FAILED;
    }
    int16_t sameFile = OutputNamesRunFile(job.options, optionFile ? argv[1] : nullptr, !reporter.ServerMode());
    if (sameFile >= 0) {
      NameFile(job.options.output, 0);
      ReportControlError(sameFile);
      CloseRunFiles(job);
      return RUN_FAILED;
    }
    job.outputFailed = false;
    // A folder opens for reading but has no entries: it is refused as what
    // it is, like an input that cannot be opened.
    if (job.options.inType != INPUT_MDLCLIP && IsFolder(job.options.input)) {
      NameFile(job.options.input, EISDIR);
      ReportControlError(CONTROL_INPUT_IS_FOLDER);
    } else {
      EntryLoop(job);
    }
    if (!reporter.interactive) break;
    ShowInfo(reporter.status);
    CloseOutput(job);
    CloseFile(job.inpFPtr);
  }
  CloseRunFiles(job);
  return job.outputFailed ? RUN_FAILED : RUN_DONE;
}

}  // namespace

namespace {

// The files a run reads, the option file (argc 2) and the input, are
// never written with its messages; they are the run's only while it runs.
class ReadFilesScope {
 public:
  ReadFilesScope(Reporter &reporter, const char *optionFile, const char *input) : reporter_(reporter)
  {
    reporter_.readFiles[0] = optionFile;
    reporter_.readFiles[1] = input;
  }
  ~ReadFilesScope() { reporter_.readFiles[0] = reporter_.readFiles[1] = nullptr; }
  ReadFilesScope(const ReadFilesScope &) = delete;
  ReadFilesScope &operator=(const ReadFilesScope &) = delete;

 private:
  Reporter &reporter_;
};

}  // namespace

int TavrelMain(TavrelJob &job, int argc, char **argv)
{
  ReporterScope scope(job.reporter);
  ReadFilesScope readFiles(job.reporter, argc == 2 ? argv[1] : nullptr, job.options.input);
  try {
    return RunJob(job, argc, argv);
  } catch (const std::bad_alloc &) {
    // What the failed step left is released as at the end of a run; the
    // message itself needs no memory.
    Reporter &reporter = job.reporter;
    reporter.entryNumber = nullptr;
    reporter.entryTitle = nullptr;
    reporter.entryHeaderRead = nullptr;
    reporter.held = nullptr;
    ReleaseFragment(job);
    delabo(job.mol);
    CloseFile(job.optFPtr);
    CloseFile(job.inpFPtr);
    CloseFile(job.outFPtr);
    try {
      ShowError(kNotEnoughMemory);
    } catch (const std::bad_alloc &) {
    }
    CloseFile(reporter.errFPtr);
    CloseFile(job.infoFPtr);
    return RUN_FAILED;
  }
}

ReadResult ReadNextEntry(IoJob &job, int16_t &counter)
{
  MOLECULE &m = job.mol;
  const OptionRecord &opt = job.options;
  m.firstAtom = nullptr;
  m.lastAtom = nullptr;
  m.rid[0] = '\0';
  m.comment[0] = '\0';
  m.unassigned = 0;
  m.headerRead = false;
  m.suffix[0] = '\0';
  m.data.clear();
  if (counter == opt.posTo) {
    CloseFile(job.inpFPtr);
    return READ_NONE;
  }
  if (counter == INT16_MAX) {
    // The entry counter is 16 bits wide; it must not wrap into the bound.
    ReportControlError(CONTROL_TOO_MANY_ENTRIES);
    CloseFile(job.inpFPtr);
    return READ_NONE;
  }
  counter++;
  switch (opt.inType) {
    case INPUT_CTXHF:
    case INPUT_CTX:
      return ctxdat(job, counter);
    case INPUT_ROSDAL:
    case INPUT_VELDRAN:
      return rosdal(job, counter);
    case INPUT_BRCT:
      return sdfdat(job, counter);
    case INPUT_MOLFILE:
      return mdldat(job, counter, true);
    case INPUT_MDLCLIP:
      return mdldat(job, counter, false);
    default:
      ReportControlError(CONTROL_FORMAT);
      return READ_NONE;
  }
}

StepResult StandardiseEntry(const OptionRecord &opt, MOLECULE &m)
{
  switch (opt.inType) {
    case INPUT_CTXHF:
      return normosCtxhf(m) == STEP_DONE ? STEP_DONE : STEP_REPORTED;
    case INPUT_MOLFILE:
    case INPUT_MDLCLIP:
      return normos(m) == STEP_DONE ? STEP_DONE : STEP_REPORTED;
    case INPUT_CTX:
      return norctx(m) == STEP_DONE ? STEP_DONE : STEP_REPORTED;
    case INPUT_ROSDAL:
    case INPUT_VELDRAN:
      return norros(m) == STEP_DONE ? STEP_DONE : STEP_REPORTED;
    case INPUT_BRCT:
      return norsdf(m) == STEP_DONE ? STEP_DONE : STEP_REPORTED;
    default:
      ReportControlError(CONTROL_FORMAT);
      return STEP_REPORTED;
  }
}

StepResult PerceiveStructure(FRAG &f, RINGS &r, PEX &p)
{
  if (ring(f, r) != STEP_DONE) return STEP_REPORTED;
  if (primus(f, r, p) != STEP_DONE) return STEP_REPORTED;
  if (brhead(f, r) != STEP_DONE) return STEP_REPORTED;
  if (anglen(f, r, p) != STEP_DONE) return STEP_REPORTED;
  return STEP_DONE;
}

void PlaceSmallMolecule(FRAG &f)
{
  ATOM *first = f.atoms[0];
  first->x = first->y = first->z = 0.0;
  if (f.atomCount == 2) {
    ATOM *second = f.atoms[1];
    second->x = 1.0;
    second->y = second->z = 0.0;
  }
}

void ResetMolecule(FRAG &f, RINGS &r, PEX &p, CONFO &c)
{
  f.atomCount = f.halfEdgeCount = f.torsionCount = f.distanceCount = f.angleCount = f.chainCount = 0;
  f.angles = nullptr;
  f.chains = nullptr;
  r.sssrCount = r.count = 0;
  for (int i = 0; i < kMaxRings; i++) {
    r.bonds[i] = nullptr;
    r.nextRing[i] = nullptr;
    r.nextPosition[i] = nullptr;
  }
  p.charge = p.order = p.aromaticity = p.antiaromaticity = nullptr;
  c.nodeCount = c.tconfCount = c.rconfCount = c.nebenCount = c.nebenCapacity = 0;
  c.horn = nullptr;
  c.tconf = nullptr;
  c.rconf = nullptr;
  c.neben = nullptr;
}

}  // namespace tavrel
