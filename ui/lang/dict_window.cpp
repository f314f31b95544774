#include "ui/lang/dict_window.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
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
#include "lang/word_at_cursor.h"
#include "render/dev_scale.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/lang/dict_edit_field.h"
#include "ui/lang/text_view.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_widgets.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>

namespace qel {

using namespace qel::literals;
using namespace qel::pane;

DictWindowState g_dictWindow;

namespace {

constexpr int kHelpDictWindow = 760;
constexpr int kHelpHistory = 768;
constexpr int kHelpFind = 770;
constexpr int kHelpWordList = 766;
constexpr int kHelpFindAgain = 1028;
constexpr TextCode kResizeSymbol = 0x341B;
constexpr int kBellVolume = 50;
constexpr int kMaxWord = 21;
constexpr int kWordListIndent = 20;
constexpr int kStep = 8;
constexpr int kLatinKeyboard = 6;
const TextCode kFallback[] = {' ', 0};

const char* titleOf(int mode) {
    return mode ? "영한사전"_jh : "한영사전"_jh;
}

void ringTwice() {
    ringBell(kBellVolume);
    ringBell(kBellVolume);
}

bool isSyllable(TextCode c) {
    return c > 0x8040;
}

bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<TextCode> zeroEnded(std::vector<TextCode> word) {
    word.push_back(0);
    return word;
}

// The run of non-break codes from p, at most kMaxWord of them, 0-ended.
std::vector<TextCode> wordFrom(const TextCode* p) {
    std::vector<TextCode> word;
    while (*p && !isBreakCode(*p) && !isPaneMarkup(*p) && word.size() < static_cast<std::size_t>(kMaxWord))
        word.push_back(*p++);
    return zeroEnded(word);
}

class SearchField;
class EntryView;
class HistoryList;
class WordList;

// The four panes and the dictionary, built when the window first opens.
struct DictPanes {
    DictPanes();
    Dictionary dict;
    std::unique_ptr<EntryView> entry;
    std::unique_ptr<WordList> words;
    std::unique_ptr<HistoryList> history;
    std::unique_ptr<SearchField> search;
};

std::unique_ptr<DictPanes> g_panes;

int dictWindowKey(int key);
void showCurrentEntry();
void layoutDictWindow(bool keepCaret);
void drawDictWindow();
bool switchDictionary(int mode);
int lookUpField();

class EntryView : public TextBrowser {
public:
    EntryView() : TextBrowser({16, 24}, {1, 1}, 15, nullptr, 1000) {}
    void activate() override;
    void onChar(TextCode code) override;
    int onKey(int key) override;
    // Pages a long entry through the dictionary's two-page window.
    int fetchMore(int n) override;
    // Whether the first line shown is the entry's first.
    bool atEntryStart() const;
    // Whether the text laid out ends with the entry (nothing is left to load).
    bool atEntryEnd() const;
};

class HistoryList : public ListView {
public:
    HistoryList(int capacity) : ListView({0, 0}, {300, 16}, 7, nullptr, capacity) {}
    void activate() override;
    int onKey(int key) override;
    bool popped = false;
};

class WordList : public HistoryList {
public:
    WordList() : HistoryList(99) {}
    int fetchMore(int n) override;
    // Fills the list from the current entry on; the lines it holds.
    int fill(const TextCode* pattern);
    std::vector<TextCode> pattern;
    std::deque<std::vector<TextCode>> found;
    void rebuild();
    // Matches from the headword `from` on in the direction, at most n.
    std::vector<std::vector<TextCode>> walk(const std::vector<TextCode>& from, int direction, int n, bool skipFirst);
};

class SearchField : public pane::EditField {
public:
    SearchField(HistoryList* owner) : pane::EditField({120, 6}, {300, 16}, 15, owner) {}
    void onChar(TextCode code) override;
    int onKey(int key) override;
};

DictPanes::DictPanes()
    : entry(std::make_unique<EntryView>()), words(std::make_unique<WordList>()),
      history(std::make_unique<HistoryList>(10)), search(std::make_unique<SearchField>(history.get())) {}

DictPanes& panes() {
    if (!g_panes)
        g_panes = std::make_unique<DictPanes>();
    return *g_panes;
}

// ----- the search field

void SearchField::onChar(TextCode code) {
    if (!selected() && cursor > 0) {
        const TextCode before = buffer[cursor - 1];
        if ((code == '*' && before == '*') || (code == ' ' && (before == ' ' || before == '*')))
            return;
    }
    EditField::onChar(code);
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
        if (!g_dictWindow.callerWords.empty() || isReadOnlyState())
            return 0;
        {
            std::vector<TextCode> text{' '};
            for (const TextCode* t = fieldText(*this); *t; ++t)
                text.push_back(*t);
            text.push_back(0);
            insTextAtCursor(text.data(), 0);
        }
        return onKey(kKeyEscape);
    case kKeyEscape:
        if (g_dictWindow.mode == g_dictWindow.lastMode)
            return kKeyEscape;
        switchDictionary(g_dictWindow.lastMode);
        if (p.dict.findEntry(kFallback))
            showCurrentEntry();
        activate();
        return 0;
    default:
        if (dictWindowKey(key))
            return 0;
        return EditField::onKey(key);
    }
}

// ----- the entry view

void EntryView::activate() {
    TextBrowser::activate();
    setPaneHelpTopic(kHelpDictWindow);
}

void EntryView::onChar(TextCode code) {
    DictPanes& p = panes();
    p.search->activate();
    p.search->onChar(code);
}

// Looks a word of an entry up: the other script switches the dictionary, the field's look-up
// reduces English; when it is not found the first entry is shown.
void followWord(std::vector<TextCode> word) {
    DictPanes& p = panes();
    if (word.size() <= 1)
        return;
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
    return *last.start == g_dictModeState.endCode || lineCount >= capacity() - 1;
}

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
    const TextCode* oldTop = lines[topLine].start + page;
    const int caretBelowTop = caretLine - topLine;
    const TextCode* from = window;
    TextCode attribute = kTextStartAttr;
    if (offset >= 0 && offset < page) {
        from = window + offset;
    } else {
        TextCode last = 0;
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
    previous = s.active;
    Pane::activate();
    s.caretWidth = 0;
    const int width = panes().entry->width();
    bottomRight = addPoints(topLeft, {width, 0});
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
        std::vector<TextCode> word(e.start, e.start + e.length - 1);
        word.push_back(0);
        const bool hangul = isSyllable(word[0]);
        if (hangul != (g_dictWindow.mode == 0) && !switchDictionary(hangul ? 0 : 1))
            return 0;
        setFieldText(*p.search, word.data(), kFieldCapacity);
        p.search->activate();
        lookUpField();
        return 0;
    }
    return ListView::onKey(key);
}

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
        if (!(first && skipFirst)) {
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
    for (const TextCode* t = typed; *t; ++t)
        pattern.push_back(*t >= 'A' && *t <= 'Z' ? static_cast<TextCode>(*t - 'A' + 'a') : *t);
    pattern.push_back(0);
    // From the headword the part before the wildcard finds.
    std::vector<TextCode> prefix;
    for (TextCode c : pattern) {
        if (c == '*' || c == '?' || c == 0)
            break;
        prefix.push_back(c);
    }
    if (prefix.empty())
        prefix.push_back(' ');
    found.clear();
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
    if (direction < 0) {
        topLine += gained;
        caretLine += gained;
        return -gained;
    }
    topLine -= dropped;
    caretLine -= dropped;
    return gained;
}

