// The window frame: the text window left by the menu bar, toolbox, rulers, status line, split
// screen and bottom pane (values worked out by hand from the frame's sizes), the toolbox rows,
// the ruler's ticks and the splitter bar read back from the memory screen; and the timed waits on
// the program's clock, which the scripted keyboard's pauses move.
#include "base/clock.h"
#include "core/bridge/keyboard_macro.h"
#include "core/cursor.h"
#include "core/page_table.h"
#include "edit/doc_windows.h"
#include "gfx/input_queue.h"
#include "render/page_setup.h"
#include "tests/support/window_fixture.h"
#include "ui/toolkit/win_frame.h"

namespace qel::test {
namespace {

class WinFrameTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // An empty script has no key waiting: the waits see only what a case scripts.
        m_ui->keys.setExhaustedWord(0);
    }
    int pixel(int x, int y) const { return m_ui->screen.colourAt(x, y); }
};

struct FrameCase {
    const char* what;
    bool menuBar;
    bool statusLine;
    uint8_t rulers; // bit 0 horizontal, bit 1 vertical
    int toolboxButtons;
    int split;
    bool zoomed;
    bool bottomPane;
    int left, top, width, height; // asked for, before the viewport clamps it to the screen
};

// Screen 800 x 600, splitter at x 400, y 300.
const FrameCase kFrameCases[] = {
    {"nothing: the whole screen and one row more", false, false, 0, 0, kSplitFull, false, false, 0, 0, 800, 601},
    {"menu bar and status line", true, true, 0, 0, kSplitFull, false, false, 0, 17, 800, 567},
    {"everything", true, true, 3, 24, kSplitFull, false, false, 17, 17 + 29 + 16, 783, 583 - 62 + 1},
    {"three toolbox rows under the menu bar", true, false, 0, 60, kSplitFull, false, false, 0, 102, 800, 499},
    {"toolbox without menu bar", false, false, 0, 25, kSplitFull, false, false, 0, 56, 800, 545},
    {"toolbox switched on but empty", true, false, 0, 0, kSplitFull, false, false, 0, 17, 800, 584},
    {"top half with ruler", true, true, 1, 0, kSplitTop, false, false, 0, 33, 800, 267},
    {"bottom half without ruler starts at splitY + 4", true, true, 0, 24, kSplitBottom, false, false, 0, 304, 800, 280},
    {"bottom half with ruler starts at splitY + 3 + 17", true, true, 1, 24, kSplitBottom, false, false, 0, 320, 800,
     264},
    {"left half with vertical ruler", false, false, 2, 0, kSplitLeft, false, false, 17, 0, 383, 601},
    {"right half with vertical ruler", false, false, 2, 0, kSplitRight, false, false, 421, 0, 379, 601},
    {"bottom half zoomed is the whole window", true, false, 0, 0, kSplitBottom, true, false, 0, 17, 800, 584},
    {"bottom pane and its rule over a split", false, true, 0, 0, kSplitTop, false, true, 0, 0, 800, 468},
};

TEST_F(WinFrameTest, TextWindowFollowsTheScreenElements) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.what);
        g_keyInput.options.menuBarShown = c.menuBar;
        g_graphics.statusLineShown = c.statusLine;
        g_config.set(cfg::kRulers, c.rulers);
        g_config.set(cfg::kToolbox, 1);
        g_docWindows.toolboxButtons = c.toolboxButtons;
        curDocSlot().splitKind = static_cast<uint8_t>(c.split);
        g_docWindows.winZoomed = c.zoomed;
        g_docWindows.bottomPaneOpen = c.bottomPane;
        setSplitPos(400, 300);

        calcTextWin();
        const DrawState& view = g_graphics.docViewport;
        EXPECT_EQ(view.originX, c.left);
        EXPECT_EQ(view.originY, c.top);
        EXPECT_EQ(view.clipW, std::min(c.width, kScreenWidth - c.left));
        EXPECT_EQ(view.clipH, std::min(c.height, kScreenHeight - c.top));
        // The renderer draws into the visible part, and the cursor scrolls within its size.
        EXPECT_TRUE(g_docView.shown);
        EXPECT_EQ(g_docView.x, c.left);
        EXPECT_EQ(g_docView.y, c.top);
        EXPECT_EQ(g_docView.width, view.clipW);
        EXPECT_EQ(g_docView.height, view.clipH);
        EXPECT_EQ(g_editState.viewWidth, view.clipW * kDefaultUnitsPerPixel);
        EXPECT_EQ(g_editState.viewHeight, view.clipH * kDefaultUnitsPerPixel);
    }
}

TEST_F(WinFrameTest, ToolboxRowsHold24ButtonsOnAn800PixelScreen) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {24, 1}, {25, 2}, {48, 2}, {60, 3}};
    for (auto [buttons, rows] : cases) {
        g_docWindows.toolboxButtons = buttons;
        EXPECT_EQ(getToolboxRows(), rows) << buttons << " buttons";
    }
}

