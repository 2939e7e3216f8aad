/* Text routines shared by the 2D and the 3D library: path separators, one
   console answer, one line cut at its line end. Each library links this
   file's static library with hidden visibility, so the two share no symbol. */
#include "TextRoutines.h"

#include <stdio.h>
#include <string.h>

void ConvertDelimiters(char *path)
{
  /* Host paths may use Windows separators; this platform uses '/'. */
  for (char *p = path; *p != '\0'; p++)
    if (*p == '\\') *p = '/';
}

bool TerminateStr(char *dest, const char *src, int32_t size)
{
  if (size <= 0) return false;
  for (int32_t i = 0; i < size; i++) {
    char c = src[i];
    if (c == '\r' || c == '\n' || c == '\0') {
      dest[i] = '\0';
      return true;
    }
    dest[i] = c;
  }
  dest[size - 1] = '\0';
  return false;
}

bool GetStr(const char *prompt, char *answer, const char *label,
            const char *deflt, int32_t size)
{
  if (size <= 0) return false;
  printf("\n%s\n", prompt);
  if (deflt[0] != '\0') printf("%s %s   ", label, deflt);
  printf("> ");
  fflush(stdout);
  /* A closed standard input ends the dialogue instead of asking forever;
     a passing read error gets a few more tries. */
  int tries = 0;
  while (fgets(answer, size, stdin) == NULL) {
    if (feof(stdin) || ++tries > 3) {
      answer[0] = '\0';
      return false;
    }
    clearerr(stdin);
    printf("\nPlease try again:   > ");
    fflush(stdout);
  }
  /* The part of an over-long line that did not fit is dropped, so it does
     not become the answer to the next question. */
  if (strchr(answer, '\n') == NULL) {
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
    }
  }
  TerminateStr(answer, answer, size);
  if (answer[0] == '\0' && deflt[0] != '\0') TerminateStr(answer, deflt, size);
  return strcmp(answer, " ") != 0;
}
