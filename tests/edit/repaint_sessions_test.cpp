// What the user sees while editing is what a full repaint of the same state shows: scripted
// sessions through the editing loop, the screen compared with a full repaint after every key.
#include "gfx/popup_stack.h"
#include "tests/support/idle_probe.h"
#include "tests/support/screen_session_fixture.h"
#include "ui/print/print_preview.h"

#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

class RepaintSessionTest : public ScreenSessionTest {
protected:
    // A table of three columns and two rows made through Ctrl+N T where the cursor is; the cursor
    // in its top-left cell.
    void makeTable() {
        key(XK_n, kModCtrl);
        key(XK_t);
        text("3\n2\n");
    }
};

TEST_F(RepaintSessionTest, TypingIntoATable) {
    startDoc({"above the table", "below the table"}, 1);
    makeTable();
    text("one");
    key(XK_Right);
    text("words in a cell wrap onto more lines as they are typed into it");
    key(XK_Down);
    text("x");
    key(XK_BackSpace);
    key(XK_Up);
    for (int i = 0; i < 30; ++i)
        key(XK_BackSpace);
    key(XK_Down);
    key(XK_Down);
    text("after");
    runChecked("table");
}

// The caret stands in the cell being typed into: between the table's top border and the border
// under the first row, right after the typed text, as the screen shows them.
TEST_F(RepaintSessionTest, TheCaretStandsInTheCellBeingTyped) {
    startDoc({"above the table", "below the table"}, 1);
    makeTable();
    text("one");
    key(XK_Right);
    text("two");
    runChecked("caret");
    const Rect caret = m_check.lastCaret();
    ASSERT_GT(caret.h, 0) << "a caret was shown";
    const PixelImage& screen = m_check.lastIncremental();
    const uint32_t paper = screen.at(g_docView.x + 2, g_docView.y + 2);
    // Rows of the view crossed by a long horizontal run of ink: the table's borders.
    std::vector<int> borders;
    for (int y = g_docView.y; y < g_docView.y + g_docView.height; ++y) {
        int run = 0, longest = 0;
        for (int x = g_docView.x; x < g_docView.x + g_docView.width; ++x) {
            run = screen.at(x, y) != paper ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > g_docView.width / 2)
            borders.push_back(y);
    }
    ASSERT_GE(borders.size(), 2u) << "the table's borders are drawn";
    EXPECT_GT(caret.y, borders[0]) << "below the table's top border";
    EXPECT_LE(caret.y + caret.h, borders[1]) << "above the border under the first row";
    bool inkBefore = false;
    for (int y = caret.y; y < caret.y + caret.h; ++y)
        for (int x = caret.x - 12; x < caret.x; ++x)
            inkBefore = inkBefore || screen.at(x, y) != paper;
    EXPECT_TRUE(inkBefore) << "the typed text ends at the caret";
}

TEST_F(RepaintSessionTest, MergingSplittingAndMarkingCells) {
    startDoc({"above the table", "below the table"}, 1);
    makeTable();
    text("a");
    key(XK_Right);
    text("b");
    key(XK_Left);
    key(XK_Left);
    key(XK_F5, kModShift); // a cell block
    key(XK_Right);
    key(XK_Down);
    key(XK_Escape);
    key(XK_F5, kModShift);
    key(XK_Right);
    key(XK_m); // merged
    key(XK_F5, kModShift);
    key(XK_s); // split
    key(XK_r);
    key(XK_Return);
    text("c");
    runChecked("cells");
}

TEST_F(RepaintSessionTest, TypingIntoATextBox) {
    startDoc({"above the box", "below the box"}, 1);
    key(XK_n, kModCtrl);
    key(XK_b);
    text("boxed words\nand a second line\nand a third");
    key(XK_Escape, kModShift);
    text("!");
    runChecked("textbox");
}

TEST_F(RepaintSessionTest, ScrollingAndZooming) {
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i)
        texts.push_back("paragraph " + std::to_string(i) + " of a document long enough to scroll through");
    startDoc(texts);
    for (int i = 0; i < 30; ++i)
        key(XK_Down);
    key(XK_Next);
    key(XK_Next);
    key(XK_Prior);
    key(XK_KP_Add, kModShift);
    key(XK_Down);
    key(XK_KP_Subtract, kModShift);
    key(XK_KP_Subtract, kModShift);
    key(XK_End);
    text(" typed");
    key(XK_Home, kModCtrl);
    runChecked("scroll");
}

