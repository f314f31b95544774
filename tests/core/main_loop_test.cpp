// The editing loop end to end, headless: the installed fonts, the memory video driver and the
// scripted keyboard, the toolkit's and the editor's hooks installed as start-up installs them.
// Keys typed through mainLoop reach the input method, typing, the key table, the menus' hot keys
// and the window commands; what the screen shows afterwards is what the renderer drew for the
// cursor's scroll.
#include "core/block_select.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_windows.h"
#include "core/edit_state.h"
#include "core/main_loop.h"
#include "core/para_edit.h"
#include "core/payloads.h"
#include "core/sub_text.h"
#include "core/typing.h"
#include "core/undelete.h"
#include "core/win_frame.h"
#include "render/dev_scale.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "storage/file_ui_hooks.h"
#include "storage/install_dirs.h"
#include "tests/core/layout_test_support.h"
#include "tests/support/headless_ui.h"
#include "tests/support/private_dir.h"
#include "ui/auto_switch.h"
#include "ui/command_dispatch.h"
#include "ui/editor_modes.h"
#include "ui/input_method.h"
#include "ui/key_input.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"
#include "ui/popup_box.h"
#include "ui/rect.h"
#include "ui/status_line_hooks.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::testing {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kUnitsPerPixel = 15;
// Long enough for the idle loop to finish the repaint before the next key arrives.
constexpr int kSettleMs = 50;
constexpr uint16_t kAltXWord = 0x2D00;

// The save questions the quit command asks, and the screen as it was when the first was asked.
struct QuestionWatch {
    static inline int (*realAsk)(const std::string&, int) = nullptr;
    static inline int asked = 0;
    static inline std::unique_ptr<PixelImage> screenAtQuestion;
    static inline MemoryVideo* screen = nullptr;

    static void install(MemoryVideo& video) {
        screen = &video;
        asked = 0;
        screenAtQuestion.reset();
        realAsk = g_fileUiHooks.askYesNo;
        g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
            if (asked++ == 0)
                screenAtQuestion = std::make_unique<PixelImage>(screen->image());
            return realAsk(question, defaultItem);
        };
    }
};

class MainLoopTest : public test::DocModelTest {
protected:
    void SetUp() override {
        test::DocModelTest::SetUp();
        ui = std::make_unique<HeadlessUi>(kScreenWidth, kScreenHeight);
        resetEditorState();
        m_user = qel::testing::makePrivateDir("mainloop");
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        g_dirTable.dirs[kDirSystem] = std::string(QEL_INSTALL_DIR) + "/sys/";
        g_dirTable.dirs[kDirFont] = std::string(QEL_INSTALL_DIR) + "/font/";
        loadFontConfig(false);
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_config.set(cfg::kPageOutline, 1);
        g_keyInput.options.menuBarShown = false;
        g_graphics.statusLineShown = false;
        g_graphics.unitsPerPixel = kUnitsPerPixel;
        g_devScaleSource.mode = kPrintNone;
        setDevScale();
        initMenus();
        initDocWins();
        ASSERT_TRUE(loadPageSetup());
        calcTextWin();
        installToolkitHooks();
        installEditorHooks();
        // A script that leaves the loop running ends it with Alt+X instead of Esc for ever.
        keys().setExhaustedWord(kAltXWord);
    }

    void TearDown() override {
        resetEditorState();
        resetFontMgr();
        resetDirTable();
        ui.reset();
        qel::testing::removePrivateDir(m_user.string());
        test::DocModelTest::TearDown();
    }

    static void resetEditorState() {
        resetMainLoop();
        resetKeyInput();
        resetInputMethod();
        resetAutoSwitch();
        resetStatusLineHooks();
        resetTyping();
        resetUndelete();
        resetBlockSelectHooks();
        resetEditorModes();
        resetCommandDispatch();
        resetMenuBar();
        resetMessageBox();
        resetPopups();
        resetFileUiHooks();
        resetWinFrameHooks();
        resetConfig();
        resetDocView();
        resetDevScale();
        resetPageGeometry();
        resetGlyphCache();
    }

