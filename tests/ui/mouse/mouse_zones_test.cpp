// Hot regions through the real mouse path: scripted presses, drags and releases read by key input
// and handed to the command dispatch, the pressed look of a toolbox button against its picture,
// and the tips on the one monotonic clock (the scripted pauses move the manual clock only as far
// as the program waits for them).
#include "base/clock.h"
#include "edit/command_dispatch.h"
#include "gfx/popup_stack.h"
#include "storage/config.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/toolbox_icons.h"
#include "ui/toolkit/win_frame.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

std::vector<int> g_calls;

void record(void* arg) {
    g_calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
}

void* tag(int n) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

class MouseZoneTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        initMenus();
        g_calls.clear();
        g_config.set(cfg::kToolbox, 0);
        g_config.set(cfg::kAddonBar, 0);
        g_keyInput.options.menuBarShown = true;
        installMouseZoneHooks();
    }

    // Reads keys until the scripted press arrives, then gives it to the command dispatch as the
    // editing loop does.
    bool pressThroughDispatch() {
        KeyCode key = 0;
        do
            key = getKey(0, 0, kCaretNone);
        while (key != kKeyMousePress && key != kKeyEscape);
        return key == kKeyMousePress && runCmdKey(key);
    }
};

TEST_F(MouseZoneTest, ReusedIdKeepsOneZoneWithTheSecondRectangle) {
    addMouseZone(100, 100, 20, 20, 7, record, tag(1), kZoneTipNone);
    addMouseZone(300, 200, 20, 20, 8, record, tag(2), kZoneTipNone);
    addMouseZone(200, 150, 30, 10, 7, record, tag(3), kZoneTipNone);
    ASSERT_EQ(g_mouseZones.zones.size(), 2u);
    EXPECT_EQ(g_mouseZones.zones[0].x, 200);
    EXPECT_EQ(g_mouseZones.zones[0].w, 30);

    // The old rectangle takes no press any more; the new one calls the second registration.
    keys().click(110, 110);
    EXPECT_FALSE(pressThroughDispatch());
    keys().click(215, 155);
    EXPECT_TRUE(pressThroughDispatch());
    EXPECT_EQ(g_calls, std::vector<int>{3});

    clearMouseZones();
    EXPECT_TRUE(g_mouseZones.zones.empty());
    keys().click(215, 155);
    EXPECT_FALSE(pressThroughDispatch());
}

struct PressCase {
    const char* what;
    std::vector<std::array<int, 3>> events; // kind, x, y after the press at (110, 110)
    bool consumed;
    std::vector<int> calls;
};

TEST_F(MouseZoneTest, PressIsTrackedUntilTheRelease) {
    const PressCase cases[] = {
        {"released inside", {{kEvButton1Release, 112, 112}}, true, {1}},
        {"released on the far edge", {{kEvButton1Release, 120, 120}}, true, {1}},
        {"released outside", {{kEvDrag1, 150, 150}, {kEvButton1Release, 150, 150}}, true, {}},
        {"dragged out and back",
         {{kEvDrag1, 150, 150}, {kEvDrag1, 105, 105}, {kEvButton1Release, 105, 105}},
         true,
         {1}},
        {"ended by the other button outside", {{kEvDrag1, 50, 50}, {kEvButton3Press, 50, 50}}, true, {}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        clearMouseZones();
        addMouseZone(100, 100, 20, 20, 5, record, tag(1), kZoneTipNone);
        keys().mouse(kEvButton1Press, 110, 110);
        for (const auto& e : c.events)
            keys().mouse(e[0], e[1], e[2]);
        const PixelImage before = image();
        EXPECT_EQ(pressThroughDispatch(), c.consumed);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(g_mouseZones.pressedId, -1);
        // The pressed look is taken back whatever the press ended with.
        EXPECT_TRUE(image() == before);
    }

    // A press outside every zone is left to the caller.
    clearMouseZones();
    addMouseZone(100, 100, 20, 20, 5, record, tag(1), kZoneTipNone);
    keys().click(99, 110);
    EXPECT_FALSE(pressThroughDispatch());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MouseZoneTest, PlainZoneLooksPressedAsAnInvertedRectangle) {
    addMouseZone(100, 100, 20, 20, 5, record, tag(1), kZoneTipNone);
    const int before = screen().colourAt(110, 110);
    g_mouseZones.ptrX = 110;
    g_mouseZones.ptrY = 110;
    drawZonePressed(100, 100, 20, 20, false);
    EXPECT_NE(screen().colourAt(110, 110), before);
    drawZonePressed(100, 100, 20, 20, true);
    EXPECT_EQ(screen().colourAt(110, 110), before);
}

// Colour of pixel (x, y) of a 4-plane button picture.
int iconColour(const ToolboxIcon& icon, int x, int y) {
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane)
        colour |= (icon[static_cast<std::size_t>(y * kToolboxIconRowBytes + plane * 5 + x / 8)] >> (7 - x % 8) & 1)
                  << plane;
    return colour;
}

