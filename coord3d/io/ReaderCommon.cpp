// What the readers share (see ReaderCommon.h).
#include "ReaderCommon.h"

#include <cstdio>
#include <cstring>

namespace tavrel {

BOND *BondBetween(const ATOM *a, const ATOM *b)
{
  for (BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to == b) return h;
  return nullptr;
}

AddBondResult AddReaderBond(ATOM *a, ATOM *b, uint8_t order, BOND *&half)
{
  half = nullptr;
  if (a == b) return AddBondResult::SameAtom;
  if (BondBetween(a, b) != nullptr) return AddBondResult::Exists;
  half = insbon(a, b);
  if (half == nullptr) return AddBondResult::NoMemory;
  // Both halves carry the order, so a walk from either atom reads the same value.
  half->order = half->partner->order = order;
  return AddBondResult::Added;
}

bool SelectedEntry(OptionRecord &opt, int16_t counter, const std::string &name)
{
  // A name match leaves posFrom alone, so a later entry with the same name matches again.
  if (opt.ident[0] != '\0') return name == opt.ident;
  // With posFrom 3, entries 1 and 2 are refused; entry 3 clears it, and 0 > 4 lets the next one
  // through.
  if (opt.posFrom > counter) return false;
  opt.posFrom = 0;
  return true;
}

bool NormalEndOfInput(IoJob &job, int16_t counter)
{
  // The first call of a run is counted as entry 1: an input that ends there
  // held no entry at all.
  const OptionRecord &opt = job.options;
  // A posFrom still set means SelectedEntry never reached that position.
  if (opt.ident[0] != '\0' || opt.posFrom != 0 || counter <= 1) return false;
  CloseFile(job.inpFPtr);
  return true;
}

void ReportReader(IoJob &job, const char *format, const char *message, const std::string &extra)
{
  ReportReaderEntry(job, format, message, extra);
  CloseFile(job.inpFPtr);
}

std::string EntryName(const MOLECULE &m)
{
  const Reporter &r = ActiveReporter();
  // For a title of two blanks strspn gives 2, the index of the terminator.
  if (m.headerRead && m.rid[std::strspn(m.rid, " \t")] == '\0' && r.entryNumber != nullptr)
    return Format("Entry %hd", *r.entryNumber);
  return m.rid;
}

void ReportReaderEntry(IoJob &job, const char *format, const char *message, const std::string &extra)
{
  // The text is built before delabo because EntryName reads the molecule; extra is joined after
  // formatting, so a percent sign in it stays literal.
  ShowError((Format(format, EntryName(job.mol).c_str(), message) + extra).c_str());
  delabo(job.mol);
}

}  // namespace tavrel
