// The English-Korean dictionary window as a user reaches it: menu item 8,3 over a document, the
// built enghan.dic and haneng.dic, the keys a user presses, and the screen while the window waits.
#include "app/start_up.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/unicode_map.h"
#include "core/bridge/editor_modes.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "devtools/dict_file_writer.h"
#include "gfx/popup_stack.h"
#include "lang/dict/compressed_dict_format.h"
#include "render/dev_scale.h"
#include "tests/support/golden_image.h"
#include "tests/support/idle_probe.h"
#include "tests/support/menu_keys.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/pane.h"

#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/ui/golden";

// The cursor's paragraph as UTF-8.
std::string cursorParagraph() {
    const ParaNode* para = g_editState.curText;
    return textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1));
}

std::string utf8(const std::vector<TextCode>& codes) {
    return textToUtf8(codes.data(), codes.size());
}

// What the window showed each time it waited for a key.
struct Step {
    std::string field;
    std::string headword; // the entry view's first line
    std::string shown;    // the first line it shows
    std::string caret;    // the line its caret is on
    int rows;             // the lines it shows
    std::vector<std::string> listed;
    int left, top, right, bottom;
    int mode;
    int active;
    int bells;
    int fontSize;
    int zoom;
    std::array<int, 4> scale; // x and y numerators, x and y denominators
    bool operator==(const Step&) const = default;
};

