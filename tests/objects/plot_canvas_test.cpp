// Plots through the renderer's canvas on the memory screen: lines land where the frame's origin and
// the zoom put them, in the pens' document colours, and a key pressed before drawing stops it.
#include "core/bridge/doc_ui_hooks.h"
#include "gfx/graphics.h"
#include "objects/plot_draw.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "tests/objects/text_picture_input.h"
#include "tests/support/headless_ui.h"
#include "ui/input/key_input.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace qel {
namespace {

using Bytes = test::TextPictureInput;

class PlotCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.keys.setExhaustedWord(0);
        // The program's key poll, as the editor wires it.
        g_docUiHooks.keyWaiting = [] { return isKeyPending(); };
        g_graphics.unitsPerPixel = 10; // 10 document units a dot
        g_devScaleSource.mode = kPrintNone;
        setDevScale();
        ui.screen.clear(15); // white
    }

    void TearDown() override { g_docUiHooks.keyWaiting = nullptr; }

    int inked(int colour) const {
        int count = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                count += ui.screen.colourAt(x, y) == docColourPixel(colour);
        return count;
    }

    test::HeadlessUi ui{160, 120};
};

TEST_F(PlotCanvasTest, DrawsPenLinesInTheFrame) {
    // A frame of 1000 x 500 units (100 x 50 dots) at (300, 200): a red diagonal from its bottom left
    // to its top right and a blue line along its bottom.
    Bytes bytes{"IN;SP2;PU0,0;PD14040,10169;SP5;PU0,0;PD14040,0;"};
    DocPlotCanvas target{300, 200};
    EXPECT_TRUE(drawHpglPlot(bytes.input(), target.canvas(), 1000, 500));
    EXPECT_EQ(ui.screen.colourAt(30, 70), docColourPixel(1));  // bottom left: blue over red
    EXPECT_EQ(ui.screen.colourAt(129, 20), docColourPixel(4)); // top right
    EXPECT_EQ(ui.screen.colourAt(80, 45), docColourPixel(4));  // the middle of the diagonal
    EXPECT_EQ(ui.screen.colourAt(80, 20), 15);                 // above the diagonal
    EXPECT_GE(inked(1), 100);
    EXPECT_GE(inked(4), 90);
}

TEST_F(PlotCanvasTest, AKeyStopsTheDrawing) {
    ui.keys.key(XK_Escape);
    Bytes bytes{"IN;PD14040,10169;"};
    DocPlotCanvas target{0, 0};
    EXPECT_TRUE(drawHpglPlot(bytes.input(), target.canvas(), 1000, 500));
    EXPECT_EQ(inked(0), 0);
}

} // namespace
} // namespace qel
