// ROSDAL standardiser.
#include "KTRW08.h"

#include "KTRW01.h"

namespace tavrel {

int16_t norros(MOLECULE &)
{
  return ReportNotAvailable("the ROSDAL standardiser");
}

}  // namespace tavrel
