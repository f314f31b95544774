// Opening a document file: its kind and password are checked, another program's file goes through
// the converter, and a native document is decoded and then put into the current window.
#pragma once

#include "storage/doc_convert.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/doc_reader.h"

#include <array>

namespace qel {

// What the user answered about a file before the window gave up its document: the password of a
// native document, or how another file is to be read (reading method, code set, conversion).
struct DocOpenAnswers {
    // Called once, when a document opened with kLoadOpen is read and about to go into the window
    // (for a text or table, before it is imported): empties the window; false ends the load.
    bool (*makeRoom)() = nullptr;
    bool passwordGiven = false;
    std::array<TextCode, kPasswordCapacity> password{};
    bool otherFile = false;
    OpenAsInfo openAs;
};

// Asks what opening `name` needs and checks the answers against the file, changing nothing else:
// 1 when the file can be opened as answered, 0 when not, the error code telling why (197
// cancelled, 64 wrong password, 71 damaged, a custom text for a kind that cannot be opened).
int askDocOpen(const char* name, DocOpenAnswers& answers);
// What opening `name` would find, asking nothing: `native` for a current document, else `info` as
// recogniseOpenAs fills it. False when the file cannot be read (the error code set).
bool recogniseDocFile(const char* name, bool& native, OpenAsInfo& info);
// loadDocFile with the answers askDocOpen got, asking nothing again.
int loadAnsweredDocFile(const char* name, int mode, const DocOpenAnswers& answers);

// Loads a document into the current window. Mode kLoadOpen replaces the window's document,
// kLoadInsert inserts its paragraphs after the cursor paragraph, kLoadStyles takes only the styles
// of a style file, kLoadSilent opens without questions (a protected or foreign file ends the load,
// missing fonts are not registered), kLoadRecover opens an auto-saved copy (a document, anything
// else refused as damaged, error 71, without a question); kLoadNoReadOnlyNotice
// may be or-ed in. 1 on success, 0 on failure with the error code telling why (71 damaged, 93
// damaged compression, 64 wrong password, 197 cancelled); the window is then as it was.
int loadDocFile(const char* name, int mode);

// Reads a native document without a password into `doc`, beside every window, asking nothing and
// registering no missing font: 1, or 0 with the error code telling why (71 damaged, 64 a
// protected document, nothing set for a file of another kind).
int readDocAside(const char* name, LoadedDoc& doc);

} // namespace qel
