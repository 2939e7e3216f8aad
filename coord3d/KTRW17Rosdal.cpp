// ROSDAL and VELDRAN writer (not built yet: reports that it is not available).
#include "KTRW17.h"

#include "KTRW01.h"

namespace tavrel {

int16_t WriteRosdal(MOLECULE &, const OptionRecord &, int16_t)
{
  return ReportNotAvailable("the ROSDAL writer");
}

}  // namespace tavrel
