// Saving native documents: the current window's document, its marked block or its styles in the
// layout of version 3.00, 2.10 or 2.00 (encoded by doc_encoder) go into a temporary file that
// replaces the old file only when every byte was written, the old one kept as a backup when the
// settings ask; and the auto-save copy beside the document, which goes once the document is saved.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

enum DocSaveMode : int {
    kSaveDoc = 0,    // version 3.00
    kSaveV210 = 1,   // version 2.10 layout
    kSaveV200 = 2,   // version 2.00 layout
    kSaveBlock = 3,  // the marked block, version 3.00
    kSaveStyles = 4, // a style file: head and styles only
    kSaveText = 5,   // plain text (the text writer's own)
    kSaveModeMask = 0x3F,
    kSaveAutoFlag = 0x80, // the auto-save copy (".asv")
};

// Saves the current window's document under `name`. `kind` is the signature kind of modes 0 and 3
// (the others choose their own); `askOverwrite` asks before replacing an existing file;
// `secondCopy` marks the simultaneous second copy (no backup). 1 on success, 0 on failure with the
// error code telling why; the old file and its backup are then untouched and no temporary is left.
int saveDocFile(const char* name, int mode, int kind, bool askOverwrite, bool secondCopy);

// The idle-time auto-save of the current window; a failure is silent. The copy is readable by its
// user only, and the recent-files list records that it waits to be offered back at the next start.
void autoSaveDoc();
// The auto-save of every window whose document has unsaved changes, for the end of a run that
// cannot ask (a termination signal, the X server gone).
void autoSaveChangedDocs();
// Removes the auto-save copy of a file (when it is not the file itself).
bool removeAsvCopy(const char* name);

// The name of a file's auto-save copy: the name with the extension ".asv", or, when that is the
// waiting copy of another document of the recent-files list (doc.qel and doc.txt in one
// directory), the whole name with ".asv" after it (doc.txt.asv). No two documents' copies share a
// name, and the same name comes back for the same document at the next start.
std::string getAsvName(const std::string& name);

} // namespace qel
