/*
 * Runs the thesaurus dialog and its options, and keeps the settings and the history of looked-up
 * words. runThesaurus loads the settings, starts the browser or the options lists, then stores the
 * settings again. The browser switches between an input field and a row of list windows: lookUp
 * reduces a word to a headword, reads its senses into a new step and appends it, and a word chosen
 * in a window is looked up behind the current step. m_current and m_first say which step is active
 * and which are on screen; drawing and the list dialog both take their lines from fillWindowList.
 */
#include "ui/lang/thesaurus_window.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/unicode_map.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "lang/dict/thesaurus.h"
#include "lang/spell/spell_engine.h"
#include "lang/word_at_cursor.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/lang/thesaurus_list.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

namespace qel {

namespace {

using namespace literals;
using namespace thes;

// Help topics of the thesaurus's lists, prompts and messages.
constexpr int kHelpCount = 1148;
constexpr int kHelpOpenFailed = 1149;
constexpr int kHelpInput = 1150; // Tab and Alt+H leave the field
constexpr int kHelpWindows = 1153;
constexpr int kHelpNotFound = 1158;
constexpr int kHelpNotAWord = 1159;
constexpr int kHelpTooManySteps = 1160;
constexpr int kHelpOutOfMemory = 1161;
constexpr int kHelpNoSenses = 1162;

constexpr int kWindowPixels = 232; // one window: 29 columns
constexpr int kTitleTop = 47;
constexpr int kListTop = 70;
constexpr int kRowHeight = 16;

constexpr char kHistorySignature[] = "QEL Thesaurus History File V1.00";
constexpr std::size_t kHistoryHeader = 44; // the signature, 1A 00, six zero bytes and the count
// 27 codes of two bytes. The writer puts out whole ThesWords and the reader steps by this number,
// so ThesWord must keep 27 codes.
constexpr std::size_t kHistoryWordBytes = 54;

constexpr TextCode kArrowLeft = 8694;
constexpr TextCode kArrowRight = 8696;
constexpr TextCode kArrowBoth = 8596;

// Tried from first to last, and the first ending whose stem is a headword wins. The order matters
// where one ending closes another: a word in 해지다 meets 지다 first.
constexpr const char* kEndings[] = {"가다", "같다", "거리다", "나다", "내다", "놓다",   "답다",   "대다", "되다",
                                    "들다", "롭다", "맞다",   "받다", "보다", "부리다", "스럽다", "없다", "이다",
                                    "있다", "주다", "지다",   "쩍다", "치다", "해지다", "하다"};

// A step's result block lives on the program's heap, which may refuse it.
struct ResultRelease {
    // The block was built with placement new in memory from allocMem, so the destructor is called
    // by hand and the memory goes back through freeMem; a plain delete would not match that
    // allocation.
    void operator()(ThesResult* result) const {
        result->~ThesResult();
        freeMem(result);
    }
};
using ResultBlock = std::unique_ptr<ThesResult, ResultRelease>;

ResultBlock newResultBlock() {
    void* block = allocMem(sizeof(ThesResult));
    return ResultBlock(block ? new (block) ThesResult{} : nullptr);
}

// The line lists of the windows, one each, freed together.
class WindowLists {
public:
    WindowLists() = default;
    // The object owns raw pointers, so a copy would free each list twice.
    WindowLists(const WindowLists&) = delete;
    WindowLists& operator=(const WindowLists&) = delete;
    ~WindowLists() { release(); }
    // False, with none kept, when the heap refuses one of them.
    bool allocate(int windows) {
        // Appends to the lists, so one call per object is expected. The memory starts without
        // content; fillWindowList writes a window's lines before they are read.
        for (int w = 0; w < windows; ++w) {
            auto* list = static_cast<Line*>(allocMem(kThesWindowListBytes));
            if (!list) {
                release();
                return false;
            }
            m_lists.push_back(list);
        }
        return true;
    }
    Line* operator[](int w) const { return m_lists[static_cast<std::size_t>(w)]; }

private:
    void release() {
        for (Line* list : m_lists)
            freeMem(list);
        m_lists.clear();
    }
    std::vector<Line*> m_lists;
};

void sayOutOfMemory() {
    resetErrorState();
    msgBox("메모리 부족으로 복귀합니다."_jh, -1, -1, kHelpOutOfMemory);
}

// One word of the chain with the senses read for it. current and scroll keep the cursor and the
// first shown row of its list, so a return to the step finds them as they were. The unique block
// makes a step movable but not copyable.
struct Step {
    ResultBlock result;
    int senses = 0;
    int16_t current = 0;
    int16_t scroll = 0;
};

ThesWord toWord(const std::vector<TextCode>& codes) {
    ThesWord w{};
    // Takes at most one code fewer than the array holds, so a 0 from the zeroed array ends the
    // word.
    std::copy_n(codes.begin(), std::min<std::size_t>(codes.size(), w.size() - 1), w.begin());
    return w;
}

// The thesaurus has the word, or the word with one of the endings cut off; the found form is
// written back into word.
bool findThesHeadword(Thesaurus& thesaurus, std::vector<TextCode>& word) {
    std::vector<TextCode> z = word;
    z.push_back(0);
    if (thesaurus.find(z.data()))
        return true;
    for (const char* ending : kEndings) {
        const std::vector<TextCode> e = utf8ToText(ending);
        // An ending as long as the word would leave an empty stem, and the size test also keeps
        // the backward comparison inside the word. With 공부하다 the ending 하다 matches and 공부 is
        // tried.
        if (e.size() >= word.size() || !std::equal(e.rbegin(), e.rend(), word.rbegin()))
            continue;
        std::vector<TextCode> stem(word.begin(), word.end() - static_cast<long>(e.size()));
        stem.push_back(0);
        if (thesaurus.find(stem.data())) {
            stem.pop_back();
            word = stem;
            return true;
        }
    }
    return false;
}

// The word reduced to a headword: the word itself when it is one, else through the analyser's
// lemmas when the spelling engine is open, else by the endings. True when a headword was found
// (word holds it).
bool normaliseThesWord(Thesaurus& thesaurus, std::vector<TextCode>& word, bool spellOpen) {
    const bool allHangul = std::all_of(word.begin(), word.end(), isHangulCode);
    std::vector<TextCode> z = word;
    z.push_back(0);
    // A headword as written is never read as another word's form (가다 is no form of 가).
    if (thesaurus.find(z.data()))
        return true;
    // all_of is true for an empty word, hence the separate test. The lemmas are tried in the order
    // given, and word changes only when one of them leads to a headword.
    if (spellOpen && allHangul && !word.empty()) {
        int count = 0;
        std::array<TextCode, 512> buffer{};
        const auto lemmas = listLemmas(z.data(), count, 5, buffer.data(), buffer.size(), nullptr);
        for (int i = 0; i < count && i < static_cast<int>(lemmas.size()); ++i) {
            // Each item begins with its mark code; the lemma follows it.
            std::vector<TextCode> lemma = codesOf(lemmas[static_cast<std::size_t>(i)] + 1);
            if (!lemma.empty() && findThesHeadword(thesaurus, lemma)) {
                word = lemma;
                return true;
            }
        }
    }
    return findThesHeadword(thesaurus, word);
}

class ThesBrowser {
public:
    explicit ThesBrowser(const ThesSettings& s) : m_s(s) {}