// ----- looking up

void showCurrentEntry() {
    DictPanes& p = panes();
    const TextCode* text = p.dict.entryText(p.dict.currentEntry());
    if (!text)
        return;
    layoutText(*p.entry, text, 0);
    std::vector<TextCode> key = normaliseKeyWord(g_dictModeState.mode, text);
    key.push_back(0);
    p.entry->redraw();
    setFieldText(*p.search, key.data(), kFieldCapacity);
    p.search->redraw();
}

// The stem of a Latin word that the open dictionary holds as a headword (0-ended); empty when
// the stemmer finds none.
std::vector<TextCode> foundStem(const TextCode* word, int n) {
    std::vector<TextCode> stem = zeroEnded(stemForLookup(word, n));
    return findEngWordExact(stem.data()) ? stem : std::vector<TextCode>{};
}

// Every search of the window goes through here: a word typed, picked in an entry or in the recent
// words, or read from the text. An English word is looked up by its stem when the dictionary holds
// it. Afterwards the field's text shows selected, so that the next word typed replaces it.
int lookUpField() {
    DictPanes& p = panes();
    const TextCode* text = fieldText(*p.search);
    if (!text || text[0] == '?') {
        ringTwice();
        selectFieldText(*p.search);
        return -1;
    }
    const bool wild = std::any_of(text, text + p.search->length - 1, [](TextCode c) { return c == '*' || c == '?'; });
    if (wild) {
        std::vector<TextCode> typed(text, text + p.search->length);
        if (p.words->fill(typed.data()) > 0) {
            addListItem(*p.history, typed.data());
            setPaneHelpTopic(kHelpWordList);
            p.words->activate();
            return 0;
        }
    }
    std::vector<TextCode> typed(text, text + p.search->length);
    const std::vector<TextCode> stem =
        wild || g_dictWindow.mode != 1 ? std::vector<TextCode>{} : foundStem(text, p.search->length - 1);
    if (!p.dict.findEntry(stem.empty() ? text : stem.data())) {
        ringTwice();
        selectFieldText(*p.search);
        return -1;
    }
    showCurrentEntry();
    if (!wild)
        addListItem(*p.history, typed.data());
    return 0;
}

