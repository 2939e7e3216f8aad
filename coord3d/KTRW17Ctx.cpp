// CTX writer (not built yet: reports that it is not available).
#include "KTRW17.h"

#include "KTRW01.h"

namespace tavrel {

int16_t WriteCtx(MOLECULE &, const OptionRecord &)
{
  return ReportNotAvailable("the CTX writer");
}

}  // namespace tavrel
