// Auto-saved copies at both ends of a run: the idle-time trigger that writes the current
// document's ".asv" copy while it has unsaved changes, and the offer at start-up to recover the
// documents whose history entries say a newer copy may exist.
#pragma once

#include <string>

namespace qel {

// Gives key input's idle loop the modified test and the auto-save, with the idle-seconds and
// minutes settings.
void installAutoSaveHooks();
// Gives the idle loop the auto-save times of the settings; a changed time counts from then on.
void applyAutoSaveTimes();

// For each history entry that may have an auto-saved copy, asks whether to read it; the second
// restored document goes into a window of its own on the split screen, and the copies after it
// (and a copy of the first one's file under another name) wait for the next start. A document
// taken back from its copy stays on offer until it is saved or closed. True when a document was
// restored.
bool offerAutosaveRecovery();

// Restores one document into the current window, changing no file: its auto-saved copy when that
// is newer, under the document's name and in the kind of file the document is (a text stays text
// in its code set), else the file as an open reads it. A copy that is not a document of this
// program is refused as damaged. A document without a file (an untitled one) is read from its
// copy. True when restored; the window is then to be marked changed.
bool recoverDocFile(const std::string& name);

} // namespace qel
