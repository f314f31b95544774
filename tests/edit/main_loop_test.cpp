// The editing loop end to end, headless: the installed fonts, the memory video driver and the
// scripted keyboard, the toolkit's and the editor's hooks installed as start-up installs them.
// Keys typed through mainLoop reach the input method, typing, the key table, the menus' hot keys
// and the window commands; what the screen shows afterwards is what the renderer drew for the
// cursor's scroll.
#include "app/start_services.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/old_hangul.h"
#include "base/unicode_map.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/macro_glossary.h"
#include "core/bridge/status_line_hooks.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_chars.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/payloads.h"
#include "core/scrap.h"
#include "core/style_table.h"
#include "core/typing_state.h"
#include "core/undelete.h"
#include "edit/block_select.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/pointer_pick.h"
#include "edit/sub_text.h"
#include "edit/typing.h"
#include "gfx/rect.h"
#include "render/dev_scale.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/page_setup.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "storage/doc_password.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/print_fixture.h"
#include "tests/support/private_dir.h"
#include "tests/support/repaint_check.h"
#include "tests/support/subprocess.h"
#include "ui/help/manual.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/options/screen_options.h"
#include "ui/print/print_preview.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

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
// A macro recorded and played from the text, its dialogs opened by Alt+B inside key input while
// a syllable is being composed: the keys that close them do not reach the text.
TEST_F(MainLoopTest, MacroDialogsOpenedFromTheTextKeepTheirClosingKeys) {
    keys().text("rk");         // 가, still being composed
    keys().key(XK_b, kModAlt); // record into
    keys().key(XK_Return);     // slot Alt+1,
    keys().text("ak\r");       // named 마
    keys().text("sk");         // 나
    keys().key(XK_b, kModAlt); // recorded
    keys().key(XK_1, kModAlt); // and played
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "가나나");
    EXPECT_EQ(g_macros.slots[0].count, 2);
}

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
            installAndLayoutDoc(head);
            setCursor(head, c.startIndex);
            scrollToCursor();
            curDocSlot().modified = kDocSaved;
            resetMainLoop();
            g_editorModes.settings.viewOnly = viewOnly;
            g_editorModes.readOnlyWindow = false;
            setCurrentKeyboard(kKbdEnglish);
            g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };

            keys().key(c.keysym, c.modifiers);
            runThenQuit();
            EXPECT_EQ(docText(0), viewOnly ? c.viewOnlyText : c.editText);
            EXPECT_EQ(g_editState.cursorIndex, viewOnly ? c.viewOnlyIndex : c.editIndex);
        }
    }
}

TEST_F(MainLoopTest, ViewOnlyKeySetIsTheTablesFirstThirty) {
    g_editorModes.settings.viewOnly = true;
    keys().pause(kSettleMs).key(XK_x, kModAlt);
    runLoop();
    EXPECT_EQ(activeKeyCount(), kReadOnlyKeyCount);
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
    EXPECT_EQ(activeKeyCount(), kReadOnlyKeyCount);
    setCurrentKeyboard(kKbdEnglish);
    keys().text("ab");
    runThenQuit();
    EXPECT_EQ(docText(0), "");
    EXPECT_TRUE(setReadOnlyMode(false));
    EXPECT_EQ(activeKeyCount(), kEditKeyCount);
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
    runThenQuit();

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
    runThenQuit();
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

// Every menu command, run with Esc to hand, works: none says it is not available.
TEST_F(MainLoopTest, EveryMenuCommandIsAvailable) {
    keys().setExhaustedWord(ScriptedKeyboard::kDefaultExhaustedWord);
    for (int menu = 0; menu < 11; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const int sub = findSubMenu(menu, item);
            const int subs = sub < 0 ? 1 : g_menuBar.subMenus[static_cast<std::size_t>(sub)].count;
            for (int s = 0; s < subs; ++s)
                EXPECT_FALSE(saysNotAvailable(g_menuHandlers, menu, item, s)) << menu << "," << item << "," << s;
        }
    }
}

// The keys of the editing table whose commands belong to subsystems still to come, and only they,
// say that they are not available.
TEST_F(MainLoopTest, EditKeysNotAvailableYetAreExactlyTheUnbuiltOnes) {
    keys().setExhaustedWord(ScriptedKeyboard::kDefaultExhaustedWord);
    const std::vector<KeyCode> unbuilt = {};
    for (int i = 0; i < kEditKeyCount; ++i) {
        const KeyCode key = EditKeyTable[static_cast<std::size_t>(i)].key;
        resetErrorState();
        keys().clear();
        ASSERT_TRUE(runKeyTable(key, kEditKeyCount));
        const bool notAvailable =
            g_errorState.code == kErrCustom && std::string(g_errorState.customText.data()) == cmdNotAvailableText();
        const bool listed = std::find(unbuilt.begin(), unbuilt.end(), key) != unbuilt.end();
        EXPECT_EQ(notAvailable, listed) << "key " << key;
        endBlockMode();
        while (openPopupCount() > 0)
            closePopup();
    }
}

