// What the document core asks of the office tools: today's date for date codes, the bookmark and
// cross-reference tables, saved cursor positions and the hypertext back-stack. Until those tools
// exist the tables keep nothing: registering succeeds and removing finds nothing to remove.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

struct BookmarkPayload;

// Fills a date code's year, month, weekday, day, hour and minute (units 41 to 46) from the wall
// clock and, with `out`, writes today's date and time as text ("2024년 5월 7일 화요일, 9시 30분", at
// most 40 units and a 0). Mode 1 then runs the calendar pop-up. Returns 0.
int getTodayDate(int mode, TextCode* dateCode, TextCode* out);

bool addBookmark(const BookmarkPayload& bookmark);
void delBookmarkByName(const BookmarkPayload& bookmark);
// After one end of a block bookmark was deleted at the cursor, deletes the code at its other end.
void delBookmarkPartner(const TextCode* name, int kind);
// Inserts at the cursor the block-bookmark end codes queued while text was taken out.
void reinsQueuedBookmarks(int window);
void resetBookmarks(int window);

// The text a merge field (code 22) shows, 0-terminated in `out` (room for kMergeTextUnits + 1
// units). No merge source exists yet, so every field shows "{{ name }".
inline constexpr int kMergeTextUnits = 80;
bool getMergeFieldValue(const TextCode* code, TextCode* out);

// The bookmark dialog (mode 0 opened on the bookmark code at the cursor) and the editor of the
// cross-reference code at the cursor. Neither dialog exists yet: each says the command is not
// available.
void runBookmarkDlg(int mode);
void editCrossRef();

bool addRefTarget(int window, const char* name, int kind);
void delRefTarget(int window, const char* name);
void clearRefTargets(int window);

void resetSavedPos();
void resetLinkHistory();
// Follows the hypertext link of the button at the cursor; true when a link was followed. No link
// engine exists yet, so nothing is followed.
bool followLinkAtCursor();

// The extra information blocks of the bookmark and cross-reference target tables in a saved
// document: their size (head included, 0 when there is nothing to write) and the writing through
// the output stream. The tables keep nothing yet, so there is nothing to write.
int getBookmarkBlkSize(int window, bool blockOnly);
bool writeBookmarkBlk(int window, bool blockOnly, int size);
int getRefTargetBlkSize(int window, bool blockOnly);
bool writeRefTargetBlk(int window, bool blockOnly, int size);

// The link records of the hypertext boxes met while a document was written (an embedded data
// record of type 3) and read back into the boxes met while it was read, in the same order.
bool saveLinkRecs(const char* docName);
bool loadLinkRecs(const char* docName, uint32_t length);

// Whether the first bytes of a file are those of a dBASE table.
bool isDbfHeader(const unsigned char* head, int size);

} // namespace qel
