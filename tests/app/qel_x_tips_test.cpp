// The tips window of the built program under its own Xvfb: it opens at start-up as qelx.ini says,
// its "다  음" button steps through the tips, its title bar moves it, and closing it keeps its three
// settings in qelx.ini.
#include "base/johab_literal.h"
#include "tests/support/app_test_support.h"
#include "tests/support/qel_window_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr int kTipsWidth = 510, kTipsHeight = 310;

// The program's own window-settings file, as it writes it.
void writeXIni(const QelRun& qel, const std::string& lines) {
    std::ofstream(qel.userDir() + "/qelx.ini") << kXIniHeader << "\n" << lines;
}

std::string readXIni(const QelRun& qel) {
    std::ifstream in(qel.userDir() + "/qelx.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A first set of three tips in the user directory, where the program looks first.
void writeTipSet(const QelRun& qel) {
    std::ofstream(qel.userDir() + "/tips_1.dat")
        << "#한걸음씩"_jh
        << "\n.1\nThe first tip.\n.2\nThe second tip, a longer one.\n.3\nThe third.\n";
}

// The window lies centred in the program's window. In a capture: its white panel's inside, and
// its top rows (frame, title bar, close box), which are the same whatever tip it shows.
struct TipsPlace {
    int x, y;
    PixelImage panel(const PixelImage& shot) const { return shot.crop(x + 19, y + 39, 348, 232); }
    PixelImage titleBar(const PixelImage& shot) const { return shot.crop(x, y, kTipsWidth, 28); }
};

TipsPlace placeIn(const PixelImage& shot) {
    return {(shot.width - kTipsWidth) / 2, (shot.height - kTipsHeight) / 2};
}

int darkPixels(const PixelImage& image) {
    int n = 0;
    for (uint32_t pixel : image.pixels)
        n += pixel == 0;
    return n;
}

TEST(QelTipsWindowTest, ShownAtStartSteppedByNextAndItsSettingsKeptAtClose) {
    QelRun qel;
    writeTipSet(qel);
    std::filesystem::remove(qel.userDir() + "/qelx.ini");
    PixelImage titleBar;
    {
        // No settings yet: the window opens at every start.
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        const PixelImage start = session.capture();
        ASSERT_GT(start.width, kTipsWidth);
        const TipsPlace tips = placeIn(start);
        titleBar = tips.titleBar(start);
        const PixelImage first = tips.panel(start);
        EXPECT_GT(darkPixels(first), 50) << "no tip text in the panel";
        // Three tips: each click on "다  음" shows another, the third brings back the first.
        session.click(1, tips.x + 450, tips.y + 90);
        const PixelImage second = tips.panel(session.capture());
        EXPECT_NE(second, first);
        EXPECT_GT(darkPixels(second), 50);
        session.click(1, tips.x + 450, tips.y + 90);
        const PixelImage third = tips.panel(session.capture());
        EXPECT_NE(third, first);
        EXPECT_NE(third, second);
        session.click(1, tips.x + 450, tips.y + 90);
        EXPECT_EQ(tips.panel(session.capture()), first);
        // Dragging the title bar moves the window with its tip.
        const TipsPlace moved{tips.x + 40, tips.y + 30};
        session.drag(tips.x + 200, tips.y + 10, moved.x + 200, moved.y + 10);
        const PixelImage afterMove = session.capture();
        EXPECT_EQ(moved.panel(afterMove), first);
        EXPECT_EQ(moved.titleBar(afterMove), titleBar);
        // "  끝  " closes the window, which keeps its settings; the next start shows the next set.
        session.click(1, moved.x + 450, moved.y + 42);
        EXPECT_NE(moved.titleBar(session.capture()), titleBar) << "the window is still there";
        const std::string ini = readXIni(qel);
        EXPECT_NE(ini.find("tipswhen = 0\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("tipscount = 1\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("tipslevel = 1\n"), std::string::npos) << ini;
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }

    // "Often" waits for every third start: the second one shows nothing and counts on.
    writeXIni(qel, "tipswhen = 1\ntipscount = 2\ntipslevel = 0\n");
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        const PixelImage start = session.capture();
        EXPECT_NE(placeIn(start).titleBar(start), titleBar) << "the tips window opened";
        EXPECT_NE(readXIni(qel).find("tipscount = 3\n"), std::string::npos) << readXIni(qel);
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
}

} // namespace
} // namespace qel::test

namespace qel::test {
namespace {

// A tip's picture that is a FIFO nobody writes to: the tips window opens at start-up with the tip
// and without the picture, and a message says that the picture is no regular file, where drawing
// it waited in open() for a writer before the program ever took a key.
TEST(QelTipsWindowTest, APictureThatIsAFifoIsLeftOutAtStartUp) {
    QelRun qel;
    std::ofstream(qel.userDir() + "/tips_1.dat") << "#한걸음씩"_jh
                                                 << "\n.1\nIMAGE 10 10 pipe.pcx\nThe first tip.\n";
    ASSERT_EQ(mkfifo((qel.userDir() + "/pipe.pcx").c_str(), 0600), 0);
    std::filesystem::remove(qel.userDir() + "/qelx.ini");
    QelWindowSession session(qel, {});
    ASSERT_TRUE(session.hasWindow()) << "the start waited on the FIFO";
    const PixelImage start = session.capture();
    ASSERT_GT(start.width, kTipsWidth);
    EXPECT_GT(darkPixels(placeIn(start).panel(start)), 50) << "no tip text in the panel";
    // Esc closes the message, Esc the tips window.
    session.keys({"Escape", "Escape", "alt+x"});
    ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
}

} // namespace
} // namespace qel::test