// The glossary's run command with a block marked (Alt+I inside the marking) collects the block's
// text as the newest entry and ends the block instead of expanding an abbreviation.
TEST_F(MainLoopTest, GlossaryRunWithABlockCollectsTheBlock) {
    setCurrentKeyboard(kKbdEnglish);
    installLines({"abcdef"});
    keys().key(XK_F3).key(XK_Right).key(XK_Right).key(XK_Right).key(XK_i, kModAlt);
    runThenQuit();
    const GlossaryEntry& entry = g_macroGlossary.glossary[0];
    EXPECT_EQ(test::textOf(entry.text.data(), 3), "abc");
    EXPECT_EQ(entry.text[3], 0);
    EXPECT_EQ(entry.abbreviation[0], 'a');
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(docText(0), "abcdef");
}

// Ctrl+6 gives the paragraph the sixth style; in the read-only state it is still taken as a
// command (nothing is typed) and changes nothing.
TEST_F(MainLoopTest, StyleKeyInTheReadOnlyStateChangesNothing) {
    setCurrentKeyboard(kKbdEnglish);
    for (int i = curStyleTable().count; i < 6; ++i) {
        StyleRec style = getStyle(0);
        const std::string name = "style" + std::to_string(i);
        std::copy(name.begin(), name.end(), style.name.begin());
        style.name[name.size()] = 0;
        ASSERT_GE(addStyleTo(curStyleTable(), style), 0);
    }
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        installLines({"text"});
        ASSERT_TRUE(setReadOnlyMode(readOnly));
        keys().key(XK_6, kModCtrl);
        quitAnswering(readOnly ? 0 : 1);
        runLoop();
        EXPECT_EQ(docText(0), "text");
        EXPECT_EQ(g_editState.curText->style, readOnly ? 0 : 5);
        EXPECT_EQ(g_errorState.code, kErrNone);
        g_mainLoop.quit = false;
    }
}

// F9 on a kana turns the run of kana up to it into Hangul: キ ョ ア becomes 쿄 아.
TEST_F(MainLoopTest, F9OnKanaTurnsTheRunIntoHangul) {
    installLines({"a...b"});
    TextCode* text = paraText(g_editState.curText);
    text[1] = unicodeToTextCode(U'キ');
    text[2] = unicodeToTextCode(U'ョ');
    text[3] = unicodeToTextCode(U'ア');
    setCursor(g_editState.curText, 3);
    keys().key(XK_F9);
    quitAnswering(1);
    runLoop();
    const std::vector<TextCode> expected = utf8ToText("a쿄아b");
    const ParaNode* para = g_editState.curText;
    EXPECT_EQ(std::vector<TextCode>(paraText(para), paraText(para) + para->length - 1), expected);
}

// Ctrl+D cuts and Ctrl+F copies the cursor's line into the scrap, each adding to what it holds;
// Ctrl+S empties it.
TEST_F(MainLoopTest, LineCutAndCopyCollectLinesAndCtrlSEmptiesTheScrap) {
    setCurrentKeyboard(kKbdEnglish);
    installLines({"line one", "line two", "line three", "line four"});
    keys().key(XK_d, kModCtrl).key(XK_d, kModCtrl); // cut the first two lines
    keys().key(XK_f, kModCtrl);                     // copy "line three", which stays
    keys().key(XK_Next, kModCtrl).key(XK_v, kModCtrl);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "line three\nline fourline one\nline two\nline three");

    // The paste left the cursor where it began: nothing more is pasted there.
    keys().key(XK_s, kModCtrl).key(XK_v, kModCtrl).text("!");
    quitAnswering(1);
    runLoop();
    EXPECT_TRUE(isScrapEmpty());
    EXPECT_EQ(docText(0), "line three\nline four!line one\nline two\nline three");
}

// A line of a paragraph that wraps ends where the next line starts; the text's last line ends
// before the paragraph mark, which stays. Ctrl+D cuts each; Ctrl+V pastes what they collected, a
// paragraph each.
TEST_F(MainLoopTest, LineCutEndsWhereTheNextLineStartsOrBeforeTheTextsLastMark) {
    setCurrentKeyboard(kKbdEnglish);
    std::string wrapped;
    for (int i = 0; i < 40; ++i)
        wrapped += "word" + std::to_string(i) + " ";
    installLines({wrapped, "last line"});
    const ParaNode* first = g_editState.curText;
    ASSERT_GT(first->lineCount, 2);
    const auto secondLine = static_cast<std::size_t>(getLineRec(first, 1)->start);
    const std::string firstLine = wrapped.substr(0, secondLine);
    const std::string rest = wrapped.substr(secondLine);

    keys().key(XK_d, kModCtrl);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), rest + "\nlast line");

    keys().key(XK_Next, kModCtrl).key(XK_d, kModCtrl);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), rest + "\n");

    keys().key(XK_v, kModCtrl);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), rest + "\n" + firstLine + "\nlast line");
}

// An area marked with F4 over three lines and deleted with Del, then the undelete keys: Ctrl+Z
// shows the area back in its columns as a marked area, each further Ctrl+Z the next buffer and
// then the text without it; Enter keeps what is shown, Esc puts the text back as it was before.
// The screen agrees with a full repaint at every key, and what the view shows at the end is what
// it showed before the deletion when the area came back.
struct AreaUndeleteCase {
    const char* what;
    int ctrlZ;        // Ctrl+Z presses
    uint32_t closing; // the key that ends the cycle
    bool areaBack;    // the deleted columns are in the text again
};

