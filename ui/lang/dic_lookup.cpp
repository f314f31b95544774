/*
 * Serves one menu with two kinds of browsing. The first three choices open the spelling pane, ask
 * for a word and draw what suggestKoreanTypos finds; the fourth lists the confusable-word entries
 * and compares one of them in a pop-up. Nothing is cached: list rows, the F2 search and the pop-up
 * each read their entries through entryForms, so runConfusList keeps the dictionary open around
 * the whole list. The list's key handler hands the pop-up its place through g_spellCheck.
 */
#include "ui/lang/dic_lookup.h"
#include "ui/lang/word_list_editor.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_engine.h"
#include "lang/word_at_cursor.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/lang/spell_check.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qel {

namespace {

using namespace literals;

constexpr int kMaxItems = 9;
constexpr int kLookUpFieldWidth = 50;
constexpr int kPromptX = 80;
constexpr int kConfusItemCodes = 80;
constexpr int kConfusRows = 10;
constexpr int kConfusColumns = 52;

// The word-comparison pop-up: its size, its place at the spelling prompt, its text rows.
constexpr int kComparisonWidth = 400;
constexpr int kComparisonHeight = 155;
constexpr int kComparisonX = 80;
constexpr int kComparisonAbove = 191;
constexpr int kComparisonMargin = 8;
constexpr int kComparisonText = 384;
constexpr int kComparisonRowHeight = 16;
constexpr int kComparisonFirstRow = 20;

// Counts up to the closing zero, which the text must have; a null pointer counts as empty.
int codeCount(const TextCode* text) {
    int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// What a code takes on the pop-up's rows: Hangul and Hanja are full width.
int codeWidth(TextCode code) {
    return code >= kFirstHanjaCode ? 16 : 8;
}

int textWidth(const std::vector<TextCode>& text) {
    int width = 0;
    for (TextCode c : text)
        width += codeWidth(c);
    return width;
}

// The forms of entry n, its base form first; empty when the entry cannot be read.
std::vector<std::vector<TextCode>> entryForms(int n) {
    std::vector<TextCode> word;
    // The first call has no buffer and just gives the size in bytes. Two bytes or less hold no
    // more than the leading code, so there are no forms; otherwise the second call fills a buffer
    // of that size.
    const int bytes = getWarnDicEntry(n, nullptr, 0, false, word);
    if (bytes <= 2)
        return {};
    std::vector<TextCode> out(static_cast<std::size_t>(bytes / 2));
    word.clear();
    if (getWarnDicEntry(n, out.data(), out.size(), false, word) < 0)
        return {};
    // The high byte of the first code is the number of forms, and each form ends with its own
    // zero. A first code of 0x0200 means two forms, the second starting one past the zero of the
    // first.
    const int forms = out[0] >> 8;
    std::vector<std::vector<TextCode>> result;
    std::size_t at = 1;
    for (int i = 0; i < forms && at < out.size(); ++i) {
        const TextCode* form = out.data() + at;
        const int length = codeCount(form);
        result.emplace_back(form, form + length);
        at += static_cast<std::size_t>(length) + 1;
    }
    return result;
}

// The words a form of entry n is confused with, joined by "/".
std::vector<TextCode> partnersOf(int n, const std::vector<TextCode>& form) {
    // With true as the fourth argument, the form in word goes along to the dictionary. The
    // partners start after the leading code and end at a zero.
    std::vector<TextCode> word = form;
    const int bytes = getWarnDicEntry(n, nullptr, 0, true, word);
    if (bytes <= 2)
        return {};
    std::vector<TextCode> out(static_cast<std::size_t>(bytes / 2));
    if (getWarnDicEntry(n, out.data(), out.size(), true, word) < 0)
        return {};
    return std::vector<TextCode>(out.begin() + 1, out.begin() + 1 + codeCount(out.data() + 1));
}

bool startsWith(const std::vector<TextCode>& form, const TextCode* prefix) {
    // An empty prefix matches any form, so an empty search text stops at the first entry that has
    // one.
    const int n = codeCount(prefix);
    return n <= static_cast<int>(form.size()) && std::equal(prefix, prefix + n, form.begin());
}

// F2: the first entry with a form that begins with the typed text.
int findConfusEntry(int current) {
    if (warnDicWordCount() <= 0)
        return current;
    return findInWordList("찾는 낱말은?"_jh, 40, help_topic::kConfusableFind, current, [](const TextCode* text) {
        const int count = warnDicWordCount();
        for (int n = 0; n < count; ++n) {
            const auto forms = entryForms(n);
            if (std::any_of(forms.begin(), forms.end(), [&](const auto& form) { return startsWith(form, text); }))
                return n;
        }
        return -1;
    });
}

void fmtConfusTitle(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "혼동되는 말 [전체: %4d개]"_jh, warnDicWordCount());
}

// One paragraph of the pop-up, wrapped: the first row from the margin, the others past the form.
void drawComparisonPara(const std::vector<TextCode>& text, int indent, int& row, int lastRow) {
    // The first row has 384 pixels from x 8. With an indent of 48, later rows start at 56, under
    // the colon, and have 384 - 8 - 48 = 328. row runs on from one paragraph to the next, and text
    // past lastRow is not drawn.
    int left = kComparisonMargin;
    int room = kComparisonText;
    std::size_t at = 0;
    while (at < text.size() && row <= lastRow) {
        int width = 0;
        std::size_t end = at;
        std::size_t lastBreak = at;
        while (end < text.size() && width + codeWidth(text[end]) <= room) {
            width += codeWidth(text[end]);
            if (text[end] == '/' || text[end] == ' ')
                lastBreak = end + 1;
            ++end;
        }
        // A row that cuts a word ends after the last "/" or blank instead, when it has one.
        if (end < text.size() && lastBreak > at)
            end = lastBreak;
        // A code wider than the room still gets a row; without this the loop would never advance.
        if (end == at)
            end = at + 1;
        std::vector<TextCode> piece(text.begin() + static_cast<std::ptrdiff_t>(at),
                                    text.begin() + static_cast<std::ptrdiff_t>(end));
        piece.push_back(0);
        drawStrAt(left, left + room - 1, kComparisonFirstRow + kComparisonRowHeight * row, 0, piece.data(), kStrWide);
        ++row;
        at = end;
        left = kComparisonMargin + indent;
        room = kComparisonText - 8 - indent;
    }
}

} // namespace

