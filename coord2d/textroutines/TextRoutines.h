/* Text routines shared by the 2D and the 3D library (a static library with
   hidden symbols, linked into each). */
#ifndef TEXTROUTINES_H
#define TEXTROUTINES_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Turns every '\' of a host path into this platform's '/', in place. */
void ConvertDelimiters(char *path);
/* Asks for one line at the console; the default when the answer is empty.
   False for the answer " " and when standard input has ended. */
bool GetStr(const char *prompt, char *answer, const char *label,
            const char *deflt, int32_t size);
/* Copies one line cut at its line end; false when it had to be cut to
   size - 1 characters. Destination and source may be the same buffer. */
bool TerminateStr(char *dest, const char *src, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