    void run() {
        if (!m_thesaurus.open(installDir(kDirDict) + kThesaurusFile)) {
            resetErrorState();
            msgBox("유의어 사전 초기화 오류입니다."_jh, -1, -1, kHelpOpenFailed);
            return;
        }
        m_spellOpen = openSpellDics() == 0;
        m_historyPath = installDir(kDirUser) + kThesHistoryFile;
        m_history = readThesHistory(m_historyPath);
        m_windows = std::max<int>(m_s.windows, 1);
        if (!m_lists.allocate(m_windows)) {
            sayOutOfMemory();
            m_thesaurus.close();
            if (m_spellOpen)
                closeSpellDics(true);
            return;
        }
        // On a screen of 640 by 480 with two windows this gives 480 / 32 - 4 = 11 rows, a width of
        // 472 and a height of 70 + 176 + 4 + 24 = 274.
        m_rows = std::max(g_graphics.screen.height / 32 - 4, 3);
        m_width = m_windows * kWindowPixels + 8;
        m_height = kListTop + m_rows * kRowHeight + 4 + 24;
        // Rounded down to a multiple of 8, since the lists take their x in units of 8 pixels: (640
        // - 472) / 2 = 84 becomes 80.
        m_x = std::max(0, (g_graphics.screen.width - m_width) / 2) & ~7;
        m_y = std::max(0, (g_graphics.screen.height - m_height) / 2);
        // The return value shifts m_y, and the lists and menus are placed from the shifted value,
        // so the popup has to open before them.
        m_y -= openTitledPopup(m_x, m_y, m_x + m_width - 1, m_y + m_height - 1, "유의어 사전 보기"_jh, nullptr);
        TextCode word[kCursorWordChars + 1] = {};
        copyWordAtCursor(word);
        int n = 0;
        // Skips to the first Hangul syllable and takes the unbroken run from there: a cursor word
        // of (사랑) puts 사랑 into the input field. A word without syllables leaves the field empty.
        while (word[n] && !isHangulSyllable(word[n]))
            ++n;
        int k = n;
        while (word[k] && isHangulSyllable(word[k]))
            ++k;
        std::copy(word + n, word + k, m_input.begin());
        loop();
        closePopup();
        // An empty history is not written, so a file that is already there stays as it is.
        if (!m_history.empty())
            writeThesHistory(m_historyPath, m_history);
        m_thesaurus.close();
        if (m_spellOpen)
            closeSpellDics(true);
    }

private:
    enum class Mode { Input, Windows, End };