TEST_F(WinFrameTest, MillimetreTicksAreShortExceptEveryTenth) {
    g_config.set(cfg::kRulerUnit, 0);
    pushScreenCtx();
    setViewport(0, 100, 800, 17);
    g_graphics.current.fg = 15;
    g_graphics.current.bg = 0;
    vdFillRect(0, 0, 800, 17, 0);
    // Numbers start at 5 cm (236 pixels); below that only ticks are drawn.
    const int end = drawRulerScale(true, 0, 0, 200);
    popDrawCtx(0);
    // 2 mm: 141 units, 9 pixels at 15 units a pixel; 1 cm: 708 units, 47 pixels.
    EXPECT_EQ(pixel(9, 100 + 13), 15);
    EXPECT_EQ(pixel(9, 100 + 15), 15);
    EXPECT_EQ(pixel(9, 100 + 12), 0);
    EXPECT_EQ(pixel(47, 100 + 9), 15);
    EXPECT_EQ(pixel(47, 100 + 8), 0);
    EXPECT_EQ(pixel(0, 100 + 13), 0) << "no tick at 0 when the scale starts at 0";
    // 44 mm is the first tick at or past 200 pixels: 3118 units, 207 pixels.
    EXPECT_EQ(end, 207);
}

// The ruler's marks stand over the text: the left margin mark where the cursor code puts the caret
// at the start of a paragraph with that margin, in the page view (which shows the page's left
// margin) and the normal view, scrolled or not; on an odd page of the page view the binding
// margin moves the drawn text, and the ruler with it.
TEST_F(WinFrameTest, RulerMarksStandOverTheText) {
    struct Case {
        const char* what;
        bool pageView;
        int scroll;
        int binding;
    };
    const Case cases[] = {
        {"normal view", false, 0, 0},
        {"page view", true, 0, 0},
        {"page view scrolled", true, 150, 0},
        {"binding margin on an odd page", true, 150, 300},
    };
    constexpr int kRow = 8; // the margin mark's first row: one pixel at its left edge
    g_graphics.defaultState.fg = 15;
    g_graphics.defaultState.bg = 0;
    resetScreen(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.set(cfg::kPageOutline, c.pageView);
        g_config.set(cfg::kRulers, kCfgHorizontalRuler);
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperKind = 0;
        setup.margins[kMarginLeft] = 900;
        setup.margins[kMarginBinding] = static_cast<int16_t>(c.binding);
        ASSERT_TRUE(loadPageSetup());
        calcTextWin();
        ParaShape shape = baseParaShape();
        shape.leftMargin = 600;
        ParaNode* head = setDocParas({"text"});
        setParaShape(head, internParaShape(shape));
        relayoutPara(head, 0);
        setCursor(head, 0);
        g_editState.scrollReq = kScrollCursorSet;
        scrollToCursor();
        ASSERT_EQ(getPageTable()[0].pageNumber % 2, 1);
        g_editState.viewLeft = c.scroll;
        g_docView.scrollX = c.scroll;
        calcCursorX();
        ASSERT_EQ(g_editState.viewLeft, c.scroll);

        const int u = g_graphics.unitsPerPixel;
        const int rulerTop = g_docView.y - kRulerSize;
        const int x = g_docView.x + (g_editState.caretScreenX + c.binding) / u;
        drawRulersAtCursor();
        EXPECT_EQ(pixel(x, rulerTop + kRow), g_graphics.defaultState.fg) << x;
        EXPECT_NE(pixel(x - 1, rulerTop + kRow), g_graphics.defaultState.fg) << x - 1;
    }
}

TEST_F(WinFrameTest, SplitBarIsDrawnAcrossTheScreenAtSplitY) {
    g_graphics.defaultState.fg = 15;
    g_graphics.defaultState.bg = 0;
    resetScreen(true);
    ASSERT_TRUE(splitWindow(kSplitTop));
    setSplitPos(400, 300);
    drawSplitBar(nullptr);
    for (int x : {0, 400, 799}) {
        EXPECT_EQ(pixel(x, 300), 15);
        EXPECT_EQ(pixel(x, 301), 0);
        EXPECT_EQ(pixel(x, 303), 15);
    }
}

// What a timed wait met: the clock when it ended, the button press left in the queue for the
// editor, and the next key then.
struct WaitOutcome {
    int64_t endedAt = 0;
    bool pressQueued = false;
    int keyAfter = 0; // the BIOS word read next, 0 when none was waiting
};