// Closes the open dictionary and opens the one of the mode; the window's title follows.
bool switchDictionary(int mode) {
    DictPanes& p = panes();
    closeDictionary(p.dict);
    if (!openBilingualDict(mode)) {
        openBilingualDict(1 - mode);
        return false;
    }
    g_dictWindow.mode = mode;
    drawDictWindow();
    return true;
}

// ----- settings file and layout

std::string configPath() {
    return g_dirTable.dirs[kDirUser] + kDictConfigName;
}

int screenW() {
    return g_graphics.screen.width;
}

int screenH() {
    return g_graphics.screen.height;
}

void setDefaultRect() {
    DictWindowState& w = g_dictWindow;
    w.left = screenW() / 4;
    w.right = w.left + screenW() / 2;
    w.top = 18;
    w.bottom = screenH() - 17;
}

void readConfig() {
    DictWindowState& w = g_dictWindow;
    setDefaultRect();
    std::vector<uint8_t> bytes(kDictConfigSize);
    const int fd = openRegularDiskFile(configPath());
    if (fd < 0)
        return;
    const long got = readFd(fd, bytes.data(), bytes.size());
    ::close(fd);
    DictWindowConfig c;
    if (got != static_cast<long>(kDictConfigSize) || !decodeDictConfig(bytes.data(), bytes.size(), c) ||
        !dictRectFits(c, screenW(), screenH()))
        return;
    w.left = c.left;
    w.top = c.top;
    w.right = c.right;
    w.bottom = c.bottom;
    if (g_graphics.screen.planes > 1)
        w.colour = c.colour != 0;
}

void writeConfig() {
    const DictWindowState& w = g_dictWindow;
    DictWindowConfig c;
    c.left = w.maximised ? w.savedLeft : w.left;
    c.top = w.maximised ? w.savedTop : w.top;
    c.right = w.maximised ? w.savedRight : w.right;
    c.bottom = w.maximised ? w.savedBottom : w.bottom;
    c.colour = w.colour;
    c.fontSize = g_paneState.fontSize;
    writeDictWindowConfig(configPath(), c);
}

int boundRight() {
    return screenW() - 2;
}

int boundBottom() {
    return screenH() - 17;
}

void drawDictWindow() {
    DictPanes& p = panes();
    const DictWindowState& w = g_dictWindow;
    const int width = w.right - w.left, height = w.bottom - w.top;
    drawDialogFrame(0, 0, width - 2, height - 2, titleOf(w.mode));
    DrawState& st = g_graphics.current;
    const DrawState saved = st;
    st.fg = 0;
    p.entry->drawFrame();
    p.search->drawFrame();
    st = saved;
    p.entry->redraw();
    p.search->redraw();
    PaneState& s = g_paneState;
    s.penX = width - 2 - s.fontSize;
    s.penY = height - 4;
    resetPaneAttr();
    drawPaneGlyph(&kResizeSymbol);
    if (s.active)
        s.active->placeCaret();
}

void layoutDictWindow(bool keepCaret) {
    DictPanes& p = panes();
    DictWindowState& w = g_dictWindow;
    PaneState& s = g_paneState;
    g_paneState.colourScreen = w.colour && g_graphics.screen.planes > 1;
    const int width = w.right - w.left, height = w.bottom - w.top;
    const int lh = s.lineHeight;
    const int d = std::max((height - (height / lh - 1) * lh - lh / 4) / 3, 0);
    p.search->topLeft = {16, d + 25};
    p.search->bottomRight = {width - 16, lh + d + 27};
    EntryView& e = *p.entry;
    e.topLeft = {16, lh + 2 * d + 29};
    e.bottomRight = {width - 16, height};
    e.topMargin = (lh >> 3) + 1;
    setViewBottom(e, height - d);
    p.history->popupOrigin = {w.left + 16, w.top + lh + d + 29};
    p.history->topLeft = {0, 0};
    p.words->popupOrigin = {w.left + 16, w.top + e.topLeft.y};
    p.words->topLeft = {0, 0};
    writeConfig();
    if (w.boxOpen)
        closePopup();
    openPopup(w.left, w.top, w.right, w.bottom);
    w.boxOpen = true;
    if (e.lineCount > 0) {
        if (keepCaret)
            relayoutKeepingCaret(e);
        else
            layoutText(e, e.lines[0].start, 0, e.lines[0].startAttr);
    }
    drawDictWindow();
}

// ----- moving and sizing

