/*
 * Turns the user's answers in dialogs into a search and runs it over the text; it also moves the
 * cursor to a line or page by number. A command's settings are gathered in g_searchState: mode,
 * strings and options first, then the shape conditions, then applySearchOptions, and last
 * runSearch, which relies on those steps having been done. From there a plain search makes one
 * findNext call, while a replace walks from match to match in replaceLoop. The cursor and the
 * block in g_editState carry the position between the steps, so their order matters.
 */
#include "ui/search/search_commands.h"

#include "base/byte_text.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/wide_string.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_node.h"
#include "core/search.h"
#include "render/view_services.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/status_line.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

constexpr int kFormWidth = 520;
constexpr int kFormRowHeight = 28;
constexpr int kFormLabelX = 8;
constexpr int kFormFieldX = 104;
constexpr int kOptionsPromptCells = 50;
const char* const kOptionsHint = "< G B W U N A ? H S 숫자 >"_jh;

// The list of codes to find: every code name, then any code.
constexpr int kCodeListItems = kCtrlCodeNameCount + 1;
// Bytes per list entry, ending zero included: entry 3 starts at byte 48, and a name longer than 15
// bytes is cut.
constexpr int kCodeListStride = 16;
// One per program: the code list opens at the code chosen last, in either window.
int g_codeListCurrent = 0;

// Copies at most the options' length and ends the copy; `to` has room for it.
void copyOptionText(char* to, const char* from) {
    // The length is bounded because the source may be longer than an options text, as the 50-byte
    // prompt buffer can be; `to` needs kSearchOptionsMax + 1 bytes.
    const std::size_t n = strnlen(from, kSearchOptionsMax);
    std::memcpy(to, from, n);
    to[n] = 0;
}

bool isReplaceMode(int mode) {
    return mode == kQuickReplaceMode || mode == kReplaceMode;
}

// Runs the condition dialog and, for a replace, the new shape; false on Esc.
bool askShapeConditions(int mode) {
    SearchState& s = g_searchState;
    if (charShapeDlg("찾는 글자모양"_jh, s.findShape, 1) == 0)
        return false;
    if (mode != kReplaceMode)
        return true;
    // Answer 2 from the second dialog leads back to the first, so the user can go between the two;
    // 0 cancels, and any other answer accepts both shapes.
    for (;;) {
        const int answer = charShapeDlg("새 글자모양"_jh, s.newShape, 2);
        if (answer != 2)
            return answer != 0;
        if (charShapeDlg("찾는 글자모양"_jh, s.findShape, 1) == 0)
            return false;
    }
}

// The options prompt of a code search; false on Esc.
bool askCodeSearchOptions(std::array<char, kSearchOptionsMax + 1>& options) {
    // The prompt edits a copy that starts with the last options, so Esc leaves those in
    // g_searchState as they were.
    std::array<char, kOptionsPromptCells + 1> text{};
    copyOptionText(text.data(), g_searchState.options.data());
    if (promptInput("선택사항은? < G B W U N A ? H S 숫자 >"_jh, kEditBytes, kOptionsPromptCells, text.data(), 0, 0,
                    help_topic::kSearchOptions) == kKeyEscape)
        return false;
    options.fill(0);
    copyOptionText(options.data(), text.data());
    upperStr(options.data());
    return true;
}

// Each answer is held in a local until the last prompt is accepted, so Esc at any of them keeps
// the previous search whole. The list position remembered by chooseCodeToFind is the exception: it
// moves as soon as a code is chosen.
bool setupCodeSearch() {
    const int key = chooseCodeToFind();
    if (key < 0)
        return false;
    SearchState& s = g_searchState;
    int style = s.codeStyle;
    if (key == kStyleParaEndKey) {
        style = chooseDocStyle("찾을 스타일은?"_jh, help_topic::kFindStyle, s.codeStyle);
        if (style < 0)
            return false;
    }
    std::array<char, kSearchOptionsMax + 1> options{};
    if (!askCodeSearchOptions(options))
        return false;
    s.mode = kCodeFindMode;
    s.codeKey = key;
    s.codeStyle = style;
    s.findStr.fill(0);
    // Any code is "found" by matchAtPos alone; the first unit of a code holds its number.
    s.findStr[0] = static_cast<TextCode>(key == kAnyCodeKey ? 1 : key & 0xFF);
    // A length of 1 is needed even for any code, since setupSearch and runSearch refuse a search
    // whose findLength is 0.
    s.findLength = 1;
    s.options = options;
    return true;
}

