// The spelling pane at the bottom of the screen: its drawing, the suggestion grid with the
// explanation of each item and the comparison of confusable words, the look-up from the prompt and
// the four-item menus of the spelling screens.
#include "ui/lang/spell_check.h"
#include "ui/lang/spell_screen.h"

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_engine.h"
#include "objects/eqn_script.h"
#include "objects/frame_obj.h"
#include "objects/table_nav.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/lang/dic_lookup.h"
#include "ui/lang/dict_window.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_commands.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qel {

using namespace literals;

namespace spell_screen {

namespace {

// Item k goes to row k % 5, items 0 to 4 on the left and the rest on the right. The item must
// already be in s.items, because the longest text is measured there. The right column uses the
// position stored while the left one was drawn.
void drawSuggestion(int k, const TextCode* item) {
    SpellCheckState& s = g_spellCheck;
    const int top = paneTop() + 15 + 16 * (k % 5);
    // The second column starts after the longest text of the first five items.
    if (k < 5) {
        int longest = 0;
        for (int i = 0; i < std::min<int>(5, static_cast<int>(s.items.size())); ++i)
            longest = std::max(longest, codeCount(itemText(s.items[static_cast<std::size_t>(i)])));
        // Whole groups of four codes at 64 pixels each, plus 32 for the label. A longest text of 5
        // codes gives (5 + 3) / 4 = 2 groups, so 2 * 64 + 32 = 160.
        s.secondColumnX = ((longest + 3) / 4) * 64 + 32;
    }
    const int x = k < 5 ? 0 : s.secondColumnX;
    if (item[0] != kMarkLoanword) {
        char label[16];
        // The low seven bits of the mark are printed as a character, then the number from 1 on two
        // places and a blank: four characters for the 32 pixels left of the text.
        std::snprintf(label, sizeof label, "%c%2d ", static_cast<char>(item[0] & 0x7F), k + 1);
        pushScreenCtx();
        drawStrAt(x, x + 31, top, 0, label, kStrResetState);
        popDrawCtx(0);
    }
    pushScreenCtx();
    // If the left texts are all empty, secondColumnX is 32 and the edge before it would be 31,
    // left of the text's start. The max keeps the right edge at x + 32 or beyond.
    const int right = k < 5 ? std::max(s.secondColumnX - 1, x + 32) : g_graphics.screen.width - 1;
    drawStrAt(x + 32, right, top, 0, itemText(item), kStrResetState);
    popDrawCtx(0);
}

// An index without a recorded kind gives 0, which lies outside the confusable range 15 to 17, so
// callers need no range check of their own.
int messageKind(int n) {
    const auto kinds = suggestionKinds();
    return n >= 0 && n < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(n)][0] : 0;
}

bool isConfusableKind(int kind) {
    return kind >= kMessageConfusableFirst && kind <= kMessageConfusableLast;
}

} // namespace

void clearPaneRows(int top, int height) {
    pushScreenCtx();
    vdFillRect(0, top, g_graphics.screen.width, height, g_graphics.current.bg);
    popDrawCtx(0);
}

void clearPane() {
    clearPaneRows(paneTop(), kBottomPaneHeight);
}

void drawPaneText(int x, int top, const void* text, int flags) {
    pushScreenCtx();
    drawStrAt(x, g_graphics.screen.width - 1, top, 0, text, flags | kStrResetState);
    popDrawCtx(0);
}

const char* const kCheckKeyHelp = " Enter 한번지나감  F2 고침  F3 지나감  F4 사전추가  F5 사전보기"_jh;

const TextCode* itemText(const TextCode* item) {
    return item + 1;
}

// The line is cleared before the length is known, so an item with no explanation, or one over 199
// codes, leaves it blank and not showing the previous item's text.
void showExplanation(int n) {
    clearPaneRows(screenHeight() - 35, 16);
    TextCode message[256] = {};
    const int length = getSuggestionMessage(n, nullptr, true);
    if (length < 1 || length > 199)
        return;
    // The first call, without a buffer, only asked for the length. The text is fetched once it is
    // known to fit the 256 codes.
    getSuggestionMessage(n, message, false);
    char head[32];
    std::snprintf(head, sizeof head, "%d의 설명 : "_jh, n + 1);
    drawPaneText(32, screenHeight() - 35, head, 0);
    // The message follows the heading at 8 pixels per byte: a heading of 11 bytes puts it at 32 +
    // 88 = 120.
    drawPaneText(32 + 8 * static_cast<int>(std::strlen(head)), screenHeight() - 35, message, kStrWide);
}

// The engine hands each suggestion to drawSuggestionItem and asks pollSuggestionStop whether to go
// on. The grid keeps pointers into the buffer, so the buffer must not be resized or freed while
// the items are in use. The count is dropped because the grid's own list has it.
void makeSuggestions(const TextCode* run, const SpellResult& result, std::vector<TextCode>& buffer) {
    beginSuggestionGrid(false);
    int count = 0;
    makeSpellSuggestions(run, result, count, kMaxSuggestions, buffer.data(), buffer.size(), drawSuggestionItem,
                         pollSuggestionStop);
}

bool anyConfusable() {
    for (int i = 0; i < static_cast<int>(g_spellCheck.items.size()); ++i)
        if (isConfusableKind(messageKind(i)))
            return true;
    return false;
}

