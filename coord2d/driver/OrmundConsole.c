/* The console program Ormund. Without file arguments it asks for the files
   (the interactive mode of the run driver); with them it runs one file as
   the host does and prints every report and the status text the host would
   receive, so a user learns why a run stopped or which entries it skipped.
   The exit code is that of the run. "-h" or "--help" prints how to call
   it and does nothing else. */
#include <stdio.h>
#include <string.h>

#include "Globals.h"
#include "Ormund.h"

int OrmundMain(int argc, char *argv[]);

static const char kUsage[] =
    "Usage: Ormund [input.sdf output.sdf [first last mode]]\n"
    "\n"
    "Computes 2D depiction coordinates for the entries of an SD file.\n"
    "Without arguments Ormund asks for the input and output files.\n"
    "\n"
    "  input.sdf   the SD file to read\n"
    "  output.sdf  the SD file to write (overwritten)\n"
    "  first last  the entries to handle, counted from 1 (default 1 and 100000);\n"
    "              a run from an entry behind the first finds it through the\n"
    "              index input.sdf.ind, which is built when it does not exist\n"
    "              and built anew when it no longer fits input.sdf\n"
    "  mode        0 computes new coordinates (default); 1 rewrites the entries\n"
    "              with their own coordinates; 2 does so and also sets the\n"
    "              drawing codes of double bonds\n"
    "  first, last and mode are given together or not at all.\n"
    "\n"
    "The exit code is 0 when every entry was written and nothing was reported,\n"
    "2 when the run went to its end but reported or left out entries;\n"
    "coord2d/README.md lists the others.\n";

int main(int argc, char *argv[])
{
  if (argc >= 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) return OrmundMain(argc, argv);
  snprintf(gJNIStr, sizeof gJNIStr, "%s", RUN_DONE_TEXT);
  gEchoStatus = 1;
  int code = OrmundMain(argc, argv);
  /* Every report was printed as it came; a run without any gets its text. */
  if (strcmp(gJNIStr, RUN_DONE_TEXT) == 0) printf("\n%s\n\n", gJNIStr);
  fflush(stdout);
  return code;
}