// Steps 1-6 of setting up; true when a search was set up (and run).
bool setupSearch(int mode) {
    SearchState& s = g_searchState;
    if (mode == kCodeFindMode) {
        if (!setupCodeSearch())
            return false;
    } else if (mode == kQuietFindMode) {
        // No dialog here: the string already in findStr is searched for, under the ordinary find
        // mode and with fixed options in place of the user's last ones.
        s.mode = kFindMode;
        s.options.fill(0);
        std::strcpy(s.options.data(), "GUH");
    } else {
        // Has to come before the dialog, which offers the contents of findStr as its starting
        // text.
        clearCodeFindStr();
        if (!findReplaceDlg(mode))
            return false;
    }
    // findReplaceDlg accepts an empty string, so the case of nothing to find is turned away here.
    if (s.findLength <= 0)
        return false;
    // Conditions of an earlier search must not carry over into one without the 'A' option, so both
    // are emptied before the user may be asked for new ones.
    resetShapeCond(s.findShape);
    resetShapeCond(s.newShape);
    // The test for a capital 'A' works on lower-case input too, because the dialog has already put
    // the options in upper case. In a code search the letter does not open the shape dialogs.
    if (s.mode != kCodeFindMode && std::strchr(s.options.data(), 'A') && !askShapeConditions(s.mode))
        return false;
    applySearchOptions(s);
    s.bookmarkSearch = false;
    runSearch(false);
    return true;
}

// While the question is asked, the match stands in view marked the way a block is; a block the
// user marked comes back afterwards.
class MatchMark {
public:
    // The user's block is copied by the initialiser before the body overwrites it. The repaint is
    // done at once, since the caller then waits for a key.
    MatchMark(ParaNode* para, int at, int length) : m_kept(g_editState) {
        EditState& e = g_editState;
        scrollToCursor();
        e.blockMode = kBlockOrdinary;
        e.blockStartPara = e.blockEndPara = para;
        e.blockStartIndex = at;
        // The end lies one past the match, held to the paragraph's last index: 3 codes at index 7
        // in a paragraph of 10 give min(10, 9) = 9.
        e.blockEndIndex = std::min(at + length, para->length - 1);
        invalidateView(kRepaintView, nullptr, 0);
        repaintView(false);
    }
    // Puts the block back before any replacing is done, so replaceLoop can correct the end of the
    // user's block and not that of the mark. The view is just invalidated; painting is left to a
    // later repaint, such as that of the next mark.
    ~MatchMark() {
        EditState& e = g_editState;
        e.blockMode = m_kept.blockMode;
        e.blockStartPara = m_kept.blockStartPara;
        e.blockStartIndex = m_kept.blockStartIndex;
        e.blockEndPara = m_kept.blockEndPara;
        e.blockEndIndex = m_kept.blockEndIndex;
        invalidateView(kRepaintView, nullptr, 0);
    }
    // A copy would restore the block a second time when destroyed, perhaps over later changes to
    // it.
    MatchMark(const MatchMark&) = delete;
    MatchMark& operator=(const MatchMark&) = delete;

private:
    // Holds the block fields alone, so the scrolling done to show the match is not undone.
    struct Kept {
        explicit Kept(const EditState& e)
            : blockMode(e.blockMode), blockStartPara(e.blockStartPara), blockStartIndex(e.blockStartIndex),
              blockEndPara(e.blockEndPara), blockEndIndex(e.blockEndIndex) {}
        uint8_t blockMode;
        ParaNode* blockStartPara;
        int blockStartIndex;
        ParaNode* blockEndPara;
        int blockEndIndex;
    } m_kept;
};

// Y, N, A or Esc at the status line's question about the match of `length` codes at the cursor.
KeyCode askReplaceHere(int length) {
    KeyCode key = 0;
    {
        const MatchMark mark(g_editState.cursorPara, g_editState.cursorIndex, length);
        // The position field names the match the question is about; the line is otherwise drawn
        // again only after the question, and would still name the place the search started from.
        redrawStatusPos();
        drawStatusRight(" 바꿀까요? [Yes/No/All] "_jh);
        pushHelpTopic(help_topic::kReplaceAsk);
        for (;;) {
            key = waitKey();
            // Extended key codes lie outside the ASCII range and are kept from toupper, which is
            // defined only for unsigned char values and EOF.
            if (key > 0 && key < 128)
                key = std::toupper(key);
            if (key == 'Y' || key == 'N' || key == 'A' || key == kKeyEscape)
                break;
        }
        popHelpTopic();
    }
    // Once the match is no longer marked: the line names no block the user did not mark.
    drawStatusLine();
    return key;
}

