/* The console program Ormund. Without file arguments it asks for the files
   (the interactive mode of the run driver); with them it runs one file as
   the host does and prints every report and the status text the host would
   receive, so a user learns why a run stopped or which entries it skipped.
   The exit code is that of the run. */
#include <stdio.h>
#include <string.h>

#include "Globals.h"
#include "Ormund.h"

int OrmundMain(int argc, char *argv[]);

int main(int argc, char *argv[])
{
  if (argc < 3) return OrmundMain(argc, argv);
  snprintf(gJNIStr, sizeof gJNIStr, "%s", RUN_DONE_TEXT);
  gEchoStatus = 1;
  int code = OrmundMain(argc, argv);
  /* Every report was printed as it came; a run without any gets its text. */
  if (strcmp(gJNIStr, RUN_DONE_TEXT) == 0) printf("\n%s\n\n", gJNIStr);
  fflush(stdout);
  return code;
}
