// BRCT reader (not built yet: reports that it is not available).
#include "KTRW05.h"

#include "KTRW01.h"

namespace tavrel {

int16_t sdfdat(OptionRecord &, int16_t &, MOLECULE &)
{
  return ReportNotAvailable("the BRCT reader");
}

}  // namespace tavrel
