/* JNI entries of Ormund for the host classes Veltrane.QIVO.StructureDisplay
   and Veltrane.QIVO.IndexThread. Only these two symbols are exported. */
#include <jni.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

#include "Globals.h"
#include "IndexFile.h"
#include "Ormund.h"
#include "TextFile.h"

/* Lets a Java host run the console driver in process: it turns Java strings, numbers and arrays
   into an argument vector and global arrays, calls main, and hands the global status text back as
   a Java string. A run goes through fixed stages, each skipped once one has failed, but the
   buffers and arrays are released and the status text returned in either case. The index entry is
   shorter: it copies one path and returns the number CreateIndex gives. State passes through
   process-wide globals, so two runs must not overlap. */
int main(int argc, char *argv[]);

#define NUMBERSIZE 16 /* any 32-bit value in decimal */

/* The status text may hold bytes of file names that are not valid modified
   UTF-8 (or were cut inside a character); such bytes become '?'. */
static void ToModifiedUtf8(const char *in, char *out, size_t size)
{
  const unsigned char *s = (const unsigned char *)in;
  size_t o = 0;
  while (*s != '\0' && o + 1 < size) {
    int len = 0;
    if (s[0] < 0x80)
      len = 1;
    else if (s[0] >= 0xC2 && s[0] <= 0xDF)
      len = 2;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF)
      len = 3;
    bool ok = len > 0;
    /* A terminating zero fails this test, so a sequence cut off at the end of the text never makes
       the loop read past it. */
    for (int k = 1; ok && k < len; k++) ok = (s[k] & 0xC0) == 0x80;
    if (ok && len == 3) {
      unsigned cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
      /* Three-byte forms of values below 0x800 are overlong: E0 80 80 decodes to 0 and is refused.
         Surrogates pass, since modified UTF-8 writes them as three bytes each. */
      ok = cp >= 0x800;
    }
    /* A character that no longer fits with its terminator also becomes '?'. With size 4 and o at
       2, a two-byte character gives 2 + 2 >= 4, so one '?' is written and the zero lands in
       out[3]. */
    if (!ok || o + (size_t)len >= size) {
      out[o++] = '?';
      s++;
      continue;
    }
    memcpy(out + o, s, (size_t)len);
    o += (size_t)len;
    s += len;
  }
  out[o] = '\0';
}

static jstring StatusString(JNIEnv *env)
{
  char text[JNISTRSIZE];
  ToModifiedUtf8(gJNIStr, text, sizeof text);
  return (*env)->NewStringUTF(env, text);
}

/* Resets pointers and counts together, because the next run refuses to start while either pointer
   is set. */
static void ReleaseRunArrays(void)
{
  free(gIndArr);
  free(gElemArr);
  gIndArr = NULL;
  gElemArr = NULL;
  gIndNum = 0;
  gElemNum = 0;
}

/* Copies a host path into a name buffer with this platform's separators.
   A missing or over-long name is refused with the message given. */
static bool CopyHostPath(JNIEnv *env, jstring path, char *dest, const char *failure)
{
  dest[0] = '\0';
  if (path == NULL) {
    ShowDialog(DIALOG_ERROR, failure, "", 0, 0);
    return false;
  }
  const char *s = (*env)->GetStringUTFChars(env, path, NULL);
  if (s == NULL) {
    ShowDialog(DIALOG_ERROR, "Not enough memory", "", 0, 0);
    return false;
  }
  /* Strictly less, so that the terminating zero still fits in NAMESIZE bytes. */
  bool fits = strlen(s) < NAMESIZE;
  if (fits) strcpy(dest, s);
  /* Must come before the release below, as the message still uses the characters of s. */
  if (!fits) ShowDialog(DIALOG_ERROR, failure, s, 0, 0);
  (*env)->ReleaseStringUTFChars(env, path, s);
  ConvertDelimiters(dest);
  return fits;
}

