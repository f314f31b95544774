/*
 * Edits text outside plain typing: glossary insertion, letter case and copied shapes. Glossary
 * text, from the list or by abbreviation, goes in through replStrAtCursor, which replaces units,
 * lays the paragraph out again and moves the cursor. Block commands walk paragraphs with
 * forEachBlockPara and then mark pages from dirtyStart; those working on single characters take
 * their range from getBlockSpan. Used glossary entries stay packed at the front of
 * g_macroGlossary, and changes to it set glossaryChanged. Shape copy needs two calls of
 * shapeCopyCmd: one stores the shapes in g_shapeCopy, a later one applies them to a block.
 */
#include "edit/text_tools.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/macro_glossary.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "ui/files/choice_menu.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kGlossaryTextCodes = 49;
constexpr int kGlossaryListRows = 10;
constexpr int kGlossaryListWidth = 55;
constexpr int kAbbreviationCells = 4; // two full-width characters

bool isAsciiLetter(TextCode code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

TextCode toUpper(TextCode code) {
    return code >= 'a' && code <= 'z' ? static_cast<TextCode>(code - 32) : code;
}

TextCode toLower(TextCode code) {
    return code >= 'A' && code <= 'Z' ? static_cast<TextCode>(code + 32) : code;
}

int textLength(const TextCode* text) {
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// The part [from, to) of a paragraph the marked block covers; a block ending just before the end
// code of the text's last paragraph takes the end code too.
void getBlockSpan(const ParaNode* para, int* from, int* to) {
    const EditState& state = g_editState;
    *from = para == state.blockStartPara ? state.blockStartIndex : 0;
    *to = para == state.blockEndPara ? state.blockEndIndex : para->length - 1;
    // In a last paragraph of length 6 the end code is unit 5, so a range ending at 5 is stretched
    // to 6.
    if (para == state.blockEndPara && para->next == state.curText && *to == para->length - 1)
        *to = para->length;
}

// Each paragraph of the marked block, or the cursor's when none is marked.
template <class Visit>
void forEachBlockPara(Visit visit) {
    const EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara) {
        if (state.cursorPara)
            visit(state.cursorPara);
        return;
    }
    // A next equal to curText means the last paragraph. The end is tested after the visit, so a
    // visitor must leave its paragraph in the list with a valid next.
    for (ParaNode* para = state.blockStartPara;; para = para->next) {
        visit(para);
        if (para == state.blockEndPara || para->next == state.curText || g_errorState.code != kErrNone)
            break;
    }
}

ParaNode* dirtyStart() {
    const EditState& state = g_editState;
    // Must name the first paragraph forEachBlockPara visits, so both use the same test for a
    // missing block.
    return state.blockMode != kBlockNone && state.blockStartPara ? state.blockStartPara : state.cursorPara;
}

// Whether the 1 or 2 codes of the abbreviation end right before `at`; its start when they do.
int matchAbbreviation(const ParaNode* para, int at, const GlossaryEntry& entry) {
    int count = entry.abbreviation[1] ? 2 : entry.abbreviation[0] ? 1 : 0;
    if (count == 0)
        return -1;
    // Compares from the last code back. For the abbreviation AB and at = 5, unit 4 must be B and
    // unit 3 must be A, and 3 is returned.
    int index = at;
    for (int k = count - 1; k >= 0; --k) {
        if (index <= 0)
            return -1;
        index = getPrevCharIndex(paraText(para), index);
        if (paraText(para)[index] != entry.abbreviation[static_cast<std::size_t>(k)])
            return -1;
    }
    return index;
}

bool expandAbbreviation() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return false;
    // The cursor itself is tried first, then the place one character earlier; -1 rules out the
    // second try at the paragraph's start.
    int ends[2] = {state.cursorIndex, state.cursorIndex > 0 ? getPrevCharIndex(paraText(para), state.cursorIndex) : -1};
    for (int end : ends) {
        if (end <= 0)
            continue;
        // The first match wins. New entries go in at the front, so of two with the same
        // abbreviation the one added later is used.
        for (const GlossaryEntry& entry : g_macroGlossary.glossary) {
            int start = matchAbbreviation(para, end, entry);
            if (start < 0)
                continue;
            // replStrAtCursor works from the cursor. With the cursor at 5 and the match in units 2
            // and 3, end is 4 and n is 2, so the character in unit 4 stays.
            setCursor(para, start);
            return replStrAtCursor(entry.text.data(), end - start) == 1;
        }
    }
    return false;
}