class DictWindowTest : public ScreenSessionTest {
protected:
    void SetUp() override {
        ScreenSessionTest::SetUp();
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        findDictFiles(); // start-up looks for the dictionaries once the directories are known
        resetDictWindow();
        pane::resetPaneState();
        steps.clear();
        IdleProbe::arm(keys(), [this] {
            if (!g_dictWindow.running)
                return;
            const DictWindowState& w = g_dictWindow;
            Step s{utf8(dictSearchText()),
                   "",
                   "",
                   utf8(dictCaretLine()),
                   0,
                   {},
                   w.left,
                   w.top,
                   w.right,
                   w.bottom,
                   w.mode,
                   dictActivePane(),
                   m_ui->screen.bellCount(),
                   pane::g_paneState.fontSize,
                   g_graphics.unitsPerPixel,
                   {g_devScale.xNum, g_devScale.yNum, g_devScale.xDen, g_devScale.yDen}};
            const auto lines = dictEntryLines();
            if (!lines.empty())
                s.headword = utf8(lines[0]);
            const auto shown = dictShownLines();
            if (!shown.empty()) {
                s.shown = utf8(shown.front());
                s.rows = static_cast<int>(shown.size());
            }
            compareWithRedraw();
            if (keepShot && keptShot.pixels.empty() && keepShot(s))
                keptShot = m_ui->screen.image();
            if (const std::string name = nameShot ? nameShot(s) : ""; !name.empty() && !namedShots.count(name))
                namedShots[name] = m_ui->screen.image().crop(w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1);
            for (const auto& word : dictListedWords())
                s.listed.push_back(utf8(word));
            // The window may wait more than once for one key: a step is what changed.
            if (steps.empty() || !(steps.back() == s))
                steps.push_back(s);
            shot = m_ui->screen.image();
        });
    }
    void TearDown() override {
        IdleProbe::look = nullptr;
        resetDictWindow();
        pane::resetPaneState();
        resetDictModeState();
        ScreenSessionTest::TearDown();
    }
    // The window as it stands against the window drawn again from nothing, the caret hidden; the
    // screen is put back afterwards. Only the window's own key loop is compared (no prompt, box or
    // outline over it).
    void compareWithRedraw() {
        if (g_editorModes.heldKeyHelp != kKeyHelpDictWindow || openPopupCount() != 1)
            return;
        MemoryVideo& screen = m_ui->screen;
        const DictWindowState& w = g_dictWindow;
        const int x = w.left, y = w.top, width = w.right - w.left + 1, height = w.bottom - w.top + 1;
        const bool caretShown = g_keyInput.caretVisible;
        if (caretShown)
            flipCaret(true);
        PixelImage incremental = screen.image().crop(x, y, width, height);
        // A wait that shows what the last one showed needs no second look.
        if (incremental == lastCompared) {
            if (caretShown)
                flipCaret(false);
            return;
        }
        const ScreenSave saved = screen.saveRect(x, y, width, height);
        if (redrawDictWindow()) {
            ++redrawsCompared;
            const PixelImage full = screen.image().crop(x, y, width, height);
            if (!(full == incremental)) {
                ++redrawsDiffering;
                const Rect area = changedArea(incremental, full);
                // The first difference is kept to look at.
                if (redrawsDiffering == 1) {
                    const std::string dir = std::string(QEL_BUILD_DIR) + "/repaint-diff/";
                    std::filesystem::create_directories(dir);
                    const std::string base = dir + ::testing::UnitTest::GetInstance()->current_test_info()->name();
                    std::ofstream(base + ".incremental.png", std::ios::binary) << encodeCompressedPng(incremental);
                    std::ofstream(base + ".full.png", std::ios::binary) << encodeCompressedPng(full);
                }
                ADD_FAILURE() << "after key " << keys().wordsRead() << " the window differs from a redraw in " << area.w
                              << "x" << area.h << " at (" << area.x << "," << area.y << ") of the window";
            }
        }
        screen.restoreRect(saved, x, y, width, height);
        lastCompared = std::move(incremental);
        if (caretShown)
            flipCaret(false);
    }
    // Every wait of the window's key loop showed what a full redraw shows.
    void expectRedrawsAgree() {
        EXPECT_GT(redrawsCompared, 0);
        EXPECT_EQ(redrawsDiffering, 0);
    }
    // A dictionary directory of our own: enghan.dic with a few short entries and one that runs over
    // three pages (a headword line, then numbered lines of text in the body face, each a paragraph
    // of its own).
    void useLongEntryDictionary() {
        const std::string dir = m_user + "/dict/";
        std::filesystem::create_directories(dir);
        auto codes = [](const std::string& ascii) { return std::vector<TextCode>(ascii.begin(), ascii.end()); };
        constexpr TextCode kBody = kLatinFirstMarkup + 8;
        std::vector<TextCode> text;
        const std::vector<TextCode> head = codes("long");
        text.insert(text.end(), head.begin(), head.end());
        text.push_back(13);
        for (int k = 1; k <= kLongLines; ++k) {
            text.push_back(kBody);
            const std::vector<TextCode> line = codes("line " + std::to_string(k) + " of the long entry");
            text.insert(text.end(), line.begin(), line.end());
            text.push_back(13);
        }
        ASSERT_GT(text.size(), 2 * kDictPageCodes);
        std::vector<DictSourceEntry> entries{{codes("long"), text}};
        for (const char* w : {"able", "love", "zero"})
            entries.push_back({codes(w), codes(std::string(w) + " entry")});
        std::string error;
        ASSERT_TRUE(writeDictFile(dir + "enghan.dic", DictMode::Latin, entries, error)) << error;
        g_dirTable.dirs[kDirDict] = dir;
        findDictFiles();
    }
    static constexpr int kLongLines = 360;

    void openWindow() {
        pressMenuChoice(keys(), 8, 3);
        keys().pause(m_pauseMs);
    }
    void typeText(const std::string& ascii) { text(ascii); }

    std::vector<Step> steps;
    PixelImage shot;
    // The screen of the first wait that this picks.
    std::function<bool(const Step&)> keepShot;
    PixelImage keptShot;
    // The window's box at the first wait that each name picks (an empty name keeps nothing).
    std::function<std::string(const Step&)> nameShot;
    std::map<std::string, PixelImage> namedShots;
    PixelImage lastCompared;
    int redrawsCompared = 0;
    int redrawsDiffering = 0;
};

