// The engine's process-wide container, constructed before main runs. The
// constraint lists live with the constraints and the new elements with the
// model: each layer defines the state it declares.
#include "RunState.h"

CodeSet FinalSet;