// The count can serve as the list's length because additions go in at the front and deletions
// close the gap, leaving no empty entry between used ones.
int usedGlossaryEntries() {
    const auto& entries = g_macroGlossary.glossary;
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const GlossaryEntry& e) { return e.abbreviation[0] != 0; }));
}

// Del: the entries after it move up one place and an empty entry ends the glossary.
void deleteGlossaryEntry(int index) {
    auto& entries = g_macroGlossary.glossary;
    std::move(entries.begin() + index + 1, entries.end(), entries.begin() + index);
    entries.back() = GlossaryEntry{};
    g_macroGlossary.glossaryChanged = true;
}

// Asks one part of an entry in the line-editor prompt, starting from its old codes; false when
// the prompt is left with Esc. An answer without codes or with more than the part holds is
// refused with the bell, and the part keeps its old codes.
template <std::size_t N>
bool askGlossaryPart(const char* prompt, int cells, std::array<TextCode, N>& part) {
    static_assert(N <= kEditLineCodes);
    TextCode typed[kEditLineCodes] = {};
    std::copy(part.begin(), part.end(), typed);
    if (promptInput(prompt, kEditWide, cells, typed, 0, 0, help_topic::kGlossaryList) != kKeyReturn)
        return false;
    const int length = textLength(typed);
    // One place must stay free for the closing 0. The prompt's cell limit does not ensure that: 4
    // cells hold two full-width characters but four half-width ones.
    if (length == 0 || length >= static_cast<int>(N)) {
        ringBell(0);
        return true;
    }
    // Without the clearing, a shorter answer would keep old codes behind it, and matchAbbreviation
    // would look for two characters instead of one.
    part.fill(0);
    std::copy_n(typed, length, part.begin());
    return true;
}

// "+": the entry's abbreviation (one or two characters) and text are asked in turn; Esc in either
// prompt leaves the entry as it was.
void editGlossaryEntry(int index) {
    GlossaryEntry& entry = g_macroGlossary.glossary[static_cast<std::size_t>(index)];
    // Both prompts work on a copy, so Esc in the second also drops the answer to the first.
    GlossaryEntry edited = entry;
    if (!askGlossaryPart("상용구 줄임말은?"_jh, kAbbreviationCells, edited.abbreviation) ||
        !askGlossaryPart("상용구 내용은?"_jh, kEditMaxCells, edited.text))
        return;
    if (edited.abbreviation == entry.abbreviation && edited.text == entry.text)
        return;
    entry = edited;
    g_macroGlossary.glossaryChanged = true;
}

// The list of entries: Enter puts the chosen entry's text in at the cursor; "+" edits and Del
// deletes the current entry, and the list is shown again on it until the list is empty.
bool runGlossaryList() {
    auto& entries = g_macroGlossary.glossary;
    int current = 0;
    for (;;) {
        const int used = usedGlossaryEntries();
        MenuDesc list;
        list.title = "상용구 내용"_jh;
        list.helpLine = "+ 고치기  Del 지우기  Enter 본문으로"_jh;
        list.items = entries.data();
        list.stride = sizeof(GlossaryEntry);
        list.textKind = kStrWide;
        list.itemWidth = kGlossaryListWidth;
        list.rows = kGlossaryListRows;
        list.last = static_cast<int16_t>(used - 1);
        // The inner max keeps the clamp's bounds in order for an empty glossary. After entry 2 of
        // three is deleted, used is 2 and the current line becomes 1.
        list.current = static_cast<int16_t>(std::clamp(current, 0, std::max(used - 1, 0)));
        list.flags = kMenuOwnBox | kMenuEntryList;
        list.helpTopic = help_topic::kGlossaryList;
        const int chosen = runMenu(list);
        if (chosen >= 0 && chosen < used)
            return replStrAtCursor(entries[static_cast<std::size_t>(chosen)].text.data(), 0) == 1;
        // A deletion is reported as kMenuDeletedBase minus the index: the base itself means entry
        // 0, two below it entry 2.
        if (chosen <= kMenuDeletedBase && kMenuDeletedBase - chosen < used) {
            current = kMenuDeletedBase - chosen;
            deleteGlossaryEntry(current);
            // used was counted before the deletion, so 1 means the glossary is now empty.
            if (used == 1)
                return false;
        } else if (chosen == kMenuKindKey && lastDialogKey() == '+' && list.current < used) {
            current = list.current;
            editGlossaryEntry(current);
        } else {
            return false;
        }
    }
}

} // namespace

