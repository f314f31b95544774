// Opening a document file: its kind and password are checked, another program's file goes through
// the converter, and a native document is decoded and then put into the current window.
#pragma once

#include "storage/doc_format.h"

namespace qel {

// Loads a document into the current window. Mode kLoadOpen replaces the window's document,
// kLoadInsert inserts its paragraphs after the cursor paragraph, kLoadStyles takes only the styles
// of a style file, kLoadSilent opens without questions (a protected or foreign file ends the load,
// missing fonts are not registered), kLoadRecover opens an auto-saved copy; kLoadNoReadOnlyNotice
// may be or-ed in. 1 on success, 0 on failure with the error code telling why (71 damaged, 93
// damaged compression, 64 wrong password, 197 cancelled); the window is then as it was.
int loadDocFile(const char* name, int mode);

} // namespace qel
