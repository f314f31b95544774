// What the engines below the office tools ask of them, declared here and defined in tools/: for the
// document core today's date for date codes, the bookmark and cross-reference tables, saved cursor
// positions and the hypertext back-stack; for the files the settings the tools keep and the queue of
// the word index; for printing the passes that write a generated document.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

struct BookmarkPayload;
struct ParaNode;

// Fills a date code's year, month, weekday, day, hour and minute (units 41 to 46) from the wall
// clock and, with `out`, writes today's date and time as text ("2024년 5월 7일 화요일, 9시 30분", at
// most 40 units and a 0). Mode 1 then runs the calendar pop-up. Returns 0.
int getTodayDate(int mode, TextCode* dateCode, TextCode* out);

// Enters the bookmark of a code being inserted or read into the current window's table, first
// making a taken name unique in the payload; false when the table is full or no name is free.
bool addBookmark(BookmarkPayload& bookmark);
void delBookmarkByName(const BookmarkPayload& bookmark);
// After one end of a block bookmark was deleted at the cursor, deletes the code at its other end.
void delBookmarkPartner(const TextCode* name, int kind);
// Upkeep for text taken out of the document (a cut block): the codes of block bookmarks whose
// other code stays behind leave the ring and are queued; reinsQueuedBookmarks puts the queued
// codes back at the cursor (ends, then starts), so such a bookmark keeps both codes.
void unlinkRingBookmarks(ParaNode* ring);
void reinsQueuedBookmarks(int window);
void resetBookmarks(int window);

// The text a merge field (code 22) takes, 0-terminated in `out` (room for kMergeTextUnits + 1
// units): the current record's value while a merge runs (false with error 90 or 91 when the field
// names nothing, or the record cannot be read), else "{{ name }".
inline constexpr int kMergeTextUnits = 160;
bool getMergeFieldValue(const TextCode* code, TextCode* out);
// Whether a merge source is open, so that merge fields take the current record's values.
bool mergeRunning();

// One more use of a cross-reference target name in the window's table (a new row for a new name);
// false when the table is full. delRefTarget drops one use, and the row with its last.
bool addRefTarget(int window, const char* name, int kind);
void delRefTarget(int window, const char* name);
void clearRefTargets(int window);

// The current window's saved place back at the start of its document.
void resetSavedPos();
void resetLinkHistory();
// Follows the hypertext link of the button at the cursor (the box whose cell is being edited, or a
// box code at the cursor) when following links is on; true when there was such a button.
bool followLinkAtCursor();

// The extra information blocks of the bookmark and cross-reference target tables in a saved
// document: their size (head included, 0 when there is nothing to write) and the writing through
// the output stream; blockOnly takes only the codes inside the marked block.
int getBookmarkBlkSize(int window, bool blockOnly);
bool writeBookmarkBlk(int window, bool blockOnly, int size);
int getRefTargetBlkSize(int window, bool blockOnly);
bool writeRefTargetBlk(int window, bool blockOnly, int size);

// The link records of the hypertext boxes met while a document was written (an embedded data
// record of type 3, file targets relative to the document's directory; false when a target fits
// neither relative nor absolute) and read back into the boxes met while it was read, in the same
// order (false for a cut block or records past the buttons).
bool saveLinkRecs(const char* docName);
bool loadLinkRecs(const char* docName, uint32_t length);

// The block sort's method bits (dictionary, right to left) the settings keep: taken from g_config
// at start, put back into it at exit.
void takeKeptSortMethod();
void keepSortMethod();
// Writes the add-on list file to the user directory when a list changed; the old file stays when
// the writing fails. Lists read from a damaged file take its place only when the user chose so
// (AddonState::replaceBroken). False when changed lists were not written, with the error code set
// (the damaged file named when that is why).
bool saveAddons();
// Queues a document that was saved for the quick finder's word index (its full path).
void queueDocForIndex(const char* fileName);

// Walks every paragraph of the current document with the generated-document pass `pass` (the
// print modes above the preview); false as soon as one fails. The document's modified state is
// as it was before.
bool runGenPass(int pass);

} // namespace qel