class AreaUndeleteTest : public MainLoopTest, public ::testing::WithParamInterface<AreaUndeleteCase> {
protected:
    // The rows of the screen above the status line as the last idle wait of a checked run showed
    // them (without the caret).
    static std::vector<uint32_t> viewRows(const PixelImage& image) {
        const auto rows = static_cast<std::size_t>(g_graphics.statusLineTop) * static_cast<std::size_t>(image.width);
        return {image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(rows)};
    }
    std::vector<uint32_t> runChecked(const std::string& name) {
        RepaintCheck check;
        check.arm(ui->screen, keys(), name);
        runLoop();
        check.disarm();
        EXPECT_GT(check.comparisons(), 0) << "nothing was compared";
        for (const std::string& failure : check.failures())
            ADD_FAILURE() << failure;
        return viewRows(check.lastIncremental());
    }
};

TEST_P(AreaUndeleteTest, DeletedAreaComesBackInItsColumns) {
    const AreaUndeleteCase& c = GetParam();
    setCurrentKeyboard(kKbdEnglish);
    g_config.set(cfg::kScreenElements, kCfgStatusLine);
    applyScreenOptions();
    const std::vector<std::string> lines = {"12345678", "23456781", "34567812"};
    installLines(lines);
    calcTextWin();
    redrawScreen();
    // The view as it stands with the cursor where the area will start.
    keys().pause(kSettleMs).key(XK_Right).key(XK_Right).pause(kSettleMs);
    quitAnswering(0);
    const std::vector<uint32_t> before = runChecked("area-undelete-before");

    g_mainLoop.quit = false;
    // Columns 2 to 4 of the three lines marked as an area and deleted.
    keys().pause(kSettleMs).key(XK_F4).key(XK_Down).key(XK_Down).key(XK_Right).key(XK_Right).key(XK_Right);
    keys().pause(kSettleMs).key(XK_Delete);
    for (int i = 0; i < c.ctrlZ; ++i)
        keys().pause(kSettleMs).key(XK_z, kModCtrl);
    keys().pause(kSettleMs).key(c.closing).pause(kSettleMs);
    quitAnswering(1);
    const std::vector<uint32_t> after = runChecked(std::string("area-undelete-") + c.what);

    EXPECT_EQ(docText(0), c.areaBack ? "12345678\n23456781\n34567812" : "12678\n23781\n34812");
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(getCursorPara(), g_editState.curText) << "the cursor stays at the area's start";
    EXPECT_EQ(getCursorIndex(), 2);
    EXPECT_EQ(after == before, c.areaBack) << "the view shows the text as it was exactly when the area came back";
    ASSERT_EQ(g_undelete.count, 1);
    EXPECT_EQ(g_undelete.bufs[0].kind, kDeletedArea) << "the buffer keeps the area for the next undelete";
}

