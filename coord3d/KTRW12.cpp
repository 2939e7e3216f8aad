// Molfile standardiser.
#include "KTRW12.h"

#include "KTRW01.h"

namespace tavrel {

int16_t normos(MOLECULE &)
{
  return ReportNotAvailable("the molfile standardiser");
}

}  // namespace tavrel
