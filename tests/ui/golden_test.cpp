// Golden framebuffers of the toolkit's boxes as the user sees them while they wait for a key:
// a message box, a yes/no question, a list with both scroll marks, a number form and the about
// box, drawn with the installed fonts. QEL_UPDATE_GOLDEN=1 rewrites the files under tests/ui/golden/.
#include "tests/support/golden_image.h"
#include "tests/support/toolkit_fixture.h"

#include "base/johab_literal.h"
#include "ui/help/about_box.h"
#include "ui/toolkit/form_dialogs.h"

#include <array>
#include <cstdio>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

class GoldenTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        useInstalledFonts();
    }
    // The script's pause shows the box; Esc closes it.
    void scriptPauseThenEsc() {
        armSnapshot();
        keys().pause(10);
        press(XK_Escape);
    }
    // The snapshot cut to the box around the screen's centre.
    PixelImage boxArea(int width, int height) const {
        return snapshot()->crop((kTestScreenWidth - width) / 2, (kTestScreenHeight - height) / 2, width, height);
    }
};

TEST_F(GoldenTest, MessageBox) {
    scriptPauseThenEsc();
    msgBox("입력한 값이 범위를 벗어납니다."_jh, -1, -1, 1079);
    ASSERT_TRUE(snapshot().has_value());
    EXPECT_TRUE(matchesGolden(boxArea(320, 48), "message_box"));
}

TEST_F(GoldenTest, YesNoQuestion) {
    scriptPauseThenEsc();
    askYesNo("파일을 지울까요?"_jh, 1);
    ASSERT_TRUE(snapshot().has_value());
    EXPECT_TRUE(matchesGolden(boxArea(320, 64), "yes_no"));
}

TEST_F(GoldenTest, ListWithScrollMarks) {
    std::vector<char> items(20 * 10, 0);
    for (int i = 0; i < 20; ++i)
        std::snprintf(&items[static_cast<std::size_t>(i) * 10], 10, "file%02d", i % 100);
    MenuDesc d;
    d.title = "Files";
    d.helpLine = "Enter: open";
    d.items = items.data();
    d.last = 19;
    d.rows = 6;
    d.itemWidth = 16;
    d.stride = 10;
    d.current = 9;
    d.flags = kMenuOwnBox;
    scriptPauseThenEsc();
    runMenu(d);
    ASSERT_TRUE(snapshot().has_value());
    EXPECT_TRUE(matchesGolden(boxArea(160, 160), "list_scroll_marks"));
}

TEST_F(GoldenTest, NumberForm) {
    setCurrentKeyboard(kKbdEnglish);
    int16_t width = 14882, count = 2, margin = 1417;
    std::array<NumField, 3> fields{};
    fields[0] = NumField{"Width", 0, 0, 0, 14882, 0, kUnitMillimetre, &width, 0};
    fields[1] = NumField{"Copies", 0, 0, 0, 98, 1, kUnitPlain, &count, 0};
    fields[2] = NumField{"Margin", 0, 0, 0, 7000, 0, kUnitPoint, &margin, 0};
    scriptPauseThenEsc();
    runNumberForm(fields.data(), 3, 160, 120, 320, "Page", 8, 200, -1);
    ASSERT_TRUE(snapshot().has_value());
    EXPECT_TRUE(matchesGolden(snapshot()->crop(160, 120, 322, 92), "number_form"));
}

TEST_F(GoldenTest, AboutBox) {
    armSnapshot();
    keys().pause(10);
    press(XK_Escape);
    showAboutBox();
    ASSERT_TRUE(snapshot().has_value());
    EXPECT_TRUE(matchesGolden(boxArea(kLogoWidth + 4, kLogoHeight + 4), "about_box"));
}

} // namespace
} // namespace qel::test
