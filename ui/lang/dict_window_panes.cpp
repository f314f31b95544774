/*
 * Handles keys and typing in the window's panes, and keeps their lines in step with a dictionary
 * that holds two pages of text at a time. Words from an entry or a list are put into the search
 * field and go through lookUpField, so each path ends in the same search. The entry view and the
 * word list grow through fetchMore, which shifts topLine and caretLine so that the view stays on
 * the same text. Key handlers return 0 for a key that is used up.
 */
#include "ui/lang/dict_window.h"
#include "ui/lang/dict_window_internal.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/editor_modes.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/eng_stemmer.h"
#include "render/dev_scale.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/lang/text_view.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_widgets.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <climits>

namespace qel::dict_window {

using namespace qel::pane;

namespace {

constexpr int kWordListIndent = 20;

// The run of non-break codes from p, at most kMaxWord of them, 0-ended.
std::vector<TextCode> wordFrom(const TextCode* p) {
    // A run without any word code still returns the closing 0, so followWord takes a size of 1 as
    // empty.
    std::vector<TextCode> word;
    while (*p && !isBreakCode(*p) && !isPaneMarkup(*p) && word.size() < static_cast<std::size_t>(kMaxWord))
        word.push_back(*p++);
    return zeroEnded(word);
}

} // namespace

// ----- the search field

void SearchField::onChar(TextCode code) {
    // A second "*", a second blank and a blank after "*" are dropped. Selected text is exempt, as
    // the code before the cursor is then no guide.
    if (!selected() && cursor > 0) {
        const TextCode before = buffer[cursor - 1];
        if ((code == '*' && before == '*') || (code == ' ' && (before == ' ' || before == '*')))
            return;
    }
    EditField::onChar(code);
    // A "*" or blank typed inside a word ends the text there: with the cursor after "ho" in
    // "house", "*" leaves "ho*". The length becomes cursor + 1, as it counts the closing 0.
    if ((code == '*' || code == ' ') && cursor < length - 1) {
        buffer[cursor] = 0;
        length = cursor + 1;
        redraw();
    }
}

int SearchField::onKey(int key) {
    DictPanes& p = panes();
    switch (key) {
    case kKeyReturn:
        lookUpField();
        return 0;
    case kKeyPgUp:
    case kKeyPgDn:
        if (p.dict.moveEntry(key == kKeyPgUp ? -1 : 1) != 0)
            showCurrentEntry();
        return 0;
    case kKeyDown:
        p.entry->activate();
        return 0;
    case kKeyTab:
        p.entry->activate();
        return 0;
    case kKeyShiftUp:
    case kKeyShiftDown:
        scrollView(*p.entry, key == kKeyShiftUp ? -1 : 1);
        return 0;
    case kKeyCtrlEnter:
        // Nothing is inserted when the window was given callerWords or the text is read-only.
        if (!g_dictWindow.callerWords.empty() || isReadOnlyState())
            return 0;
        {
            // The word goes in with a blank before it, so "cat" is inserted as " cat"; the key
            // then continues as Escape.
            std::vector<TextCode> text{' '};
            for (const TextCode* t = fieldText(*this); *t; ++t)
                text.push_back(*t);
            text.push_back(0);
            insTextAtCursor(text.data(), 0);
        }
        return onKey(kKeyEscape);
    case kKeyEscape:
        // Escape is passed back only while the dictionary of lastMode is open; otherwise the first
        // press returns to that dictionary and a second one is needed.
        if (g_dictWindow.mode == g_dictWindow.lastMode)
            return kKeyEscape;
        switchDictionary(g_dictWindow.lastMode);
        if (p.dict.findEntry(kFallback))
            showCurrentEntry();
        activate();
        return 0;
    default:
        // The window's own keys come before the editing keys.
        if (dictWindowKey(key))
            return 0;
        return EditField::onKey(key);
    }
}

// ----- the entry view

void EntryView::activate() {
    TextBrowser::activate();
    // lookUpField sets another help topic for the word list, so entering this pane restores the
    // window's.
    setPaneHelpTopic(kHelpDictWindow);
}

void EntryView::onChar(TextCode code) {
    DictPanes& p = panes();
    // Typing over an entry starts a new search: the field takes the focus first, then the code.
    p.search->activate();
    p.search->onChar(code);
}

// Looks a word of an entry up: the other script switches the dictionary, the field's look-up
// reduces English; when it is not found the first entry is shown.
void followWord(std::vector<TextCode> word) {
    DictPanes& p = panes();
    if (word.size() <= 1)
        return;
    // The first code decides the script of the whole word. When the dictionary for that script is
    // not present, the word is not followed.
    const bool hangul = isSyllable(word[0]);
    DictWindowState& w = g_dictWindow;
    if (hangul && w.mode == 1) {
        if (!w.present[0] || !switchDictionary(0))
            return;
    } else if (!hangul && w.mode == 0) {
        if (!w.present[1] || !switchDictionary(1))
            return;
    }
    setFieldText(*p.search, word.data(), kFieldCapacity);
    p.search->activate();
    if (lookUpField() < 0 && p.dict.findEntry(kFallback))
        showCurrentEntry();
}

// Where wrapping starts a line at p: past the markup and blank codes.
const TextCode* lineStartAt(const TextCode* p) {
    // Wrapped lines start past such codes, so atEntryStart has to skip them too before it compares
    // addresses.
    const TextCode end = g_dictModeState.endCode;
    while (*p && *p != end && *p != kMoreTextCode && (isPaneMarkup(*p) || *p <= 32))
        ++p;
    return p;
}

// Where the current entry's text starts, counted in codes from the window's start: below 0 when
// its first page lies before the window.
std::ptrdiff_t entryOffset() {
    const Dictionary& dict = panes().dict;
    const int entry = dict.currentEntry();
    if (entry <= 0 || dict.index().currentBlock() < 0 || dict.halfPage(0) == Dictionary::kNoPage)
        return -1;
    // The high 16 bits of the place are the page and the low 16 the code within it. Place
    // 0x00050010 with page 4 in the first half gives one page + 16; with page 6 there it gives 16
    // less a page, which is below 0.
    const uint32_t place = dict.index().block()[static_cast<std::size_t>(entry)].value;
    const auto page = static_cast<std::ptrdiff_t>(kDictPageCodes);
    return (static_cast<std::ptrdiff_t>(place >> 16) - dict.halfPage(0)) * page + (place & 0xFFFF);
}

bool EntryView::atEntryStart() const {
    if (lineCount == 0)
        return true;
    const std::ptrdiff_t offset = entryOffset();
    return offset >= 0 && lines[0].start <= lineStartAt(panes().dict.window() + offset);
}

bool EntryView::atEntryEnd() const {
    if (lineCount == 0)
        return true;
    const LineEntry& last = lines[lineCount - 1];
    // A full line table counts as the end too, which keeps fetchMore from wrapping past it; one
    // slot stays free for the line where wrapping stopped.
    return *last.start == g_dictModeState.endCode || lineCount >= capacity() - 1;
}

// A positive n loads the next page and returns the lines gained, at most n; a negative n loads the
// page before and returns a count below 0. It returns 0 when the entry has no more text that way.
int EntryView::fetchMore(int n) {
    Dictionary& dict = panes().dict;
    if (!lines || lineCount == 0 || n == 0)
        return 0;
    const TextCode* window = dict.window();
    constexpr auto page = static_cast<std::ptrdiff_t>(kDictPageCodes);
    const int width = this->width() - paneCharWidth(' ');
    if (n > 0) {
        if (atEntryEnd() || !dict.nextPage())
            return 0;
        // The lines of the page that left go; the rest, and the line that stopped where the window
        // ended, follow their text to the first half.
        int dropped = 0;
        while (dropped < lineCount && lines[dropped].start < window + page)
            ++dropped;
        // The loop includes lines[lineCount], the line where wrapping stopped, because wrapText
        // resumes from its start and attribute. With 40 lines and 15 dropped, that line moves from
        // slot 40 to 25, and a topLine of 22 becomes 7.
        for (int k = dropped; k <= lineCount; ++k) {
            LineEntry moved = lines[k];
            moved.start -= page;
            lines[k - dropped] = moved;
        }
        lineCount -= dropped;
        topLine = std::max(topLine - dropped, 0);
        caretLine = std::max(caretLine - dropped, 0);
        const int kept = lineCount;
        const LineEntry& next = lines[lineCount];
        wrapText(*this, next.start, 10, width, lineCount, next.startAttr);
        return std::min(n, lineCount - kept);
    }
    if (atEntryStart() || !dict.prevPage())
        return 0;
    // The text shown moved on to the second half; the new first page is laid out from the entry's
    // start when it lies there, else from the first paragraph whose attribute is known.
    const std::ptrdiff_t offset = entryOffset();
    const int oldTopLine = topLine;
    // Read before wrapText overwrites the table: the same text now lies one page further on.
    const TextCode* oldTop = lines[topLine].start + page;
    const int caretBelowTop = caretLine - topLine;
    const TextCode* from = window;
    TextCode attribute = kTextStartAttr;
    if (offset >= 0 && offset < page) {
        from = window + offset;
    } else {
        TextCode last = 0;
        // Wrapping can begin in mid-entry only where the attribute is known, that is after a 13
        // that follows some markup code. If the page has none, it starts at the window with the
        // default attribute.
        for (const TextCode* q = window; q < window + page; ++q) {
            if (isPaneMarkup(*q)) {
                last = *q;
            } else if (*q == 13 && last) {
                from = q + 1;
                attribute = last;
                break;
            }
        }
    }
    wrapText(*this, from, 10, width, 0, attribute);
    int top = 0;
    // Finds the line that holds the old top, or the last line if none reaches it; the caret keeps
    // its distance below it.
    while (top + 1 < lineCount && lines[top].start < oldTop)
        ++top;
    topLine = top;
    caretLine = std::min(top + caretBelowTop, lineCount - 1);
    return std::max(n, oldTopLine - top);
}

int EntryView::onKey(int key) {
    DictPanes& p = panes();
    const bool atStart = topLine == 0 && caretLine == 0 && atEntryStart();
    switch (key) {
    case kKeyReturn: {
        const TextCode* at = wordAtCaret(*this);
        if (at)
            followWord(wordFrom(at));
        return 0;
    }
    case kKeyUp:
    case kKeyPgUp:
        // From the very first line of the entry, Up and PgUp leave for the search field; PgDn does
        // the same on the last screen.
        if (atStart) {
            p.search->activate();
            return 0;
        }
        return TextBrowser::onKey(key);
    case kKeyTab:
    case kKeyEscape:
        p.search->activate();
        return 0;
    case kKeyPgDn:
        if (topLine >= lineCount - visibleRows && atEntryEnd()) {
            p.search->activate();
            return 0;
        }
        return TextBrowser::onKey(key);
    case kKeyCtrlPgUp:
        // Laid out anew from the entry's text, since paging may have dropped the lines of its
        // first page.
        if (const TextCode* text = p.dict.entryText(p.dict.currentEntry())) {
            layoutText(*this, text, 0);
            redraw();
        }
        return 0;
    case kKeyCtrlPgDn:
        if (p.dict.loadEntryPages()) {
            // The entry's end is loaded now, with the page before it.
            const TextCode* window = p.dict.window();
            const TextCode* from = window;
            // Skips to the first markup code, so that the layout starts with a known attribute and
            // not in the middle of a run.
            while (*from != g_dictModeState.endCode && !isPaneMarkup(*from))
                ++from;
            layoutText(*this, from, 0);
        }
        scrollView(*this, lineCount);
        moveCaret(*this, 0, INT_MAX);
        redraw();
        return 0;
    default:
        if (dictWindowKey(key))
            return 0;
        return TextBrowser::onKey(key);
    }
}

// ----- the recent words and the word list

int listHeight(const TextView& list) {
    const int rows = std::max(std::min(list.lineCount, panes().entry->visibleRows), 1);
    return list.topMargin + rows * g_paneState.lineHeight;
}

void HistoryList::activate() {
    if (lineCount == 0)
        return;
    PaneState& s = g_paneState;
    // Taken before Pane::activate changes the active pane; Escape returns there.
    previous = s.active;
    Pane::activate();
    s.caretWidth = 0;
    const int width = panes().entry->width();
    bottomRight = addPoints(topLeft, {width, 0});
    // The margin has to be set before listHeight, which adds it, and the height before
    // visibleRows, which the clamps below use.
    topMargin = 2;
    bottomRight.y = topLeft.y + listHeight(*this);
    visibleRows = (height() - topMargin) / s.lineHeight;
    caretLine = std::clamp(caretLine, 0, lineCount - 1);
    topLine = std::clamp(topLine, std::max(caretLine - visibleRows + 1, 0), caretLine);
    openPopup(popupOrigin.x - 1, popupOrigin.y - 1, popupOrigin.x + width + 1, popupOrigin.y + height() + 3);
    popped = true;
    redraw();
}

int HistoryList::onKey(int key) {
    DictPanes& p = panes();
    if (key == kKeyReturn || key == kKeyEscape) {
        // The popup goes before another pane is activated or the window redrawn; popped ensures it
        // is closed just once.
        if (popped)
            closePopup();
        popped = false;
        if (key == kKeyEscape) {
            if (previous)
                previous->activate();
            return 0;
        }
        if (lineCount == 0)
            return 0;
        const LineEntry& e = lines[caretLine];
        // The item's length includes its closing 0. The word is copied because the steps below
        // change the dictionary and the field.
        std::vector<TextCode> word(e.start, e.start + e.length - 1);
        word.push_back(0);
        const bool hangul = isSyllable(word[0]);
        // The recent words can hold both scripts, so a Hangul word picked in mode 1 first switches
        // to mode 0, and a Latin one the other way round.
        if (hangul != (g_dictWindow.mode == 0) && !switchDictionary(hangul ? 0 : 1))
            return 0;
        setFieldText(*p.search, word.data(), kFieldCapacity);
        p.search->activate();
        lookUpField();
        return 0;
    }
    return ListView::onKey(key);
}

// This moves the dictionary's current entry and leaves it where the walk ended, so a picked word
// is looked up afresh.
std::vector<std::vector<TextCode>> WordList::walk(const std::vector<TextCode>& from, int direction, int n,
                                                  bool skipFirst) {
    Dictionary& dict = panes().dict;
    std::vector<std::vector<TextCode>> out;
    if (!dict.findEntry(zeroEnded(from).data()))
        return out;
    bool first = true;
    while (static_cast<int>(out.size()) < n) {
        std::vector<TextCode> head = entryHeadword(dict.index(), dict.currentEntry());
        std::vector<TextCode> word = zeroEnded(head);
        // fetchMore starts from a word already listed, which must not be added twice.
        if (!(first && skipFirst)) {
            // A product of -2 means the words have passed the pattern in this direction, and the
            // walk ends. A difference of 1 lies behind a "?", so the word is skipped and the walk
            // goes on.
            const int match = wildcardMatch(pattern.data(), word.data());
            if (match == 0) {
                if (head.size() > static_cast<std::size_t>(kMaxWord))
                    head.resize(kMaxWord);
                out.push_back(head);
            } else if (match * direction < -1) {
                break;
            }
        }
        first = false;
        if (dict.moveEntry(direction) == 0)
            break;
    }
    return out;
}

// Rewrites items and lines from found, which is the list's real content. topLine and caretLine are
// left alone; the callers correct them.
void WordList::rebuild() {
    lineCount = 0;
    int slot = 0;
    for (const std::vector<TextCode>& w : found) {
        if (slot >= capacity() || (slot + 1) * kItemSlot > itemCapacity)
            break;
        TextCode* stored = items + slot * kItemSlot;
        std::copy(w.begin(), w.end(), stored);
        stored[w.size()] = 0;
        lines[lineCount++] = LineEntry{stored, static_cast<int32_t>(w.size() + 1), kWordListIndent, 0};
        ++slot;
    }
}

int WordList::fill(const TextCode* typed) {
    pattern.clear();
    // wildcardMatch folds only the word, so the pattern is folded here.
    for (const TextCode* t = typed; *t; ++t)
        pattern.push_back(*t >= 'A' && *t <= 'Z' ? static_cast<TextCode>(*t - 'A' + 'a') : *t);
    pattern.push_back(0);
    // From the headword the part before the wildcard finds.
    std::vector<TextCode> prefix;
    // "ab?d*" starts the walk at "ab"; a pattern that begins with "*" leaves no prefix, and a
    // blank stands in for it.
    for (TextCode c : pattern) {
        if (c == '*' || c == '?' || c == 0)
            break;
        prefix.push_back(c);
    }
    if (prefix.empty())
        prefix.push_back(' ');
    found.clear();
    // One screen of matches is enough to open the list; fetchMore adds the rest as the user
    // scrolls.
    const int rows = std::max(panes().entry->visibleRows, 1);
    for (auto& w : walk(prefix, 1, rows, false))
        found.push_back(std::move(w));
    rebuild();
    topLine = 0;
    caretLine = 0;
    return lineCount;
}

int WordList::fetchMore(int n) {
    if (found.empty() || n == 0)
        return 0;
    const int direction = n < 0 ? -1 : 1;
    const std::vector<TextCode>& from = direction < 0 ? found.front() : found.back();
    std::vector<std::vector<TextCode>> more = walk(from, direction, std::abs(n), true);
    const int gained = static_cast<int>(more.size());
    for (auto& w : more) {
        // A backward walk yields the nearest word first, so pushing each to the front keeps the
        // order: "cash" then "car" before "cat" gives car, cash, cat.
        if (direction < 0)
            found.push_front(std::move(w));
        else
            found.push_back(std::move(w));
    }
    // Slots beyond the capacity go from the far end.
    const int room = std::min(capacity() - 1, itemCapacity / kItemSlot);
    int dropped = 0;
    while (static_cast<int>(found.size()) > room) {
        if (direction < 0) {
            found.pop_back();
        } else {
            found.pop_front();
            ++dropped;
        }
    }
    rebuild();
    // Words added in front push the shown lines down by gained; words dropped from the front pull
    // them up. With room for 98 and all used, 3 more at the end drop 3, and a caret on 97 moves to
    // 94.
    if (direction < 0) {
        topLine += gained;
        caretLine += gained;
        return -gained;
    }
    topLine -= dropped;
    caretLine -= dropped;
    return gained;
}
} // namespace qel::dict_window
