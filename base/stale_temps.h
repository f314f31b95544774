// Temporary files left behind by copies of the program that ended without cleaning up (a crash, a
// kill): every running copy holds a shared lock on one file of the temporary directory, so a copy
// that can take it alone knows no other copy owns anything there; and each copy lists the
// replacement temporaries it makes outside that directory (a page image's, a document's), and the
// files of that directory that may stay for the user (print files), in a journal of its own, which
// tells the next copy alone where they may be left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct StaleTempState {
    std::string dir;     // the temporary directory joined; empty: none
    int lockFd = -1;     // shared lock on "<dir>qel.run" while this copy runs
    int journalFd = -1;  // this copy's journal, opened at its first entry
    std::string journal; // its path
};

// One per program: the stale-temporary module's lock and journal belong to this running copy as a whole.
extern StaleTempState g_staleTemps;
// Closes the lock and the journal without removing anything (tests; a fresh start).
void resetStaleTemps();

// Joins the copies running with this temporary directory (the directory with its slash). When
// no other copy runs, first removes what ended copies left: the files of the directory whose
// names match one of `patterns` (fnmatch) and that are this user's regular files, and the
// temporaries the journals of ended copies list that are still there. True when it was alone.
bool joinRunningCopies(const std::string& dir, const std::vector<std::string>& patterns);

// Notes a replacement temporary this copy creates; relative paths are taken from the current
// directory. Nothing happens before joinRunningCopies, or when the temporary lies in the
// temporary directory itself (the patterns find those).
void noteReplacementTemp(std::string_view path);

// Notes a file this copy makes in the temporary directory under a name that no pattern finds,
// because a finished one may stay there for the user (the print file a spooler did not take).
// Unless endKeepableTemp follows, the next copy alone removes it once this copy ended. Nothing
// happens before joinRunningCopies, or for a path outside the temporary directory.
void noteKeepableTemp(std::string_view path);
// This copy is done with a file noteKeepableTemp noted: it removed it, or the file is the user's
// or a spooler's now.
void endKeepableTemp(std::string_view path);

// At the end of the run: removes this copy's journal (its temporaries are gone), and when no
// other copy runs removes what ended copies left, as joinRunningCopies does, and the lock file.
void leaveRunningCopies(const std::vector<std::string>& patterns);

} // namespace qel