INSTANTIATE_TEST_SUITE_P(Keys, AreaUndeleteTest,
                         ::testing::Values(AreaUndeleteCase{"enter_keeps", 1, XK_Return, true},
                                           AreaUndeleteCase{"esc_cancels", 1, XK_Escape, false},
                                           AreaUndeleteCase{"second_ctrl_z_shows_none", 2, XK_Return, false},
                                           AreaUndeleteCase{"third_ctrl_z_comes_around", 3, XK_Return, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The document menu's password and protection items, reached by the menu keys.
TEST_F(MainLoopTest, PasswordAndProtectionItemsOfTheDocumentMenu) {
    setCurrentKeyboard(kKbdEnglish);
    showMenuBar();
    // F10 opens the program menu; Right to the document menu, five steps down to its document
    // information item (the separator is passed over), into its sub-menu.
    // The bar reopens where it was left: each run starts from the first menu again.
    auto openInfoMenu = [&] {
        g_menuBar.current = 0;
        g_menuBar.menus[1].current = 0;
        g_menuBar.subMenus[static_cast<std::size_t>(findSubMenu(1, 6))].current = 0;
        keys().key(XK_F10).key(XK_Right);
        for (int i = 0; i < 5; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
    };
    openInfoMenu();
    keys().key(XK_Down).key(XK_Return); // the password
    keys().pause(kSettleMs).text("secret7\r").pause(kSettleMs).text("secret7\r");
    quitAnswering(1);
    runLoop();
    const DocPassword& pw = curDocSlot().password;
    EXPECT_NE(pw.marker, 0);
    EXPECT_EQ(test::textOf(pw.text.data(), 7), "secret7");
    EXPECT_EQ(curDocSlot().pageSetup.passwordMarker, pw.marker) << "the word the writer protects by";
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    // Protection asks to save a changed document; Esc there leaves it unprotected.
    openInfoMenu();
    keys().key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return).pause(kSettleMs).key(XK_Escape);
    keys().text("a");
    quitAnswering(1);
    runLoop();
    EXPECT_FALSE(curDocSlot().readOnly);
    EXPECT_EQ(docText(0), "a");

    // A saved document is protected at once: typing does nothing more.
    curDocSlot().modified = kDocSaved;
    openInfoMenu();
    keys().key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().text("b");
    runThenQuit();
    EXPECT_TRUE(curDocSlot().readOnly);
    EXPECT_EQ(curDocSlot().pageSetup.readOnly, 1u);
    EXPECT_EQ(docText(0), "a");
}

// The summary box through its hot key ^Q I: the typed fields become the window's title and
// summary, and the document is modified.
TEST_F(MainLoopTest, SummaryBoxThroughItsHotKey) {
    setCurrentKeyboard(kKbdEnglish);
    installDoc({"text"});
    keys().key(XK_q, kModCtrl).key(XK_i).pause(kSettleMs).text("Minutes\rWeekly\r\r\r\r\r\r\r\r");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(std::string(curDocSlot().pageSetup.title.data()), "Minutes");
    EXPECT_EQ(test::textOf(curDocSlot().summary.lines[0].data(), 7), "Minutes");
    EXPECT_EQ(test::textOf(curDocSlot().summary.lines[1].data(), 6), "Weekly");
    EXPECT_EQ(curDocSlot().summary.lines[1][6], 0);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(docText(0), "text");
}

// The manual's contents replace the document for reading, with the reading settings; its third
// choice brings the document and the settings back.
TEST_F(MainLoopTest, ManualOpensItsContentsAndReturnsToTheDocument) {
    setCurrentKeyboard(kKbdEnglish);
    showMenuBar();
    const std::filesystem::path manual = m_user / "manual";
    std::filesystem::create_directories(manual);
    installDoc({"the manual"});
    ASSERT_EQ(saveDocFile((manual / "content.qel").c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    installDoc({"my work"});
    const std::string work = (m_user / "work.qel").string();
    ASSERT_EQ(saveDocFile(work.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    curDocSlot().fileName = work;
    g_dirTable.manualPath = manual.string(); // the installation's manual
    g_config.set(cfg::kZoom, 150);
    g_config.set(cfg::kGuideLines, 1);

    // The program menu's third item, then the manual menu's hot key; the bar reopens at the
    // program menu's last item.
    keys().key(XK_F10).key(XK_Down).key(XK_Down).key(XK_Return).pause(kSettleMs).text("c");
    runThenQuit();
    EXPECT_EQ(docText(0), "the manual");
    EXPECT_EQ(g_config.get(cfg::kZoom), 100);
    EXPECT_EQ(g_config.get(cfg::kGuideLines), 0);

    keys().key(XK_F10).key(XK_Return).pause(kSettleMs).text("b");
    runThenQuit();
    EXPECT_EQ(docText(0), "my work");
    EXPECT_EQ(g_config.get(cfg::kZoom), 150);
    EXPECT_EQ(g_config.get(cfg::kGuideLines), 1);
}

// A press on the left margin's marker of the horizontal ruler and drags of the pointer move the
// margin by the pixels dragged times the units a pixel stands for; the release drops the marker.
TEST_F(MainLoopTest, DraggingTheRulersLeftMarkerMovesTheLeftMargin) {
    g_config.set(cfg::kRulers, kCfgHorizontalRuler);
    calcTextWin();
    installLines({"a paragraph whose left margin the ruler moves"});
    redrawCurWin();
    ASSERT_GE(g_docView.y, kRulerSize);
    const int left = getParaShapeOf(g_editState.cursorPara).leftMargin;
    const int x = getRulerMarginOrigin(getRulerViewAtCursor()) + left / kUnitsPerPixel + 2;
    const int y = g_docView.y - 3;
    keys().mouse(kEvButton1Press, x, y).mouse(kEvDrag1, x + 10, y).mouse(kEvDrag1, x + 14, y);
    keys().mouse(kEvButton1Release, x + 14, y).mouse(kEvDrag1, x + 40, y);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(getParaShapeOf(g_editState.cursorPara).leftMargin, left + 14 * kUnitsPerPixel);
    EXPECT_EQ(getParaShapeOf(g_editState.cursorPara).indent, 0);
}

// In the toolbox editor, Ins opens the menu bar offering only the toolbox's commands (the window
// menu, with none, greyed; in the layout menu only header, footer, notes, page numbers and
// columns); the chosen item goes onto the toolbox at the current entry, and the menu bar opens
// at the menu and item it had before the editor ran.
TEST_F(MainLoopTest, InsInTheToolboxEditorAddsACommandChosenFromTheMenuBar) {
    constexpr int kOptions = 9;
    constexpr int kToolboxItem = 5;
    constexpr int kLayout = 5;
    useInstalledSettings();
    setToolboxDefaults(kToolboxDefaultCount);
    const int toolboxSub = findSubMenu(kOptions, kToolboxItem);
    ASSERT_GE(toolboxSub, 0);
    g_menuBar.menus[kOptions].current = 0;
    g_menuBar.subMenus[static_cast<std::size_t>(toolboxSub)].current = 0;
    g_menuBar.menus[kLayout].current = 9;

    // Options, Toolbox, Edit; then Ins, the layout menu by its digit, and a pause to look at it.
    keys().key(XK_F10).key(XK_0);
    for (int i = 0; i < kToolboxItem; ++i)
        keys().key(XK_Down);
    keys().key(XK_Return).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Insert).pause(kSettleMs).key(XK_6);
    // The screen is taken while the menu waits in the pause after the digit.
    const std::size_t beforeShot = keys().pending();
    // The header item is the first the menu offers; Enter takes it and the menu bar opens again
    // for the next one, which Esc declines; Esc leaves the editor and Enter keeps the edit.
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Return);
    quitAnswering(0);
    static std::size_t shotAt = 0;
    shotAt = keys().pending() - beforeShot;

    struct Seen {
        std::optional<PixelImage> image;
        std::vector<int> layoutItems;
        bool windowMenuEnabled = true;
    };
    static Seen seen;
    static ScriptedKeyboard* script = nullptr;
    static MemoryVideo* screen = nullptr;
    seen = Seen{};
    script = &keys();
    screen = &ui->screen;
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        // Drawing polls the keyboard too: the last wait of the pause is the menu's own.
        if (script->pending() == shotAt) {
            seen = Seen{};
            seen.image = screen->image();
            for (int item = 0; item < menuItemCount(kLayout); ++item)
                if (isMenuItemEnabled(kLayout, item))
                    seen.layoutItems.push_back(item);
            seen.windowMenuEnabled = isMenuItemEnabled(7, 0) || isMenuItemEnabled(7, 3);
        }
        return script->wait(timeoutMs);
    };
    g_mainLoop.quit = false;
    runLoop();

    ASSERT_TRUE(seen.image.has_value()) << "the menu bar was never open";
    EXPECT_EQ(seen.layoutItems, (std::vector<int>{0, 1, 2, 5, 10}));
    EXPECT_FALSE(seen.windowMenuEnabled);
    EXPECT_TRUE(
        matchesGolden(seen.image->crop(0, 0, kScreenWidth, 200), "toolbox_editor_menu_bar", "tests/edit/golden"));

    ASSERT_EQ(g_toolbox.count, kToolboxDefaultCount + 1);
    EXPECT_EQ(g_toolbox.entries[0].cmd, 48) << "the header command";
    EXPECT_STREQ(g_toolbox.entries[0].name.data(), "머리말"_jh);
    EXPECT_EQ(g_toolbox.entries[1].cmd, 0);
    // Where the menu bar was before the editor ran: the options menu, the toolbox item, its edit
    // sub-item; the layout menu's item untouched.
    EXPECT_EQ(g_menuBar.current, kOptions);
    EXPECT_EQ(g_menuBar.menus[kOptions].current, kToolboxItem);
    EXPECT_EQ(g_menuBar.subMenus[static_cast<std::size_t>(toolboxSub)].current, 1);
    EXPECT_EQ(g_menuBar.menus[kLayout].current, 9);
    EXPECT_FALSE(isToolboxEditing());
}

} // namespace
} // namespace qel::test

namespace qel::test {
namespace {

// Line drawing through Alt+D and the mode's keys: a 3 x 3 grid drawn with the thin pen, its right
// side erased, then the mode ended with Esc.
TEST_F(MainLoopTest, LineDrawingDrawsAJoinedGridAndErasesOneSide) {
    installLines({""});
    keys().key(XK_d, kModAlt);
    // The outer box clockwise from the top left corner.
    for (int i = 0; i < 4; ++i)
        keys().key(XK_Right);
    keys().key(XK_Down).key(XK_Down);
    for (int i = 0; i < 4; ++i)
        keys().key(XK_Left);
    keys().key(XK_Up).key(XK_Up);
    // The middle column: move two to the right without drawing, then draw down.
    keys().key(XK_F2).key(XK_Right).key(XK_Right).key(XK_F4).key(XK_Down).key(XK_Down);
    // The middle row: up one line and to its start without drawing, then draw right.
    keys().key(XK_F2).key(XK_Up).key(XK_Home).key(XK_F4);
    for (int i = 0; i < 4; ++i)
        keys().key(XK_Right);
    keys().key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "┌─┬─┐\n├─┼─┤\n└─┴─┘");
    EXPECT_FALSE(g_lineDraw.lineDrawMode);
    EXPECT_FALSE(g_editState.lineDrawTyping);

    // The joined grid as drawn on the screen.
    redrawCurWin();
    const DocView& view = g_docView;
    const int lineTop = view.y + (g_pageGeom.textTop - getViewTop()) / kUnitsPerPixel;
    const int left = view.x + (g_pageGeom.viewLeft - view.scrollX) / kUnitsPerPixel;
    EXPECT_TRUE(
        matchesGolden(ui->screen.image().crop(left - 4, lineTop - 4, 100, 72), "line_draw_grid", "tests/edit/golden"));

    // The right side erased from the top right corner downwards.
    ParaNode* head = g_editState.curText;
    setCursor(head, 4);
    scrollToCursor();
    g_mainLoop.quit = false;
    keys().key(XK_d, kModAlt).key(XK_F3).key(XK_Down).key(XK_Down).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    // Each two-cell piece erased leaves two blanks: the columns to its right keep their place.
    EXPECT_EQ(docUtf8(), "┌─┬─  \n├─┼─  \n└─┴─  ");
}

// Where the ink of a drawn box lies and whether its four sides are whole: the outermost ink rows
// and columns, each inked from end to end within `reach` pixels inwards (a corner of the double
// line sets may be drawn a little heavier than the straight piece it joins), so that every corner
// meets both straight sides.
struct BoxInk {
    int left = -1, top = -1, right = -1, bottom = -1;
    std::vector<std::string> gaps; // each outer side with a pixel missing, and where

    template <class Ink>
    static BoxInk of(int width, int height, int reach, const Ink& ink) {
        BoxInk box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y)) {
                    box.left = box.left < 0 ? x : std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = box.top < 0 ? y : box.top;
                    box.bottom = y;
                }
        if (box.left < 0) {
            box.gaps.push_back("no ink");
            return box;
        }
        const auto inked = [&](int x, int y, int dx, int dy) {
            for (int k = 0; k <= reach; ++k)
                if (ink(x + k * dx, y + k * dy))
                    return true;
            return false;
        };
        for (int y = box.top; y <= box.bottom; ++y) {
            if (!inked(box.left, y, 1, 0))
                box.gaps.push_back("left side at y " + std::to_string(y - box.top));
            if (!inked(box.right, y, -1, 0))
                box.gaps.push_back("right side at y " + std::to_string(y - box.top));
        }
        for (int x = box.left; x <= box.right; ++x) {
            if (!inked(x, box.top, 0, 1))
                box.gaps.push_back("top side at x " + std::to_string(x - box.left));
            if (!inked(x, box.bottom, 0, -1))
                box.gaps.push_back("bottom side at x " + std::to_string(x - box.left));
        }
        return box;
    }

    std::string gapText() const {
        std::string text;
        for (std::size_t i = 0; i < gaps.size() && i < 12; ++i)
            text += gaps[i] + "; ";
        return text + std::to_string(gaps.size()) + " gaps";
    }
};

// A box drawn as a user draws it, clockwise from its top left corner: eight pieces wide, three
// lines down, with each of the pen's seven sets. Its right side stands in the same column as its
// two right corners on the screen and on the printed page, each side one unbroken line.
class LineDrawingPenTest : public MainLoopTest, public ::testing::WithParamInterface<int> {};

TEST_P(LineDrawingPenTest, BoxJoinsItsRightSideOnScreenAndInPrint) {
    const int set = GetParam();
    installLines({""});
    g_lineDraw.pen = set; // the pen as the set popup leaves it
    keys().key(XK_d, kModAlt);
    for (int i = 0; i < 8; ++i)
        keys().key(XK_Right);
    for (int i = 0; i < 3; ++i)
        keys().key(XK_Down);
    for (int i = 0; i < 8; ++i)
        keys().key(XK_Left);
    for (int i = 0; i < 3; ++i)
        keys().key(XK_Up);
    keys().key(XK_Escape);
    quitAnswering(1);
    runLoop();
    if (set == 0) {
        EXPECT_EQ(docUtf8(), "┌───────┐\n│              │\n│              │\n└───────┘");
    }
    EXPECT_FALSE(g_lineDraw.lineDrawMode);

    redrawCurWin();
    const DocView& view = g_docView;
    const int lineTop = view.y + (g_pageGeom.textTop - getViewTop()) / kUnitsPerPixel;
    const int left = view.x + (g_pageGeom.viewLeft - view.scrollX) / kUnitsPerPixel;
    const PixelImage shot = ui->screen.image().crop(left - 4, lineTop - 4, 160, 100);
    const uint32_t paper = shot.at(0, 0);
    const BoxInk onScreen =
        BoxInk::of(shot.width, shot.height, 2, [&](int x, int y) { return shot.at(x, y) != paper; });
    EXPECT_TRUE(onScreen.gaps.empty()) << "screen: " << onScreen.gapText();
    if (set == 0) {
        EXPECT_TRUE(matchesGolden(shot, "line_draw_box", "tests/edit/golden"));
    }

    MemoryPrinter::get() = MemoryPrinter{};
    const PrintPaper a4{kPaperKindA4, paperSizes[kPaperKindA4].width, paperSizes[kPaperKindA4].length};
    const std::vector<PageRaster> pages = renderDocThroughBands(a4, false, 300);
    ASSERT_EQ(pages.size(), 1u);
    const PageRaster& page = pages[0];
    const BoxInk inPrint = BoxInk::of(page.width, page.height, 4, [&](int x, int y) { return page.at(x, y) == 1; });
    EXPECT_TRUE(inPrint.gaps.empty()) << "print: " << inPrint.gapText();
}

INSTANTIATE_TEST_SUITE_P(PenSets, LineDrawingPenTest, ::testing::Range(0, 7));

// Up on the document's first line changes nothing; Down on its last appends a paragraph and
// draws into it.
TEST_F(MainLoopTest, LineDrawingUpOnTheFirstLineAndDownOnTheLast) {
    installLines({"abc"});
    setCurrentKeyboard(kKbdEnglish);
    keys().key(XK_d, kModAlt).key(XK_Up).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "abc");
    EXPECT_EQ(g_editState.cursorIndex, 0);

    g_mainLoop.quit = false;
    keys().key(XK_d, kModAlt).key(XK_Down).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    // The two-cell piece over "a" takes the cell of "b" too, so "c" keeps its column.
    EXPECT_EQ(docUtf8(), "│c\n│");
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText->next);
}

