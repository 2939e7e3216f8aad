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

int ShowDialog(int16_t kind, const char *text, const char *detail, long first, long second);
void SpinCursorStop(void);
uint8_t CheckCoordi(CTBlk *ct);
void GetSDFErrStr(uint8_t code, char *buf, size_t size);
void GetCoordiErrStr(uint8_t code, char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
