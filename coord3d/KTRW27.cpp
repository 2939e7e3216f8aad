// Conformation data structure (not built yet: reports that it is not available).
#include "KTRW27.h"

#include "KTRW01.h"

namespace tavrel {

int16_t contur(FRAG &, RINGS &, TORS *, int16_t, CONFO &)
{
  return ReportNotAvailable("the conformation data structure");
}

}  // namespace tavrel