void adjustDictWindowByKeys() {
    DictWindowState& w = g_dictWindow;
    const int sl = w.left, st = w.top, sr = w.right, sb = w.bottom;
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    g_editorModes.heldKeyHelp = kKeyHelpDictMove;
    drawStatusLine();
    auto outline = [&] {
        pushScreenCtx();
        vdXorRect(w.left, w.top, w.right - w.left, 3);
        vdXorRect(w.left, w.bottom - 3, w.right - w.left, 3);
        vdXorRect(w.left, w.top + 3, 3, w.bottom - w.top - 6);
        vdXorRect(w.right - 3, w.top + 3, 3, w.bottom - w.top - 6);
        popDrawCtx(0);
    };
    bool accepted = false;
    for (bool done = false; !done;) {
        outline();
        const KeyCode key = getKey(0, 0, kCaretNone);
        outline();
        const int width = w.right - w.left, height = w.bottom - w.top;
        switch (key) {
        case kKeyUp:
            if (w.top > 7) {
                w.top -= kStep;
                w.bottom -= kStep;
            }
            break;
        case kKeyDown:
            if (w.bottom + kStep <= boundBottom()) {
                w.top += kStep;
                w.bottom += kStep;
            }
            break;
        case kKeyLeft:
            if (w.left > 7) {
                w.left -= kStep;
                w.right -= kStep;
            }
            break;
        case kKeyRight:
            if (w.right + kStep <= boundRight()) {
                w.left += kStep;
                w.right += kStep;
            }
            break;
        case kKeyPgUp:
            w.top = 0;
            w.bottom = height;
            break;
        case kKeyPgDn:
            w.bottom = boundBottom();
            w.top = w.bottom - height;
            break;
        case kKeyHome:
            w.left = 1;
            w.right = 1 + width;
            break;
        case kKeyEnd:
            w.right = boundRight();
            w.left = w.right - width;
            break;
        case kKeyCtrlPgUp:
            w.top = 0;
            break;
        case kKeyCtrlHome:
            w.left = 0;
            break;
        case kKeyCtrlUp:
            if (height - kStep >= screenH() / 4)
                w.bottom -= kStep;
            break;
        case kKeyCtrlDown:
            if (w.bottom + kStep <= boundBottom())
                w.bottom += kStep;
            break;
        case kKeyCtrlPgDn:
            w.bottom = boundBottom();
            break;
        case kKeyCtrlLeft:
            if (width - kStep > screenW() / 3)
                w.right -= kStep;
            break;
        case kKeyCtrlRight:
            if (w.right + kStep <= screenW())
                w.right += kStep;
            break;
        case kKeyCtrlEnd:
            w.right = boundRight();
            break;
        case kKeyCtrlCentre:
            w.left = std::min(w.left, screenW() / 2);
            w.top = std::min(w.top, screenH() / 2);
            w.right = w.left + screenW() / 2;
            w.bottom = w.top + screenH() / 2;
            break;
        case kKeyCtrlC:
            w.left = (screenW() - width) / 2;
            w.right = w.left + width;
            w.top = (screenH() - height) / 2;
            w.bottom = w.top + height;
            break;
        case kKeyF5:
            done = accepted = true;
            dictWindowKey(kKeyF5);
            g_editorModes.heldKeyHelp = heldKeyHelp;
            drawStatusLine();
            return;
        case kKeyReturn:
            done = accepted = true;
            break;
        case kKeyEscape:
            done = true;
            break;
        default:
            break;
        }
    }
    if (!accepted) {
        w.left = sl;
        w.top = st;
        w.right = sr;
        w.bottom = sb;
    }
    g_editorModes.heldKeyHelp = heldKeyHelp;
    drawStatusLine();
    layoutDictWindow(true);
}

// Follows the pointer until the button is let go: the title bar moves the window, the corner
// sizes it, within the bounds.
void dragDictWindow(bool resize, int fromX, int fromY) {
    DictWindowState& w = g_dictWindow;
    const int l = w.left, t = w.top, r = w.right, b = w.bottom;
    for (;;) {
        InputEvent event;
        if (!waitTrackingEvent(event) || event.kind == kEvButton1Release)
            break;
        if (event.kind != kEvMotion && event.kind != kEvDrag1)
            continue;
        const int dx = event.x - fromX, dy = event.y - fromY;
        if (resize) {
            // At least a third of the screen wide and a quarter high, the corner within the bounds.
            w.right = std::clamp(r + dx, l + screenW() / 3 + 1, std::max(boundRight(), l + screenW() / 3 + 1));
            w.bottom = std::clamp(b + dy, t + screenH() / 4, std::max(boundBottom(), t + screenH() / 4));
        } else {
            const int mx = std::clamp(dx, 1 - l, std::max(boundRight() - r, 1 - l));
            const int my = std::clamp(dy, -t, std::max(boundBottom() - b, -t));
            w.left = l + mx;
            w.right = r + mx;
            w.top = t + my;
            w.bottom = b + my;
        }
    }
    layoutDictWindow(true);
}