// Esc typed while replacing without asking; other keys stay for later.
bool isEscTyped() {
    // Asking first keeps getKey from being called with no key there, so the replacing goes on
    // without waiting.
    if (!isKeyPending())
        return false;
    const KeyCode key = getKey(0, 0, 0);
    if (key == kKeyEscape)
        return true;
    ungetKey(key);
    return false;
}

// The cursor's line counted over the whole text, from 1; the total in `total`.
int countTextLines(int* total) {
    const EditState& edit = g_editState;
    int lines = 0, cursorLine = 1;
    const ParaNode* para = edit.curText;
    do {
        if (para == edit.cursorPara)
            cursorLine = lines + edit.cursorLine + 1;
        lines += std::max<int>(para->lineCount, 1);
        para = para->next;
    } while (para != edit.curText);
    *total = lines;
    return cursorLine;
}

} // namespace

void resetSearchCommands() {
    g_codeListCurrent = 0;
}

// A search given up halfway may have left shape conditions behind; they are emptied so that a
// later run from g_searchState does not pick them up.
void findReplaceCmd(int mode) {
    if (!setupSearch(mode)) {
        resetShapeCond(g_searchState.findShape);
        resetShapeCond(g_searchState.newShape);
    }
}

// The form works on local copies, and g_searchState is written only after Return. The zero-filled
// arrays also supply the ending zeros that the copied strings need.
bool findReplaceDlg(int mode) {
    SearchState& s = g_searchState;
    const bool replacing = isReplaceMode(mode);
    const bool withOptions = mode == kFindMode || mode == kReplaceMode;
    std::array<TextCode, kEditLineCodes> findText{};
    std::array<TextCode, kEditLineCodes> replaceText{};
    std::array<char, kEditLineCodes> options{};
    copyCodes(findText.data(), s.findStr.data(), s.findLength);
    copyCodes(replaceText.data(), s.replaceStr.data(), s.replaceLength);
    copyOptionText(options.data(), s.options.data());

    std::array<FormField, 3> fields{};
    int count = 0;
    const int16_t findTopic = replacing ? help_topic::kReplaceString : help_topic::kFindString;
    fields[static_cast<std::size_t>(count++)] = {"찾는 문자열"_jh, kEditWide, 0, kSearchStrMax, 0,
                                                 findText.data(),  findTopic};
    if (replacing)
        fields[static_cast<std::size_t>(count++)] = {
            "바꿀 문자열"_jh, kEditWide, 0, kSearchStrMax, 0, replaceText.data(), help_topic::kReplaceString};
    if (withOptions)
        fields[static_cast<std::size_t>(count++)] = {
            "  선택 사항"_jh, kEditBytes, 0, kSearchOptionsMax, 0, options.data(), help_topic::kSearchOptions};

    // The hint line takes the bottom of the box, so rows with it are closer together.
    const int rowStep = withOptions ? 24 : kFormRowHeight;
    // With options the rows of a replace stand at 22, 46 and 70 in a box 112 high, which leaves
    // the hint its place below them.
    for (int i = 0; i < count; ++i)
        fields[static_cast<std::size_t>(i)].y = static_cast<int16_t>(22 + rowStep * i);
    openTitledPopup(0, 0, kFormWidth, kFormRowHeight * (count + 1), replacing ? "바꾸기"_jh : "찾기"_jh,
                    withOptions ? kOptionsHint : nullptr);
    const KeyCode key = runFieldForm(fields.data(), kFormLabelX, kFormFieldX, count, nullptr, -1);
    // Closed before the key is looked at, so that cancelling takes the box down too.
    closePopup();
    if (key != kKeyReturn)
        return false;

    s.mode = mode;
    s.findLength = std::min(getWstrLen(findText.data()), kSearchStrMax);
    s.findStr.fill(0);
    copyCodes(s.findStr.data(), findText.data(), s.findLength);
    // A plain find leaves the replacement text alone, and the next replace dialog offers it again.
    // An empty replacement is accepted, with length 0.
    if (replacing) {
        s.replaceLength = std::min(getWstrLen(replaceText.data()), kSearchStrMax);
        s.replaceStr.fill(0);
        copyCodes(s.replaceStr.data(), replaceText.data(), s.replaceLength);
    }
    s.options.fill(0);
    // Modes without an options field get a fixed set, which also becomes the starting text of the
    // next dialog that has one.
    copyOptionText(s.options.data(), withOptions ? options.data() : "SU");
    upperStr(s.options.data());
    return true;
}

