/*
 * Runs one session of the dictionary window, from opening a dictionary to putting the editor's
 * settings back. runEngKorDict picks a word, has the window laid out, shows an entry and hands
 * over to runKeyLoop, which sends keys to the active pane and clicks to the pane under the pointer
 * until Escape or the close box. Plain state sits in g_dictWindow and the panes in g_panes; both
 * outlive a session, so the last entry can be shown again at the next opening. The functions at
 * the end read that state without changing it.
 */
#include "ui/lang/dict_window.h"
#include "ui/lang/dict_window_internal.h"

#include "base/error_state.h"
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
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_widgets.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <memory>

namespace qel {

DictWindowState g_dictWindow;

} // namespace qel

namespace qel::dict_window {

using namespace qel::literals;
using namespace qel::pane;

namespace {

constexpr int kHelpHistory = 768;
constexpr int kHelpFind = 770;
constexpr int kHelpFindAgain = 1028;
constexpr int kLatinKeyboard = 6;

std::unique_ptr<DictPanes> g_panes;

bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The next run of ASCII letters in the document from the scan place on, through the following
// paragraphs (control codes skipped whole); empty when a whole round finds none.
std::vector<TextCode> nextDocumentWord() {
    // A hit stores the place behind the word, so the next call goes on from there: in "the cat
    // sat", finding "cat" leaves scanIndex at 7 and the next call gives "sat". A failed search
    // leaves the place as it was.
    DictWindowState& w = g_dictWindow;
    const ParaNode* first = w.scanPara;
    if (!first)
        return {};
    const ParaNode* para = first;
    int i = w.scanIndex;
    for (bool roundDone = false;;) {
        const TextCode* text = paraText(para);
        const int end = para->length - 1;
        // getCodeLength steps over a control code together with its data, so a letter value inside
        // that data is not taken for text.
        while (i < end && !isLetter(text[i]))
            i += getCodeLength(text[i]);
        if (i < end) {
            std::vector<TextCode> word;
            // Letters beyond kMaxWord are dropped but still passed over; otherwise the tail of a
            // long word would come back as the next word.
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
        // When the paragraphs form a ring, the first one is read a second time from index 0, which
        // covers the words in front of the scan place. A chain that ends in null stops the search
        // at its end instead.
        roundDone = para == first;
    }
}

// Places the scan behind the word in the cursor's paragraph (at the cursor when it is not there).
void placeDocumentScan(const std::vector<TextCode>& word) {
    // The cursor's place is stored first and stays when the word is empty or not found. A word of
    // 3 codes found at index 4 sets scanIndex to 7, so the next-word key does not give the same
    // word again.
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

} // namespace

// The search field is handed the history's raw pointer, so history must be declared before search
// in the class: members are built in declaration order, whatever the order of this list.
DictPanes::DictPanes()
    : entry(std::make_unique<EntryView>()), words(std::make_unique<WordList>()),
      history(std::make_unique<HistoryList>(10)), search(std::make_unique<SearchField>(history.get())) {}

// The panes are built at first use. A reference from here dies when g_panes is reset, by
// resetDictWindow or by a failed opening.
DictPanes& panes() {
    if (!g_panes)
        g_panes = std::make_unique<DictPanes>();
    return *g_panes;
}

// Gives 1 for a key it handled and 0 for one it does not know. Cases that leave the switch by
// break have laid the window out again and then reactivate the pane that was active on entry;
// cases that return 1 leave the active pane as they set it.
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
        // The box is placed 40 right of the window's edge unless 344 more would pass the screen.
        // On a screen 640 wide, left 160 gives 200, while left 300 would reach 684 and gives 296.
        const int x = w.left + 384 > screenW() ? screenW() - 344 : w.left + 40;
        const KeyCode end = promptInput("찾는 문자열은?"_jh, kEditWide, 40, answer.data(), x, w.top + 40, kHelpFind);
        if (end != kKeyReturn)
            return 1;
        w.findString.clear();
        for (TextCode c : answer) {
            if (!c)
                break;
            // ASCII capitals are folded here once; the string stays in the window state, so Ctrl-L
            // can repeat it, even in a later session.
            w.findString.push_back(c >= 'A' && c <= 'Z' ? static_cast<TextCode>(c - 'A' + 'a') : c);
        }
        // A confirmed string is searched for at once, by the same steps as find again.
        [[fallthrough]];
    }
    case kKeyCtrlL: {
        HelpTopicGuard help(kHelpFindAgain);
        if (w.findString.empty())
            return 1;
        if (g_paneState.active != p.entry.get())
            p.entry->activate();
        // The caret goes one step on before the search, so that repeating it does not stay at the
        // same match.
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
            // The normal rectangle is kept for the way back, and also for the settings file, which
            // stores it in place of the maximised one.
            w.savedLeft = w.left;
            w.savedTop = w.top;
            w.savedRight = w.right;
            w.savedBottom = w.bottom;
            w.left = 1;
            w.top = 0;
            w.right = boundRight();
            w.bottom = boundBottom();
        }
        // The flag must change before the layout, because the layout writes the settings file and
        // the flag decides there which rectangle is stored.
        w.maximised = !w.maximised;
        layoutDictWindow(true);
        break;
    case kKeyF8: {
        std::vector<TextCode> next;
        if (!w.callerWords.empty()) {
            // The position moves before the word is taken, since word 0 was shown at the opening.
            // With three words the key gives 1, 2, 0, 1 and so on.
            w.callerPos = (w.callerPos + 1) % w.callerWords.size();
            next = w.callerWords[w.callerPos];
        } else {
            next = nextDocumentWord();
        }
        if (next.empty())
            return 1;
        // Words from either source are looked up as English, so the English dictionary has to be
        // open before lookUpField runs.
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

namespace {

// In Korean-English mode keys pass through the Hangul input. A mouse press becomes Return on a
// double click, and otherwise kMouseClick, for which the caller reads the pointer's place from
// g_keyInput.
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

// Each round draws the band left by the last scroll before it waits for a key, so the screen is up
// to date while the user reads.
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
            // A popped-up list lies in a box of its own and takes the click in screen coordinates;
            // the panes below get it relative to their own corner.
            if (active->topLeft.x == 0 && (active == p.history.get() || active == p.words.get())) {
                active->onMouse(kMouseClick, screen);
                continue;
            }
            // Screen to window coordinates: with the window at 160, 18 a click at 200, 60 becomes
            // 39, 41.
            const Point at{screen.x - w.left - 1, screen.y - w.top - 1};
            const int width = w.right - w.left, height = w.bottom - w.top;
            if (inside(*p.search, at)) {
                p.search->onMouse(kMouseClick, subPoints(at, p.search->topLeft));
            } else if (inside(*p.entry, at)) {
                p.entry->onMouse(kMouseClick, subPoints(at, p.entry->topLeft));
            } else if (at.y >= 0 && at.y < p.search->topLeft.y - 7) {
                // Above the search field lies the title bar. In a window 320 wide the field ends
                // at 304, so x below 300 drags the window and x from 300 on closes it.
                if (at.x < p.search->bottomRight.x - 4)
                    dragDictWindow(false, screen.x, screen.y);
                else
                    break; // the close box
            } else if (at.x >= width - 16 && at.x <= width + 2 && at.y >= height - 16 && at.y <= height + 2) {
                dragDictWindow(true, screen.x, screen.y);
            }
            continue;
        }
        // Codes from 32 to 127 and above 32832 count as text, the rest as command keys. Escape
        // ends the loop when the pane's onKey returns it, so a pane can use Escape for itself.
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

} // namespace qel::dict_window

namespace qel {

using namespace qel::dict_window;
using namespace qel::literals;
using namespace qel::pane;

// ----- the entry points

void resetDictWindow() {
    // The dictionary is a member of the panes and must be closed before they are freed.
    if (g_panes)
        closeDictionary(g_panes->dict);
    g_panes.reset();
    g_dictWindow = DictWindowState{};
}

// The order matters: the dictionary opens first, the editor's settings are saved before they are
// changed, and the layout opens the box before an entry is shown. While a window is running a
// second call returns at once, as state and panes exist once.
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
    // A Hangul keyboard is reduced to 0 or 1 by its parity, so number 3 becomes 1; a keyboard that
    // is not Hangul gives 0.
    setCurrentKeyboard(latin ? kLatinKeyboard : (isHangulKeyboard(keyboard) ? keyboard % 2 : 0));

