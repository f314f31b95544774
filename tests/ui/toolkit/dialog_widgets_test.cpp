// The mouse-driven dialogs: clicks and keys from the scripted keyboard through the dialog's loop,
// and the look of the frame and the children on the memory screen.
#include "gfx/key_code.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/toolkit/dialog_controls.h"

#include <vector>

namespace qel::test {
namespace {

constexpr int kDlgX = 100, kDlgY = 60, kDlgW = 300, kDlgH = 200;

class DialogWidgetsTest : public ToolkitTest {
protected:
    // Screen position of a point of the dialog.
    int sx(int dx) const { return dialog.x + dx; }
    int sy(int dy) const { return dialog.y + dy; }
    // Records what a widget's callback receives, releases aside, and declines it.
    Widget::Callback recorder(std::vector<int>& events) {
        return [&events](int event) {
            if (event != kKeyMouseRelease)
                events.push_back(event);
            return 0;
        };
    }

    Dialog dialog{"Widgets", kDlgX, kDlgY, kDlgW, kDlgH, true};
};

TEST_F(DialogWidgetsTest, SetSizeKeepsAtLeastOnePixel) {
    struct Case {
        int w, h, expectedW, expectedH;
    };
    for (const Case& c : {Case{0, -5, 1, 1}, Case{-1, 7, 1, 7}, Case{12, 0, 12, 1}, Case{30, 40, 30, 40}}) {
        Widget widget(0, 0, 5, 5);
        widget.setSize(c.w, c.h);
        EXPECT_EQ(widget.width, c.expectedW) << c.w;
        EXPECT_EQ(widget.height, c.expectedH) << c.h;
    }
}

TEST_F(DialogWidgetsTest, CloseBoxEndsTheLoopAndTheTitleBarMovesTheDialog) {
    dialog.draw();
    // Drag the title bar 40 right and 30 down, then press the close box at the new place.
    keys().mouse(kEvButton1Press, sx(100), sy(10));
    keys().mouse(kEvDrag1, sx(120), sy(25)).mouse(kEvDrag1, sx(140), sy(40));
    keys().mouse(kEvButton1Release, sx(140), sy(40));
    keys().pause(10000); // the next press is no double click
    keys().mouse(kEvButton1Press, kDlgX + 40 + kDlgW - 12, kDlgY + 30 + 10);
    keys().mouse(kEvButton1Release, kDlgX + 40 + kDlgW - 12, kDlgY + 30 + 10);
    EXPECT_EQ(dialog.run(), kDlgW - 20);
    EXPECT_EQ(dialog.x, kDlgX + 40);
    EXPECT_EQ(dialog.y, kDlgY + 30);
    dialog.hide();
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(DialogWidgetsTest, DoubleClickIsEnterAndUnhandledKeysEndOnlyOnEscAltXF4) {
    std::vector<int> events;
    Panel panel(dialog, 20, 40, 100, 80, 0);
    panel.callback = recorder(events);
    dialog.draw();
    events.clear();
    // Two presses on the grey face: the second is a double click by the input queue's count.
    keys().click(sx(200), sy(150)).click(sx(200), sy(150));
    type("a");
    press(XK_x, kModAlt);
    EXPECT_EQ(dialog.run(), kKeyAltX);
    EXPECT_EQ(events, (std::vector<int>{kKeyReturn, 'a', kKeyAltX}));
    dialog.hide();
}

TEST_F(DialogWidgetsTest, ButtonCallsOnlyOnAReleaseOverIt) {
    std::vector<int> events;
    Button button(dialog, "OK", 40, 60, 65, 20);
    button.callback = recorder(events);
    dialog.draw();
    // Pressed, dragged off and released there: nothing; pressed and released on it: called.
    keys().mouse(kEvButton1Press, sx(50), sy(70)).mouse(kEvDrag1, sx(150), sy(150));
    keys().mouse(kEvButton1Release, sx(150), sy(150)).pause(10000);
    keys().mouse(kEvButton1Press, sx(60), sy(65)).mouse(kEvDrag1, sx(150), sy(150)).mouse(kEvDrag1, sx(61), sy(66));
    keys().mouse(kEvButton1Release, sx(61), sy(66));
    press(XK_Escape);
    EXPECT_EQ(dialog.run(), kKeyEscape);
    EXPECT_EQ(events, (std::vector<int>{kWidgetChanged, kKeyEscape}));
    EXPECT_FALSE(button.pressed);
    dialog.hide();
}

TEST_F(DialogWidgetsTest, DropDownEscKeepsTheItemAndAChoiceIsReported) {
    std::vector<int> events;
    DropDown list(dialog, "<Tab>", 20, 150, 134, 20, 16, 4);
    for (const char* item : {"first", "second", "third"})
        list.items.addItem(item);
    list.callback = recorder(events);
    dialog.draw();
    keys().click(sx(30), sy(160));
    press(XK_Escape);
    keys().pause(10000).click(sx(30), sy(160));
    press(XK_Down);
    press(XK_Return);
    press(XK_Escape);
    EXPECT_EQ(dialog.run(), kKeyEscape);
    EXPECT_EQ(list.items.current, 1);
    // The Esc that ended the dialog reached the list's callback as an offered key.
    EXPECT_EQ(events, (std::vector<int>{kWidgetChanged, kKeyEscape}));
    EXPECT_EQ(openPopupCount(), 1); // the dialog's own box only
    dialog.hide();
}

TEST_F(DialogWidgetsTest, RadioClickCountsOnlyOnTheCircleColumn) {
    std::vector<int> events;
    RadioGroup group(dialog, 150, 40, 120, 70, 16, 3);
    for (const char* item : {"one", "two", "three"})
        group.items.addItem(item);
    group.callback = recorder(events);
    dialog.draw();
    // Off the column (the label) on item 2: nothing. On the circle of item 2: chosen.
    keys().click(sx(150 + 40), sy(40 + 12 + 40)).pause(10000);
    keys().click(sx(150 + 10), sy(40 + 12 + 40)).pause(10000);
    keys().click(sx(150 + 10), sy(40 + 12 + 40)); // the current item again: nothing
    press(XK_Escape);
    dialog.run();
    EXPECT_EQ(group.items.current, 2);
    EXPECT_EQ(events, (std::vector<int>{kWidgetChanged, kKeyEscape}));
    dialog.hide();
}

TEST_F(DialogWidgetsTest, AnEleventhChildIsRefused) {
    std::vector<std::unique_ptr<Panel>> panels;
    for (int i = 0; i < kDialogMaxChildren + 1; ++i)
        panels.push_back(std::make_unique<Panel>(dialog, i, i, 5, 5, 0));
    EXPECT_EQ(dialog.childCount(), kDialogMaxChildren);
    EXPECT_FALSE(dialog.addChild(panels.back().get()));
}

TEST_F(DialogWidgetsTest, FrameAndChildrenLook) {
    useInstalledFonts();
    Button raised(dialog, "Raised", 20, 40, 65, 20);
    Button pressed(dialog, "Down", 20, 70, 65, 20);
    pressed.pressed = true;
    DropDown list(dialog, "<Tab>", 20, 150, 134, 20, 16, 4);
    list.items.addItem("first");
    RadioGroup group(dialog, 150, 40, 120, 70, 16, 3);
    for (const char* item : {"one", "two", "three"})
        group.items.addItem(item);
    group.setCurrent(1);
    dialog.draw();
    const PixelImage shot = image().crop(kDlgX, kDlgY, kDlgW + 2, kDlgH + 2);
    dialog.hide();
    EXPECT_TRUE(matchesGolden(shot, "dialog_widgets"));
}

TEST_F(DialogWidgetsTest, NothingOpensWithoutAWindow) {
    g_graphics.frontEnd.noInput = true;
    dialog.draw();
    EXPECT_FALSE(dialog.shown);
    EXPECT_EQ(openPopupCount(), 0);
}

} // namespace
} // namespace qel::test
