// Batch printing (-b, --b, --b=, --p): prints the current document without dialogs and returns,
// reading what to print and where from the start-up options (core/start_options.h).
#pragma once

namespace qel {

// 0 when the document was printed; non-zero otherwise, with the error code set.
int runBatchPrint();

} // namespace qel
