// The calculator's box: an expression line whose answer bc works out, shown under it round after
// round; Ctrl+Enter leaves and types the answer into the document.
#pragma once

namespace qel {

void runCalculator();

} // namespace qel
