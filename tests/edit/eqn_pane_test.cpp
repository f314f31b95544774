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

} // namespace
} // namespace qel::test
