// Torsion weights (not built yet: reports that they are not available).
#include "KTRW20.h"

#include "KTRW01.h"

namespace tavrel {

int16_t gentor(FRAG &, RINGS &, PEX &, TORS *)
{
  return ReportNotAvailable("the torsion-weight module");
}

}  // namespace tavrel