    // Windows is returned only while m_steps has a current step, because windowMode indexes it
    // without a test; hence Tab in the input field does nothing before the first look-up.
    void loop() {
        Mode mode = Mode::Input;
        while (mode != Mode::End)
            mode = mode == Mode::Input ? inputMode() : windowMode();
    }

    Mode inputMode() {
        drawWindows();
        drawHelp(utf8ToText("     Enter 찾기  Tab 열거창  @H 찾은것  Esc 끝           "));
        EditField field;
        field.text = m_input.data();
        field.maximum = kLineColumns;
        field.width = kLineColumns;
        field.flags = kEditWide;
        const KeyCode key = editLine(field, 16, 24, kHelpInput);
        if (key == kKeyEscape)
            return Mode::End;
        if (key == kKeyTab)
            return m_steps.empty() ? Mode::Input : Mode::Windows;
        if (key == kKeyAltH) {
            std::vector<TextCode> picked;
            if (pickHistory(picked))
                return lookUp(picked, true);
            return Mode::Input;
        }
        if (key != kKeyReturn)
            return Mode::Input;
        std::vector<TextCode> typed = codesOf(m_input.data());
        while (!typed.empty() && typed.back() == ' ')
            typed.pop_back();
        if (typed.empty())
            return Mode::Input;
        if (!std::all_of(typed.begin(), typed.end(), [](TextCode c) { return c == ' ' || isHangulSyllable(c); })) {
            msgBox("한글로 이루어진 낱말만 가능합니다."_jh, -1, -1, -1);
            return Mode::Input;
        }
        return lookUp(typed, true);
    }

