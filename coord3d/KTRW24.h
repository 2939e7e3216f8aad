// Chain torsions: contact and hydrogen-bond conditions of torsion chains.
#pragma once

namespace tavrel {}  // namespace tavrel
