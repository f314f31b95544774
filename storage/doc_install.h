// Putting a decoded document into the current window: in place of its document (with the styles,
// page set-up, summary, password, kept blocks and data file that came with it), after the cursor
// paragraph, or only its styles.
#pragma once

#include "storage/doc_reader.h"

namespace qel {

// Where an opened file came from, as far as its window keeps it.
struct OpenedFile {
    bool notWritable = false;         // the user may not write the file
    bool markedReadOnly = false;      // the file asks to be opened read-only
    bool noReadOnlyNotice = false;    // no notice about a file that cannot be written
    const char* foreignTag = nullptr; // another program's file that the converter read: its tag
};

// The document replaces the window's; the cursor goes where the file stored it. 1 on success.
int installOpenedDoc(LoadedDoc& doc, int window, const OpenedFile& file);
// The paragraphs follow the cursor paragraph; the file's styles join the window's by name.
int installInsertedDoc(LoadedDoc& doc, int window);
// The styles of a style file join the window's.
int installStyles(int window);

// The paragraph n steps after `node` in the current window's ring, stopping at its last.
ParaNode* getNthPara(ParaNode* node, int n);

} // namespace qel