    // The first word of the text in the script of the mode.
    std::vector<TextCode> word;
    const TextCode* t = text ? text : kFallback + 1;
    // Codes of the other kind are skipped, then one run is taken: from "12 run, go" the English
    // mode gets "run". The 0 at the end stops both loops.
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
    // The field is looked up when there is a stem, when no entry is left from before, or for a
    // Korean word. An English word without a stem otherwise leaves the last entry in place, or
    // gives way to kFallback if the mode has changed.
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

    // closePopup names no box, so a list still lying over the window has to go first and the
    // window's own box last.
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
    // The document can be edited before the next session, so no pointer to one of its paragraphs
    // is kept.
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
    // Cleared here as well, because runEngKorDict can return before it reaches its own clearing,
    // and a leftover list would then steer the next session's F8.
    g_dictWindow.callerWords.clear();
    return result;
}

std::vector<TextCode> dictSearchText() {
    if (!g_panes)
        return {};
    const pane::EditField& f = *g_panes->search;
    // length counts the closing 0, so "run" has length 4 and gives 3 codes.
    return std::vector<TextCode>(f.buffer, f.buffer + f.length - 1);
}

namespace {

// Each line of the view gives one line here, even an empty one, so topLine and caretLine can index
// the result. Markup and 0 codes are left out.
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
    // The test for no lines must come first: std::clamp below needs an upper bound that is not
    // under 0.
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
    // Zeroed and one code longer than kCursorWordChars, so a word of full length still ends in 0.
    std::array<TextCode, kCursorWordChars + 1> word{};
    copyWordAtCursor(word.data());
    runEngKorDict(word.data(), 1);
}

} // namespace qel
