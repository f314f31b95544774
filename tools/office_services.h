// What the document core asks of the office tools: today's date for date codes, the bookmark and
// cross-reference tables, saved cursor positions and the hypertext back-stack. Until those tools
// exist the tables keep nothing: registering succeeds and removing finds nothing to remove.
#pragma once

#include "core/text_code.h"

namespace qel {

struct BookmarkPayload;

// Mode 0 fills a date code's year, month, weekday, day, hour and minute (units 41 to 46) from the
// wall clock and, with `out`, writes its display text (41 units). Mode 1 is the calendar pop-up,
// which does not exist yet. Returns 0.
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

bool addRefTarget(int window, const char* name, int kind);
void delRefTarget(int window, const char* name);
void clearRefTargets(int window);

void resetSavedPos();
void resetLinkHistory();

} // namespace qel
