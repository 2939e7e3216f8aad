// BRCT writer (not built yet: reports that it is not available).
#include "KTRW17.h"

#include "KTRW01.h"

namespace tavrel {

int16_t WriteBrct(MOLECULE &, const OptionRecord &, bool)
{
  return ReportNotAvailable("the BRCT writer");
}

}  // namespace tavrel