// Shift+Right puts an arrow head; the arrow key right after it only moves, the next one draws.
TEST_F(MainLoopTest, LineDrawingArrowHeadThenMoveThenDraw) {
    installLines({""});
    keys().key(XK_d, kModAlt).key(XK_Right, kModShift).key(XK_Right).key(XK_Right).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "→──");
}

// On the old-Hangul keyboard, G (yeorinhieuh, which has no field value) and k (a) make a syllable of
// the old-syllable table; its code is typed, and Backspace inside it goes back to the lone letter.
TEST_F(MainLoopTest, OldHangulKeyboardTypesTheOldSyllableCode) {
    setCurrentKeyboard(kKbdHangulOld);
    keys().text("Gk Gk").key(XK_BackSpace).text(" Gm");
    quitAnswering(1);
    runLoop();
    using old_hangul::formHangulCode;
    const std::vector<TextCode> expected = {formHangulCode({134, 1, 0}), ' ', formHangulCode({134, 0, 0}), ' ',
                                            formHangulCode({134, 19, 0})};
    const ParaNode* para = g_editState.curText;
    ASSERT_EQ(para->length, 6);
    EXPECT_EQ(std::vector<TextCode>(paraText(para), paraText(para) + 5), expected);
    EXPECT_NE(expected[0], 0);
}

