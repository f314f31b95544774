// The equation pane as a user sees it: an equation placed in the text is entered, its script is
// typed with scripted keys through the editing loop, and the pane above the script shows the
// equation the script makes, or the script's error message on the pane's message line.
#include "app/start_services.h"
#include "core/bridge/editor_services.h"
#include "core/cursor.h"
#include "edit/main_loop.h"
#include "gfx/popup_stack.h"
#include "objects/eqn_format.h"
#include "objects/table_cells.h"
#include "objects/table_nav.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_editor.h"
#include "tests/support/render_fixture.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/toolkit/win_frame.h"

#include <X11/keysym.h>

#include <optional>

namespace qel::test {
namespace {

constexpr uint16_t kAltXWord = 0x2D00;
// Longer than the second the idle loop waits between repaints of the pane.
constexpr int kIdleMs = 1500;
// Long enough for a question's box to open before its answer arrives.
constexpr int kSettleMs = 50;

// The pane as it stood at the last idle wait while an equation was being edited: the screen
// above the script's text.
struct PaneShot {
    static inline std::optional<PixelImage> image;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard) {
        image.reset();
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (g_repaint.equationFrame && g_docView.y > 0 && openPopupCount() == 0)
                image = screen->image().crop(0, 0, screen->image().width, g_docView.y);
            return keys->wait(timeoutMs);
        };
    }
};

class EqnPaneTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(startHeadlessEditor(15));
        keys().setExhaustedWord(kAltXWord);
        // The script is typed in Latin letters.
        setCurrentKeyboard(kKbdEnglish);
    }

    ScriptedKeyboard& keys() { return ui->keys; }

    // "식 " and an equation of the script placed as a character, then text; the cursor on the
    // equation's code.
    BoxObj* makeDocWithEquation(const std::string& script) {
        PageSetup setup = makeDefaultPageSetup();
        curDocSlot().pageSetup = setup;
        EXPECT_TRUE(loadPageSetup());
        const int shape = internShape(shapeIn("신명조"_jh, 250));
        ParaShape paraShape = makeDefaultParaShape();
        paraShape.alignment = kAlignLeft;
        ParaNode* head = makeShapedPara("식 다음에 글이 이어집니다.", shape, internShape(paraShape));
        initParaRing(head);
        installAndLayoutDoc(head);
        g_docWindows.editCtx = kEditMainText;
        calcTextWin();
        setCursor(head, 2);
        BoxObj built;
        initNewFrame(&built, kCodeBox, kBoxEquation);
        BoxObj* box = initBoxCells(built, kBoxEquation, 1, 1);
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        box->anchorKind = kAnchorChar;
        EXPECT_TRUE(fillCellFromText(box, 0, unitsOf(script)));
        refreshEquationSize(box);
        relayoutPara(head, 0);
        layoutWholeDoc();
        setCursor(head, 2);
        return box;
    }

    // Enters the equation as the table code does for a box of kind 2, runs the loop over the
    // script typed at the end of the equation's text, waits idle, and quits without saving.
    void typeIntoEquation(BoxObj* box, const char* text) {
        ASSERT_TRUE(enterTable(box, 0, 0, false, 0));
        ASSERT_EQ(g_docWindows.subText.kind, kSubEquation);
        keys().key(XK_End).text(text).pause(kIdleMs).key(XK_x, kModAlt).pause(kSettleMs).key(XK_n);
        PaneShot::arm(ui->screen, keys());
        mainLoop();
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_EQ(keys().overruns(), 0) << "the loop read past the script";
        ASSERT_TRUE(PaneShot::image.has_value()) << "no idle moment in the equation";
    }

    static std::string scriptOf(const BoxObj* box) {
        const ParaNode* para = box->cells[0].text;
        return textOf(paraText(para), para->length - 1);
    }
};

TEST_F(EqnPaneTest, TypingAScriptRedrawsThePreview) {
    BoxObj* box = makeDocWithEquation("a");
    ASSERT_NE(box, nullptr);
    typeIntoEquation(box, "^2 + sqrt {b over c}");
    EXPECT_EQ(scriptOf(box), "a^2 + sqrt {b over c}");
    EXPECT_TRUE(matchesGolden(*PaneShot::image, "eqn_pane", "tests/edit/golden"));
}