int replStrAtCursor(const TextCode* text, int n) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!text || !text[0] || !para)
        return 0;
    const int at = state.cursorIndex;
    int shape;
    if (n < 1) {
        // A negative index means the typing shape is not in the pool yet; if interning fails as
        // well, shape 0 is used.
        shape = state.pendingCharShapeIdx;
        if (shape < 0)
            shape = std::max(internShape(state.pendingCharShape), 0);
    } else {
        // Read before the deletion, while the unit still exists. With the cursor at 3 and n = 2 it
        // is unit 4; the min keeps the index inside the paragraph.
        shape = getCharShapeAt(para, std::min(at + n - 1, para->length - 1));
        DelCodesReq request{para, at, n, false, kOwnerDocument};
        if (!delParaCodes(request))
            return 0;
    }
    const int length = textLength(text);
    if (!insParaBlanks(para, state.cursorLine, at, length, 0))
        return 0;
    std::copy_n(text, length, paraText(para) + at);
    for (int k = 0; k < length; ++k)
        setCharShapeAt(para, at + k, shape);
    relayoutPara(para, 0);
    markPagesDirty(para, 0);
    setDocModified(kDocModified);
    setCursor(para, at + length);
    return 1;
}

bool addBlockToGlossary() {
    const EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara)
        return false;
    const ParaNode* para = state.blockStartPara;
    // A block over several paragraphs gives just the part in its first one, without the end code.
    const int end = para == state.blockEndPara ? state.blockEndIndex : para->length - 1;
    GlossaryEntry entry;
    int count = 0;
    for (int i = state.blockStartIndex; i < end && count < kGlossaryTextCodes;) {
        TextCode code = paraText(para)[i];
        // Control codes are left out, and getCodeLength steps over their data units too, so data
        // is not stored as text.
        if (!isCtrlCode(code))
            entry.text[static_cast<std::size_t>(count++)] = code;
        i += getCodeLength(code);
    }
    if (count == 0)
        return false;
    // The first character doubles as the abbreviation, which also makes usedGlossaryEntries count
    // the entry.
    entry.abbreviation[0] = entry.text[0];
    auto& glossary = g_macroGlossary.glossary;
    // Moves from the back so that no entry is overwritten before it has been copied.
    std::move_backward(glossary.begin(), glossary.end() - 1, glossary.end());
    glossary[0] = entry;
    g_macroGlossary.glossaryChanged = true;
    return true;
}

bool glossaryCmd(KeyCode key) {
    return key == kGlossaryListKey ? runGlossaryList() : expandAbbreviation();
}

