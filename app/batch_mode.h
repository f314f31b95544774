// Batch mode: the run that prints the document named on the command line instead of editing it,
// with the options of the command line, and says where messages go what kept it from printing.
#pragma once

namespace qel {

// Opens the document named for a batch print (it must exist). Without a window the watch over the
// print (render/print/batch_watch.h) starts first: reading the document counts against the page
// limit like a page that does not come. False when it did not open, as openNamedFile.
bool openBatchDoc(const char* name);
// The batch print of the open document; `opened` false when the named document (`name`, may be
// null) did not open. Whatever fails is said where messages go (the window, or the standard error
// output without one). Returns the exit status: 0 printed, 1 not, kExitPrintStalled or
// kExitPrintInterrupted (render/print/batch_watch.h) when the watch stopped the job.
int runBatch(bool opened, const char* name);

} // namespace qel
