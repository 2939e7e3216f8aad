// MDL molfile reader.
#include "KTRW06.h"

#include "KTRW01.h"

namespace tavrel {

int16_t mdldat(OptionRecord &, int16_t &, MOLECULE &, bool)
{
  return ReportNotAvailable("the molfile reader");
}

}  // namespace tavrel
