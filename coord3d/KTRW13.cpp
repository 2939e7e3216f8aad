// Ring search (not built yet: reports that it is not available).
#include "KTRW13.h"

#include "KTRW01.h"

namespace tavrel {

int16_t ring(FRAG &, RINGS &)
{
  return ReportNotAvailable("the ring search");
}

}  // namespace tavrel