int chooseCodeToFind() {
    std::array<char, kCodeListItems * kCodeListStride> items{};
    for (int i = 0; i < kCodeListItems; ++i) {
        // The paragraph end has no name of its own in the code names.
        const char* name = i == kCtrlCodeNameCount ? "조판부호들"_jh
                           : CtrlCodeNames[static_cast<std::size_t>(i)].name[0]
                               ? CtrlCodeNames[static_cast<std::size_t>(i)].name
                               : "문단끝"_jh;
        std::snprintf(&items[static_cast<std::size_t>(i * kCodeListStride)], kCodeListStride, "%s", name);
    }
    MenuDesc list;
    list.title = "찾는 조판문자"_jh;
    list.items = items.data();
    list.columns = 3;
    list.rows = 16;
    list.itemWidth = 13;
    list.stride = kCodeListStride;
    // The index of the last entry, not a count; that entry, one past the code names, stands for
    // any code.
    list.last = kCodeListItems - 1;
    list.current = static_cast<int16_t>(g_codeListCurrent);
    list.flags = kMenuOwnBox;
    list.helpTopic = help_topic::kCodeToFind;
    const int chosen = runMenu(list);
    // Cancelling returns before the position is stored, so the list opens next time at the last
    // real choice.
    if (chosen < 0)
        return -1;
    g_codeListCurrent = chosen;
    return chosen == kCtrlCodeNameCount ? kAnyCodeKey : CtrlCodeNames[static_cast<std::size_t>(chosen)].key;
}

void runSearch(bool stepFirst) {
    SearchState& s = g_searchState;
    EditState& edit = g_editState;
    if (s.findLength <= 0 || !edit.curText)
        return;
    // The position and fromStart are taken now because moveToSearchStart may move the cursor and
    // the flag is cleared before it is tested below.
    ParaNode* const oldPara = edit.cursorPara;
    const int oldIndex = edit.cursorIndex;
    const bool fromStart = s.fromStart;
    moveToSearchStart(stepFirst);
    if (isReplaceMode(s.mode)) {
        drawStatusRight(" 바꾸기... "_jh);
        replaceLoop();
        // Starting from the text's beginning and replacing without questions hold for one run: the
        // next one goes from the cursor and asks again, unless set otherwise.
        s.fromStart = false;
        s.ask = true;
        drawStatusLine();
        return;
    }
    drawStatusRight(" 찾기... "_jh);
    s.searching = true;
    const bool found = findNext(s.count);
    s.searching = false;
    s.fromStart = false;
    // Nothing found from the start of the text: the cursor goes back where it was.
    if (!found && fromStart && edit.cursorPara == edit.curText && edit.cursorIndex == 0)
        setCursor(oldPara, oldIndex);
    drawStatusLine();
}

void findAgainReverse() {
    // The new direction stays in g_searchState, so using this command twice in a row searches one
    // way and then back.
    g_searchState.direction = -g_searchState.direction;
    runSearch(true);
}