TEST_F(MouseZoneTest, ToolboxRegistersItsButtonsAndDrawsTheirPressedPictures) {
    g_config.set(cfg::kToolbox, 1);
    setToolboxDefaults(kToolboxDefaultCount);
    addMouseZone(0, 300, 10, 10, 1, record, tag(9), kZoneTipNone);
    drawToolbox(0);
    // Redrawing the toolbox starts the zones afresh: one a button, ids from 0x1000, toolbox tips.
    ASSERT_EQ(g_mouseZones.zones.size(), static_cast<std::size_t>(kToolboxDefaultCount));
    for (int j = 0; j < kToolboxDefaultCount; ++j) {
        const MouseZone& z = g_mouseZones.zones[static_cast<std::size_t>(j)];
        EXPECT_EQ(z.id, kToolboxZoneBase + j);
        EXPECT_EQ(z.tipKind, kZoneTipToolbox);
        EXPECT_EQ(z.x, g_toolbox.entries[static_cast<std::size_t>(j)].x);
    }

    const ToolboxEntry& entry = g_toolbox.entries[3];
    auto matches = [&](bool pressed) {
        const ToolboxIcon& icon = toolboxIcon(entry.cmd, pressed);
        for (int y = 0; y < kToolboxRowHeight; ++y)
            for (int x = 0; x < kToolboxButtonWidth; ++x)
                if (screen().paletteRgb(iconColour(icon, x, y)) != screen().pixel(entry.x + x, entry.y + y))
                    return false;
        return true;
    };
    EXPECT_TRUE(matches(false));
    g_mouseZones.pressedId = kToolboxZoneBase + 3;
    drawZonePressed(entry.x, entry.y, kToolboxButtonWidth - 1, kToolboxRowHeight - 1, false);
    EXPECT_TRUE(matches(true));
    EXPECT_FALSE(matches(false));
    drawZonePressed(entry.x, entry.y, kToolboxButtonWidth - 1, kToolboxRowHeight - 1, true);
    EXPECT_TRUE(matches(false));
    g_mouseZones.pressedId = -1;
}

TEST_F(MouseZoneTest, PressesOnTheBandAndTheAddonBarAreTaken) {
    g_config.set(cfg::kToolbox, 1);
    setToolboxDefaults(2);
    drawToolbox(0);
    const int top = 17;
    const int width = kTestScreenWidth;
    struct {
        int x, y;
        bool addon;
        bool consumed;
    } cases[] = {
        {width - 5, top + 5, false, true},                // the band right of the two buttons
        {width - 5, top + 28, false, false},              // just below the band
        {width - 20, 200, true, true},                    // the add-on bar
        {width - 38, 200, true, false},                   // left of it
        {width - 20, kTestScreenHeight - 5, true, false}, // the status line below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        g_config.set(cfg::kAddonBar, c.addon ? 1 : 0);
        keys().click(c.x, c.y);
        EXPECT_EQ(pressThroughDispatch(), c.consumed);
    }
}

TEST_F(MouseZoneTest, TipPopsUpAfterTheRestingTime) {
    static char text[] = "tip";
    addMouseZone(400, 200, 40, 20, 2, record, text, kZoneTipText);
    g_mouseZones.ptrX = 410;
    g_mouseZones.ptrY = 210;

    // Input after 100 ms cuts the wait short: no tip, and the clock moved only as far as waited.
    keys().pause(100).text("a");
    int64_t start = monotonicMillis();
    EXPECT_EQ(pollZoneTips(), 1);
    EXPECT_FALSE(g_mouseZones.tipShown);
    EXPECT_EQ(monotonicMillis() - start, 100);
    EXPECT_EQ(openPopupCount(), 0);
    keys().clear();

    // Resting on it: the tip after exactly 250 ms, left of the zone, 8 pixels below its top.
    keys().pause(1000);
    start = monotonicMillis();
    EXPECT_EQ(pollZoneTips(), 1);
    EXPECT_EQ(monotonicMillis() - start, kZoneTipDelayMs);
    EXPECT_TRUE(g_mouseZones.tipShown);
    ASSERT_EQ(openPopupCount(), 1);
    const PopupEntry& box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
    EXPECT_EQ(box.x, 400 - 8 - (3 * 8 + 20));
    EXPECT_EQ(box.y, 208);
    EXPECT_EQ(screen().colourAt(box.x + 4, box.y + 8), 14);

    // Polled again on the same zone the tip stays without waiting.
    start = monotonicMillis();
    EXPECT_EQ(pollZoneTips(), 1);
    EXPECT_EQ(monotonicMillis(), start);
    EXPECT_EQ(openPopupCount(), 1);

    // Off the zone it closes.
    g_mouseZones.ptrX = 10;
    EXPECT_EQ(pollZoneTips(), 0);
    EXPECT_FALSE(g_mouseZones.tipShown);
    EXPECT_EQ(openPopupCount(), 0);
}