TEST_F(DictWindowTest, AWordAndEnterShowItsEntry) {
    startDoc({"the happiness of it"});
    const int keyboard = currentKeyboard();
    openWindow();
    typeText("love");
    key(XK_Return);
    key(XK_Escape);
    runLoop();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front().headword, "the") << "opened on the word at the cursor";
    EXPECT_EQ(steps.back().headword, "love");
    EXPECT_EQ(steps.back().field, "love");
    EXPECT_EQ(steps.back().mode, 1);
    // The window's box as the user sees it over the document.
    const Step& last = steps.back();
    EXPECT_TRUE(matchesGolden(shot.crop(last.left, last.top, last.right - last.left + 1, last.bottom - last.top + 1),
                              "dict_window_love", kGoldenFolder));
    EXPECT_FALSE(g_dictWindow.running);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(currentKeyboard(), keyboard) << "Esc gives the keyboard back";
}

// A word typed into the search field is reduced by the same stemmer as the word of the text, and
// each search replaces the field's text and the entry: the next word typed starts afresh, also
// after a word the dictionary does not hold.
TEST_F(DictWindowTest, TypedWordsAreStemmedAndEachSearchReplacesTheLast) {
    startDoc({"the happiness of it"});
    // The window's box the first time it shows a word in the field and as the entry.
    nameShot = [](const Step& s) { return s.field == s.headword ? s.field : std::string(); };
    openWindow();
    typeText("running");
    key(XK_Return);
    typeText("walked");
    key(XK_Return);
    typeText("qqqzz");
    key(XK_Return); // not in the dictionary: two bells
    typeText("love");
    key(XK_Return);
    key(XK_Escape);
    runChecked("dict-typed-stems");
    // What the window showed once each word was looked up: the field and the entry's headword.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Step& s : steps) {
        EXPECT_LE(s.field.size(), 7u) << "a word typed after a search replaces the field: " << s.field;
        const std::pair<std::string, std::string> now{s.field, s.headword};
        if ((s.field == s.headword || s.field == "qqqzz") && (shown.empty() || shown.back() != now))
            shown.push_back(now);
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"the", "the"}, {"run", "run"}, {"walk", "walk"}, {"qqqzz", "walk"}, {"love", "love"}}));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().bells - steps.front().bells, 2) << "only the unknown word rings";
    // The window as the user sees it after each of the first two searches.
    for (const char* word : {"run", "walk"}) {
        const auto at = namedShots.find(word);
        ASSERT_NE(at, namedShots.end()) << word << " was never shown";
        EXPECT_TRUE(matchesGolden(at->second, std::string("dict_window_typed_") + word, kGoldenFolder));
    }
    expectRedrawsAgree();
}

// After a search the field's word stays selected through Shift+Space (the Hangul/English switch,
// which a writer presses out of habit before typing the next word): the word typed next replaces
// the selected one instead of being added to it.
TEST_F(DictWindowTest, ShiftSpaceKeepsTheFieldsSelection) {
    startDoc({"x"});
    openWindow();
    typeText("love");
    key(XK_Return);
    key(XK_space, kModShift);
    typeText("able");
    key(XK_Return);
    key(XK_Escape);
    runChecked("dict-shift-space");
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::none_of(steps.begin(), steps.end(), [](const Step& s) { return s.field.starts_with("lovea"); }))
        << "the new word was added to the old";
    EXPECT_EQ(steps.back().field, "able");
    EXPECT_EQ(steps.back().headword, "able");
    expectRedrawsAgree();
}

TEST_F(DictWindowTest, TheStemmerFindsTheDocumentsWord) {
    startDoc({"happiness"});
    openWindow();
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().headword, "happy");
}

