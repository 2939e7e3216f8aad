/*
 * Makes the newest search the current one; a search being destroyed withdraws only itself.
 */
#include "SearchState.h"

int iMaxLevelNumber = 0;
SearchState* SearchState::pCurrent = nullptr;

SearchState::SearchState(int bondUnitsLeft) : iBondUnitsLeft(bondUnitsLeft) { pCurrent = this; }

SearchState::~SearchState() {
    if (pCurrent == this) pCurrent = nullptr;
}
