// The passes that write a generated document while the output loop walks the laid-out document:
// contents, table and picture lists from contents marks, the note list, the collection of index
// marks and the merged copies of mail merge. Each pass writes paragraphs into the current output
// file; the index command sorts what pass 2 collected afterwards.
#pragma once

#include "base/text_code.h"

#include <cstdint>
#include <vector>

namespace qel {

struct ParaNode;
class IndexCollector;

enum GenPass : int {
    kPassIndexMarks = 2, // index marks are collected, nothing written
    kPassMergeFirst = 3, // merged copies of every paragraph
    kPassMergeSecond = 4,
    kPassContents = 5, // contents marks of subtype 0, also in table cells
    kPassTables = 6,   // subtype 1 in the captions of boxes
    kPassPictures = 7, // subtype 2 in the captions of pictures
    kPassNotes = 8,    // every footnote and endnote paragraph
};

// The subtype a contents mark keeps in its second unit.
enum ContentsKind : int { kContentsHeadings = 0, kContentsTables = 1, kContentsPictures = 2, kContentsNotes = 3 };

inline constexpr int kContentsTextUnits = 450; // text of a contents line before its tab and page
// The tab a contents line puts before its page number: code, two settings units, code.
inline constexpr TextCode kContentsTab[4] = {9, 0, 1, 9};

struct GenState {
    IndexCollector* collector = nullptr; // where pass 2 puts the index marks
    int contentsShape = -1;              // the interned paragraph shape of contents lines
};

extern GenState g_genState;
void resetGenState();
// At the end of a command: the contents lines' shape is released and the collector forgotten.
void endGenCommand();

// Walks every paragraph of the current document with genParaPass; false as soon as one fails.
// The document's modified state is as it was before.
bool runGenPass(int pass);
bool genParaPass(ParaNode* para, int pass);

// Writes one paragraph of `count` units followed by the paragraph end, with the shapes of the
// document's first style or, with a paragraph shape index of 0 or more, that paragraph shape.
bool writeGenLine(const TextCode* text, int count, int paraShape);

// The text of a contents line for the paragraph holding a mark: its characters, automatic numbers
// as decimals and outline numbers as shown, other codes dropped (at most 450 units); a tab; the
// page number.
std::vector<TextCode> makeContentsLine(const ParaNode* para, int page);

// The printed page number of the page holding the unit `index` of a main-text paragraph.
int getPageNumberAt(ParaNode* para, int index);

// Writes a paragraph with its merge fields filled from the current record. Until mail merge
// exists it writes the paragraph as it is.
bool writeParaMerged(ParaNode* para, int pass);

} // namespace qel