TEST_F(DictWindowTest, F5MaximisesAndRestores) {
    startDoc({"word"});
    openWindow();
    key(XK_F5);
    key(XK_F5);
    key(XK_Escape);
    runLoop();
    ASSERT_GE(steps.size(), 3u);
    const Step& before = steps[0];
    const Step& max = steps[1];
    EXPECT_EQ(max.left, 1);
    EXPECT_EQ(max.top, 0);
    EXPECT_EQ(max.right, g_graphics.screen.width - 2);
    EXPECT_EQ(max.bottom, g_graphics.screen.height - 17);
    EXPECT_EQ(steps[2].left, before.left);
    EXPECT_EQ(steps[2].right, before.right);
    EXPECT_EQ(steps[2].bottom, before.bottom);
}

TEST_F(DictWindowTest, CtrlFSwitchesTheTextSize) {
    startDoc({"love"});
    openWindow();
    key(XK_f, kModCtrl);
    key(XK_f, kModCtrl);
    key(XK_Escape);
    runLoop();
    std::vector<int> sizes;
    for (const Step& s : steps)
        sizes.push_back(s.fontSize);
    EXPECT_EQ(sizes, (std::vector<int>{17, 25, 17}));
    EXPECT_EQ(steps.back().headword, "love") << "the entry is laid out again";
}

TEST_F(DictWindowTest, CtrlLeftStopsAtAThirdOfTheScreen) {
    startDoc({"word"});
    openWindow();
    key(XK_F5, kModCtrl);
    for (int i = 0; i < 60; ++i)
        key(XK_Left, kModCtrl);
    key(XK_Return);
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    const int width = steps.back().right - steps.back().left;
    const int third = g_graphics.screen.width / 3;
    EXPECT_GT(width, third);
    EXPECT_LE(width - 8, third);
}

TEST_F(DictWindowTest, AStarCutsTheRestAndAQuestionMarkRingsTwice) {
    startDoc({"word"});
    openWindow();
    typeText("abcdef");
    key(XK_Home);
    key(XK_Right);
    key(XK_Right);
    typeText("*");
    key(XK_BackSpace);
    key(XK_BackSpace);
    key(XK_BackSpace);
    typeText("?x");
    key(XK_Return);
    key(XK_Escape);
    runLoop();
    bool sawCut = false;
    for (const Step& s : steps)
        sawCut |= s.field == "ab*";
    EXPECT_TRUE(sawCut) << "a star typed mid-text cuts what follows";
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back().bells - steps[steps.size() - 2].bells, 2) << "?x rings the bell twice";
    EXPECT_EQ(steps.back().headword, "word") << "the entry stays";
}

TEST_F(DictWindowTest, TheWordListPagesBothWays) {
    startDoc({"word"});
    openWindow();
    typeText("s*");
    key(XK_Return);
    for (int i = 0; i < 40; ++i)
        key(XK_Down);
    for (int i = 0; i < 60; ++i)
        key(XK_Up);
    key(XK_Escape);
    key(XK_Escape);
    runLoop();
    const auto popped = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.active == 4; });
    ASSERT_NE(popped, steps.end()) << "the word list never popped up";
    const Step& opened = *popped;
    ASSERT_FALSE(opened.listed.empty());
    for (const std::string& w : opened.listed)
        EXPECT_EQ(w[0], 's') << w;
    // Down past the last line loads later matches, Up above the first earlier ones again.
    std::string latest, earliest = opened.listed.front();
    for (const Step& s : steps)
        if (!s.listed.empty() && s.listed.back() > latest)
            latest = s.listed.back();
    EXPECT_GT(latest, opened.listed.back());
    const Step& back = steps[steps.size() - 3];
    ASSERT_FALSE(back.listed.empty());
    EXPECT_EQ(back.listed.front(), earliest);
}