    // Finds the word and reads it into a fresh history (from the input) or after the current step.
    Mode lookUp(std::vector<TextCode> word, bool fresh) {
        if (!normaliseThesWord(m_thesaurus, word, m_spellOpen)) {
            msgBox("유의어 사전에 존재하지 않습니다."_jh, -1, -1, kHelpNotFound);
            return fresh ? Mode::Input : Mode::Windows;
        }
        m_input.fill(0);
        // Shows the headword that was found, not what was typed, cut to 13 codes, as many
        // two-column codes as fit into 26 columns.
        std::copy_n(word.begin(), std::min<std::size_t>(word.size(), kLineColumns / 2), m_input.begin());
        addHistory(toWord(word));
        if (fresh) {
            m_steps.clear();
            m_current = -1;
            m_first = 0;
        } else {
            // Steps after the current one are dropped before the new one is added: with the second
            // of four steps current, two stay and the new one becomes the third.
            m_steps.resize(static_cast<std::size_t>(m_current + 1));
            // At the limit the whole chain goes, and the user is back at the input field, which
            // holds the new headword.
            if (m_steps.size() + 1 > static_cast<std::size_t>(kThesMaxSteps)) {
                msgBox("메모리 부족으로 메모리를 제거합니다."_jh, -1, -1, kHelpTooManySteps);
                m_steps.clear();
                m_current = -1;
                m_first = 0;
                return Mode::Input;
            }
        }
        Step step;
        step.result = newResultBlock();
        if (!step.result) {
            sayOutOfMemory();
            // A fresh look-up has already given up the old chain, so there is nothing left to free
            // and the browser ends. Otherwise the chain is dropped and its blocks are returned.
            if (fresh)
                return Mode::End;
            m_steps.clear();
            m_current = -1;
            m_first = 0;
            return Mode::Input;
        }
        word.push_back(0);
        step.senses = m_thesaurus.read(word.data(), *step.result);
        if (step.senses <= 0) {
            msgBox("[유의어 사전] 시스템 오류 : 정보가 없습니다."_jh, -1, -1, kHelpNoSenses);
            if (fresh)
                return Mode::Input;
            m_steps.clear();
            m_current = -1;
            m_first = 0;
            return Mode::Input;
        }
        m_steps.push_back(std::move(step));
        m_current = static_cast<int>(m_steps.size()) - 1;
        // Moves the row of windows just far enough to show the new step: with two windows and step
        // 2 added, m_first goes from 0 to 1. The indexing of m_lists relies on m_first <=
        // m_current < m_first + m_windows.
        if (m_current >= m_first + m_windows)
            m_first = m_current - m_windows + 1;
        return Mode::Windows;
    }

    Mode windowMode() {
        drawWindows();
        std::vector<TextCode> help = utf8ToText("~~ Enter 찾기  ~ 창이동  Tab 입력창  @H 찾은것  Esc 끝");
        int marks = 0;
        // The first two marks become arrows only when there is a step on that side. kBlank is two
        // columns wide like an arrow, so the centred line does not move.
        for (TextCode& c : help) {
            if (c != '~')
                continue;
            if (marks == 0)
                c = m_current > 0 ? kArrowLeft : kBlank;
            else if (marks == 1)
                c = m_current + 1 < static_cast<int>(m_steps.size()) ? kArrowRight : kBlank;
            else if (marks == 2)
                c = kArrowBoth;
            ++marks;
        }
        drawHelp(help);
        // This reference holds only until chooseLine or lookUp changes m_steps, so the list
        // position has to be saved right after the dialog.
        Step& step = m_steps[static_cast<std::size_t>(m_current)];
        Line* lines = m_lists[m_current - m_first];
        const int count = fillWindowList(m_current);
        static const KeyCode keys[] = {kKeyLeft, kKeyRight, kKeyTab, kKeyAltH, 0};
        GridDlgDesc list;
        list.items = lines;
        list.stride = static_cast<int>(sizeof(Line));
        list.itemWidth = kLineCodes;
        list.textKind = kStrWide;
        list.columns = 1;
        list.rows = static_cast<uint8_t>(m_rows);
        const int left = m_x + windowX(m_current - m_first) + 1;
        // Pixels to units of 8, rounded up: with m_x at 80 the first window gives left = 89 and an
        // x of 12, or pixel 96.
        list.x = static_cast<int16_t>((left + 7) / 8);
        // The list's box opens 4 rows above list.y and its items start 2 rows above it: so they
        // stand in the 16-row cells the windows' rows are drawn in, kListTop + 3 inside the window
        // (whose inside starts a row below m_y).
        list.y = static_cast<int16_t>(m_y + 1 + kListTop + 3 + 2);
        list.last = static_cast<int16_t>(count - 1);
        list.current = step.current;
        list.scrollRow = step.scroll;
        list.flags = kMenuOwnBox;
        list.helpTopic = kHelpWindows;
        list.specialKeys = keys;
        const int result = runListDlg(list);
        step.current = list.current;
        step.scroll = list.scrollRow;
        if (result >= 0)
            return chooseLine(lines[result]);
        // A special key comes back as -2 minus its place in keys, so -3 stands for place 1, the
        // right arrow. A -1 is neither a line nor such a key.
        const int special = result <= -2 ? -result - 2 : -1;
        if (special < 0)
            return isRightButtonEscape(kKeyEscape) ? Mode::Input : Mode::End;
        switch (keys[special]) {
        case kKeyLeft:
            if (m_current > 0) {
                --m_current;
                m_first = std::min(m_first, m_current);
            }
            return Mode::Windows;
        case kKeyRight:
            if (m_current + 1 < static_cast<int>(m_steps.size())) {
                ++m_current;
                if (m_current >= m_first + m_windows)
                    m_first = m_current - m_windows + 1;
            }
            return Mode::Windows;
        case kKeyTab:
            return Mode::Input;
        // Of the listed keys only Alt+H is left here. A picked word starts a fresh chain, and
        // leaving the menu changes nothing.
        default: {
            std::vector<TextCode> picked;
            if (pickHistory(picked))
                return lookUp(picked, true);
            return Mode::Windows;
        }
        }
    }

