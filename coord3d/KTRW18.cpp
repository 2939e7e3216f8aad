// Bond lengths and polyhedra (not built yet: reports that they are not available).
#include "KTRW18.h"

#include "KTRW01.h"

namespace tavrel {

int16_t anglen(FRAG &, RINGS &, PEX &)
{
  return ReportNotAvailable("the bond-length module");
}

}  // namespace tavrel
