// CTX reader (not built yet: reports that it is not available).
#include "KTRW07.h"

#include "KTRW01.h"

namespace tavrel {

int16_t ctxdat(OptionRecord &, int16_t &, MOLECULE &)
{
  return ReportNotAvailable("the CTX reader");
}

}  // namespace tavrel