    Mode chooseLine(const Line& line) {
        // The first code tells which lines hold no word; the heading shown for an empty list is
        // caught here as well.
        if (line[0] == kHeadingMark || line[0] == kSenseMark) {
            msgBox("품사/종류/표제어 등은 찾을 수 없습니다."_jh, -1, -1, kHelpNotAWord);
            return Mode::Windows;
        }
        std::vector<TextCode> word;
        // Starts behind the three prefix codes that wordLine puts in front. Spaces and other codes
        // below 0x8000 inside the text are left out of the word.
        for (std::size_t i = 3; i < line.size() && line[i]; ++i)
            if (isHangulCode(line[i]))
                word.push_back(line[i]);
        if (word.empty()) {
            msgBox("유의어 사전에 존재하지 않습니다."_jh, -1, -1, kHelpNotFound);
            return Mode::Windows;
        }
        return lookUp(word, false);
    }

    // Fills the list of the window showing step i with its lines, or the empty-list heading; the
    // lines it holds.
    int fillWindowList(int i) const {
        // Step i must be one of those on screen, as i - m_first picks the buffer. The copy fits
        // because buildThesList stops at kMaxLines, the size of that buffer.
        const Step& step = m_steps[static_cast<std::size_t>(i)];
        std::vector<Line> lines = buildThesList(*step.result, step.senses, m_s);
        // The heading keeps the list from being empty, so the dialog's last index is at least 0.
        // Its text takes 22 columns, and with mark and blank it fills the 26 exactly.
        if (lines.empty())
            lines.push_back(headingLine("현 설정으로는 내용없음"));
        std::copy(lines.begin(), lines.end(), m_lists[i - m_first]);
        return static_cast<int>(lines.size());
    }

    // Eight pixels of margin, then 232 per window, of which the frame takes 224: two windows have
    // their frames at 8 and 240.
    static int windowX(int w) { return 8 + kWindowPixels * w; }

    void frame(int x, int y, int w, int h) {
        const int fg = g_graphics.current.fg;
        vdLine(x, y, x + w - 1, y, fg);
        vdLine(x, y + h - 1, x + w - 1, y + h - 1, fg);
        vdLine(x, y, x, y + h - 1, fg);
        vdLine(x + w - 1, y, x + w - 1, y + h - 1, fg);
    }

