/*
 * Each editor collects the settings of one kind of control code and hands them as units to
 * putCodeAtCursor, which inserts a code or changes the one at the cursor, as isNew says. To change
 * a code, an editor first checks that the cursor stands on the expected kind and reads the present
 * settings from its units. The code is written after the last prompt, so Esc leaves the document
 * as it was. Dates, file names and new numbers also renumber the document. g_codeEditors carries
 * the last typed date format to the next new code.
 */
#include "ui/codes/code_editors.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "base/wide_string.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/style_table.h"
#include "lang/word_at_cursor.h"
#include "ui/files/choice_menu.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

CodeEditorState g_codeEditors;

void resetCodeEditors() {
    g_codeEditors = CodeEditorState{};
}

namespace {

constexpr int kHidePromptWidth = 40;
constexpr int kDatePromptWidth = 39;
constexpr int kOverlapPromptWidth = 50;
constexpr int kIndexPromptWidth = 59;
constexpr int kFieldPromptWidth = 50;
constexpr int kHideItemCount = 4;
constexpr int kOverlapCodeChars = 3;
// Each of the two index words has 60 units in the code, the last of them kept 0, which leaves 59
// for text, the width of the prompt.
constexpr int kIndexWordUnits = 60;
constexpr int kPageNumPositions = 8;
constexpr int kPageNumStyles = 5;
// In the legends below, position 5 is the bottom centre and style 3 is "- 1 -".
constexpr int16_t kDefaultPageNumPos = 5;
constexpr int16_t kDefaultPageNumStyle = 3;
constexpr int kMaxNewPageNumber = 10000;
constexpr int kMaxNewNumber = 5000;

// What the numbers of the page-number prompts stand for: the places on the page (7 and 8 the
// outer corner, right on odd pages and left on even ones) and the ways the number is written.
std::vector<std::string> pageNumPosLegend() {
    return {"       왼쪽  가운데  오른쪽"_jh, "  위     1      2       3"_jh, "  아래   4      5       6"_jh,
            "  7 위 바깥쪽  8 아래 바깥쪽"_jh, "  0 없음"_jh};
}
std::vector<std::string> pageNumStyleLegend() {
    return {"  0  1, 2, 3      3  - 1 -"_jh, "  1  I, II, III   4  - I -"_jh, "  2  i, ii, iii   5  - i -"_jh};
}

// Indexed by the kind stored in a new-number code, so the order is fixed by the documents;
// editNewNumber checks the range before it looks here.
const char* const kNumberKindNames[kNumberKinds] = {"쪽"_jh, "각주"_jh, "미주"_jh, "그림"_jh, "표"_jh, "수식"_jh};

// A working line for the prompts: room for any field the line editor shows.
using WideLine = std::array<TextCode, kEditLineCodes + 1>;
using ByteLine = std::array<char, 2 * kEditLineCodes + 1>;

// The code the cursor is on; the editors in edit mode call it after isCursorNotOnCode.
const TextCode* cursorCode() {
    // Unit 0 is the control code itself, so the settings start at unit 1.
    return paraText(getCursorPara()) + getCursorIndex();
}

// Copies up to n units of a code's text, stopping at 0, and terminates the copy.
void copyCodeText(WideLine& out, const TextCode* from, int n) {
    // Clearing the whole line is what ends the copy, so n may be at most kEditLineCodes, and from
    // must not point into out.
    out.fill(0);
    for (int i = 0; i < n && from[i]; ++i)
        out[static_cast<std::size_t>(i)] = from[i];
}

// When the code cannot be put, nothing is refreshed and the caller learns that nothing was done.
int putAndRefresh(int code, bool isNew, const TextCode* units, int count) {
    if (!putCodeAtCursor(code, isNew, units, count))
        return kCodeEditNothing;
    refreshAfterCodeEdit(isNew);
    return kCodeEditDone;
}

// The same for the codes that change what the document-wide pass computes.
int putRenumberAndRefresh(int code, bool isNew, const TextCode* units, int count) {
    if (!putCodeAtCursor(code, isNew, units, count))
        return kCodeEditNothing;
    // Comes before the refresh so that the refresh works with the new numbers.
    renumberDoc();
    refreshAfterCodeEdit(isNew);
    return kCodeEditDone;
}

// The user's own format, typed in a prompt that starts from `start`; false for Esc.
bool askUserDateFormat(const TextCode* start, WideLine& format) {
    // The prompt works on a line of its own, so Esc leaves format untouched. An answer longer than
    // kDateFormatCodeUnits is cut to what the code can hold.
    WideLine typed{};
    copyCodeText(typed, start, kDatePromptWidth);
    if (promptInput("날짜/시간 형식은?"_jh, kEditWide, kDatePromptWidth, typed.data(), 0, 0,
                    help_topic::kUserDateFormat) == kKeyEscape)
        return false;
    copyCodeText(format, typed.data(), kDateFormatCodeUnits);
    return true;
}

} // namespace

