// Overlap relaxation: close contacts of a conformation pushed apart, distances
// checked.
#pragma once

namespace tavrel {}  // namespace tavrel