// Letters the old-Hangul keyboard combines beyond the modern ones, typed on its 2-set keys: an
// initial cluster, archaic compound vowels, a final cluster, and that final split again when a
// vowel follows. Each pair is checked against libhangul-data's combination table by python3, and
// the text the document holds against the conjoining jamo the pair gives there.
TEST_F(MainLoopTest, OldHangulKeyboardCombinesArchaicLetters) {
    struct Case {
        const char* keys;
        unsigned first, second, result; // the combination, as conjoining jamo
        const char* text;               // the document's text, UTF-8
    };
    const Case cases[] = {
        {"tqk", 0x1109, 0x1107, 0x1132, "\u1132\u1161"},   {"dyi", 0x116D, 0x1163, 0x1184, "\u110B\u1184"},
        {"dbl", 0x1172, 0x1175, 0x1194, "\u110B\u1194"},   {"gkqd", 0x11B8, 0x11BC, 0x11E6, "\u1112\u1161\u11E6"},
        {"gkqdk", 0x11B8, 0x11BC, 0x11E6, "\ud569\uc544"},
    };
    std::string script = "import re, sys\n"
                         "xml = open('/usr/share/libhangul/keyboards/hangul-combination-full.xml').read()\n"
                         "pairs = {(int(a, 16), int(b, 16)): int(r, 16) for a, b, r in re.findall("
                         "r'first=\"(0x[0-9a-f]+)\" second=\"(0x[0-9a-f]+)\" result=\"(0x[0-9a-f]+)\"', xml)}\n";
    for (const Case& c : cases)
        script += "print(pairs.get((" + std::to_string(c.first) + ", " + std::to_string(c.second) +
                  ")) == " + std::to_string(c.result) + ")\n";
    const ProgramResult python = runProgram({"python3", "-c", script});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    std::istringstream answers(python.output);
    setCurrentKeyboard(kKbdHangulOld);
    for (const Case& c : cases) {
        std::string answer;
        std::getline(answers, answer);
        EXPECT_EQ(answer, "True") << c.keys;
        installLines({""});
        g_mainLoop.quit = false;
        keys().text(c.keys).text(" ");
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), std::string(c.text) + " ") << c.keys;
    }
}