// Subtype kOddPageStart skips the prompt and stores an empty mask. For kHideOnPage the mask is
// shown and typed as digits, item 1 being bit 0.
int editHideCode(int subtype, bool isNew) {
    if (!isNew && isCursorNotOnCode(kCodeOddPageHide, subtype))
        return kCodeEditNothing;
    int hidden = 0;
    if (subtype == kHideOnPage) {
        ByteLine digits{};
        if (isNew) {
            // A new code starts with header, footer and page number hidden, but not the page
            // border.
            std::snprintf(digits.data(), digits.size(), "123");
        } else {
            std::size_t n = 0;
            // Turns the mask into digits: 5, with bits 0 and 2 set, is shown as "13". The zeroed
            // array supplies the end of the string.
            for (int item = 0; item < kHideItemCount; ++item)
                if (cursorCode()[2] >> item & 1)
                    digits[n++] = static_cast<char>('1' + item);
        }
        if (promptInput("1 머리말 2 꼬리말 3 쪽번호 4 쪽테두리"_jh, kEditNumeric, kHidePromptWidth, digits.data(), 0, 0,
                        help_topic::kHideItems) == kKeyEscape)
            return kCodeEditEsc;
        // The way back: "13" gives 1 | 4 = 5. Other characters are skipped, a repeated digit
        // changes nothing, and an empty answer hides nothing.
        for (const char* p = digits.data(); *p; ++p)
            if (*p >= '1' && *p < '1' + kHideItemCount)
                hidden |= 1 << (*p - '1');
    }
    // These become units 1 and 2 of the code, which is why the mask is read back from
    // cursorCode()[2].
    const TextCode units[2] = {static_cast<TextCode>(subtype), static_cast<TextCode>(hidden)};
    return putAndRefresh(kCodeOddPageHide, isNew, units, 2);
}

int editPageNumPos(bool isNew) {
    int16_t position = kDefaultPageNumPos;
    int16_t style = kDefaultPageNumStyle;
    if (!isNew) {
        if (isCursorNotOnCode(kCodePageNumPos, -1))
            return kCodeEditNothing;
        // The limit is applied to the int value before it is narrowed: a unit of 0xFFFF becomes 8,
        // where a plain cast to int16_t would make it -1. The prompts thus start within their
        // range.
        position = static_cast<int16_t>(std::min<int>(cursorCode()[1], kPageNumPositions));
        style = static_cast<int16_t>(std::min<int>(cursorCode()[2], kPageNumStyles));
    }
    // Esc at the first prompt skips the second, and neither answer is stored.
    if (promptInt("쪽 번호 위치는"_jh, 0, 0, &position, 0, kPageNumPositions, help_topic::kPageNumPos,
                  pageNumPosLegend()) == kKeyEscape ||
        promptInt("쪽 번호 종류는"_jh, 0, 0, &style, 0, kPageNumStyles, help_topic::kPageNumStyle,
                  pageNumStyleLegend()) == kKeyEscape)
        return kCodeEditEsc;
    const TextCode units[2] = {static_cast<TextCode>(position), static_cast<TextCode>(style)};
    if (!putCodeAtCursor(kCodePageNumPos, isNew, units, 2))
        return kCodeEditNothing;
    // Page numbers are drawn in the page-number style, made here when the document has none.
    if (isNew)
        useBuiltinStyle(kStylePageNumber, true, 0);
    // The document is not renumbered, since this code sets where and how the number appears and
    // not its value.
    refreshAfterCodeEdit(isNew);
    return kCodeEditDone;
}

