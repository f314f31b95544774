#include "tools/office_services.h"

#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "ui/clock.h"

namespace qel {

int getTodayDate(int mode, TextCode* dateCode, TextCode* out) {
    if (mode != 0 || !dateCode)
        return 0;
    WallTime now = currentTime();
    TextCode* fields = dateCode + kDateYearUnit;
    fields[0] = static_cast<TextCode>(now.year);
    fields[1] = static_cast<TextCode>(now.month);
    fields[2] = static_cast<TextCode>(now.weekday);
    fields[3] = static_cast<TextCode>(now.day);
    fields[4] = static_cast<TextCode>(now.hour);
    fields[5] = static_cast<TextCode>(now.minute);
    if (out)
        formatDateCodeText(dateCode, out);
    return 0;
}

bool addBookmark(const BookmarkPayload&) {
    return true;
}

void delBookmarkByName(const BookmarkPayload&) {}

void delBookmarkPartner(const TextCode*, int) {}

void reinsQueuedBookmarks(int) {}

void resetBookmarks(int) {}

bool addRefTarget(int, const char*, int) {
    return true;
}

void delRefTarget(int, const char*) {}

void clearRefTargets(int) {}

void resetSavedPos() {}

void resetLinkHistory() {}

} // namespace qel