// Old syllables as the installed fonts draw them: each composed from the jamo glyphs the shaper
// places, one glyph per syllable in a cell of its own (an archaic vowel, an initial cluster, an
// archaic compound vowel and final, a table syllable of yeorinhieuh), beside modern text.
TEST_F(MainLoopTest, OldSyllablesAsDrawn) {
    installLines({""});
    setCurrentKeyboard(kKbdHangulOld);
    keys().text("gKs rmf Gk tqk dyi gkqd");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "\u1112\u119E\u11AB \uAE00 \u1159\u1161 \u1132\u1161 \u110B\u1184 \u1112\u1161\u11E6");

    redrawCurWin();
    const DocView& view = g_docView;
    const int lineTop = view.y + (g_pageGeom.textTop - getViewTop()) / kUnitsPerPixel;
    const int left = view.x + (g_pageGeom.viewLeft - view.scrollX) / kUnitsPerPixel;
    EXPECT_TRUE(
        matchesGolden(ui->screen.image().crop(left - 4, lineTop - 4, 200, 28), "old_syllables", "tests/edit/golden"));
}

// Tone-marked vowels that no single character shows (ê̄, i̇, u̇, ü̇, ê̌), read from a letter and its
// combining mark, each become one code drawn as one glyph the installed Latin font composes from
// the letter and the mark where the shaper places them, beside the letters that have a character
// of their own.
TEST_F(MainLoopTest, ToneMarkedVowelsAsDrawn) {
    const std::string text = "\u00EA\u0304 i\u0307 u\u0307 \u00FC\u0307 \u00EA\u030C \u01D0 \u1EBF";
    const std::vector<TextCode> codes = utf8ToText(text);
    ASSERT_GE(codes.size(), 9u);
    EXPECT_EQ(std::vector<TextCode>(codes.begin(), codes.begin() + 9),
              (std::vector<TextCode>{741, ' ', 1005, ' ', 1007, ' ', 1008, ' ', 1010}));
    ParaNode* head = makePara(codes);
    initParaRing(head);
    installAndLayoutDoc(head);
    setCursor(head, 0);
    scrollToCursor();
    EXPECT_EQ(docUtf8(), "\u00EA\u0304 i\u0307 u\u0307 \u00FC\u0307 \u00EA\u030C \u01D0 \u1EBF");

    redrawCurWin();
    const DocView& view = g_docView;
    const int lineTop = view.y + (g_pageGeom.textTop - getViewTop()) / kUnitsPerPixel;
    const int left = view.x + (g_pageGeom.viewLeft - view.scrollX) / kUnitsPerPixel;
    EXPECT_TRUE(matchesGolden(ui->screen.image().crop(left - 4, lineTop - 4, 160, 28), "tone_marked_vowels",
                              "tests/edit/golden"));
}

