/*
 * Gives date codes the current date and time, and holds the hooks through which the tools reach
 * the user interface. getTodayDate reads the clock once, so the fields of the code and the text
 * describe the same moment. A hook left null means that its action is not available.
 */
#include "core/office_services.h"

#include "base/clock.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/text_bytes.h"
#include "core/code_edit.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "storage/doc_format.h"
#include "storage/doc_stream.h"
#include "tools/office_ui_hooks.h"

#include <cstdio>
#include <string>

namespace qel {

using namespace literals;

OfficeUiHooks g_officeUiHooks;

void resetOfficeUiHooks() {
    g_officeUiHooks = OfficeUiHooks{};
}

int getTodayDate(int mode, TextCode* dateCode, TextCode* out) {
    const WallTime now = currentTime();
    if (dateCode) {
        // The six fields lie side by side, with the weekday before the day of the month.
        TextCode* fields = dateCode + kDateYearUnit;
        fields[0] = static_cast<TextCode>(now.year);
        fields[1] = static_cast<TextCode>(now.month);
        fields[2] = static_cast<TextCode>(now.weekday);
        fields[3] = static_cast<TextCode>(now.day);
        fields[4] = static_cast<TextCode>(now.hour);
        fields[5] = static_cast<TextCode>(now.minute);
    }
    if (out) {
        static const char* const kWeekdays[7] = {"일"_jh, "월"_jh, "화"_jh, "수"_jh, "목"_jh, "금"_jh, "토"_jh};
        using std::to_string;
        // The double remainder keeps the weekday index within 0 to 6 even for a negative value: -1
        // becomes 6.
        const std::string text = to_string(now.year) + "년 "_jh + to_string(now.month) + "월 "_jh + to_string(now.day) +
                                 "일 "_jh + kWeekdays[((now.weekday % 7) + 7) % 7] + "요일, "_jh + to_string(now.hour) +
                                 "시 "_jh + to_string(now.minute) + "분"_jh;
        bytesToWstr(text.c_str(), out, kDateTextUnits + 1);
    }
    // The calendar runs last, when the code and the text are already filled in.
    if (mode == 1) {
        if (g_officeUiHooks.runCalendar)
            g_officeUiHooks.runCalendar();
        else
            reportCmdNotAvailable();
    }
    return 0;
}

} // namespace qel