TEST_F(RepaintSessionTest, DialogsOpenedAndClosed) {
    startDoc({"a paragraph under the dialogs", "another one"});
    key(XK_l, kModAlt);
    key(XK_Escape);
    key(XK_t, kModAlt);
    key(XK_Escape);
    text("typed");
    runChecked("dialogs");
}

TEST_F(RepaintSessionTest, TypingACaptionAndAnEquation) {
    startDoc({"above the objects", "below the objects"}, 1);
    makeTable();
    text("cell");
    key(XK_Escape, kModShift); // out of the table, onto its code
    key(XK_n, kModCtrl);       // the table's dialog
    key(XK_k);
    key(XK_c); // caption
    key(XK_Return);
    text(" of the caption");
    key(XK_Escape, kModShift);
    key(XK_Down);
    pauseAfterKeys(1500); // the equation pane is drawn in idle time
    key(XK_n, kModCtrl);
    key(XK_m);
    text("x over y");
    key(XK_Escape, kModShift);
    text(" after");
    runChecked("caption");
}

TEST_F(RepaintSessionTest, EditingAHeader) {
    startDoc({"the text under the header"});
    key(XK_n, kModCtrl);
    key(XK_h);
    key(XK_Return);
    text("header words");
    key(XK_Escape, kModShift);
    text("main ");
    runChecked("header");
}

// Lines drawn down through paragraphs join across the spacing; erasing them clears the joins.
TEST_F(RepaintSessionTest, DrawingAndErasingLines) {
    startDoc({"", "text under the drawing"});
    key(XK_d, kModAlt);
    for (int i = 0; i < 4; ++i)
        key(XK_Right);
    for (int i = 0; i < 3; ++i)
        key(XK_Down);
    key(XK_F3); // erase back up
    for (int i = 0; i < 2; ++i)
        key(XK_Up);
    key(XK_Escape);
    runChecked("line-drawing");
}

TEST_F(RepaintSessionTest, ThePreviewOpenedAndClosed) {
    g_config.set(cfg::kRulers, kCfgHorizontalRuler | kCfgVerticalRuler);
    startDoc({"a paragraph to preview", "and another"});
    key(XK_p, kModAlt);
    key(XK_Up); // the preview item, last of the dialog
    key(XK_Return);
    key(XK_Escape);
    text("typed");
    runChecked("preview");
}

// The status line row at the editor's first and last waits for a key with no box open.
struct StatusRows {
    std::optional<PixelImage> first;
    std::optional<PixelImage> last;
};

// The preview takes the whole screen; closed with Esc, the document unchanged, the status line
// shows again what it showed before, every pixel of it.
TEST_F(RepaintSessionTest, TheStatusLineComesBackWholeAfterThePreview) {
    g_config.set(cfg::kRulers, kCfgHorizontalRuler | kCfgVerticalRuler);
    startDoc({"a paragraph", "and another"});
    const uint8_t modified = curDocSlot().modified;
    key(XK_p, kModAlt);
    key(XK_Up); // the preview item, last of the dialog
    key(XK_Return);
    key(XK_Escape);
    StatusRows rows;
    IdleProbe::arm(keys(), [&rows, this] {
        if (g_keyInput.caretKind != kCaretText || openPopupCount() > 0 || g_previewRun.active)
            return;
        const int top = g_graphics.statusLineTop;
        rows.last = m_ui->screen.image().crop(0, top, g_graphics.screen.width, g_graphics.screen.height - top);
        if (!rows.first)
            rows.first = rows.last;
    });
    runLoop();
    ASSERT_TRUE(rows.first && rows.last) << "the editor never waited";
    const Rect area = changedArea(*rows.first, *rows.last);
    EXPECT_EQ(area.w, 0) << "the status line differs in " << area.w << "x" << area.h << " at x " << area.x;
    EXPECT_EQ(curDocSlot().modified, modified) << "the document was left as it was";
}