// Offers the list formats as samples, with the user's own format as the last entry. What is stored
// is the format text itself, not its number in the list, so an existing code has to be looked up
// again to find its entry.
int editDateFormat(bool isNew) {
    WideLine format{};
    if (!isNew) {
        if (isCursorNotOnCode(kCodeDateFormat, -1))
            return kCodeEditNothing;
        copyCodeText(format, cursorCode() + 1, kDateFormatCodeUnits);
    }
    std::vector<std::string> items;
    // The samples go in by choice number, so an index in the list is also the number for
    // getDateFormatChoice, and kDateFormatChoices is the index of the user's entry.
    for (int item = 0; item < kDateFormatChoices; ++item) {
        TextCode sample[kDateTextUnits + 1];
        fmtDateSample(item, sample);
        // A unit can take two bytes, and one more is needed for the closing 0.
        char bytes[2 * kDateTextUnits + 1];
        wstrToBytes(sample, bytes, sizeof bytes);
        items.emplace_back(bytes);
    }
    items.emplace_back("- 사용자 정의 - "_jh);
    int current = 0;
    // A format that is not in the list selects the user's entry; a new code or an empty format
    // selects the first.
    if (format[0]) {
        const int known = findDateFormatChoice(format.data());
        current = known >= 0 ? known : kDateFormatChoices;
    }
    const int chosen = runPickList("날짜/시간 형식"_jh, items, nullptr, current, 0, 0, help_topic::kDateFormatList);
    if (chosen < 0)
        return kCodeEditEsc;
    if (chosen < kDateFormatChoices) {
        // All kDateFormatCodeUnits units go into the code, so the remains of a longer old format
        // must be cleared first.
        format.fill(0);
        bytesToWstr(getDateFormatChoice(chosen), format.data(), kDateFormatCodeUnits + 1);
    } else {
        // The prompt starts from the format last typed when the code is new, otherwise from the
        // code's own format, even one from the list. A code with an empty format starts from the
        // first list entry.
        WideLine start{};
        if (isNew)
            copyCodeText(start, g_codeEditors.userDateFormat.data(), kDateFormatCodeUnits);
        else if (format[0])
            start = format;
        else
            bytesToWstr(getDateFormatChoice(0), start.data(), kDateFormatCodeUnits + 1);
        if (!askUserDateFormat(start.data(), format))
            return kCodeEditEsc;
        // An answer typed while changing an existing code is remembered as well. The last element
        // is left out of the copy and stays 0, which ends the text.
        std::copy_n(format.begin(), kDateFormatCodeUnits, g_codeEditors.userDateFormat.begin());
    }
    return putRenumberAndRefresh(kCodeDateFormat, isNew, format.data(), kDateFormatCodeUnits);
}

// Inserts only; there is no way to change such a code here. It is stored as kCodeDate, not as the
// kCodeDateFormat that editDateFormat looks for.
int insFileNameCode() {
    const int chosen =
        runChoiceMenu("파일이름 형식"_jh, {"filename.qel", "/home/filename.qel"}, 0, help_topic::kFileNameCode);
    if (chosen < 0)
        return kCodeEditEsc;
    // "9" shows the file name, "89" the directory before it.
    const TextCode units[2] = {static_cast<TextCode>(chosen == 0 ? '9' : '8'),
                               static_cast<TextCode>(chosen == 0 ? 0 : '9')};
    return putRenumberAndRefresh(kCodeDate, true, units, 2);
}

// The kind passed in matters for a new code only; for an existing one it is replaced by the kind
// stored in the code.
int editNewNumber(int kind, bool isNew) {
    int16_t number = 1;
    if (!isNew) {
        if (isCursorNotOnCode(kCodeNewNumber, -1))
            return kCodeEditNothing;
        kind = cursorCode()[1];
        // Limited before narrowing, so a unit above 32767 cannot turn into a negative number.
        number = static_cast<int16_t>(std::min<int>(cursorCode()[2], kMaxNewPageNumber));
    }
    // The kind may come from the caller or from the document, and it is about to index
    // kNumberKindNames.
    if (kind < 0 || kind >= kNumberKinds)
        return kCodeEditNothing;
    char label[64];
    std::snprintf(label, sizeof label, "새로 시작할 %s 번호는"_jh, kNumberKindNames[kind]);
    // Pages may restart at up to 10000, the other kinds at up to 5000.
    const int maximum = kind == kNumPage ? kMaxNewPageNumber : kMaxNewNumber;
    if (promptInt(label, 0, 0, &number, 1, maximum, help_topic::kNewNumber) == kKeyEscape)
        return kCodeEditEsc;
    const TextCode units[2] = {static_cast<TextCode>(kind), static_cast<TextCode>(number)};
    return putRenumberAndRefresh(kCodeNewNumber, isNew, units, 2);
}