// The next run of ASCII letters in the document from the scan place on, through the following
// paragraphs (control codes skipped whole); empty when a whole round finds none.
std::vector<TextCode> nextDocumentWord() {
    DictWindowState& w = g_dictWindow;
    const ParaNode* first = w.scanPara;
    if (!first)
        return {};
    const ParaNode* para = first;
    int i = w.scanIndex;
    for (bool roundDone = false;;) {
        const TextCode* text = paraText(para);
        const int end = para->length - 1;
        while (i < end && !isLetter(text[i]))
            i += getCodeLength(text[i]);
        if (i < end) {
            std::vector<TextCode> word;
            for (; i < end && isLetter(text[i]); ++i)
                if (word.size() < static_cast<std::size_t>(kMaxWord))
                    word.push_back(text[i]);
            w.scanPara = para;
            w.scanIndex = i;
            return word;
        }
        if (roundDone || !para->next)
            return {};
        para = para->next;
        i = 0;
        roundDone = para == first;
    }
}

// Places the scan behind the word in the cursor's paragraph (at the cursor when it is not there).
void placeDocumentScan(const std::vector<TextCode>& word) {
    DictWindowState& w = g_dictWindow;
    const ParaNode* para = g_editState.cursorPara;
    w.scanPara = para;
    w.scanIndex = g_editState.cursorIndex;
    if (!para || word.empty())
        return;
    const TextCode* text = paraText(para);
    const TextCode* end = text + para->length - 1;
    const TextCode* at = std::search(text, end, word.begin(), word.end());
    if (at != end)
        w.scanIndex = static_cast<int>(at - text) + static_cast<int>(word.size());
}

int dictWindowKey(int key) {
    DictPanes& p = panes();
    DictWindowState& w = g_dictWindow;
    Pane* active = g_paneState.active;
    switch (key) {
    case kKeyCtrlF:
        setPaneFontSize(g_paneState.fontSize > 23 ? 17 : 25);
        layoutDictWindow(true);
        break;
    case kKeyCtrlS:
        if (g_graphics.screen.planes > 1)
            w.colour = !w.colour;
        layoutDictWindow(true);
        break;
    case kKeyAltH:
        setPaneHelpTopic(kHelpHistory);
        if (p.history->lineCount > 0) {
            p.history->caretLine = p.history->lineCount - 1;
            p.history->activate();
        }
        return 1;
    case kKeyF2: {
        std::vector<TextCode> answer(kEditLineCodes, 0);
        const int x = w.left + 384 > screenW() ? screenW() - 344 : w.left + 40;
        const KeyCode end = promptInput("찾는 문자열은?"_jh, kEditWide, 40, answer.data(), x, w.top + 40, kHelpFind);
        if (end != kKeyReturn)
            return 1;
        w.findString.clear();
        for (TextCode c : answer) {
            if (!c)
                break;
            w.findString.push_back(c >= 'A' && c <= 'Z' ? static_cast<TextCode>(c - 'A' + 'a') : c);
        }
        [[fallthrough]];
    }
    case kKeyCtrlL: {
        HelpTopicGuard help(kHelpFindAgain);
        if (w.findString.empty())
            return 1;
        if (g_paneState.active != p.entry.get())
            p.entry->activate();
        p.entry->onKey(kKeyRight);
        if (!findText(*p.entry, zeroEnded(w.findString).data())) {
            openPopup(0, 0, 220, 24);
            drawStrAt(10, 210, 4, 0, "찾는 문자열이 없습니다."_jh, 0);
            getKey(0, 0, kCaretNone);
            closePopup();
        }
        p.entry->redraw();
        return 1;
    }
    case kKeyF5:
        if (w.maximised) {
            w.left = w.savedLeft;
            w.top = w.savedTop;
            w.right = w.savedRight;
            w.bottom = w.savedBottom;
        } else {
            w.savedLeft = w.left;
            w.savedTop = w.top;
            w.savedRight = w.right;
            w.savedBottom = w.bottom;
            w.left = 1;
            w.top = 0;
            w.right = boundRight();
            w.bottom = boundBottom();
        }
        w.maximised = !w.maximised;
        layoutDictWindow(true);
        break;
    case kKeyF8: {
        std::vector<TextCode> next;
        if (!w.callerWords.empty()) {
            w.callerPos = (w.callerPos + 1) % w.callerWords.size();
            next = w.callerWords[w.callerPos];
        } else {
            next = nextDocumentWord();
        }
        if (next.empty())
            return 1;
        if (w.mode != 1)
            switchDictionary(1);
        setFieldText(*p.search, zeroEnded(next).data(), kFieldCapacity);
        p.search->activate();
        lookUpField();
        return 1;
    }
    case kKeyCtrlF5:
        adjustDictWindowByKeys();
        break;
    default:
        return 0;
    }
    if (active)
        active->activate();
    return 1;
}