    ScriptedKeyboard& keys() { return ui->keys; }

    // Alt+X, and the answers to the save questions it asks, each after a pause so the question's
    // box is open when its answer arrives.
    void quitAnswering(int questions, uint32_t answer = XK_n) {
        keys().pause(kSettleMs).key(XK_x, kModAlt);
        for (int i = 0; i < questions; ++i)
            keys().pause(kSettleMs).key(answer);
    }

    // Runs the loop over the script; it must end by the quit command with the script used up.
    void runLoop() {
        mainLoop();
        EXPECT_TRUE(g_mainLoop.quit);
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_EQ(keys().overruns(), 0) << "the loop read past the script";
    }

    // The document of a window as text, paragraphs joined by '\n'.
    static std::string docText(int window) {
        const ParaNode* head = g_docWindows.slots[static_cast<std::size_t>(window)].paraList;
        if (window == g_docWindows.curWin)
            head = g_editState.curText;
        std::string text;
        const ParaNode* para = head;
        do {
            if (para != head)
                text += '\n';
            text += test::textOf(paraText(para), para->length - 1);
            para = para->next;
        } while (para != head);
        return text;
    }

    // A document of `count` numbered paragraphs, laid out and paginated, the cursor at its start.
    static void makeLongDoc(int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back("paragraph " + std::to_string(i) + " of a long document");
        ParaNode* head = test::makeRing(texts);
        freeParaList(curDocSlot().paraList, kOwnerDocument);
        curDocSlot().paraList = head;
        useParaList(head);
        resetPageTable();
        renumberParas(head, head);
        ParaNode* para = head;
        do {
            relayoutPara(para, 0);
            para = para->next;
        } while (para != head);
        paginateUpTo(-1, false);
        setCursor(head, 0);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }

    // The bounding box of the pixels that differ between two images; w = 0 when none do.
    static Rect changedArea(const PixelImage& a, const PixelImage& b) {
        int left = a.width, top = a.height, right = -1, bottom = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
    }

    std::unique_ptr<HeadlessUi> ui;
    std::filesystem::path m_user;
};

TEST_F(MainLoopTest, TypedHangulAndEnglishAreEditedDrawnAndTheQuitQuestionAnswered) {
    redrawCurWin();
    const PixelImage emptyView = ui->screen.image();
    QuestionWatch::install(ui->screen);

    keys().text("dkssud");           // 2-beolsik: 안녕
    keys().key(XK_space, kModShift); // to the English keyboard of the pair
    keys().text(" hello");
    keys().key(XK_Home).key(XK_Right).key(XK_Right).key(XK_Delete); // the blank goes
    keys().key(XK_End).key(XK_BackSpace);                           // and the last letter
    // Esc keeps the editor running; the second Alt+X is answered "no": nothing is saved.
    quitAnswering(1, XK_Escape);
    keys().text("!");
    quitAnswering(1);
    runLoop();

    EXPECT_EQ(docText(0), "안녕hell!");
    EXPECT_EQ(g_editState.cursorIndex, 7);
    EXPECT_EQ(QuestionWatch::asked, 2);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(openPopupCount(), 0);

    // What changed on the screen by the time of the question is the cursor's line in the text
    // window: the typed text was drawn where the renderer puts the first line.
    ASSERT_TRUE(QuestionWatch::screenAtQuestion);
    const Rect changed = changedArea(emptyView, *QuestionWatch::screenAtQuestion);
    ASSERT_GT(changed.w, 0) << "nothing typed reached the screen";
    const DocView& view = g_docView;
    EXPECT_GE(changed.x, view.x);
    EXPECT_LE(changed.x + changed.w, view.x + view.width);
    const int lineTop = view.y + (g_pageGeom.textTop - getViewTop()) / kUnitsPerPixel;
    const int lineHeight = getLineHeight(g_editState.cursorPara, 0) / kUnitsPerPixel;
    EXPECT_GE(changed.y, lineTop - 1);
    EXPECT_LE(changed.y + changed.h, lineTop + lineHeight + 2);
    EXPECT_GE(changed.x, view.x + (g_pageGeom.viewLeft - view.scrollX) / kUnitsPerPixel - 1)
        << "the text starts at the left margin";
    EXPECT_GT(changed.w, 6 * 4) << "six characters wide at least";
}

