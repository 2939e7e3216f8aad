// Ring optimisation: closing the rings of each conformation.
#pragma once

namespace tavrel {}  // namespace tavrel
