// Formal stereochemistry (not built yet: reports that it is not available).
#include "KTRW14.h"

#include "KTRW01.h"

namespace tavrel {

int16_t brhead(FRAG &, RINGS &)
{
  return ReportNotAvailable("the formal stereochemistry");
}

}  // namespace tavrel