KeyCode readDictKey() {
    const PaneState& s = g_paneState;
    const DictWindowState& w = g_dictWindow;
    // The caret lies in the window's box, where its coordinates start.
    const int x = s.caretX, y = s.caretY;
    const int caret = std::max(s.caretWidth, 1);
    const KeyCode key = w.mode == 0 ? static_cast<KeyCode>(getHangulKey(x, y, caret)) : getKey(x, y, caret);
    if (key == kKeyMousePress)
        return g_keyInput.mouseClicks >= 2 ? KeyCode(kKeyReturn) : KeyCode(kMouseClick);
    return key;
}

bool inside(const Pane& pane, Point p) {
    return pointAtLeast(p, pane.topLeft) && p.x < pane.bottomRight.x && p.y < pane.bottomRight.y;
}

void runKeyLoop() {
    DictPanes& p = panes();
    DictWindowState& w = g_dictWindow;
    for (;;) {
        PaneState& s = g_paneState;
        if (s.lastScrolled)
            s.lastScrolled->drawContents(s.band);
        const KeyCode key = readDictKey();
        Pane* active = s.active ? s.active : p.search.get();
        if (key == kMouseClick) {
            const Point screen{g_keyInput.mouseX, g_keyInput.mouseY};
            if (active->topLeft.x == 0 && (active == p.history.get() || active == p.words.get())) {
                active->onMouse(kMouseClick, screen);
                continue;
            }
            const Point at{screen.x - w.left - 1, screen.y - w.top - 1};
            const int width = w.right - w.left, height = w.bottom - w.top;
            if (inside(*p.search, at)) {
                p.search->onMouse(kMouseClick, subPoints(at, p.search->topLeft));
            } else if (inside(*p.entry, at)) {
                p.entry->onMouse(kMouseClick, subPoints(at, p.entry->topLeft));
            } else if (at.y >= 0 && at.y < p.search->topLeft.y - 7) {
                if (at.x < p.search->bottomRight.x - 4)
                    dragDictWindow(false, screen.x, screen.y);
                else
                    break; // the close box
            } else if (at.x >= width - 16 && at.x <= width + 2 && at.y >= height - 16 && at.y <= height + 2) {
                dragDictWindow(true, screen.x, screen.y);
            }
            continue;
        }
        if ((key >= 32 && key <= 127) || key > 32832) {
            active->onChar(static_cast<TextCode>(key));
        } else if (active->onKey(key) == kKeyEscape) {
            break;
        }
        if (g_paneState.active == nullptr)
            p.search->activate();
    }
}

} // namespace

// ----- the settings file

std::array<uint8_t, kDictConfigSize> encodeDictConfig(const DictWindowConfig& c) {
    std::array<uint8_t, kDictConfigSize> bytes{};
    const int32_t values[] = {c.left, c.top, c.right, c.bottom, c.colour, c.fontSize};
    for (std::size_t i = 0; i < 6; ++i)
        storeLe32(&bytes[4 * i], static_cast<uint32_t>(values[i]));
    return bytes;
}

bool decodeDictConfig(const uint8_t* bytes, std::size_t size, DictWindowConfig& c) {
    if (size < kDictConfigSize)
        return false;
    int32_t* fields[] = {&c.left, &c.top, &c.right, &c.bottom, &c.colour, &c.fontSize};
    for (std::size_t i = 0; i < 6; ++i)
        *fields[i] = static_cast<int32_t>(loadLe32(bytes + 4 * i));
    return true;
}

bool dictRectFits(const DictWindowConfig& c, int screenWidth, int screenHeight) {
    const int64_t width = static_cast<int64_t>(c.right) - c.left, height = static_cast<int64_t>(c.bottom) - c.top;
    return c.left >= 0 && c.top >= 0 && c.right <= screenWidth && c.bottom <= screenHeight &&
           width >= screenWidth / 3 && height >= screenHeight / 4;
}

bool writeDictWindowConfig(const std::string& path, const DictWindowConfig& config) {
    const std::array<uint8_t, kDictConfigSize> bytes = encodeDictConfig(config);
    return replaceFileAtomically(
        path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }, 0600);
}

// ----- the entry points

void resetDictWindow() {
    if (g_panes)
        closeDictionary(g_panes->dict);
    g_panes.reset();
    g_dictWindow = DictWindowState{};
}

