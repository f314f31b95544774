// The bookmark tables of the two document windows and of another document file (slot 2): the
// entries follow the bookmark codes (code 6) of the text, made unique by asterisks, and are written
// to a saved document as its bookmark block (type 1, 38-byte records).
#pragma once

#include "base/text_code.h"
#include "core/payloads.h"

#include <array>
#include <vector>

namespace qel {

inline constexpr int kBookmarkTables = 3;
inline constexpr int kOtherFileBookmarks = 2;
inline constexpr int kMaxBookmarks = 1024;
inline constexpr int kBookmarkNameCodes = 15;
inline constexpr int kBookmarkRecordSize = 38;
inline constexpr uint16_t kBookmarkBlockType = 1;
inline constexpr int kQuickMarks = 4;

struct BookmarkEntry {
    std::array<TextCode, 16> name{}; // 0-terminated
    int16_t kind = kBookmarkPosition;
    BookmarkPayload* link = nullptr; // the payload of the entry's code; null in another file's table
};

struct BookmarkTables {
    std::array<std::vector<BookmarkEntry>, kBookmarkTables> tables;
};
// One per program: the bookmark module keeps the bookmarks of both windows' documents.
extern BookmarkTables g_bookmarks;
void resetBookmarkTables();
// Forgets every window's saved place (the start of the document again).
void resetSavedPlaces();

std::vector<BookmarkEntry>& bookmarkTable(int t);
// The entry of table t with that name and its index; null when none.
BookmarkEntry* findBookmark(int t, const TextCode* name, int* index);
// Inserts the code(s) of a new bookmark at the cursor (a plain one) and steps past it; false when
// the table is full or the code could not go in.
bool insBookmark(const TextCode* name);
// A block bookmark around the marked block: "{" + name + "}" (at most 12 codes typed) on an end
// code at the block's end and a start code at its start; the block selection ends. False when no
// block is marked or the table is full.
bool insBlockBookmark(const TextCode* name);
// The name a new bookmark is offered: the text from the cursor, or from the marked block's start
// up to its end when that lies in the same paragraph, at most 15 codes (12 for a block, which
// takes braces around them). A date or outline number gives its text, other codes are left out
// but take a place each.
std::array<TextCode, 16> defaultBookmarkName();
// Puts the cursor past the bookmark's code; false with error 104 when there is none. When the
// view has to scroll to it, the cursor line goes to the top of the view. A block
// bookmark's text becomes the marked block (block mode ordinary), for the caller to show selected.
bool goBookmark(const TextCode* name);
// Gives the bookmark's code(s) and entry a new name (a block bookmark's keeps its braces), the
// cursor staying where it was; false when there is no such bookmark or the name is taken.
bool renameBookmark(const TextCode* oldName, const TextCode* newName);
// Deletes the code(s) of the bookmark of that name, the cursor staying where it was.
bool delBookmarkCodes(const TextCode* name);

// Quick mark n (1 to 4): set at the cursor (replacing the mark's old code), gone to.
bool setQuickMark(int n);
bool goQuickMark(int n);
// Puts the cursor back at the place it left with the last jump (the document's start when none);
// false when that paragraph is no longer in the document.
bool goSavedPos(int n);

} // namespace qel
