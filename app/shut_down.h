// Taking the program down: the shut-down sequence every exit runs (normal end, fatal exit, usage),
// the start directory it returns to, and the removal of the program's temporary files.
#pragma once

#include <string>

namespace qel {

struct ShutDownState {
    std::string startDir;   // where the program was started; empty until start-up notes it
    std::string startDrive; // the start directory's drive: always empty, there are no drive letters here
    bool done = false;      // the sequence runs once
};

extern ShutDownState g_shutDown;
void resetShutDownState();

// Every step is safe when its subsystem never started.
void shutDown();

// Joins the copies of the program running with the temporary directory (stale_temps.h); when no
// other runs, the temporary files ended copies left there and beside the files they were writing
// go. Nothing while that directory is not known yet, so nothing in the current directory is
// ever touched.
void removeStaleTemps();
// At the end of the run: the same, and this copy leaves the running copies.
void leaveStaleTemps();
// Deletes every temporary file this run recorded.
void removeOwnTempFiles();

// "qel.fsv" in the temporary directory; empty while the temporary directory is not known.
std::string getFontCacheFilePath();
void removeFontCache();

} // namespace qel
