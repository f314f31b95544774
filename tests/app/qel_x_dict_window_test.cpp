// The dictionary window of the built program under its own Xvfb: F12 opens it, dragging its title
// bar moves it and dragging its corner sizes it, both within the screen's bounds, and enghan.cfg
// keeps the rectangle for the next run.
#include "tests/support/app_test_support.h"
#include "tests/support/qel_window_session.h"
#include "ui/lang/dict_window.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel::test {
namespace {

DictWindowConfig readConfig(const QelRun& qel) {
    std::ifstream in(qel.userDir() + "/enghan.cfg", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DictWindowConfig config;
    EXPECT_TRUE(decodeDictConfig(bytes.data(), bytes.size(), config)) << bytes.size() << " bytes";
    return config;
}

TEST(QelDictWindowTest, DragsMoveAndSizeItWithinBoundsAndTheNextRunKeepsThePlace) {
    QelRun qel;
    std::filesystem::remove(qel.userDir() + "/enghan.cfg");
    DictWindowConfig kept;
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        const PixelImage start = session.capture();
        const int w = start.width, h = start.height;
        session.keys({"F12"});
        // The first opening: a quarter of the screen in, half of it wide, from row 18 down to
        // the status line.
        DictWindowConfig c = readConfig(qel);
        ASSERT_EQ(c.left, w / 4);
        ASSERT_EQ(c.top, 18);
        ASSERT_EQ(c.right, w / 4 + w / 2);
        ASSERT_EQ(c.bottom, h - 17);
        const PixelImage opened = session.capture();
        const PixelImage titleBar = opened.crop(c.left + 40, c.top + 6, 120, 16);

        // The title bar moves it 40 left and 10 up; the title bar comes along.
        session.drag(c.left + 100, c.top + 10, c.left + 60, c.top);
        DictWindowConfig moved = readConfig(qel);
        EXPECT_EQ(moved.left, c.left - 40);
        EXPECT_EQ(moved.top, c.top - 10);
        EXPECT_EQ(moved.right - moved.left, c.right - c.left) << "moving keeps the size";
        EXPECT_EQ(session.capture().crop(moved.left + 40, moved.top + 6, 120, 16), titleBar);

        // Far past the top-left corner: it stops at left 1 and top 0.
        session.drag(moved.left + 100, moved.top + 10, 2, 2);
        moved = readConfig(qel);
        EXPECT_EQ(moved.left, 1);
        EXPECT_EQ(moved.top, 0);

        // The corner sizes it: 60 narrower and 50 lower; far in, it keeps a third and a quarter.
        session.drag(moved.right - 6, moved.bottom - 6, moved.right - 66, moved.bottom - 56);
        DictWindowConfig sized = readConfig(qel);
        EXPECT_EQ(sized.right, moved.right - 60);
        EXPECT_EQ(sized.bottom, moved.bottom - 50);
        session.drag(sized.right - 6, sized.bottom - 6, 5, 5);
        sized = readConfig(qel);
        EXPECT_GT(sized.right - sized.left, w / 3);
        EXPECT_GE(sized.bottom - sized.top, h / 4);
        EXPECT_LE(sized.right - sized.left, w / 3 + 1);
        kept = sized;
        session.keys({"Escape", "alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"F12"});
        const DictWindowConfig again = readConfig(qel);
        EXPECT_EQ(again.left, kept.left);
        EXPECT_EQ(again.top, kept.top);
        EXPECT_EQ(again.right, kept.right);
        EXPECT_EQ(again.bottom, kept.bottom);
        session.keys({"Escape", "alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
}

} // namespace
} // namespace qel::test
