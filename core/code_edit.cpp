/*
 * Finds the control code an edit command should act on, writes settings into it and brings the
 * document up to date afterwards. putCodeAtCursor leaves the cursor on the code, and
 * refreshAfterCodeEdit relies on that: it lays the paragraph out again and steps past a new code
 * from there. The rest is conversion, between merge-field names as bytes and as packed units, and
 * between date formats and their item numbers in the list.
 */
#include "core/code_edit.h"

#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "base/wide_string.h"
#include "core/char_metrics.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"

#include <algorithm>
#include <array>

namespace qel {

using namespace literals;

namespace {

// Monday 21 March 1994, 10:40: the date the list of date formats shows its samples on.
constexpr int kSampleYear = 1994;
constexpr int kSampleMonth = 3;
constexpr int kSampleWeekday = 1;
constexpr int kSampleDay = 21;
constexpr int kSampleHour = 10;
constexpr int kSampleMinute = 40;

// The position is the item number that getDateFormatChoice takes and findDateFormatChoice returns.
// With fewer than kDateFormatChoices strings this would still compile and leave null pointers at
// the end.
const std::array<const char*, kDateFormatChoices> kDateFormats = {
    "1년 2월 3일"_jh, "1년 2월 3일 (6)"_jh, "!년 2월 3일"_jh, "1. 2. 3.", "!/02/03", "!-2-3 7 4:05"_jh,
    "!-2-3 4:05 +",   "7 4:05"_jh,          "2/3/!",          "4:05 +",   "* 3, 1",  "3 *, 1",
    "_, 3 *, 1",
};

constexpr int kMergeNameChars = 10;

// The code the cursor stands on, or null at a character or the paragraph end.
TextCode* cursorCode() {
    const EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para || state.cursorIndex < 0 || state.cursorIndex >= para->length - 1)
        return nullptr;
    TextCode* unit = paraText(para) + state.cursorIndex;
    return isCtrlCode(*unit) ? unit : nullptr;
}

// For these kinds getCursorFrame casts the text's holder to a frame without a check, so a kind
// added here must have a FrameObj as its holder.
bool isFrameTextKind(int kind) {
    return (kind >= kSubPictureCaption && kind <= kSubEquationCaption) || kind == kSubBoxCell || kind == kSubEquation;
}

} // namespace

FrameObj* getCursorFrame() {
    if (const TextCode* code = cursorCode())
        if (FrameObj* frame = getCodeFrame(code))
            return frame;
    const DocWindows& windows = g_docWindows;
    if (windows.editCtx == kEditSubText && isFrameTextKind(windows.subText.kind))
        return static_cast<FrameObj*>(windows.subText.holder);
    return nullptr;
}

int findCodeToEdit(FrameObj** frame) {
    *frame = nullptr;
    if (const TextCode* code = cursorCode(); code && isEditableCode(*code)) {
        *frame = getCodeFrame(code);
        return *code;
    }
    // A frame's text gives kCodeBox whatever its frame is, so that result does not prove that
    // `frame` points to a BoxObj.
    if ((*frame = getCursorFrame()) != nullptr)
        return kCodeBox;
    CodePos pos;
    TextCode* found = nullptr;
    if (!findPrevCodeEx(kAnyEditableCode, -1, -1, &pos, &found))
        return -1;
    setCursor(pos.para, pos.index);
    *frame = getCodeFrame(found);
    return *found;
}

bool isCursorNotOnCode(int code, int subtype) {
    const TextCode* unit = cursorCode();
    return !unit || *unit != code || (subtype != -1 && unit[1] != subtype);
}

bool putCodeAtCursor(int code, bool isNew, const TextCode* units, int count) {
    if (code <= kCodeEmpty || code >= 32 || hasPayload(code))
        return false;
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    if (isNew) {
        if (!insCodeAtCursor(code))
            return false;
    } else if (isCursorNotOnCode(code, -1)) {
        return false;
    }
    // The text is looked up after the insertion, which can move the paragraph's block; `at` was
    // taken before it and still names the code's first unit.
    TextCode* text = paraText(para) + at;
    // The first and last units hold the code itself. A code of 48 units has room for 46 settings
    // units, and a larger count is cut to that.
    const int room = CtrlCodeLengths[code] - 2;
    std::copy_n(units, std::clamp(count, 0, room), text + 1);
    setCursor(para, at);
    return true;
}

void refreshAfterCodeEdit(bool isNew) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    setDocModified(kDocModified);
    markPagesDirty(para, state.cursorLine);
    // The index is taken before the layout. For a new code of 48 units at index 5 the cursor goes
    // to 53; for an edited one it stays at 5.
    const int at = state.cursorIndex;
    relayoutPara(para, 0);
    setCursor(para, isNew ? at + getCodeLength(paraText(para)[at]) : at);
}

bool isValidFieldName(const char* name) {
    if (!name || !name[0] || (name[0] == '0' && !name[1]))
        return false;
    int characters = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p <= ' ')
            return false;
        // A lead byte and its second byte are one character.
        if (*p >= 0x80) {
            // This also catches a lead byte at the very end, whose second byte is the terminator,
            // so the step below cannot run past the string.
            if (p[1] <= ' ')
                return false;
            ++p;
        }
        // Ten two-byte characters make 20 bytes, just what the name units of a code hold.
        if (++characters > kMergeNameChars)
            return false;
    }
    return true;
}

void getMergeFieldName(const TextCode* code, char* out) {
    int length = 0;
    for (int i = 1; i <= kMergeNameUnits; ++i) {
        const char low = static_cast<char>(code[i] & 0xFF);
        const char high = static_cast<char>(code[i] >> 8);
        // A name of 20 bytes has no terminator in the code; the unit count ends the loop then.
        if (!low)
            break;
        out[length++] = low;
        if (!high)
            break;
        out[length++] = high;
    }
    out[length] = 0;
}

void setMergeFieldName(TextCode* code, const char* name) {
    // The units must be zero first because the bytes are OR-ed in. The name ABC gives 0x4241 and
    // 0x0043, and the other units stay 0.
    std::fill_n(code + 1, kMergeNameUnits, 0);
    for (int i = 0; i < kMergeNameBytes && name[i]; ++i)
        code[1 + i / 2] |= static_cast<TextCode>(static_cast<unsigned char>(name[i]) << (i % 2 ? 8 : 0));
}

const char* getDateFormatChoice(int item) {
    return item >= 0 && item < kDateFormatChoices ? kDateFormats[static_cast<std::size_t>(item)] : "";
}

void fmtDateSample(int item, TextCode* out) {
    std::array<TextCode, 48> code{};
    code[0] = code[47] = kCodeDate;
    bytesToWstr(getDateFormatChoice(item), code.data() + 1, kDateFormatUnits + 1);
    TextCode* fields = code.data() + kDateYearUnit;
    fields[0] = kSampleYear;
    fields[1] = kSampleMonth;
    fields[2] = kSampleWeekday;
    fields[3] = kSampleDay;
    fields[4] = kSampleHour;
    fields[5] = kSampleMinute;
    formatDateCodeText(code.data(), out);
}

int findDateFormatChoice(const TextCode* format) {
    for (int item = 0; item < kDateFormatChoices; ++item) {
        std::array<TextCode, kDateFormatCodeUnits + 1> choice{};
        bytesToWstr(getDateFormatChoice(item), choice.data(), static_cast<int>(choice.size()));
        if (compareWstr(choice.data(), format) == 0)
            return item;
    }
    return -1;
}

} // namespace qel
