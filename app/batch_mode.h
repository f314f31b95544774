// Batch mode: the run that prints the document named on the command line instead of editing it,
// with the options of the command line, and says where messages go what kept it from printing.
#pragma once

namespace qel {

// The batch print of the open document; `opened` false when the named document (`name`, may be
// null) did not open. Whatever fails is said where messages go (the window, or the standard error
// output without one). Returns the exit status: 0 printed, 1 not, kExitPrintStalled or
// kExitPrintInterrupted (render/print/batch_watch.h) when the watch stopped the job.
int runBatch(bool opened, const char* name);

} // namespace qel
