#include "tools/office_services.h"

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
        const std::string text = to_string(now.year) + "년 "_jh + to_string(now.month) + "월 "_jh + to_string(now.day) +
                                 "일 "_jh + kWeekdays[((now.weekday % 7) + 7) % 7] + "요일, "_jh + to_string(now.hour) +
                                 "시 "_jh + to_string(now.minute) + "분"_jh;
        bytesToWstr(text.c_str(), out, kDateTextUnits + 1);
    }
    if (mode == 1) {
        if (g_officeUiHooks.runCalendar)
            g_officeUiHooks.runCalendar();
        else
            reportCmdNotAvailable();
    }
    return 0;
}

void editCrossRef() {
    reportCmdNotAvailable();
}

void resetLinkHistory() {}

bool followLinkAtCursor() {
    return false;
}

bool saveLinkRecs(const char*) {
    std::size_t links = 0;
    for (const BoxObj* box : g_docFile.linkBoxes)
        links += box->link != nullptr;
    if (links == 0)
        return true;
    uint8_t head[8];
    const uint32_t length = static_cast<uint32_t>(links * kLinkRecSize);
    for (int k = 0; k < 4; ++k) {
        head[k] = static_cast<uint8_t>(kEmbeddedLinks >> (8 * k));
        head[4 + k] = static_cast<uint8_t>(length >> (8 * k));
    }
    bool written = writeOutBytes(head, sizeof head);
    for (const BoxObj* box : g_docFile.linkBoxes)
        if (box->link)
            written = written && writeOutBytes(box->link->bytes.data(), kLinkRecSize);
    return written;
}

bool loadLinkRecs(const char*, uint32_t length) {
    std::size_t next = 0;
    while (length >= kLinkRecSize) {
        LinkRec record;
        if (!readInBytes(record.bytes.data(), kLinkRecSize))
            return false;
        length -= kLinkRecSize;
        if (next >= g_docFile.linkBoxes.size())
            continue;
        BoxObj* box = g_docFile.linkBoxes[next++];
        auto* link = static_cast<LinkRec*>(allocMem(sizeof(LinkRec)));
        if (!link)
            return false;
        *link = record;
        freeMem(box->link);
        box->link = link;
        box->boxKind = kBoxHyperText;
    }
    return length == 0 || skipInBytes(length);
}

} // namespace qel