// The equation editor opened, a letter typed and taken back, and left: the status line shows at
// once the cursor's place it showed before (not the place the script's cursor had), every pixel
// up to the field at its right end, which names the equation's code the cursor now stands on.
TEST_F(RepaintSessionTest, TheStatusLineReadsTheSamePlaceAfterTheEquationEditor) {
    startDoc({"a paragraph", "and another"});
    const uint8_t modified = curDocSlot().modified;
    keys().pause(10);     // the place before
    pauseAfterKeys(1500); // the equation pane is drawn in idle time
    key(XK_n, kModCtrl);
    key(XK_m);
    text("x");
    key(XK_BackSpace);
    key(XK_Escape, kModShift);
    StatusRows rows;
    bool inEditor = false;
    IdleProbe::arm(keys(), [&rows, &inEditor, this] {
        if (g_docWindows.editCtx != kEditMainText) {
            inEditor = true;
            return;
        }
        if (g_keyInput.caretKind != kCaretText || openPopupCount() > 0 || (rows.first && !inEditor) || rows.last)
            return;
        const int top = g_graphics.statusLineTop;
        constexpr int kStyleField = 120;
        PixelImage shown =
            m_ui->screen.image().crop(0, top, g_graphics.screen.width - kStyleField, g_graphics.screen.height - top);
        (rows.first ? rows.last : rows.first) = std::move(shown);
    });
    runLoop();
    ASSERT_TRUE(inEditor) << "the equation editor never opened";
    ASSERT_TRUE(rows.first && rows.last) << "the editor never waited before and after";
    const Rect area = changedArea(*rows.first, *rows.last);
    EXPECT_EQ(area.w, 0) << "the status line differs in " << area.w << "x" << area.h << " at x " << area.x;
    EXPECT_EQ(curDocSlot().modified, modified) << "the document was left as it was";
}

// The preview and the equation editor left in every way a user leaves them: the whole screen, the
// status line with it (or the rows it leaves to the text when hidden), equals a full repaint at
// every wait of the editor, so no block of the preview's black or the pane's colours stays behind.
enum class LeaveScript {
    PreviewByKeys,        // Alt+P, the preview item, Esc
    PreviewFromTheMenu,   // F10, the document menu's print item, the preview item, Esc
    PreviewZoomSteps,     // in and out, the paper, facing pages, the next page
    NewEquation,          // Ctrl+N M, a script typed, Shift+Esc
    ExistingEquation,     // made, then entered again through its frame menu and changed
    PreviewOfMarkedBlock, // a block marked with F3 while the preview opens and closes
};

struct LeaveCase {
    const char* name;
    LeaveScript script;
    bool statusLineShown;
};

class LeaveToTheEditorTest : public RepaintSessionTest, public testing::WithParamInterface<LeaveCase> {
protected:
    void openPreview() {
        key(XK_p, kModAlt);
        key(XK_Up); // the preview item, last of the dialog
        key(XK_Return);
    }
    void makeEquation() {
        pauseAfterKeys(1500); // the equation pane is drawn in idle time
        key(XK_n, kModCtrl);
        key(XK_m);
        text("x over y");
        key(XK_Escape, kModShift);
    }
    void play(LeaveScript script) {
        switch (script) {
        case LeaveScript::PreviewByKeys:
            openPreview();
            key(XK_Escape);
            break;
        case LeaveScript::PreviewFromTheMenu:
            key(XK_F10);
            key(XK_Right); // the document menu
            for (int i = 0; i < 9; ++i)
                key(XK_Down); // to its print item
            key(XK_Return);
            key(XK_Up);
            key(XK_Return);
            key(XK_Escape);
            break;
        case LeaveScript::PreviewZoomSteps:
            openPreview();
            text("++-,");
            key(XK_Tab);
            key(XK_Tab);
            key(XK_Next);
            text("+");
            key(XK_Escape);
            break;
        case LeaveScript::NewEquation:
            makeEquation();
            text(" after");
            break;
        case LeaveScript::ExistingEquation:
            makeEquation();
            key(XK_Left); // onto the equation's code
            key(XK_n, kModCtrl);
            key(XK_k); // its frame menu
            key(XK_e); // edit
            text(" + 1");
            key(XK_Escape, kModShift);
            text("!");
            break;
        case LeaveScript::PreviewOfMarkedBlock:
            key(XK_F3);
            key(XK_Right);
            key(XK_Right);
            openPreview();
            key(XK_Escape);
            key(XK_Escape); // the block ends
            break;
        }
    }
};

