// BRCT standardiser.
#include "KTRW09.h"

#include "KTRW01.h"

namespace tavrel {

int16_t norsdf(MOLECULE &)
{
  return ReportNotAvailable("the BRCT standardiser");
}

}  // namespace tavrel
