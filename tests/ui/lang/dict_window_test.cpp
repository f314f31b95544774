// The English-Korean dictionary window as a user reaches it: menu item 8,3 over a document, the
// built enghan.dic and haneng.dic, the keys a user presses, and the screen while the window waits.
#include "app/start_up.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/unicode_map.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "gfx/popup_stack.h"
#include "lang/dict/dict_format.h"
#include "tests/support/golden_image.h"
#include "tests/support/idle_probe.h"
#include "tests/support/menu_keys.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/input/input_method.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/pane.h"

#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    std::vector<std::string> listed;
    int left, top, right, bottom;
    int mode;
    int active;
    int bells;
    int fontSize;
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
                   {},
                   w.left,
                   w.top,
                   w.right,
                   w.bottom,
                   w.mode,
                   dictActivePane(),
                   m_ui->screen.bellCount(),
                   pane::g_paneState.fontSize};
            const auto lines = dictEntryLines();
            if (!lines.empty())
                s.headword = utf8(lines[0]);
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
    void openWindow() {
        pressMenuChoice(keys(), 8, 3);
        keys().pause(m_pauseMs);
    }
    void typeText(const std::string& ascii) { text(ascii); }

    std::vector<Step> steps;
    PixelImage shot;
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

} // namespace
} // namespace qel::test