// With the codes shown the caret stands where the view drew the character it is on: the code's
// bracketed name before it takes its room for the caret as on the screen.
TEST_F(MainLoopTest, CaretWithCodesShownStandsOnTheDrawnCharacter) {
    installLines({""});
    setCurrentKeyboard(kKbdEnglish);
    g_config.set(cfg::kHighlightColours, 0, 4);
    // Show codes (Ctrl+G C), a tab, a letter, and back onto the letter.
    keys().key(XK_g, kModCtrl).key(XK_c).key(XK_Tab).text("W").key(XK_Left);
    quitAnswering(1);
    runLoop();
    ASSERT_NE(g_config.get(cfg::kMarksShown) & 0x02, 0) << "the codes are shown";
    ParaNode* para = g_editState.cursorPara;
    ASSERT_EQ(paraText(para)[0], kCodeTab);
    ASSERT_EQ(paraText(para)[g_editState.cursorIndex], 'W');

    redrawCurWin();
    // The letter is the only ink in the text's colour: the code's name and the paragraph mark
    // are drawn in the colour of shown codes.
    const int textInk = g_graphics.docColours[0];
    ASSERT_NE(textInk, g_config.get(cfg::kHighlightColours, 0));
    const int lineTop = g_docView.y + g_editState.caretScreenY / kUnitsPerPixel;
    const int caretX = g_docView.x + g_editState.caretScreenX / kUnitsPerPixel;
    int inkLeft = -1;
    for (int x = g_docView.x; x < g_docView.x + g_docView.width && inkLeft < 0; ++x)
        for (int y = lineTop; y < lineTop + 24; ++y)
            if (ui->screen.colourAt(x, y) == textInk) {
                inkLeft = x;
                break;
            }
    ASSERT_GE(inkLeft, 0) << "the letter was not drawn";
    GlyphShape shape = glyphShapeOf(getCharShape(getCharShapeAt(para, g_editState.cursorIndex)));
    const GlyphImage glyph = *getShapeGlyph('W', &shape);
    EXPECT_NEAR(caretX + glyph.xOffset, inkLeft, 1) << "the caret stands apart from its character";
}

// The status line's fields as the user sees them after a key: the style of the cursor's paragraph
// or "^" and the name of the code at the cursor at its right end, the mode word in bold while
// ruled lines are protected, and the keyboard composing through Hangul while its syllable stands
// open. The documents stay unchanged, so the quit asks nothing and the last wait is the script's.
TEST_F(MainLoopTest, StatusLineFieldsAfterTheKeys) {
    useInstalledSettings();
    g_keyInput.options.clockShown = false; // its time would stand in the images
    g_editorModes.settings.shortMenus = false;
    g_config.set(cfg::kShortcutMenu, 0);
    for (int i = curStyleTable().count; i < 2; ++i) {
        StyleRec style = getStyle(0);
        const std::string name = "제목"_jh;
        std::copy(name.begin(), name.end(), style.name.begin());
        style.name[name.size()] = 0;
        ASSERT_GE(addStyleTo(curStyleTable(), style), 0);
    }
    const struct Case {
        const char* golden;
        void (*prepare)();
        void (*type)(ScriptedKeyboard& keys);
    } cases[] = {
        {"status_field_style",
         [] {
             installLines({"plain", "titled"});
             ASSERT_TRUE(applyStyleToPara(g_editState.curText->next, 1, false));
         },
         [](ScriptedKeyboard& keys) { keys.key(XK_Down); }},
        {"status_field_code",
         [] {
             installLines({"ab"});
             setCursor(g_editState.curText, 1);
             ASSERT_TRUE(insCodeAtCursor(kCodeTab));
             setCursor(g_editState.curText, 0);
         },
         [](ScriptedKeyboard& keys) { keys.key(XK_Right); }},
        {"status_line_protected", [] { installLines({"text"}); },
         [](ScriptedKeyboard& keys) {
             // The ruled-line protection item: the fourth menu, the line item, its second entry.
             keys.key(XK_F10).key(XK_4).key(XK_Home);
             for (int i = 0; i < 5; ++i)
                 keys.key(XK_Down);
             keys.key(XK_Return).key(XK_Down).key(XK_Return);
         }},
        {"status_temp_keyboard",
         [] {
             installLines({"text"});
             setCurrentKeyboard(kKbdHangulHiragana);
         },
         [](ScriptedKeyboard& keys) { keys.text("r"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        setCurrentKeyboard(kKbdEnglish);
        g_typing.mode &= static_cast<uint8_t>(~kTypingProtected);
        c.prepare();
        curDocSlot().modified = kDocSaved;
        g_graphics.statusLineShown = true;
        calcTextWin();
        redrawScreen();
        c.type(keys());
        LoopShot::arm(ui->screen, keys(), LoopShot::kLast);
        runThenQuit();
        ASSERT_TRUE(LoopShot::image);
        const int top = g_graphics.statusLineTop;
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(0, top, kScreenWidth, kScreenHeight - top), c.golden,
                                  "tests/edit/golden"));
        g_mainLoop.quit = false;
    }
}

} // namespace
} // namespace qel::test
