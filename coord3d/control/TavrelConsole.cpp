// Console program of the 3D library: runs the library's main. Besides
// "Error.txt", every report of a run with arguments is printed on standard
// error, naming the entry it concerns (number and title) or the file it is
// about. The exit code is that of the run, and 1 when an error was reported
// (an entry or fragment that could not be read or built), also in a
// dialogue without arguments, which standard input that ends closes as 'q'
// does. "-h" or "--help" prints how to call it and does nothing else.
#include <cstdio>
#include <cstring>

#include "CentralControl.h"

namespace {

const char kUsage[] =
    "Usage: Tavrel [input.sdf output.sdf | option-file]\n"
    "\n"
    "Computes 3D coordinates, and on request several conformations, for the\n"
    "molecules of a file. Without arguments Tavrel asks for the input and\n"
    "output files.\n"
    "\n"
    "  input.sdf    the molfile or SD file to read\n"
    "  output.sdf   the SD file to write (overwritten; never the input file):\n"
    "               V2000 records without hydrogens, with the input's titles,\n"
    "               charges, radicals, isotopes and data items\n"
    "  option-file  a job described by an option file: input and output\n"
    "               formats, hydrogens, conformations, entries, restrictions\n"
    "  -h, --help   print this text and exit\n"
    "\n"
    "Reports go to standard error and to Error.txt in the current folder. The\n"
    "exit code is 0 when no error was reported. coord3d/README.md has the\n"
    "option file and the rest.\n";

bool AsksForHelp(int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

// One report on standard error: the file it names, with the system's
// reason, or the entry it concerns; a title that is blank or only repeats
// the entry's number is left out.
void PrintReport(const tavrel::Report &report)
{
  if (report.file[0] != '\0') {
    std::fprintf(stderr, "'%s'", report.file);
    if (report.fileError != 0) std::fprintf(stderr, " (%s)", std::strerror(report.fileError));
    std::fputs(": ", stderr);
  } else if (report.entry != 0) {
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "Entry %d", report.entry);
    if (report.title[std::strspn(report.title, " \t")] == '\0' || std::strcmp(report.title, numbered) == 0)
      std::fprintf(stderr, "%s: ", numbered);
    else
      std::fprintf(stderr, "%s (%s): ", numbered, report.title);
  }
  size_t length = std::strlen(report.text);
  while (length > 0 && report.text[length - 1] == '\n') length--;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(length), report.text);
}

}  // namespace

int main(int argc, char **argv)
{
  // Help reads and writes nothing, not even "Error.txt".
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  tavrel::TavrelJob job;
  // The dialogue of a run without arguments shows its messages itself.
  if (argc >= 2) job.reporter.sink = PrintReport;
  int status = tavrel::TavrelMain(job, argc, argv);
  const tavrel::Reporter &reporter = job.reporter;
  // An error reported anywhere in the run, in any pass of a dialogue too,
  // makes it a failed run.
  if (status == tavrel::RUN_DONE && reporter.errorSeen) status = tavrel::RUN_FAILED;
  return status;
}
