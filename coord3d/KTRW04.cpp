// ROSDAL reader (not built yet: reports that it is not available).
#include "KTRW04.h"

#include "KTRW01.h"

namespace tavrel {

int16_t rosdal(OptionRecord &, int16_t &, MOLECULE &)
{
  return ReportNotAvailable("the ROSDAL reader");
}

}  // namespace tavrel
