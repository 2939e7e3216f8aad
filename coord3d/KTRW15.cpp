// Pi module (not built yet: reports that it is not available).
#include "KTRW15.h"

#include "KTRW01.h"

namespace tavrel {

int16_t primus(FRAG &, RINGS &, PEX &)
{
  return ReportNotAvailable("the pi module");
}

}  // namespace tavrel