TEST_F(EqnPaneTest, ABrokenScriptShowsItsMessage) {
    BoxObj* box = makeDocWithEquation("a");
    ASSERT_NE(box, nullptr);
    const int width = box->contentWidth, height = box->contentHeight;
    typeIntoEquation(box, " + {b");
    EXPECT_EQ(scriptOf(box), "a + {b");
    EXPECT_EQ(formatEqnObj(box, nullptr), 3);
    EXPECT_EQ(box->contentWidth, width) << "a broken script keeps the stored size";
    EXPECT_EQ(box->contentHeight, height);
    EXPECT_TRUE(matchesGolden(*PaneShot::image, "eqn_pane_error", "tests/edit/golden"));
}

// The horizontal ruler's strip above the text as the loop last showed it while an equation was
// edited, and after the editor was left.
struct RulerShot {
    static inline std::optional<PixelImage> inEquation;
    static inline std::optional<PixelImage> afterLeaving;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard) {
        inEquation.reset();
        afterLeaving.reset();
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (openPopupCount() == 0 && g_docView.y >= kRulerSize) {
                PixelImage strip =
                    screen->image().crop(g_docView.x, g_docView.y - kRulerSize, g_docView.width, kRulerSize);
                (g_repaint.equationFrame ? inEquation : afterLeaving) = std::move(strip);
            }
            return keys->wait(timeoutMs);
        };
    }
};

// Pixels of the strip's inner rows (between its top and bottom lines) that are not the
// background: the ruler's ticks, numbers and margin marks.
int rulerInk(const PixelImage& strip) {
    const uint32_t background = strip.at(strip.width - 1, kRulerSize / 2);
    int ink = 0;
    for (int y = 1; y < kRulerSize - 1; ++y)
        for (int x = 0; x < strip.width; ++x)
            ink += strip.at(x, y) != background;
    return ink;
}

// A new equation made with Ctrl+N M in an empty document moves the text below the pane: the strip
// there shows the script's ruler at once, before anything is typed; Shift+Esc goes back to the
// document, whose ruler is drawn again at its own place.
TEST_F(EqnPaneTest, TheScriptHasItsRulerAndTheDocumentGetsItsOwnBack) {
    g_config.set(cfg::kRulers, kCfgHorizontalRuler);
    // The interface in black on white, so that the ruler shows on the black window.
    g_graphics.defaultState.fg = g_graphics.current.fg = 0;
    g_graphics.defaultState.bg = g_graphics.current.bg = 15;
    curDocSlot().pageSetup = makeDefaultPageSetup();
    ASSERT_TRUE(loadPageSetup());
    ParaNode* head = makeShapedPara("", internShape(shapeIn("신명조"_jh, 250)), internShape(makeDefaultParaShape()));
    initParaRing(head);
    installAndLayoutDoc(head);
    g_docWindows.editCtx = kEditMainText;
    calcTextWin();
    setCursor(head, 0);
    const int documentTextTop = g_docView.y;
    keys()
        .pause(kSettleMs)
        .key(XK_n, kModCtrl)
        .key(XK_m)
        .pause(kIdleMs)
        .key(XK_Escape, kModShift)
        .pause(kIdleMs)
        .key(XK_x, kModAlt)
        .pause(kSettleMs)
        .key(XK_n);
    RulerShot::arm(ui->screen, keys());
    mainLoop();
    EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
    EXPECT_EQ(g_docView.y, documentTextTop);
    ASSERT_TRUE(RulerShot::inEquation.has_value()) << "no idle moment in the equation";
    ASSERT_TRUE(RulerShot::afterLeaving.has_value()) << "no idle moment after leaving the equation";
    // A ruler has a tick at least every few pixels over the whole width.
    EXPECT_GT(rulerInk(*RulerShot::inEquation), RulerShot::inEquation->width / 4) << "the script's ruler is blank";
    EXPECT_GT(rulerInk(*RulerShot::afterLeaving), RulerShot::afterLeaving->width / 4)
        << "the document's ruler is blank";
}

} // namespace
} // namespace qel::test