    void drawWindows() {
        // Positions in here count from the popup's corner, while the lists in windowMode add m_x
        // and m_y. The old contents are cleared first, as steps may have changed windows or gone.
        vdFillRect(1, kTitleTop - 2, m_width - 2, m_height - kTitleTop - 20, g_graphics.current.bg);
        for (int w = 0; w < m_windows; ++w) {
            const int x = windowX(w);
            const int stepIndex = m_first + w;
            frame(x, kTitleTop, 224, 20);
            frame(x, kListTop, 224, m_rows * kRowHeight + 6);
            if (stepIndex >= static_cast<int>(m_steps.size()))
                continue;
            const Step& step = m_steps[static_cast<std::size_t>(stepIndex)];
            const std::vector<TextCode> title = codesOf((*step.result)[0].headword.data());
            int width = 0;
            for (TextCode c : title)
                width += 8 * columnsOf(c);
            std::vector<TextCode> z = title;
            z.push_back(0);
            // A headword of two syllables is 4 columns or 32 pixels wide and starts (224 - 32) / 2
            // = 96 pixels into the frame; a very wide one starts at 2.
            drawStrAt(x + std::max(2, (224 - width) / 2), x + 221, kTitleTop + 2, 0, z.data(), 0);
            if (stepIndex == m_current)
                vdXorRect(x + 1, kTitleTop + 1, 222, 18);
            const Line* lines = m_lists[w];
            const int count = fillWindowList(stepIndex);
            for (int r = 0; r < m_rows; ++r) {
                const int at = step.scroll + r;
                if (at >= count)
                    break;
                drawStrAt(x + 4, x + 221, kListTop + 3 + r * kRowHeight, 0, lines[at].data(), 0);
            }
        }
        // The field is only shown here, from a copy, so m_input stays out of this call's reach.
        std::array<TextCode, kEditLineCodes> input = m_input;
        EditField field;
        field.text = input.data();
        field.maximum = kLineColumns;
        field.width = kLineColumns;
        field.flags = kEditWide | kEditDisplayOnly;
        editLine(field, 16, 24, -1);
    }

    void drawHelp(std::vector<TextCode> text) {
        const int top = m_height - 20;
        vdLine(0, top - 2, m_width - 1, top - 2, g_graphics.current.fg);
        text.push_back(0);
        int width = 0;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            width += 8 * columnsOf(text[i]);
        drawStrAt(std::max(2, (m_width - width) / 2), m_width - 3, top, 0, text.data(), kStrFillRow);
    }

    void addHistory(const ThesWord& word) {
        // Keeps each word once, newest last. A word already there moves to the end and the size
        // stays the same, so the oldest entry is dropped only for a new word in a full list.
        auto same = std::find(m_history.begin(), m_history.end(), word);
        if (same != m_history.end())
            m_history.erase(same);
        else if (m_history.size() >= static_cast<std::size_t>(kThesHistoryWords))
            m_history.erase(m_history.begin());
        m_history.push_back(word);
    }

    bool pickHistory(std::vector<TextCode>& picked) {
        if (m_history.empty())
            return false;
        MenuDesc list;
        // The menu reads straight from m_history, so the list must not change while it runs; the
        // picked word is copied out before lookUp reorders the history.
        list.items = m_history.data();
        list.stride = static_cast<int>(sizeof(ThesWord));
        list.itemWidth = kLineColumns;
        list.textKind = kStrWide;
        list.columns = 1;
        list.rows = static_cast<uint8_t>(std::min<std::size_t>(m_history.size(), 10));
        list.x = static_cast<int16_t>((m_x + 16 + 7) / 8);
        list.y = static_cast<int16_t>(m_y + 24 + 22);
        list.last = static_cast<int16_t>(m_history.size() - 1);
        list.current = list.last;
        list.flags = kMenuOwnBox;
        list.helpTopic = kHelpInput;
        const int chosen = runMenu(list);
        if (chosen < 0)
            return false;
        picked = codesOf(m_history[static_cast<std::size_t>(chosen)].data());
        return true;
    }