JNIEXPORT jstring JNICALL Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(
    JNIEnv *env, jobject obj, jstring inFile, jstring outFile, jint first, jint last,
    jint mode, jintArray entryList, jcharArray elementMap)
{
  (void)obj;
  /* A JNI call is always a server run: every message goes to the status text. */
  gServer = 1;
  if (env == NULL) {
    ShowDialog(DIALOG_ERROR, "JNI environment not defined", "", 0, 0);
    return NULL;
  }

  char *argv[7] = {NULL};
  bool ok = true;
  for (int k = 0; k < 6; k++) {
    /* Slots 0 to 2 hold the program name and two paths, slots 3 to 5 a number each. The seventh
       slot stays NULL to end the vector. */
    argv[k] = calloc(k < 3 ? NAMESIZE : NUMBERSIZE, 1);
    if (argv[k] == NULL) ok = false;
  }
  if (!ok) ShowDialog(DIALOG_ERROR, "Not enough memory", "", 0, 0);

  if (ok && (gIndArr != NULL || gElemArr != NULL)) {
    ShowDialog(DIALOG_ERROR, "Cleanup of last run failed", "", 0, 0);
    ok = false;
  }

  if (ok) ok = CopyHostPath(env, inFile, argv[1], "Can't open input file!");
  if (ok) ok = CopyHostPath(env, outFile, argv[2], "Can't open output file!");
  if (ok) {
    snprintf(argv[3], NUMBERSIZE, "%ld", (long)first);
    snprintf(argv[4], NUMBERSIZE, "%ld", (long)last);
    snprintf(argv[5], NUMBERSIZE, "%ld", (long)mode);
  }

  if (ok && entryList != NULL) {
    jsize n = (*env)->GetArrayLength(env, entryList);
    gIndNum = n;
    /* An empty list still gets one element, so gIndArr is non-NULL with a count of 0 and differs
       from a list that was not given. */
    gIndArr = malloc((size_t)(n > 0 ? n : 1) * sizeof(int32_t));
    jint *elems = gIndArr != NULL ? (*env)->GetIntArrayElements(env, entryList, NULL) : NULL;
    if (elems == NULL) {
      ShowDialog(DIALOG_ERROR, "Not enough memory", "", 0, 0);
      ok = false;
    } else {
      for (jsize k = 0; k < n; k++) gIndArr[k] = elems[k];
      (*env)->ReleaseIntArrayElements(env, entryList, elems, 0);
    }
  }

  if (ok && elementMap != NULL) {
    jsize n = (*env)->GetArrayLength(env, elementMap);
    if (n > 0) {
      /* Counts whole groups of 8 characters: an array of 20 gives 2, although all 20 bytes are
         copied. */
      gElemNum = n / 8;
      gElemArr = malloc((size_t)n);
      jchar *chars = gElemArr != NULL ? (*env)->GetCharArrayElements(env, elementMap, NULL) : NULL;
      if (chars == NULL) {
        ShowDialog(DIALOG_ERROR, "Not enough memory", "", 0, 0);
        ok = false;
      } else {
        for (jsize k = 0; k < n; k++) gElemArr[k] = (uint8_t)(chars[k] & 0xFF);
        (*env)->ReleaseCharArrayElements(env, elementMap, chars, 0);
      }
    }
  }

  if (ok) {
    /* Set only after the setup has succeeded, so an earlier failure message is not overwritten.
       The result of main is dropped; the host learns the outcome from this text. */
    snprintf(gJNIStr, sizeof gJNIStr, "%s", RUN_DONE_TEXT);
    argv[0][0] = '\0';
    main(6, argv);
  }

  for (int k = 0; k < 6; k++) free(argv[k]);
  ReleaseRunArrays();
  return StatusString(env);
}

JNIEXPORT jlong JNICALL Java_Veltrane_QIVO_IndexThread_JNICreateIndex(JNIEnv *env, jobject obj,
                                                                       jstring sdFile)
{
  (void)obj;
  if (env == NULL) return -10;
  char name[NAMESIZE] = "";
  if (sdFile == NULL) return INDEX_NO_SDFILE;
  const char *s = (*env)->GetStringUTFChars(env, sdFile, NULL);
  if (s == NULL) return INDEX_NO_SDFILE;
  bool fits = strlen(s) < NAMESIZE;
  if (fits) strcpy(name, s);
  (*env)->ReleaseStringUTFChars(env, sdFile, s);
  /* An over-long name is refused rather than cut into another file's name. */
  if (!fits) return INDEX_NO_SDFILE;
  ConvertDelimiters(name);
  snprintf(gJNIStr, sizeof gJNIStr, "Calculation of index terminated");
  return (jlong)CreateIndex(name);
}
