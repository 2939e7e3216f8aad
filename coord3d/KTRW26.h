// Large ring module: closure and distance conditions of rings of more than eight
// atoms.
#pragma once

namespace tavrel {}  // namespace tavrel