TEST_F(DictWindowTest, EnterOnAHangulWordSwitchesAndEscReturns) {
    startDoc({"love"});
    for (int round = 0; round < 2; ++round) {
        openWindow();
        key(XK_Tab);  // to the entry view
        key(XK_Down); // "n. 사랑"
        key(XK_End);
        key(XK_Return); // look 사랑 up in the Korean-English dictionary
        key(XK_Escape); // back to the entry view's search field: English-Korean again
        key(XK_Escape); // closes
    }
    runLoop();
    int switched = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].mode == 0) {
            EXPECT_EQ(steps[i].headword, "사랑");
            ++switched;
            ASSERT_LT(i + 1, steps.size());
            EXPECT_EQ(steps[i + 1].mode, 1) << "Esc returns to the first dictionary";
        }
    }
    EXPECT_EQ(switched, 2) << "the second opening still finds the Korean-English dictionary";
}

TEST_F(DictWindowTest, CtrlEnterInsertsTheWord) {
    startDoc({"x"});
    openWindow();
    typeText("love");
    key(XK_Return);
    key(XK_Return, kModCtrl);
    runLoop();
    EXPECT_FALSE(g_dictWindow.running);
    EXPECT_NE(cursorParagraph().find(" love"), std::string::npos) << cursorParagraph();
}

TEST_F(DictWindowTest, TheSettingsFileKeepsTheRectangle) {
    startDoc({"word"});
    openWindow();
    key(XK_F5, kModCtrl);
    key(XK_Left);
    key(XK_Left);
    key(XK_Return);
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    const Step last = steps.back();
    const std::string path = m_user + "/enghan.cfg";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kDictConfigSize);
    DictWindowConfig c;
    ASSERT_TRUE(decodeDictConfig(bytes.data(), bytes.size(), c));
    EXPECT_EQ(c.left, last.left);
    EXPECT_EQ(c.right, last.right);
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(last.left & 0xFF)) << "little-endian";

    // A new run reads it back; a rectangle that does not fit takes the defaults.
    struct Case {
        DictWindowConfig stored;
        bool kept;
    };
    const int w = g_graphics.screen.width, h = g_graphics.screen.height;
    for (const Case& k : {Case{c, true}, Case{{-1, 10, w / 2, h - 20, 1, 17}, false},
                          Case{{10, 10, 10 + w / 3 - 1, h - 20, 1, 17}, false},
                          Case{{10, 10, w + 1, h - 20, 1, 17}, false}, Case{{10, 10, w / 2, 20, 1, 17}, false}}) {
        ASSERT_TRUE(writeDictWindowConfig(path, k.stored));
        resetDictWindow();
        steps.clear();
        keys().clear();
        openWindow();
        key(XK_Escape);
        runLoop();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps[0].left, k.kept ? k.stored.left : w / 4);
        EXPECT_EQ(steps[0].top, k.kept ? k.stored.top : 18);
    }
}

TEST_F(DictWindowTest, F8StepsThroughTheCallersList) {
    startDoc({"x"});
    std::vector<std::vector<TextCode>> words;
    for (const char* w : {"boxes", "flies", "love"})
        words.push_back(utf8ToText(w));
    keys().clear();
    keys().pause(10);
    press(XK_F8);
    keys().pause(10);
    press(XK_F8);
    keys().pause(10);
    press(XK_F8);
    keys().pause(10);
    press(XK_Escape);
    runEngKorDictList(words);
    std::vector<std::string> seen;
    for (const Step& s : steps)
        seen.push_back(s.headword);
    EXPECT_EQ(seen, (std::vector<std::string>{"box", "fly", "love", "box"}));
}

TEST_F(DictWindowTest, AltHPopsUpTheRecentWords) {
    startDoc({"x"});
    openWindow();
    typeText("love");
    key(XK_Return);
    typeText("word");
    key(XK_Return);
    key(XK_h, kModAlt); // the list pops up at its last word
    key(XK_Up);
    key(XK_Return); // looks "love" up again
    key(XK_Escape);
    runLoop();
    const auto popped = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.active == 3; });
    ASSERT_NE(popped, steps.end()) << "the recent words never popped up";
    EXPECT_EQ(popped->headword, "word");
    EXPECT_EQ(steps.back().headword, "love");
    EXPECT_EQ(steps.back().active, 1) << "back in the search field";
}

