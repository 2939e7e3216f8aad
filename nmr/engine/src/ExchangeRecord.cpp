// Helpers of the exchange record shared by the engine steps.
#include "nmr/engine/ExchangeRecord.h"

#include "nmr/engine/ElementCodes.h"

namespace nmr {

bool IsExplicitHydrogen(const ExchangeAtom& atom)
{
    int16_t hydrogens = 0;
    return ParseAtomLabel(atom.s, hydrogens) == TypeCode::H;
}

void ReleaseExchangeArrays(ExchangeRecord& exchange)
{
    exchange.a.clear();
    exchange.a.shrink_to_fit();
    exchange.b.clear();
    exchange.b.shrink_to_fit();
}

}  // namespace nmr