int wildcardMatch(const TextCode* pattern, const TextCode* word) {
    bool afterAny = false;
    for (;;) {
        while (*pattern == ' ')
            ++pattern;
        while (*word == ' ')
            ++word;
        const TextCode pc = *pattern;
        if (pc == '*')
            return 0;
        TextCode wc = *word;
        if (wc >= 'A' && wc <= 'Z')
            wc = static_cast<TextCode>(wc - 'A' + 'a');
        if (pc == '?' && wc) {
            afterAny = true;
        } else if (pc != wc) {
            return (pc > wc ? 1 : -1) * (afterAny ? 1 : 2);
        } else if (pc == 0) {
            return 0;
        }
        ++pattern;
        ++word;
    }
}

namespace {

bool dictFileExists(const char* name) {
    return fileExists(g_dirTable.dirs[kDirDict] + name) || fileExists(g_dirTable.dirs[kDirUser] + name);
}

} // namespace

int openBilingualDict(int latin) {
    DictWindowState& w = g_dictWindow;
    const char* name = latin ? "enghan.dic" : "haneng.dic";
    std::string path = g_dirTable.dirs[kDirDict] + name;
    if (!fileExists(path))
        path = g_dirTable.dirs[kDirUser] + name;
    DictPanes& p = panes();
    if (!fileExists(path) || !p.dict.open(latin ? 255 : 256, path))
        return 0;
    w.mode = latin ? 1 : 0;
    if (!w.opened) {
        w.opened = true;
        w.present[0] = dictFileExists("haneng.dic");
        w.present[1] = dictFileExists("enghan.dic");
        initPaneFonts();
        readConfig();
    }
    return 1;
}

bool findEngWordExact(const TextCode* word) {
    DictPanes& p = panes();
    return p.dict.isOpen() && findKey(p.dict.index(), word, false) > 0;
}

std::vector<TextCode> stemForLookup(const TextCode* word, int n) {
    const std::size_t limit = static_cast<std::size_t>(n >= 23 ? kMaxWord : std::max(n, 0));
    std::vector<TextCode> cut;
    for (std::size_t i = 0; i < limit && word[i]; ++i)
        cut.push_back(word[i]);
    cut.push_back(0);
    const std::vector<TextCode> expanded = normaliseKeyWord(DictMode::Latin, cut.data(), kMaxWord);
    std::string bytes;
    for (TextCode c : expanded)
        if (c != ' ')
            bytes.push_back(static_cast<char>(c & 0xFF));
    std::string stem;
    const StemLookup lookup = [](std::string_view candidate) {
        std::vector<TextCode> codes(candidate.begin(), candidate.end());
        codes.push_back(0);
        return findEngWordExact(codes.data());
    };
    if (!bytes.empty() && stemEngWord(bytes, lookup, stem))
        return std::vector<TextCode>(stem.begin(), stem.end());
    return std::vector<TextCode>(bytes.begin(), bytes.end());
}

int runEngKorDict(const TextCode* text, int latin) {
    DictWindowState& w = g_dictWindow;
    if (w.running || !g_graphics.videoOpen)
        return 0;
    if (!openBilingualDict(latin))
        return 0;
    DictPanes& p = panes();
    if (!p.entry->lines || !p.words->lines || !p.words->items || !p.history->lines || !p.history->items ||
        !p.search->buffer) {
        // A pane without its table cannot show anything: the window does not open.
        closeDictionary(p.dict);
        g_panes.reset();
        setError(kErrOutOfMemory);
        return 0;
    }
    HelpTopicGuard help(kHelpDictWindow);
    // The settings the window changes for its time: it draws at 100 %.
    const int keyboard = currentKeyboard();
    const DrawState drawing = g_graphics.current;
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    const int zoom = g_graphics.unitsPerPixel;
    const DevScale scale = g_devScale;
    g_graphics.unitsPerPixel = kDefaultUnitsPerPixel;
    g_devScale.xNum = g_devScale.yNum = 1;
    g_devScale.xDen = g_devScale.yDen = kDefaultUnitsPerPixel;
    setCurrentKeyboard(latin ? kLatinKeyboard : (isHangulKeyboard(keyboard) ? keyboard % 2 : 0));

    // The first word of the text in the script of the mode.
    std::vector<TextCode> word;
    const TextCode* t = text ? text : kFallback + 1;
    while (*t && !(latin ? isLetter(*t) : isSyllable(*t)))
        ++t;
    while (*t && (latin ? isLetter(*t) : isSyllable(*t)) && word.size() < static_cast<std::size_t>(kMaxWord))
        word.push_back(*t++);
    if (w.callerWords.empty())
        placeDocumentScan(word);
    w.running = true;
    g_editorModes.heldKeyHelp = kKeyHelpDictWindow;
    drawStatusLine();
    layoutDictWindow(false);

    const bool stemFound =
        latin && !word.empty() && !foundStem(zeroEnded(word).data(), static_cast<int>(word.size())).empty();
    const bool sameMode = w.lastMode == w.mode;
    if (stemFound || p.entry->lineCount == 0 || (!latin && !word.empty())) {
        const std::vector<TextCode> given = latin && !stemFound ? std::vector<TextCode>{' ', 0} : zeroEnded(word);
        setFieldText(*p.search, given.data(), kFieldCapacity);
        if (lookUpField() < 0 && p.dict.findEntry(kFallback))
            showCurrentEntry();
    } else if (sameMode) {
        // The entry shown last time, found again.
        std::vector<TextCode> key = normaliseKeyWord(g_dictModeState.mode, p.entry->lines[0].start);
        key.push_back(0);
        if (p.dict.findEntry(key.data()))
            showCurrentEntry();
    } else if (p.dict.findEntry(kFallback)) {
        showCurrentEntry();
    }
    w.lastMode = w.mode;
    p.search->activate();
    runKeyLoop();

    if (p.history->popped) {
        closePopup();
        p.history->popped = false;
    }
    if (p.words->popped) {
        closePopup();
        p.words->popped = false;
    }
    if (w.boxOpen)
        closePopup();
    w.boxOpen = false;
    closeDictionary(p.dict);
    w.running = false;
    w.callerWords.clear();
    w.callerPos = 0;
    w.scanPara = nullptr;
    g_paneState.active = nullptr;
    setCurrentKeyboard(keyboard);
    g_graphics.current = drawing;
    g_graphics.unitsPerPixel = zoom;
    g_devScale = scale;
    g_editorModes.heldKeyHelp = heldKeyHelp;
    drawStatusLine();
    return 0;
}

