// The commands that generate documents from marks: the table of contents and the lists of tables
// and pictures, the index and the note list. Each writes a native document into a file the user
// names (replacing an old file only once the new one is whole, the old one kept as ".BAK") and/or
// inserts it at the cursor through a temporary file that is always deleted.
#pragma once

#include <functional>
#include <string>

namespace qel {

// An output being generated.
struct GenOutput {
    std::string name; // the file the user named, or the temporary for the cursor
    std::string temp; // the replacement written in place of `name`; empty for the temporary
    bool opened = false;
};

// Opens the output and runs the output loop with the pass. With a title the name is asked first
// (starting empty) and an existing file is overwritten only after a yes; without one, out.name is
// the temporary to write. False when the user gave up (no error) or something failed (error set).
bool openGenOutput(const char* title, GenOutput& out, int pass);
// Opens the output named in `out` (written to out.temp when one is given) and runs the output
// loop with the pass; false with the error set.
bool startGenOutput(GenOutput& out, int pass);
// Ends the document when `ok`, closes the output and puts it in place (or removes it when anything
// failed). True when the file is whole where it belongs.
bool finishGenOutput(GenOutput& out, bool ok);

// Runs a generating command through its destination menu: `write` gets the opened output after
// the pass `pass` and writes the rest. True when something was produced.
bool runGenCommand(int command, const char* title, int pass, const std::function<bool()>& write);

// The contents command: kind 0 contents, 1 tables, 2 pictures.
bool makeContents(int kind);
// The note list: every footnote and endnote paragraph into a named file.
bool saveNotesList();
// The index from the index marks.
bool makeIndex();

} // namespace qel