TEST_P(LeaveToTheEditorTest, TheScreenEqualsAFullRepaintAfterwards) {
    const LeaveCase& c = GetParam();
    g_config.set(cfg::kRulers, kCfgHorizontalRuler | kCfgVerticalRuler);
    if (!c.statusLineShown) {
        g_config.set(cfg::kScreenElements, kCfgMenuBar);
        applyScreenOptions();
    }
    startDoc({"a paragraph to leave things in", "and another under it"});
    ASSERT_EQ(g_graphics.statusLineShown, c.statusLineShown);
    play(c.script);
    runChecked(c.name);
    EXPECT_EQ(g_graphics.statusLineShown, c.statusLineShown) << "the status line is shown as it was";
}

INSTANTIATE_TEST_SUITE_P(Scripts, LeaveToTheEditorTest,
                         testing::Values(LeaveCase{"preview-keys", LeaveScript::PreviewByKeys, true},
                                         LeaveCase{"preview-keys-hidden", LeaveScript::PreviewByKeys, false},
                                         LeaveCase{"preview-menu", LeaveScript::PreviewFromTheMenu, true},
                                         LeaveCase{"preview-zoom", LeaveScript::PreviewZoomSteps, true},
                                         LeaveCase{"preview-zoom-hidden", LeaveScript::PreviewZoomSteps, false},
                                         LeaveCase{"equation-new", LeaveScript::NewEquation, true},
                                         LeaveCase{"equation-new-hidden", LeaveScript::NewEquation, false},
                                         LeaveCase{"equation-existing", LeaveScript::ExistingEquation, true},
                                         LeaveCase{"equation-existing-hidden", LeaveScript::ExistingEquation, false},
                                         LeaveCase{"preview-block", LeaveScript::PreviewOfMarkedBlock, true}),
                         [](const testing::TestParamInfo<LeaveCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A block marked, copied and left: after every key the menu bar shows each title as the menus'
// state has it (a full repaint recomputes the states), and at the end, with no block, as it showed
// before the block was marked.
TEST_F(RepaintSessionTest, TheMenuBarFollowsTheBlockAfterEveryKey) {
    startDoc({"a paragraph to copy from", "and another"});
    keys().pause(10); // the bar before the block
    key(XK_F3);
    for (int i = 0; i < 3; ++i)
        key(XK_Right);
    key(XK_c, kModCtrl);
    key(XK_Down);
    StatusRows bars;
    IdleProbe::arm(keys(), [&bars, this] {
        if (g_keyInput.caretKind != kCaretText || openPopupCount() > 0)
            return;
        bars.last = m_ui->screen.image().crop(0, 0, g_graphics.screen.width, kMenuTitleHeight + 1);
        if (!bars.first)
            bars.first = bars.last;
    });
    runChecked("menu-bar-block");
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    ASSERT_TRUE(bars.first && bars.last) << "the editor never waited";
    const Rect area = changedArea(*bars.first, *bars.last);
    EXPECT_EQ(area.w, 0) << "the menu bar differs in " << area.w << "x" << area.h << " at x " << area.x;
}

// An underscore lies lower than the line's height leaves room for below the baseline: typed, and
// drawn again with the whole view, it shows in the gap under the line, as it prints.
TEST_F(RepaintSessionTest, UnderscoresShowUnderTheLineAtTheDefaultZoom) {
    startDoc({"", "next"});
    text("x__");
    runChecked("underscore");
    const Rect caret = m_check.lastCaret();
    ASSERT_GT(caret.h, 0) << "a caret was shown";
    const PixelImage& screen = m_check.lastIncremental();
    const uint32_t paper = screen.at(caret.x + 4, caret.y + caret.h / 2);
    // Left of the caret, over the two underscores, below the line's rows.
    int ink = 0;
    for (int y = caret.y + caret.h; y < caret.y + caret.h + caret.h / 2; ++y)
        for (int x = caret.x - 10; x < caret.x; ++x)
            ink += screen.at(x, y) != paper ? 1 : 0;
    EXPECT_GE(ink, 8) << "the underscores under the line are not drawn";
}

} // namespace
} // namespace qel::test
