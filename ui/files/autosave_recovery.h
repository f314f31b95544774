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
// restored document goes to the other window. True when a document was restored.
bool offerAutosaveRecovery();

// Restores one document into the current window: its auto-saved copy when that is newer, else
// the file. The copy replaces the file only after it was written beside it in full and read
// back as a document; on any failure the file is left as it was. A document without a file (an
// untitled one) is read from its copy, and no file is made for it. True when restored.
bool recoverDocFile(const std::string& name);

} // namespace qel