int runDicLookupMenu() {
    return runFourItemMenu("사전 보기"_jh, {"풀이말"_jh, "이름말"_jh, "들온말"_jh, "혼동되는 말"_jh},
                           help_topic::kDicLookupMenu);
}

void runDicLookupCmd() {
    const int kind = runDicLookupMenu();
    if (kind == kLookUpConfusable)
        runConfusList();
    else if (kind >= 0)
        lookUpWordAtCursor(kind);
}

void lookUpWordAtCursor(int kind) {
    if (!openSpellPane(false))
        return;
    std::array<TextCode, kCursorWordChars + 1> word{};
    copyWordAtCursor(word.data());
    g_spellCheck.paneState = kPaneLookUp;
    std::vector<TextCode> buffer(2048);
    KeyCode key = 0;
    int count = 0;
    // once is false, so this returns only after a key other than Enter, and its list, key and
    // count are not needed.
    runDicLookup(word.data(), key, count, false, kind, buffer);
    g_spellCheck.paneState = kPaneSpelling;
    closeSpellPane();
}

std::span<const TextCode* const> runDicLookup(const TextCode* word, KeyCode& key, int& count, bool once, int kind,
                                              std::vector<TextCode>& buffer) {
    static constexpr int kFlags[] = {1, 2, 4};
    // Kinds 0, 1 and 2 give the flags 1, 2 and 4. The clamp keeps other kinds inside the table, so
    // 3 is taken as 2.
    const int flags = kFlags[std::clamp(kind, 0, 2)];
    TextCode field[kEditLineCodes] = {};
    // The field is filled once, before the loop, so each further question starts from the text
    // entered last.
    std::copy_n(word, std::min(codeCount(word), kLookUpFieldWidth), field);
    count = 0;
    for (;;) {
        key = promptInput("찾는 낱말은?"_jh, kEditWide, kLookUpFieldWidth, field, kPromptX,
                          g_graphics.screen.height - 154, help_topic::kDicLookupWord);
        if (key != kKeyReturn)
            return {};
        clearSpellPane();
        beginSuggestionGrid(true);
        count = 0;
        const auto items = suggestKoreanTypos(field, count, flags, kMaxItems, buffer.data(), buffer.size(),
                                              drawSuggestionItem, pollSuggestionStop);
        g_spellCheck.inLookUp = false;
        // A look-up without items asks again even when once is set.
        if (once && count > 0)
            return items;
    }
}

