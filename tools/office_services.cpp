#include "tools/office_services.h"

#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/text_bytes.h"
#include "ui/clock.h"

#include <cstdio>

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

bool getMergeFieldValue(const TextCode* code, TextCode* out) {
    // The field name is a byte string of up to 20 bytes in units 1 to 10, two bytes a unit.
    constexpr int kNameUnits = 10;
    char name[2 * kNameUnits + 1] = {};
    int length = 0;
    for (int i = 0; i < kNameUnits; ++i) {
        char low = static_cast<char>(code[1 + i] & 0xFF);
        char high = static_cast<char>(code[1 + i] >> 8);
        if (!low)
            break;
        name[length++] = low;
        if (!high)
            break;
        name[length++] = high;
    }
    char text[2 * kNameUnits + 8];
    std::snprintf(text, sizeof text, "{{ %s }", name);
    bytesToWstr(text, out, kMergeTextUnits + 1);
    return true;
}

bool addRefTarget(int, const char*, int) {
    return true;
}

void delRefTarget(int, const char*) {}

void clearRefTargets(int) {}

void resetSavedPos() {}

void resetLinkHistory() {}

} // namespace qel