TEST_F(MouseZoneTest, ToolboxTipFollowsThePointerAndStaysOnTheScreen) {
    g_config.set(cfg::kToolbox, 1);
    setToolboxDefaults(kToolboxDefaultCount);
    drawToolbox(0);
    const int perRow = kTestScreenWidth / kToolboxButtonWidth;
    for (int j : {0, perRow - 1}) {
        SCOPED_TRACE(j);
        const ToolboxEntry& e = g_toolbox.entries[static_cast<std::size_t>(j)];
        g_mouseZones.ptrX = e.x + 30;
        g_mouseZones.ptrY = e.y + 3;
        keys().pause(500);
        EXPECT_EQ(pollZoneTips(), 1);
        ASSERT_EQ(openPopupCount(), 1);
        const PopupEntry& box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
        EXPECT_EQ(box.y, e.y + 3 + 16);
        EXPECT_LE(box.x + box.width - 2, kTestScreenWidth - 1);
        if (j == 0) {
            EXPECT_EQ(box.x, e.x + 30);
        }
        closeZoneTip(0);
        EXPECT_EQ(openPopupCount(), 0);
        keys().clear();
    }
}

TEST_F(MouseZoneTest, MotionOntoAZoneShowsItsTipAndTheNextKeyClosesIt) {
    static char text[] = "tip";
    addMouseZone(400, 200, 40, 20, 2, record, text, kZoneTipText);
    bool seen = false;
    static bool* seenTip = nullptr;
    seenTip = &seen;
    g_keyInput.hooks.pointerMotion = [](int x, int y) {
        g_mouseZones.ptrX = x;
        g_mouseZones.ptrY = y;
        pollZoneTips();
        *seenTip = *seenTip || (g_mouseZones.tipShown && openPopupCount() == 1);
    };
    keys().mouse(kEvMotion, 410, 210).pause(400).text("x");
    EXPECT_EQ(getKey(0, 0, kCaretNone), 'x');
    EXPECT_TRUE(seen);
    EXPECT_FALSE(g_mouseZones.tipShown);
    EXPECT_EQ(openPopupCount(), 0);
}

// The button pictures come from data/icons/toolbox_icons.txt: each picture's pixels stand at
// (8, 6) on the raised button and one pixel lower and further right on the pressed one, over a
// face whose bevel is light on the raised and dark on the pressed button.
TEST(ToolboxIcons, ButtonsCarryThePicturesOfTheirSource) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/icons/toolbox_icons.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cmd = -1;
    int row = 0;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.rfind("icon ", 0) == 0) {
            cmd = std::stoi(line.substr(5));
            row = 0;
            continue;
        }
        if (cmd < 0 || row >= 16 || line.size() != 16)
            continue;
        for (int x = 0; x < 16; ++x) {
            if (line[static_cast<std::size_t>(x)] == '.')
                continue;
            const int colour = std::stoi(std::string(1, line[static_cast<std::size_t>(x)]), nullptr, 16);
            EXPECT_EQ(iconColour(toolboxIcon(cmd, false), 8 + x, 6 + row), colour) << cmd;
            EXPECT_EQ(iconColour(toolboxIcon(cmd, true), 9 + x, 7 + row), colour) << cmd;
            ++checked;
        }
        ++row;
    }
    EXPECT_EQ(cmd, kToolboxCmdCount - 1);
    EXPECT_GT(checked, 0);
    for (int n = 0; n < kToolboxCmdCount; ++n) {
        EXPECT_EQ(iconColour(toolboxIcon(n, false), 1, 1), 15);
        EXPECT_EQ(iconColour(toolboxIcon(n, true), 1, 1), 8);
        EXPECT_EQ(iconColour(toolboxIcon(n, false), 32, 27), 0);
        EXPECT_EQ(iconColour(toolboxIcon(n, false), 3, 3), 7);
    }
}

} // namespace
} // namespace qel::test
