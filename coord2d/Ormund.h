/* Run driver and messages of Ormund. */
#ifndef ORMUND_ORMUND_H
#define ORMUND_ORMUND_H

#include <stddef.h>
#include <stdint.h>

#include "Globals.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Message kinds of ShowDialog. */
enum {
  DIALOG_ERROR = 160,
  DIALOG_REPORT = 163,
  DIALOG_INFO = 164,
  DIALOG_NUMBER = 165,
  DIALOG_SUMMARY = 166
};

/* Codes of a run that stops before or between entries; otherwise a run
   returns the code of its last entry (0 at the normal end of the input). */
enum {
  RUN_NO_MEMORY = 1,
  RUN_NO_INPUT = 13,
  RUN_NO_OUTPUT = 14,
  RUN_NO_INDEX = 15,
  RUN_INDEX_UNREADABLE = 16,
  RUN_NOT_POSITIONED = 17,
  RUN_WRITE_FAILED = 18
};

/* Status text of a run that reported nothing. */
#define RUN_DONE_TEXT "Calculation of 2D coordinates terminated"

int ShowDialog(int16_t kind, const char *text, const char *detail, long first, long second);
void SpinCursorStop(void);
uint8_t CheckCoordi(CTBlk *ct);
void GetSDFErrStr(uint8_t code, char *buf, size_t size);
void GetCoordiErrStr(uint8_t code, char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
