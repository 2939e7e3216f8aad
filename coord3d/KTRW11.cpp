// CTX standardiser.
#include "KTRW11.h"

#include "KTRW01.h"

namespace tavrel {

int16_t norctx(MOLECULE &)
{
  return ReportNotAvailable("the CTX standardiser");
}

}  // namespace tavrel