TEST_F(DictWindowTest, PanesWithoutTheirTablesRefuseToOpen) {
    startDoc({"love"});
    static const HeapFunctions failing{[](std::size_t) -> void* { return nullptr; },
                                       [](void*, std::size_t) -> void* { return nullptr; },
                                       [](void* p) { std::free(p); }};
    resetDictWindow();
    resetErrorState();
    setHeapFunctions(&failing);
    const TextCode word[] = {'l', 'o', 'v', 'e', 0};
    const int opened = runEngKorDict(word, 1);
    setHeapFunctions(nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_FALSE(g_dictWindow.running);
    EXPECT_EQ(openPopupCount(), 0);
    resetErrorState();
}

TEST_F(DictWindowTest, ALongEntryPagesThroughTheDictionary) {
    useLongEntryDictionary();
    startDoc({"long"});
    // The rows the entry view shows, from a first opening.
    openWindow();
    key(XK_Tab);
    key(XK_Escape);
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    const int rows = steps.back().rows;
    ASSERT_GT(rows, 2);
    // The entry's lines: the headword, the numbered lines and the line of its end code.
    const int largestTop = kLongLines + 2 - rows;
    const int pages = (largestTop + rows - 2) / (rows - 1);

    steps.clear();
    keys().clear();
    // The last page shows the last lines and the empty line of the end code.
    const std::string lastPage = "line " + std::to_string(largestTop) + " of the long entry";
    keepShot = [&](const Step& s) { return s.active == 2 && s.shown == lastPage; };
    openWindow();
    key(XK_Tab); // to the entry view
    for (int i = 0; i < pages; ++i)
        key(XK_Next);
    key(XK_Prior, kModCtrl); // back to the first line, laid out from the entry's start
    key(XK_Next, kModCtrl);  // to the entry's end
    key(XK_Next);            // on the last page: to the search field
    key(XK_Tab);
    for (int i = 0; i < pages + 1; ++i)
        key(XK_Prior);
    key(XK_Escape); // to the search field
    key(XK_Escape);
    runChecked("dict-long-entry");
    // PgDn pages on through the pages after the first two to the entry's last page.
    std::vector<std::string> firstShown;
    for (const Step& s : steps)
        if (s.active == 2 && (firstShown.empty() || firstShown.back() != s.shown))
            firstShown.push_back(s.shown);
    std::vector<std::string> expected;
    for (int i = 0; i <= pages; ++i) {
        const int top = std::min(i * (rows - 1), largestTop);
        expected.push_back(top == 0 ? "long" : "line " + std::to_string(top) + " of the long entry");
    }
    EXPECT_EQ(expected.back(), lastPage);
    expected.push_back("long");   // Ctrl+PgUp
    expected.push_back(lastPage); // Ctrl+PgDn, then PgDn to the search field and Tab back
    // PgUp pages back through the earlier pages to the headword.
    for (int i = pages - 1; i >= 0; --i) {
        const int top = std::max(largestTop - (pages - i) * (rows - 1), 0);
        expected.push_back(top == 0 ? "long" : "line " + std::to_string(top) + " of the long entry");
        if (top == 0)
            break;
    }
    EXPECT_EQ(firstShown, expected);
    const auto atEnd = std::find_if(steps.begin(), steps.end(), keepShot);
    ASSERT_NE(atEnd, steps.end());
    const auto toField =
        std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.active == 1 && s.shown == lastPage; });
    EXPECT_NE(toField, steps.end()) << "PgDn on the last page goes to the search field";
    EXPECT_EQ(steps.back().active, 1);
    EXPECT_EQ(steps.back().headword, "long");
    const Step& w = *atEnd;
    EXPECT_TRUE(matchesGolden(keptShot.crop(w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1),
                              "dict_window_long_end", kGoldenFolder));
    expectRedrawsAgree();
}