// In view-only mode the first 30 keys of the table work and edits are refused; with editing on,
// the same keys edit.
TEST_F(MainLoopTest, ViewOnlyModeRefusesEditsAndKeepsMoves) {
    struct Case {
        const char* what;
        uint32_t keysym;
        unsigned modifiers;
        int startIndex;
        const char* viewOnlyText;
        int viewOnlyIndex;
        const char* editText;
        int editIndex;
    };
    const Case cases[] = {
        {"a letter is not typed", XK_x, 0, 0, "abc def", 0, "xabc def", 1},
        {"Right moves", XK_Right, 0, 0, "abc def", 1, "abc def", 1},
        {"Ctrl+Right moves by word", XK_Right, kModCtrl, 0, "abc def", 4, "abc def", 4},
        {"End moves", XK_End, 0, 0, "abc def", 7, "abc def", 7},
        {"Del deletes nothing", XK_Delete, 0, 0, "abc def", 0, "bc def", 0},
        {"Enter makes no paragraph", XK_Return, 0, 3, "abc def", 3, "abc\n def", 0},
        {"Backspace goes to the dispatcher", XK_BackSpace, 0, 3, "abc def", 3, "ab def", 2},
        {"Ctrl+Y deletes no line", XK_y, kModCtrl, 0, "abc def", 0, "", 0},
        {"Tab inserts nothing", XK_Tab, 0, 0, "abc def", 0, "<t>abc def", CtrlCodeLengths[kCodeTab]},
    };
    for (const bool viewOnly : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (viewOnly ? " (view-only)" : " (editing)"));
            ParaNode* head = test::makeRing({"abc def"});
            freeParaList(curDocSlot().paraList, kOwnerDocument);
            curDocSlot().paraList = head;
            useParaList(head);
            resetPageTable();
            relayoutPara(head, 0);
            setCursor(head, c.startIndex);
            scrollToCursor();
            curDocSlot().modified = kDocSaved;
            resetMainLoop();
            g_editorModes.settings.viewOnly = viewOnly;
            g_keyInput.options.readOnlyWindow = false;
            setCurrentKeyboard(kKbdEnglish);
            g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };

            keys().key(c.keysym, c.modifiers);
            quitAnswering(0);
            runLoop();
            EXPECT_EQ(docText(0), viewOnly ? c.viewOnlyText : c.editText);
            EXPECT_EQ(g_editState.cursorIndex, viewOnly ? c.viewOnlyIndex : c.editIndex);
        }
    }
}

TEST_F(MainLoopTest, ViewOnlyKeySetIsTheTablesFirstThirty) {
    g_editorModes.settings.viewOnly = true;
    keys().pause(kSettleMs).key(XK_x, kModAlt);
    runLoop();
    EXPECT_EQ(g_mainLoop.activeKeys, kReadOnlyKeyCount);
    EXPECT_TRUE(isReadOnlyState());
    EXPECT_FALSE(setReadOnlyMode(false)) << "the view-only option holds for the whole run";
    EXPECT_EQ(findEditKey(339, kReadOnlyKeyCount)->handler, EditKeyTable[29].handler); // Del is the last
    EXPECT_EQ(findEditKey(8, kReadOnlyKeyCount), nullptr);                             // Backspace is not in
    EXPECT_NE(findEditKey(8, kEditKeyCount), nullptr);
    EXPECT_EQ(findEditKey(0x10000 + 8, kEditKeyCount), findEditKey(8, kEditKeyCount)) << "low 16 bits";
    EXPECT_EQ(EditKeyTable[kEditKeyCount].handler, nullptr);
}

