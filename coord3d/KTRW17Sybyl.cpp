// SYBYL writer (not built yet: reports that it is not available).
#include "KTRW17.h"

#include "KTRW01.h"

namespace tavrel {

int16_t WriteSybylMol(MOLECULE &, const OptionRecord &, TORS *)
{
  return ReportNotAvailable("the SYBYL writer");
}

}  // namespace tavrel
