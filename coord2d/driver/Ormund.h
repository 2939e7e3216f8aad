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

/* Codes of a run (the exit codes of the console program). A run that went
   to its end returns 0, or RUN_ENTRIES_REPORTED when an entry was reported
   or left out on the way; the others are refusals before any output is
   made, or what stopped a run. */
enum {
  RUN_DONE = 0,
  RUN_NO_MEMORY = 1,
  RUN_ENTRIES_REPORTED = 2,
  RUN_NO_ENTRY = 12,         /* the input holds no entry at all */
  RUN_NO_INPUT = 13,         /* cannot be opened, a folder, V3000 records only */
  RUN_NO_OUTPUT = 14,        /* cannot be opened, is the input or its index */
  RUN_NO_INDEX = 15,         /* cannot be opened, built or rebuilt */
  RUN_INDEX_UNREADABLE = 16, /* cannot be read, or names no entry asked for */
  RUN_NOT_POSITIONED = 17,
  RUN_WRITE_FAILED = 18,
  RUN_BAD_ARGUMENT = 19      /* first, last, mode or the entry list */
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