// Stores three units whatever the answer, and cuts a longer one after the third character.
int editOverlapChars(bool isNew) {
    WideLine typed{};
    if (!isNew) {
        if (isCursorNotOnCode(kCodeOverlap, -1))
            return kCodeEditNothing;
        copyCodeText(typed, cursorCode() + 1, kOverlapCodeChars);
    }
    if (promptInput("겹쳐 쓸 글자는? (2-3 글자)"_jh, kEditWide, kOverlapPromptWidth, typed.data(), 0, 0,
                    help_topic::kOverlapChars) == kKeyEscape)
        return kCodeEditEsc;
    // An empty answer or a single character ends here without an error and leaves the document
    // unchanged.
    if (getWstrLen(typed.data()) < 2)
        return kCodeEditNothing;
    // With two characters typed[2] is the closing 0, so "AB" is stored as A, B, 0, and
    // copyCodeText stops at that 0 when the code is edited again.
    TextCode units[kOverlapCodeChars] = {typed[0], typed[1], typed[2]};
    return putAndRefresh(kCodeOverlap, isNew, units, kOverlapCodeChars);
}

// The code holds two fields of 60 units: the first word at units 1 to 60, the second from unit 61.
// For a new mark the word at the cursor is the first word's default, and it is kept in word to be
// compared with the answer.
int editIndexMark(bool isNew) {
    WideLine first{};
    WideLine second{};
    TextCode word[kCursorWordChars + 1] = {};
    if (isNew) {
        copyWordAtCursor(word);
        copyCodeText(first, word, kCursorWordChars);
    } else {
        if (isCursorNotOnCode(kCodeIndexMark, -1))
            return kCodeEditNothing;
        copyCodeText(first, cursorCode() + 1, kIndexWordUnits - 1);
        // Skips the code unit and the whole first field, whatever the length of the first word.
        copyCodeText(second, cursorCode() + 1 + kIndexWordUnits, kIndexWordUnits - 1);
    }
    if (promptInput("첫 번째 낱말은?"_jh, kEditWide, kIndexPromptWidth, first.data(), 0, 0,
                    help_topic::kIndexFirstWord) == kKeyEscape)
        return kCodeEditEsc;
    // A first word other than the word at the cursor makes that word the second word's default.
    if (isNew && compareWstr(first.data(), word) != 0)
        copyCodeText(second, word, kCursorWordChars);
    if (promptInput("두 번째 낱말은?"_jh, kEditWide, kIndexPromptWidth, second.data(), 0, 0,
                    help_topic::kIndexSecondWord) == kKeyEscape)
        return kCodeEditEsc;
    // Tested after both prompts: without a first word there is no entry, while the second may stay
    // empty.
    if (!first[0])
        return kCodeEditNothing;
    std::array<TextCode, 2 * kIndexWordUnits> units{};
    // Copies 59 units into each field, so units 59 and 119 of the array keep the 0 that ends a
    // full-length word.
    std::copy_n(first.begin(), kIndexWordUnits - 1, units.begin());
    std::copy_n(second.begin(), kIndexWordUnits - 1, units.begin() + kIndexWordUnits);
    return putAndRefresh(kCodeIndexMark, isNew, units.data(), static_cast<int>(units.size()));
}

// Asks nothing and inserts only; the kind is stored as given, without a range check, so the caller
// must pass a valid one.
int insContentsMark(int kind) {
    const TextCode unit = static_cast<TextCode>(kind);
    return putAndRefresh(kCodeContentsMark, true, &unit, 1);
}

// The name is edited as bytes and packed into units by setMergeFieldName, the counterpart of the
// getMergeFieldName call that fills the prompt.
int editMergeField(bool isNew) {
    ByteLine name{};
    if (!isNew) {
        if (isCursorNotOnCode(kCodeMergeField, -1))
            return kCodeEditNothing;
        getMergeFieldName(cursorCode(), name.data());
    }
    if (promptInput("필드 이름(번호)은?"_jh, kEditBytes, kFieldPromptWidth, name.data(), 0, 0,
                    help_topic::kMergeFieldName) == kKeyEscape)
        return kCodeEditEsc;
    // Tested before the code is built, so a refused name leaves the document as it was; the result
    // is kCodeEditNothing, with the error telling the reason.
    if (!isValidFieldName(name.data())) {
        setError(kErrBadFieldName);
        return kCodeEditNothing;
    }
    // setMergeFieldName gets a whole code, with the code unit in front, while putCodeAtCursor
    // takes the units after it. Hence the extra element here and the data() + 1 below.
    std::array<TextCode, 1 + kMergeNameUnits> code{};
    setMergeFieldName(code.data(), name.data());
    return putAndRefresh(kCodeMergeField, isNew, code.data() + 1, kMergeNameUnits);
}

} // namespace qel