void compareConfusables(int current) {
    if (!optionOn(kOptConfusable) || !anyConfusable())
        return;
    const auto kinds = suggestionKinds();
    const int count = static_cast<int>(kinds.size());
    int n = current;
    // The current item wins if it is confusable itself, otherwise the search starts again from the
    // first. With kinds 3, 16, 15 and current 0, item 1 is compared.
    if (!isConfusableKind(messageKind(n)))
        for (n = 0; n < count && !isConfusableKind(messageKind(n)); ++n) {
        }
    if (n < count)
        showWordComparison(kinds[static_cast<std::size_t>(n)][1], true);
}

// A word whose first code is below 256 goes to the English-Korean window if that dictionary is
// installed; an empty or other word gets the menu of look-up kinds. The pane's state is changed
// for the length of the look-up and put back to kPaneSpelling afterwards.
void lookUpFromPrompt(const std::vector<TextCode>& word, std::vector<TextCode>& suggestions) {
    SpellCheckState& s = g_spellCheck;
    std::vector<TextCode> text = word;
    text.push_back(0);
    if (!word.empty() && word[0] < 256 && isDictionaryInstalled(kDictEngKor)) {
        s.paneState = kPaneNone;
        if (s.items.empty()) {
            runEngKorDict(text.data(), 1);
        } else {
            // With suggestions on show, the window gets the whole list of them, copied without
            // their marks, in place of the typed word.
            std::vector<std::vector<TextCode>> words;
            for (const TextCode* item : s.items)
                words.emplace_back(itemText(item), itemText(item) + codeCount(itemText(item)));
            runEngKorDictList(words);
        }
        s.paneState = kPaneSpelling;
        drawPaneKeyHelp(kCheckKeyHelp);
        return;
    }
    const int kind = runDicLookupMenu();
    if (kind == kLookUpConfusable) {
        runConfusList();
        return;
    }
    if (kind < 0)
        return;
    s.paneState = kPaneLookUp;
    KeyCode key = 0;
    int count = 0;
    runDicLookup(text.data(), key, count, true, kind, suggestions);
    s.paneState = kPaneSpelling;
}

} // namespace spell_screen

using namespace spell_screen;

// The menu engine reads its items at a fixed stride, so the texts are copied into one block of
// 12-byte slots. A text keeps at most 11 bytes and its ending 0.
int runFourItemMenu(const char* title, const std::array<const char*, 4>& texts, int helpTopic) {
    std::array<std::array<char, 12>, 4> items{};
    for (std::size_t i = 0; i < items.size(); ++i)
        std::snprintf(items[i].data(), items[i].size(), "%s", texts[i]);
    MenuDesc list;
    list.title = title;
    list.items = items.data();
    list.stride = static_cast<int>(sizeof items[0]);
    // The index of the last item, 3, whereas rows below is the count, 4.
    list.last = static_cast<int16_t>(items.size() - 1);
    list.rows = static_cast<uint8_t>(items.size());
    list.itemWidth = 12;
    list.flags = kMenuOwnBox;
    list.helpTopic = helpTopic;
    return runMenu(list);
}

// The main dictionaries come first: if they fail to open, the pane's state and the window are left
// untouched. The state is set before the hook runs, so code called from it finds the pane open.
bool openSpellPane(bool zoomSplit) {
    if (openSpellDics() != 0)
        return false;
    loadSuppDics();
    g_spellCheck.paneOpen = true;
    g_spellCheck.paneState = kPaneSpelling;
    if (g_docWindowHooks.openBottomPane)
        g_docWindowHooks.openBottomPane(zoomSplit);
    return true;
}

// The pane's state is reset before the window hook is called, so anything the hook redraws finds
// the pane closed and without items.
void closeSpellPane() {
    closeSpellDics(true);
    g_editState.blockMode = kBlockNone;
    g_spellCheck.paneOpen = false;
    g_spellCheck.paneState = kPaneNone;
    // The items lie in the buffer of the command that made them.
    g_spellCheck.items.clear();
    if (g_docWindowHooks.closeBottomPane)
        g_docWindowHooks.closeBottomPane();
}

void clearSpellPane() {
    clearPane();
}

// Call this before the first item of a new grid: drawSuggestionItem numbers items by the list's
// size and draws without clearing. The 80 pixels cleared are the five rows used by drawSuggestion.
void beginSuggestionGrid(bool lookUp) {
    SpellCheckState& s = g_spellCheck;
    s.items.clear();
    s.secondColumnX = 0;
    s.autoTake = false;
    s.inLookUp = lookUp;
    clearPaneRows(paneTop() + 15, 16 * 5);
}

// The index is taken before the push, so the first item is 0, and the push comes before the
// drawing, which measures the list.
void drawSuggestionItem(const TextCode* item) {
    SpellCheckState& s = g_spellCheck;
    const int k = static_cast<int>(s.items.size());
    s.items.push_back(item);
    drawSuggestion(k, item);
    // In a check, as opposed to a look-up, the first item is explained at once. If it is of the
    // remembered kind and automatic running is on, autoTake makes the next poll end the search.
    if (k == 0 && !s.inLookUp) {
        showExplanation(0);
        s.autoTake = optionOn(kOptAutoRun) && messageKind(0) == kMessageRemembered;
    }
}

// The limit of nine items is tested here because drawSuggestionItem adds whatever it is given.
bool pollSuggestionStop() {
    const SpellCheckState& s = g_spellCheck;
    return g_errorState.code != kErrNone || isKeyPending() || s.autoTake ||
           static_cast<int>(s.items.size()) >= kMaxSuggestions;
}

void showSuggestionExplanation(int n) {
    showExplanation(n);
}

} // namespace qel