// --- The confusable words -----------------------------------------------------------------------

void getConfusItem(int n, TextCode* out, int size) {
    out[0] = 0;
    // One place is kept for the zero, so size must be at least 1. What does not fit is cut: with
    // size 6, "ABC" and "DEF" give "ABC/D".
    const int limit = std::min(size - 1, kConfusItemCodes);
    int length = 0;
    for (const std::vector<TextCode>& form : entryForms(n)) {
        if (length > 0 && length < limit)
            out[length++] = '/';
        for (TextCode c : form)
            if (length < limit)
                out[length++] = c;
    }
    out[length] = 0;
}

int onConfusListKey(KeyCode key, int current) {
    if (key == kKeyF2)
        return findConfusEntry(current);
    if (key == kKeyReturn) {
        // Enter shows the entry and keeps the list open.
        if (current >= 0 && current < warnDicWordCount())
            showWordComparison(current, false);
        // A current of -1 becomes 0, because -1 would say that the key was not taken.
        return std::max(current, 0);
    }
    return -1;
}

void runConfusList() {
    if (openSpellDics() != 0)
        return;
    // When either condition fails no list appears, but closeSpellDics below still answers the
    // successful openSpellDics.
    if (isSpellDicV11() && openWarnDic() == 0) {
        ListOwner owner;
        owner.count = warnDicWordCount;
        owner.itemText = getConfusItem;
        owner.title = fmtConfusTitle;
        owner.otherKey = [](MenuDesc& list, int index, KeyCode key) {
            // The comparison pop-up opens over the list, below its first row and a little in.
            g_spellCheck.comparisonX = 8 * list.x + 24;
            g_spellCheck.comparisonY = list.y + 16;
            return onConfusListKey(key, index);
        };
        ListOwnerScope owned(help_topic::kConfusableList, owner);
        MenuDesc list;
        list.helpLine = "Enter 설명보기  F2 찾기"_jh;
        list.rows = kConfusRows;
        list.columns = 1;
        list.itemWidth = kConfusColumns;
        list.stride = (kConfusItemCodes + 1) * static_cast<int>(sizeof(TextCode));
        list.textKind = kStrWide;
        list.flags = kMenuOwnBox;
        list.helpTopic = help_topic::kConfusableList;
        runMenu(list);
        closeWarnDic();
    }
    closeSpellDics(true);
}

void showWordComparison(int entry, bool fixedPlace) {
    const std::vector<std::vector<TextCode>> forms = entryForms(entry);
    if (forms.empty())
        return;
    int widest = 0;
    for (const auto& form : forms)
        widest = std::max(widest, textWidth(form));
    const int x = fixedPlace ? kComparisonX : g_spellCheck.comparisonX;
    const int y = fixedPlace ? g_graphics.screen.height - kComparisonAbove : g_spellCheck.comparisonY;
    openTitledPopup(x, y, x + kComparisonWidth - 1, y + kComparisonHeight - 1, "낱말비교"_jh, "Enter/Esc 마침"_jh);
    // (155 - 18 - 20) / 16 is 7, so the rows run from 0 to 6.
    const int lastRow = (kComparisonHeight - 18 - kComparisonFirstRow) / kComparisonRowHeight - 1;
    int row = 0;
    for (const auto& form : forms) {
        std::vector<TextCode> text = form;
        // Blanks up to the widest form's width line up the colons.
        for (int width = textWidth(form); width < widest; width += 8)
            text.push_back(' ');
        text.push_back(':');
        const std::vector<TextCode> partners = partnersOf(entry, form);
        text.insert(text.end(), partners.begin(), partners.end());
        drawComparisonPara(text, widest, row, lastRow);
    }
    {
        const HelpTopicGuard help(help_topic::kWordComparison);
        for (;;) {
            const KeyCode key = waitKey();
            if (key == kKeyReturn || key == kKeyEscape)
                break;
        }
    }
    closePopup();
}

} // namespace qel