int runEngKorDictList(const std::vector<std::vector<TextCode>>& words) {
    if (words.empty())
        return 0;
    std::vector<TextCode> first = zeroEnded(words[0]);
    g_dictWindow.callerWords = words;
    g_dictWindow.callerPos = 0;
    const int result = runEngKorDict(first.data(), 1);
    g_dictWindow.callerWords.clear();
    return result;
}

std::vector<TextCode> dictSearchText() {
    if (!g_panes)
        return {};
    const pane::EditField& f = *g_panes->search;
    return std::vector<TextCode>(f.buffer, f.buffer + f.length - 1);
}

namespace {

std::vector<std::vector<TextCode>> linesOf(const TextView& view) {
    std::vector<std::vector<TextCode>> out;
    for (int k = 0; k < view.lineCount; ++k) {
        std::vector<TextCode> line;
        for (int i = 0; i < view.lines[k].length; ++i)
            if (!isPaneMarkup(view.lines[k].start[i]) && view.lines[k].start[i])
                line.push_back(view.lines[k].start[i]);
        out.push_back(line);
    }
    return out;
}

} // namespace

std::vector<std::vector<TextCode>> dictEntryLines() {
    return g_panes ? linesOf(*g_panes->entry) : std::vector<std::vector<TextCode>>{};
}

std::vector<std::vector<TextCode>> dictShownLines() {
    if (!g_panes)
        return {};
    const TextView& view = *g_panes->entry;
    std::vector<std::vector<TextCode>> all = linesOf(view);
    const auto from = std::min(static_cast<std::size_t>(std::max(view.topLine, 0)), all.size());
    const auto to = std::min(from + static_cast<std::size_t>(std::max(view.visibleRows, 0)), all.size());
    return std::vector<std::vector<TextCode>>(all.begin() + static_cast<long>(from),
                                              all.begin() + static_cast<long>(to));
}

std::vector<TextCode> dictCaretLine() {
    if (!g_panes || g_panes->entry->lineCount == 0)
        return {};
    const std::vector<std::vector<TextCode>> all = linesOf(*g_panes->entry);
    return all[static_cast<std::size_t>(std::clamp(g_panes->entry->caretLine, 0, g_panes->entry->lineCount - 1))];
}

bool redrawDictWindow() {
    if (!g_panes || !g_dictWindow.running || g_panes->history->popped || g_panes->words->popped)
        return false;
    drawDictWindow();
    return true;
}

std::vector<std::vector<TextCode>> dictListedWords() {
    return g_panes ? linesOf(*g_panes->words) : std::vector<std::vector<TextCode>>{};
}

int dictActivePane() {
    if (!g_panes || !g_paneState.active)
        return 0;
    const Pane* a = g_paneState.active;
    return a == g_panes->search.get() ? 1 : a == g_panes->entry.get() ? 2 : a == g_panes->history.get() ? 3 : 4;
}

void engKorDictCmd() {
    std::array<TextCode, kCursorWordChars + 1> word{};
    copyWordAtCursor(word.data());
    runEngKorDict(word.data(), 1);
}

} // namespace qel