bool convertBlockCase(int kind) {
    bool anyChange = false;
    forEachBlockPara([&](ParaNode* para) {
        int from, to;
        getBlockSpan(para, &from, &to);
        // getBlockSpan may include the end code of the last paragraph; conversion stops before it.
        to = std::min(to, para->length - 1);
        TextCode* text = paraText(para);
        bool changed = false;
        // Steps by whole codes, so a data unit of a control code that happens to equal a letter is
        // not changed.
        for (int i = from; i < to; i += getCodeLength(text[i])) {
            TextCode code = text[i];
            if (!isAsciiLetter(code))
                continue;
            TextCode next = code;
            switch (kind) {
            case kCaseUpper:
                next = toUpper(code);
                break;
            case kCaseLower:
                next = toLower(code);
                break;
            case kCaseToggle:
                next = code <= 'Z' ? toLower(code) : toUpper(code);
                break;
            default:
                // A letter after a letter becomes small, others become capitals: "hELLO x2y" gives
                // "Hello X2Y". The unit before the block counts too, so a block starting inside a
                // word begins with a small letter.
                next = i > 0 && isAsciiLetter(text[i - 1]) ? toLower(code) : toUpper(code);
                break;
            }
            if (next != code) {
                text[i] = next;
                changed = true;
            }
        }
        if (changed) {
            anyChange = true;
            setDocModified(kDocModified);
            relayoutPara(para, 0);
        }
    });
    // Pages are marked once after the walk, even when no letter changed, unlike the document's
    // modified mark.
    if (ParaNode* start = dirtyStart())
        markPagesDirty(start, 0);
    return anyChange;
}

void caseConvCmd() {
    // The position in the list is passed on as the kind, so the choices must stay in the order of
    // CaseConvKind.
    int kind = runChoiceMenu("대소문자"_jh, {"대문자로"_jh, "소문자로"_jh, "대<->소"_jh, "첫글자"_jh}, 0,
                             help_topic::kCaseConversion);
    if (kind >= 0)
        convertBlockCase(kind);
}

int askShapeCopyKind() {
    return runChoiceMenu("모양 복사"_jh, {"글자 모양"_jh, "문단 모양"_jh, "모두 복사"_jh}, 0, help_topic::kShapeCopy);
}

void applyCopiedCharShape(int charShape) {
    forEachBlockPara([&](ParaNode* para) {
        int from, to;
        getBlockSpan(para, &from, &to);
        // Without a block the walk falls back to the cursor's paragraph, which must not take the
        // character shape.
        if (g_editState.blockMode == kBlockNone)
            return;
        // A wholly covered paragraph without per-unit shapes needs just its one common shape
        // changed; otherwise the shape is set unit by unit.
        if (from == 0 && to >= para->length - 1 && !paraShapes(para)) {
            para->charShape = static_cast<int16_t>(charShape);
        } else {
            to = std::min(to, static_cast<int>(para->length));
            for (int i = from; i < to; ++i)
                setCharShapeAt(para, i, charShape);
            dropUniformShapes(para);
        }
        setDocModified(kDocModified);
        // Clears the heights that the old shapes gave the lines before the paragraph is laid out
        // again.
        for (int line = 0; line < para->lineCount; ++line)
            getLineRec(para, line)->height = 0;
        relayoutPara(para, 0);
    });
    if (g_editState.cursorPara)
        relayoutPara(g_editState.cursorPara, 0);
    if (ParaNode* start = dirtyStart())
        markPagesDirty(start, 0);
}

void applyCopiedParaShape(int paraShape) {
    forEachBlockPara([&](ParaNode* para) {
        // A paragraph that already has the shape is passed over and does not mark the document as
        // modified.
        if (para->paraShape == paraShape)
            return;
        setParaShape(para, paraShape);
        setDocModified(kDocModified);
        relayoutPara(para, 0);
    });
    if (ParaNode* start = dirtyStart())
        markPagesDirty(start, 0);
}

void shapeCopyCmd() {
    const EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    // Without a block, a call replaces whatever was remembered. With a block but nothing
    // remembered yet, it remembers instead of applying.
    if (state.blockMode == kBlockNone || !g_shapeCopy.remembered) {
        g_shapeCopy.remembered = true;
        g_shapeCopy.charShape = getCharShapeAt(state.cursorPara, state.cursorIndex);
        g_shapeCopy.paraShape = state.cursorPara->paraShape;
        return;
    }
    const int kind = askShapeCopyKind();
    // Choice 2 passes both tests, and -1 for Esc passes neither.
    if (kind == 0 || kind == 2)
        applyCopiedCharShape(g_shapeCopy.charShape);
    if (kind == 1 || kind == 2)
        applyCopiedParaShape(g_shapeCopy.paraShape);
}

} // namespace qel