    ThesSettings m_s;
    Thesaurus m_thesaurus;
    bool m_spellOpen = false;
    std::string m_historyPath;
    std::vector<ThesWord> m_history;
    std::vector<Step> m_steps;
    // One buffer per window, so the index is the window's place on screen and not the number of
    // the step.
    WindowLists m_lists;
    // -1 while there are no steps, else an index into m_steps.
    int m_current = -1;
    int m_first = 0;
    int m_windows = 2;
    int m_rows = 11;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::array<TextCode, kEditLineCodes> m_input{};
};

// One item of the options lists: a check byte (32, or 6 when marked) and the text.
using OptionItem = std::array<char, 32>;

OptionItem optionItem(bool marked, const std::string& text) {
    OptionItem item{};
    item[0] = static_cast<char>(marked ? 6 : 32);
    // Cuts the text to 30 bytes, which leaves room for the check byte and the closing 0.
    std::snprintf(item.data() + 1, item.size() - 1, "%s", text.c_str());
    return item;
}

// A list of option items with check marks; the chosen item or -1, the current one kept in current.
template <std::size_t N>
int runOptionList(const char* title, std::array<OptionItem, N>& items, int itemWidth, int16_t& current) {
    GridDlgDesc list;
    list.title = title;
    list.items = items.data();
    list.stride = static_cast<int>(sizeof(OptionItem));
    list.itemWidth = itemWidth;
    list.rows = static_cast<uint8_t>(N);
    list.last = static_cast<int16_t>(N - 1);
    list.current = current;
    list.checkMarks = 1;
    list.flags = kMenuOwnBox;
    list.helpTopic = kHelpCount;
    const int chosen = runListDlg(list);
    current = list.current;
    return chosen;
}

void runSearchOptions(ThesSettings& s) {
    // flags, names and the first five items share one order, and a chosen index goes straight into
    // flags. Changes reach s at once, so leaving the list keeps them.
    uint8_t* flags[] = {&s.similar, &s.opposite, &s.consult, &s.weight, &s.other};
    const char* names[] = {"비슷한  말 "_jh, "반  대  말 "_jh, "참고할  말 "_jh, "큰/작은 말 "_jh, "기      타 "_jh};
    int16_t current = 0;
    for (;;) {
        std::array<OptionItem, 6> items{};
        for (int i = 0; i < 5; ++i)
            items[static_cast<std::size_t>(i)] = optionItem(*flags[i] != 0, names[i]);
        items[5] = optionItem(false, "모두  선택"_jh);
        const int chosen = runOptionList("찾기 설정"_jh, items, 14, current);
        if (chosen < 0)
            return;
        if (chosen == 5)
            for (uint8_t* f : flags)
                *f = 1;
        else
            *flags[chosen] = *flags[chosen] ? 0 : 1;
    }
}

void runThesOptions(ThesSettings& s) {
    const int maximum = maxThesWindows();
    int16_t current = 0;
    for (;;) {
        std::array<OptionItem, 4> items{};
        items[0] = optionItem(false, "찾기 설정..."_jh);
        items[1] = optionItem(s.senseLines != 0, "표제어 보이기 "_jh);
        items[2] = optionItem(false, std::string("보기 상태 : "_jh) + (s.view ? "종류별"_jh : "품사별"_jh));
        items[3] = optionItem(false, std::string("창   개수 : "_jh) + std::to_string(s.windows));
        const int chosen = runOptionList("유의어 사전 설정"_jh, items, 20, current);
        if (chosen < 0)
            return;
        if (chosen == 0) {
            runSearchOptions(s);
        } else if (chosen == 1) {
            s.senseLines = s.senseLines ? 0 : 1;
        } else if (chosen == 2) {
            s.view = s.view ? 0 : 1;
        } else {
            char prompt[40];
            std::snprintf(prompt, sizeof(prompt), "창 개수는? [2~%d]"_jh, maximum);
            char buffer[4] = {};
            buffer[0] = static_cast<char>('0' + s.windows % 10);
            if (promptInput(prompt, kEditNumeric, 2, buffer, 0, 0, kHelpCount) != kKeyReturn)
                continue;
            int value = 0;
            // A character that is no digit makes the value so negative that a later digit cannot
            // bring it back: a1 gives -1000 and then -9999. An empty entry gives 0. Both fail the
            // range test, which leaves the count alone.
            for (const char* p = buffer; *p; ++p)
                value = *p >= '0' && *p <= '9' ? value * 10 + (*p - '0') : -1000;
            if (value >= 2 && value <= maximum)
                s.windows = static_cast<uint8_t>(value);
        }
    }
}

} // namespace

int maxThesWindows() {
    // A screen 1024 pixels wide gives 1024 / 232 = 4 windows; a narrow one still gives 2.
    return std::max(g_graphics.screen.width / kWindowPixels, 2);
}

ThesSettings loadThesSettings() {
    ThesSettings s;
    const auto byte = [](int i) { return g_config.get(cfg::kThesaurus, i); };
    // Byte 2 is the window count and also tells whether the stored settings are used. At 0, or
    // from 128 up, which is negative as int8_t, the defaults of ThesSettings stay.
    if (static_cast<int8_t>(byte(2)) > 0) {
        s.view = byte(0);
        s.senseLines = byte(1);
        s.windows = byte(2);
        s.similar = byte(3);
        s.opposite = byte(4);
        s.consult = byte(5);
        s.weight = byte(6);
        s.other = byte(7);
    }
    // The stored count may be more than the present screen has room for.
    s.windows = static_cast<uint8_t>(std::min<int>(s.windows, maxThesWindows()));
    return s;
}

void storeThesSettings(const ThesSettings& s) {
    // The order has to match the indexes in loadThesSettings.
    const uint8_t bytes[] = {s.view, s.senseLines, s.windows, s.similar, s.opposite, s.consult, s.weight, s.other};
    for (int i = 0; i < 8; ++i)
        g_config.set(cfg::kThesaurus, i, bytes[i]);
}

void runThesaurus(int subItem) {
    ThesSettings s = loadThesSettings();
    if (subItem == 0)
        ThesBrowser(s).run();
    else
        runThesOptions(s);
    storeThesSettings(s);
}

std::vector<ThesWord> readThesHistory(const std::string& path) {
    // A file that cannot be opened, is too short or has another header gives an empty history and
    // no message.
    std::vector<ThesWord> words;
    const int fd = openRegularFile(path);
    if (fd < 0) {
        resetErrorState();
        return words;
    }
    std::array<uint8_t, kHistoryHeader + kThesHistoryWords * kHistoryWordBytes> bytes{};
    const long n = readFd(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (n < static_cast<long>(kHistoryHeader) || std::memcmp(bytes.data(), kHistorySignature, 32) != 0 ||
        bytes[32] != 0x1A || bytes[33] != 0)
        return words;
    const uint32_t count = loadLe32(&bytes[40]);
    // The count is checked first, so the product stays small. Two words, for example, need at
    // least 44 + 2 * 54 = 152 bytes.
    if (count > static_cast<uint32_t>(kThesHistoryWords) ||
        static_cast<std::size_t>(n) < kHistoryHeader + count * kHistoryWordBytes)
        return words;
    for (uint32_t i = 0; i < count; ++i) {
        ThesWord w{};
        // The last code is never taken from the file, so each word is 0-ended whatever the file
        // holds.
        for (std::size_t k = 0; k + 1 < w.size(); ++k)
            w[k] = loadLe16(&bytes[kHistoryHeader + i * kHistoryWordBytes + 2 * k]);
        words.push_back(w);
    }
    return words;
}

bool writeThesHistory(const std::string& path, const std::vector<ThesWord>& words) {
    std::vector<uint8_t> bytes(kHistoryHeader, 0);
    std::memcpy(bytes.data(), kHistorySignature, 32);
    bytes[32] = 0x1A;
    const std::size_t n = std::min<std::size_t>(words.size(), kThesHistoryWords);
    storeLe32(&bytes[40], static_cast<uint32_t>(n));
    // Skips the oldest words when there are more than kThesHistoryWords, as the newest stand at
    // the end.
    for (std::size_t i = words.size() - n; i < words.size(); ++i) {
        for (TextCode c : words[i]) {
            // Low byte first, as loadLe16 expects in readThesHistory.
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
    }
    return replaceFileAtomically(
        path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }, 0600);
}

} // namespace qel