// What a wait left: the queue emptied, then the next key of the script, however much later.
WaitOutcome takeWaitOutcome(ScriptedKeyboard& keys) {
    WaitOutcome outcome;
    outcome.endedAt = monotonicMillis();
    InputEvent event;
    while (getInputEvent(&event, ~0u, false))
        outcome.pressQueued |= event.kind == kEvButton1Press;
    while (!keys.empty() && !g_input.kbd.kdKeyWaiting(g_input.kbd.ctx))
        waitForInput(-1);
    if (!keys.empty())
        outcome.keyAfter = g_input.kbd.kdReadKey(g_input.kbd.ctx);
    keys.clear();
    return outcome;
}

constexpr uint16_t kWordA = 0x1E61;
constexpr uint16_t kWordB = 0x3062;

// The pause with the start-up picture (a plain start's initDocWins): a second on the clock's whole
// seconds, which anything the user does ends but a button release alone; the key or press that
// ended it is left for the editor.
TEST_F(WinFrameTest, TheStartUpPauseEndsWhenTheUserDoesSomething) {
    struct Case {
        const char* what;
        int64_t start;
        void (*script)(ScriptedKeyboard&);
        bool quiet;
        WaitOutcome expected;
    };
    const Case cases[] = {
        {"nothing happens: one second", 20'000, [](ScriptedKeyboard& k) { k.pause(5000); }, false, {21'000}},
        {"started within a second: to the next whole second",
         20'250,
         [](ScriptedKeyboard& k) { k.pause(5000); },
         false,
         {21'000}},
        {"a button release alone goes on waiting",
         20'000,
         [](ScriptedKeyboard& k) { k.pause(300).mouse(kEvButton1Release, 5, 5).pause(5000); },
         false,
         {21'000}},
        {"a press ends it and stays for the editor",
         20'000,
         [](ScriptedKeyboard& k) { k.pause(300).mouse(kEvButton1Press, 5, 5).pause(5000); },
         false,
         {20'300, true}},
        {"a key ends it and is read afterwards",
         20'000,
         [](ScriptedKeyboard& k) { k.pause(300).word(kWordA).pause(5000); },
         false,
         {20'300, false, kWordA}},
        {"a quiet start does not pause", 20'000, [](ScriptedKeyboard& k) { k.pause(5000); }, true, {20'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setClockMillis(c.start);
        c.script(m_ui->keys);
        initDocWins(c.quiet);
        const WaitOutcome got = takeWaitOutcome(m_ui->keys);
        EXPECT_EQ(got.endedAt, c.expected.endedAt);
        EXPECT_EQ(got.pressQueued, c.expected.pressQueued);
        EXPECT_EQ(got.keyAfter, c.expected.keyAfter);
    }
}

// A wait that discards the input drops everything that arrived up to its end, whether the user
// ended it or the time did; what comes later is read. A keyboard macro that plays or records
// leaves no time for either.
TEST_F(WinFrameTest, ADiscardingWaitDropsWhatArrivedAndAMacroDoesNotWait) {
    struct Case {
        const char* what;
        int macroMode;
        WaitMode mode;
        void (*script)(ScriptedKeyboard&);
        WaitOutcome expected;
    };
    const Case cases[] = {
        {"keys and a press during the wait are dropped",
         kMacroIdle,
         kWaitDiscardsInput,
         [](ScriptedKeyboard& k) {
             k.pause(400).word(kWordA).mouse(kEvButton1Press, 5, 5).word(kWordA).pause(3000).word(kWordB);
         },
         {30'400, false, kWordB}},
        {"the time runs out: nothing to drop, the later key is read",
         kMacroIdle,
         kWaitDiscardsInput,
         [](ScriptedKeyboard& k) { k.pause(3000).word(kWordB); },
         {32'000, false, kWordB}},
        {"a macro plays: no wait, and nothing dropped",
         kMacroPlaying,
         kWaitDiscardsInput,
         [](ScriptedKeyboard& k) { k.pause(400).word(kWordA).pause(3000); },
         {30'000, false, kWordA}},
        {"a macro records: no wait",
         kMacroRecording,
         kWaitEndsOnInput,
         [](ScriptedKeyboard& k) { k.pause(400).word(kWordA).pause(3000); },
         {30'000, false, kWordA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setClockMillis(30'000);
        g_macros.mode = c.macroMode;
        c.script(m_ui->keys);
        delayMs(2000, c.mode);
        g_macros.mode = kMacroIdle;
        if (c.expected.endedAt == 30'000) {
            EXPECT_EQ(m_ui->keys.pending(), 3U) << "the script was not touched";
        }
        const WaitOutcome got = takeWaitOutcome(m_ui->keys);
        EXPECT_EQ(got.endedAt, c.expected.endedAt);
        EXPECT_EQ(got.pressQueued, c.expected.pressQueued);
        EXPECT_EQ(got.keyAfter, c.expected.keyAfter);
    }
}

} // namespace
} // namespace qel::test