TEST_F(MainLoopTest, ReadOnlyDocumentSwitchesTheKeySetBackAndForth) {
    EXPECT_TRUE(setReadOnlyMode(true));
    EXPECT_FALSE(setReadOnlyMode(true));
    EXPECT_EQ(g_mainLoop.activeKeys, kReadOnlyKeyCount);
    setCurrentKeyboard(kKbdEnglish);
    keys().text("ab");
    quitAnswering(0);
    runLoop();
    EXPECT_EQ(docText(0), "");
    EXPECT_TRUE(setReadOnlyMode(false));
    EXPECT_EQ(g_mainLoop.activeKeys, kEditKeyCount);
    keys().text("ab");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "ab");
}

TEST_F(MainLoopTest, SplitAndSwitchByKeysKeepEachWindowsCursor) {
    setCurrentKeyboard(kKbdEnglish);
    keys().text("one");
    keys().key(XK_w, kModCtrl).key(XK_v); // ^W V: split into left and right halves
    keys().text("two");
    keys().key(XK_w, kModAlt).text("!"); // Alt+W: to the other window
    keys().key(XK_Home);
    keys().key(XK_w, kModAlt).text("?");
    keys().key(XK_w, kModAlt).text("<");
    quitAnswering(2);
    runLoop();

    ASSERT_EQ(g_docWindows.winCount, 2);
    const int first = g_docWindows.curWin;
    EXPECT_EQ(docText(first), "<one!");
    EXPECT_EQ(docText(1 - first), "two?");
    EXPECT_EQ(g_editState.cursorIndex, 1);
    EXPECT_EQ(g_docWindows.slots[static_cast<std::size_t>(first)].splitKind, kSplitLeft);
    EXPECT_LT(g_docView.width, kScreenWidth) << "the view is one half";
}

TEST_F(MainLoopTest, CtrlPgDnScrollsTheDrawnViewToTheLastPage) {
    makeLongDoc(300);
    ASSERT_GT(g_editState.lastPage, 2);
    redrawCurWin();
    const PixelImage firstPage = ui->screen.image();
    ASSERT_EQ(g_docView.topPage, 0);

    keys().key(XK_Next, kModCtrl);
    quitAnswering(0);
    runLoop();

    const int lastPage = g_editState.lastPage;
    EXPECT_EQ(g_editState.cursorPos.page, lastPage);
    EXPECT_GE(g_docView.topPage, lastPage - 1);
    // The cursor's line lies inside what is drawn.
    const int viewTop = getViewTop();
    EXPECT_GE(g_editState.cursorDocY, viewTop);
    EXPECT_LT(g_editState.cursorDocY, viewTop + getViewHeightUnits());
    EXPECT_EQ(g_editState.cursorDocY - viewTop, g_editState.caretScreenY);
    EXPECT_FALSE(isRepaintPending());
    EXPECT_GT(changedArea(firstPage, ui->screen.image()).w, 0);

    // Back to the top: the view follows again.
    keys().key(XK_Prior, kModCtrl);
    quitAnswering(0);
    runLoop();
    EXPECT_EQ(g_docView.topPage, 0);
    EXPECT_LE(g_docView.topOffset, 0);
}

TEST_F(MainLoopTest, WindowResizeLeavesAHeaderAndLaysTheScreenOutAgain) {
    g_graphics.statusLineShown = true;
    ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
    auto* header = getCodePayload<HeaderPayload>(paraText(g_editState.cursorPara));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(enterSubText(header, kSubHeader, kEnterExisting, true));
    ASSERT_NE(g_docWindows.editCtx, kEditMainText);

    ui->screen.resize(400, 300);
    handleWinResize(400, 300);
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
    EXPECT_EQ(g_graphics.screen.width, 400);
    EXPECT_EQ(g_graphics.screen.height, 300);
    EXPECT_EQ(g_graphics.statusLineTop, 300 - 15);
    EXPECT_EQ(g_docWindows.splitX, 200);
    EXPECT_EQ(g_docWindows.splitY, 150);
    EXPECT_EQ(g_docView.width, 400);
    EXPECT_EQ(g_editState.viewWidth, 400 * kUnitsPerPixel);
    EXPECT_FALSE(isRepaintPending()) << "the screen was drawn again";
}

} // namespace
} // namespace qel::testing