// Replaces matches one by one from the cursor and returns how many were changed. Each round has
// findNext put the cursor on a match, may ask about it, replaces it and sets the cursor where the
// next search begins. It ends when no match is left, on Esc, on a failed replacement, at the
// requested count, or at the start of the text when going backwards.
int replaceLoop() {
    SearchState& s = g_searchState;
    EditState& edit = g_editState;
    const bool inBlock = edit.blockMode != kBlockNone && g_docWindows.editCtx == kEditMainText;
    // A block in the main text overrides the chosen start and direction: the walk goes forward
    // from the block's start.
    if (inBlock) {
        setCursor(edit.blockStartPara, edit.blockStartIndex);
        s.fromStart = true;
        s.direction = 1;
    }
    if (s.mode == kQuickReplaceMode)
        s.fromStart = true;
    // Null when the new shape sets nothing, which tells replaceAtCursor that there is no shape to
    // apply.
    const CharShapeCond* newShape =
        s.newShape.onBits || s.newShape.offBits || getShapeCondFlags(s.newShape) ? &s.newShape : nullptr;
    bool asking = s.ask, escaped = false, anyMet = false;
    int replaced = 0;
    while (findNext(1)) {
        anyMet = true;
        ParaNode* para = edit.cursorPara;
        const int at = edit.cursorIndex;
        KeyCode answer = 'Y';
        if (asking) {
            answer = askReplaceHere(s.findLength);
            if (answer == kKeyEscape) {
                escaped = true;
                break;
            }
            if (answer == 'A')
                asking = false;
        }
        // After N the search goes on behind the untouched match.
        int next = at + s.findLength;
        if (answer != 'N') {
            int change = 0;
            if (!replaceAtCursor(s.findLength, s.replaceLength, s.replaceStr.data(), newShape, &change))
                break;
            ++replaced;
            // The block's end index has to follow the text when its own paragraph grows or
            // shrinks: a change of 2 moves an end at 10 to 12. Replacements in earlier paragraphs
            // do not shift it.
            if (inBlock && para == edit.blockEndPara)
                edit.blockEndIndex += change;
            relayoutPara(para, findLineOfIndex(para, at));
            // Continuing behind the inserted text keeps it from being searched itself; replacing
            // "a" by "aa" would otherwise never end. A match at 10 replaced by 5 codes continues
            // at 15.
            next = at + s.replaceLength;
        }
        if (isEscTyped()) {
            escaped = true;
            break;
        }
        // The count is of replacements made, so matches answered with N do not use it up.
        if (s.countGiven && replaced >= s.count)
            break;
        if (s.direction < 0) {
            // Going backwards, the search resumes one character left of the match; at the very
            // start of the text there is none, and the walk ends.
            setCursor(para, at);
            if (at == 0 && para == edit.curText)
                break;
            moveCharLeft();
        } else {
            setCursor(para, next);
        }
    }
    // Running out of matches after replacing some is no failure, whether the walk began at the
    // text's start or at the cursor.
    const bool countReached = s.countGiven && replaced >= s.count;
    // For a walk from the text's start, one match met is enough to clear the error, even if the
    // user answered N to it.
    if (g_errorState.code == kErrNotFound && (escaped || replaced > 0 || (s.fromStart ? anyMet : countReached)))
        setError(kErrNone);
    if (inBlock)
        setCursor(edit.blockEndPara, edit.blockEndIndex);
    // Announced only when the run ended without questions, whether from the outset or after the
    // answer A; someone who answered each question has seen the replacements.
    if (!asking && replaced > 0) {
        // The view shows the replaced text before the count is announced over it.
        refreshDocView();
        repaintView(false);
        char message[64];
        std::snprintf(message, sizeof message, "바꾸기를 %d번 했습니다."_jh, replaced);
        msgBox(message, -1, -1, -1);
    }
    return replaced;
}

void gotoLineCmd() {
    if (!g_editState.curText)
        return;
    int total = 0;
    const int current = countTextLines(&total);
    // The prompt works on a 16-bit number, so lines past 32767 cannot be asked for, and a cursor
    // beyond that is offered as 32767.
    total = std::min(total, 0x7FFF);
    int16_t line = static_cast<int16_t>(std::min(current, total));
    if (promptInt("찾아갈 줄은"_jh, 0, 0, &line, 1, total, help_topic::kGotoLine) != kKeyReturn)
        return;
    int left = line - 1;
    ParaNode* para = g_editState.curText;
    for (;;) {
        const int lines = std::max<int>(para->lineCount, 1);
        // The last paragraph takes whatever is left, which ends the walk around the ring; n is
        // then held to its last line.
        if (left < lines || para->next == g_editState.curText) {
            const int n = std::min(left, lines - 1);
            setCursor(para, para->lineCount ? getLineRec(para, n)->start : 0);
            g_editState.scrollReq |= kScrollCursorSet;
            return;
        }
        left -= lines;
        para = para->next;
    }
}

void gotoPageCmd() {
    EditState& edit = g_editState;
    if (!edit.curText)
        return;
    // Pending pagination is run first because the range offered and the page looked for both come
    // from the page table.
    if (edit.pagination.pending)
        paginateUpTo(-1, false);
    const PageRec* pages = getPageTable();
    const int last = edit.pagination.pagesDone;
    // The numbers need not rise from page to page, so the lowest and highest are looked for over
    // the whole table; pagesDone is used as the last valid index.
    int low = pages[0].pageNumber, high = pages[0].pageNumber;
    for (int i = 1; i <= last; ++i) {
        low = std::min<int>(low, pages[i].pageNumber);
        high = std::max<int>(high, pages[i].pageNumber);
    }
    const int current = std::clamp(cursorPageIdx(), 0, last);
    int16_t number = pages[current].pageNumber;
    if (promptInt("찾아갈 쪽은"_jh, 0, 0, &number, low, high, help_topic::kGotoPage) != kKeyReturn)
        return;
    // Starts behind the current page and comes to it last, so repeating the command steps through
    // pages that share a number. With last = 5 and current = 2 the order is 3, 4, 5, 0, 1, 2. A
    // number in the range that no page bears leaves the cursor where it is.
    for (int k = 1; k <= last + 1; ++k) {
        const int page = (current + k) % (last + 1);
        if (pages[page].pageNumber == number) {
            gotoPageIdx(page);
            return;
        }
    }
}

} // namespace qel
