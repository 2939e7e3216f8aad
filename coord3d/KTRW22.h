// HORN structure: the tree that combines the units of conformational choice.
#pragma once

namespace tavrel {}  // namespace tavrel
