#include "render/print/batch_print.h"

#include "core/error_state.h"

namespace qel {

// Printing is not built yet: a batch run ends without output and says why through the error code.
int runBatchPrint() {
    setError(kErrNoDriver);
    return 1;
}

} // namespace qel
