// The reporter of the 3D library. Every module reports its problems through
// ShowError and ShowWarning, and the run mode decides where a message goes:
// the console modes print it (interactive only) and write it to
// "Error.txt", unless that file is one the run reads; the host's server mode keeps it in the status text. Besides,
// every message goes to the job's sink, if one is set, with the entry it
// concerns or the file it names: the program that runs the job decides what
// to show of it. The reporter's state is part of the job record; the job
// installs it for its run (ReporterScope), so the modules reach it without
// carrying the job.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tavrel {

constexpr int kStatusSize = 1024;    // status text
constexpr int kDetailSize = 256;     // detail text
constexpr int kWarningLimit = 1016;  // appended warnings stop here

// The message file of a console run, in the current folder.
inline constexpr char kErrorFile[] = "Error.txt";

enum class ReportKind { Error, Warning };

// One message as the sink receives it. `entry` is the number of the input
// entry the run is at (0 outside the entry loop, or while the reader has not
// yet found the entry's header), `title` its title; `file` names the file a
// message is about (empty for none), `fileError` the system's error number
// of the failed operation (0 for none).
struct Report {
  ReportKind kind;
  const char *text;
  int32_t entry;
  const char *title;
  const char *file;
  int fileError;
};
using ReportSink = std::function<void(const Report &)>;

struct Reporter {
  char status[kStatusSize] = "";  // status text for the host (gJNIStr)
  char detail[kDetailSize] = "";  // appended to the next module message (miscErrStr)
  uint8_t firstErr = 1;           // no message reported yet in this run
  int32_t argc = 0;               // run mode (gArgc): below 4 a console mode, else the server mode
  uint8_t interactive = 0;        // console dialogue
  FILE *errFPtr = nullptr;        // "Error.txt" while it is open
  // The files the run reads (the option file, the input), set by the run:
  // when "Error.txt" is one of them, under any name, no message is written
  // to it, since writing would empty or change it.
  const char *readFiles[2] = {nullptr, nullptr};
  bool errorSeen = false;         // ShowError was called in this run
  std::string *held = nullptr;    // while an ErrorHold is open: where the last error goes
  ReportSink sink;                // sees every message shown, if set
  // The entry the run is at: the entry loop's counter and the entry's title
  // (the molecule's name while the reader reads it, a copy afterwards).
  const int16_t *entryNumber = nullptr;
  const char *entryTitle = nullptr;
  // Whether the reader has found the entry's header (its title may be
  // empty); null: known by a title that is not empty.
  const bool *entryHeaderRead = nullptr;
  std::string file;               // the file the next message names
  int fileError = 0;

  Reporter() = default;
  Reporter(const Reporter &) = delete;
  Reporter &operator=(const Reporter &) = delete;
  ~Reporter();  // closes "Error.txt"
  bool ServerMode() const { return argc >= 4; }
};

// The reporter messages go to: the one installed last, else a reporter of
// the process for messages outside any job.
Reporter &ActiveReporter();

// Installs a reporter for the lifetime of the scope.
class ReporterScope {
 public:
  explicit ReporterScope(Reporter &reporter);
  ~ReporterScope();
  ReporterScope(const ReporterScope &) = delete;
  ReporterScope &operator=(const ReporterScope &) = delete;

 private:
  Reporter *previous_;
};

void ShowError(const char *text);
// The next message (error or warning) is about this file; `error` is the
// system's error number of the operation that failed.
void NameFile(const char *path, int error);
void ShowWarning(const char *text);
void ShowInfo(const char *text);

// printf into a std::string (no fixed buffer, so long names never overflow).
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// printf into the detail text, bounded by its size.
void SetDetail(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The detail text, which is emptied.
std::string TakeDetail();

// The module reporter forms: `format` is the module's message text with one
// %s (the message of the code); with detail, the detail text follows and is
// emptied.
void ReportModule(const char *format, const char *message);
void ReportModuleDetail(const char *format, const char *message);

// While one is open, ShowError keeps the last error text instead of showing
// it; the owner shows it later (ShowError again) or drops it.
class ErrorHold {
 public:
  ErrorHold();
  ~ErrorHold();
  ErrorHold(const ErrorHold &) = delete;
  ErrorHold &operator=(const ErrorHold &) = delete;
  const std::string &Text() const { return text_; }

 private:
  std::string text_;
  std::string *previous_;
};

}  // namespace tavrel
