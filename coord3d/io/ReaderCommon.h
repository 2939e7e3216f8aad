// What the readers share: the bond between two atoms of the entry being
// read, a bond added only once between two distinct atoms, the end of the
// input where the next entry was expected, and the reader form of a
// message.
#pragma once

#include <cstdint>
#include <string>

#include "IoJob.h"
#include "MoleculeRecord.h"
#include "OptionRecord.h"

namespace tavrel {

// What a reader returns for the next entry.
enum ReadResult : int16_t {
  READ_ENTRY = 0,      // an entry was read into the molecule
  READ_NONE = 1,       // no entry: the normal end of the input, or an error reported
  READ_END = 2,        // CTX: the normal end of the input
  READ_NOT_FOUND = 2,  // BRCT: the IDENT/POSITION search ended without a record (reported)
  READ_SKIPPED = 3,    // molfile: an entry that cannot be read was reported and passed over;
                       // the next call reads the entry after it
};

// a's half-edge to b, or null when the two are not bonded.
BOND *BondBetween(const ATOM *a, const ATOM *b);

enum class AddBondResult { Added, SameAtom, Exists, NoMemory };
// Bonds a to b with the order in both halves; a bond from an atom to itself
// or a second bond between the same two atoms is refused, since every later
// step takes the molecule for a simple graph. `half` receives a's half-edge.
AddBondResult AddReaderBond(ATOM *a, ATOM *b, uint8_t order, BOND *&half);

// Whether the entry met as number `counter` with this name is the one to
// read: by name when IDENT is set, else from POSITION on (which is then
// cleared, so every later entry is taken).
bool SelectedEntry(OptionRecord &opt, int16_t counter, const std::string &name);

// The input ended where the next entry was expected. True for the normal
// end of a run (the input file is then closed); false when an entry was
// still wanted or the input held no entry at all, which the reader reports.
bool NormalEndOfInput(IoJob &job, int16_t counter);

// The entry as reader messages name it: its title, or its number in the
// input (while the run's entry loop counts) when the title is blank.
std::string EntryName(const MOLECULE &m);

// Reader form of a message: `format` has two %s (the entry's name, the
// message); `extra` follows. The input file is closed and the molecule
// freed afterwards, so a reader error ends the input.
void ReportReader(IoJob &job, const char *format, const char *message, const std::string &extra = "");
// The same form for a fault inside one entry that the reader passes over:
// the molecule is freed, the input stays open for the entries after it.
void ReportReaderEntry(IoJob &job, const char *format, const char *message, const std::string &extra = "");

}  // namespace tavrel
