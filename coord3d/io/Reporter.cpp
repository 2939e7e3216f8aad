// Message routines of the 3D library: where a message goes depends on the run
// mode. Console modes print it (interactive only) and write it to
// "Error.txt"; the host's server mode puts it into the status text,
// the last error replacing what stood there and warnings appended to the
// first one. Every message also goes to the job's sink, with its entry or
// file. Also the module reporter forms every module composes its messages
// with.
#include <cstdarg>
#include <cstring>

#include "Reporter.h"

#include "FileIdentity.h"

namespace tavrel {

namespace {
Reporter processReporter;               // messages outside any job
Reporter *activeReporter = &processReporter;

// Copies text into the status text; a longer text is cut to its size.
void SetStatus(Reporter &r, const char *text)
{
  std::strncpy(r.status, text, kStatusSize - 1);
  r.status[kStatusSize - 1] = '\0';
}

// Whether "Error.txt" is a file the run reads: a message written to it
// would empty or change that file.
bool ErrorFileIsRead(const Reporter &r)
{
  for (const char *path : r.readFiles)
    if (SameFile(kErrorFile, path)) return true;
  return false;
}

// Console modes: the console line and the line in "Error.txt". Without an
// error file (or with one the run reads) firstErr stays set, so the next
// message tries to open it again.
bool ConsoleMessage(Reporter &r, const char *text)
{
  if (r.interactive) std::printf("%s\n", text);
  if (ErrorFileIsRead(r)) return false;
  if (r.firstErr) {
    if (r.errFPtr != nullptr) std::fclose(r.errFPtr);
    r.errFPtr = std::fopen(kErrorFile, "w");
  }
  if (r.errFPtr == nullptr) return false;
  std::fprintf(r.errFPtr, "%s\n", text);
  std::fflush(r.errFPtr);
  return true;
}

// The sink's copy of a message; the file named is for this message only.
void Deliver(Reporter &r, ReportKind kind, const char *text)
{
  if (r.sink) {
    const char *title = r.entryTitle != nullptr ? r.entryTitle : "";
    // Before the reader has found an entry's header there is no entry yet.
    bool found = title[0] != '\0' || (r.entryHeaderRead != nullptr && *r.entryHeaderRead);
    int32_t entry = r.entryNumber != nullptr && found ? *r.entryNumber : 0;
    r.sink(Report{kind, text, entry, entry != 0 ? title : "", r.file.c_str(), r.fileError});
  }
  r.file.clear();
  r.fileError = 0;
}
}  // namespace

Reporter::~Reporter()
{
  if (errFPtr != nullptr) std::fclose(errFPtr);
}

Reporter &ActiveReporter() { return *activeReporter; }

ReporterScope::ReporterScope(Reporter &reporter) : previous_(activeReporter) { activeReporter = &reporter; }

ReporterScope::~ReporterScope() { activeReporter = previous_; }

void ShowError(const char *text)
{
  Reporter &r = ActiveReporter();
  if (r.held != nullptr) {
    *r.held = text;
    return;
  }
  r.errorSeen = true;
  Deliver(r, ReportKind::Error, text);
  if (!r.ServerMode()) {
    if (!ConsoleMessage(r, text)) return;
  } else {
    SetStatus(r, text);
  }
  r.firstErr = 0;
}

void ShowWarning(const char *text)
{
  Reporter &r = ActiveReporter();
  Deliver(r, ReportKind::Warning, text);
  if (!r.ServerMode()) {
    if (!ConsoleMessage(r, text)) return;
  } else if (r.firstErr) {
    SetStatus(r, text);
  } else {
    static const char etc[] = "\netc.";
    size_t used = std::strlen(r.status);
    size_t etcLength = sizeof etc - 1;
    bool cut = used >= etcLength && std::strcmp(r.status + used - etcLength, etc) == 0;
    // Once "etc." stands at the end, later warnings add nothing more.
    if (!cut && used + std::strlen(text) <= kWarningLimit) {
      std::strcat(r.status, "\n");
      std::strcat(r.status, text);
    } else if (!cut && used + etcLength < kStatusSize) {
      std::strcat(r.status, etc);
    }
  }
  r.firstErr = 0;
}

void NameFile(const char *path, int error)
{
  Reporter &r = ActiveReporter();
  r.file = path;
  r.fileError = error;
}

void ShowInfo(const char *text)
{
  if (ActiveReporter().interactive) std::printf("\n%s\n", text);
}

ErrorHold::ErrorHold() : previous_(ActiveReporter().held) { ActiveReporter().held = &text_; }

ErrorHold::~ErrorHold() { ActiveReporter().held = previous_; }

std::string Format(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

void SetDetail(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  std::vsnprintf(ActiveReporter().detail, kDetailSize, format, args);
  va_end(args);
}

std::string TakeDetail()
{
  Reporter &r = ActiveReporter();
  std::string detail = r.detail;
  r.detail[0] = '\0';
  return detail;
}

void ReportModule(const char *format, const char *message) { ShowError(Format(format, message).c_str()); }

void ReportModuleDetail(const char *format, const char *message)
{
  std::string text = Format(format, message) + TakeDetail();
  ShowError(text.c_str());
}

}  // namespace tavrel
