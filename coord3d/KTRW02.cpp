// Conformation driver (not built yet: reports that it is not available).
#include "KTRW02.h"

#include "KTRW01.h"

namespace tavrel {

int16_t cstruc(const OptionRecord &, MOLECULE &, FRAG &, RINGS &, TORS *, CONFO &)
{
  return ReportNotAvailable("the conformation driver");
}

}  // namespace tavrel