TEST_F(DictWindowTest, F8ReadsOnThroughTheDocument) {
    startDoc({"love and happiness", "", "12 boxes, flies"}, 0);
    openWindow();
    for (int i = 0; i < 6; ++i)
        key(XK_F8);
    key(XK_Escape);
    runChecked("dict-f8");
    std::vector<std::string> seen;
    for (const Step& s : steps)
        seen.push_back(s.headword);
    // From the word at the cursor on, through the following paragraphs and round again.
    EXPECT_EQ(seen, (std::vector<std::string>{"love", "and", "happy", "box", "fly", "love", "and"}));
    expectRedrawsAgree();
}

TEST_F(DictWindowTest, TheWindowDrawsAtFullSizeAndGivesTheZoomBack) {
    startDoc({"love"});
    g_graphics.unitsPerPixel = 30;
    g_devScale.xDen = g_devScale.yDen = 30;
    const DevScale scale = g_devScale;
    openWindow();
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].zoom, kDefaultUnitsPerPixel);
    EXPECT_EQ(steps[0].scale, (std::array<int, 4>{1, 1, 15, 15}));
    EXPECT_EQ(g_graphics.unitsPerPixel, 30);
    EXPECT_EQ(g_devScale.xDen, scale.xDen);
    EXPECT_EQ(g_devScale.yDen, scale.yDen);
}

TEST_F(DictWindowTest, F2FindsInTheEntryAndCtrlLFindsAgain) {
    useLongEntryDictionary();
    startDoc({"long"});
    openWindow();
    key(XK_F2);
    text("LINE 2");
    key(XK_Return);      // "line 2 of ..."
    key(XK_l, kModCtrl); // "line 20 of ..."
    key(XK_F2);
    text("nowhere");
    key(XK_Return); // the box says it is not there
    key(XK_space);  // any key closes it
    key(XK_Escape);
    key(XK_Escape);
    runChecked("dict-find");
    std::vector<std::string> carets;
    for (const Step& s : steps)
        if (s.active == 2 && (carets.empty() || carets.back() != s.caret))
            carets.push_back(s.caret);
    ASSERT_GE(carets.size(), 2u);
    EXPECT_EQ(carets[0], "line 2 of the long entry");
    EXPECT_EQ(carets[1], "line 20 of the long entry");
    EXPECT_EQ(openPopupCount(), 0);
    expectRedrawsAgree();
}

TEST_F(DictWindowTest, ClicksPlaceTheCaretAndTheCloseBoxCloses) {
    startDoc({"love"});
    openWindow();
    key(XK_Escape);
    runLoop();
    ASSERT_FALSE(steps.empty());
    const Step opened = steps.back();
    // The same window again, clicked: into the entry view's second line, then the close box at the
    // top-right corner.
    steps.clear();
    keys().clear();
    openWindow();
    const int lh = pane::g_paneState.lineHeight, height = opened.bottom - opened.top;
    const int d = (height - (height / lh - 1) * lh - lh / 4) / 3;
    const int entryTop = opened.top + 1 + lh + 2 * d + 29 + (lh >> 3) + 1;
    // The first click activates the view, the second (away from the first: no double click) puts
    // the caret on the line clicked.
    keys().click(opened.left + 40, entryTop + lh + lh / 2);
    keys().pause(m_pauseMs);
    keys().click(opened.left + 80, entryTop + lh + lh / 2);
    keys().pause(m_pauseMs);
    keys().click(opened.right - 10, opened.top + 10);
    keys().pause(m_pauseMs);
    runLoop();
    EXPECT_FALSE(g_dictWindow.running) << "the close box ends the window";
    const auto inView = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.active == 2; });
    ASSERT_NE(inView, steps.end()) << "a click in the entry view activates it";
    EXPECT_EQ(inView->caret, "love");
    EXPECT_EQ(steps.back().caret, "n.사랑") << "the second line, its markup left out";
    EXPECT_EQ(steps.back().active, 2);
}

} // namespace
} // namespace qel::test
