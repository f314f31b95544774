// Lists drawn again in their open box with new texts, as a user brings them through the editing
// loop: each row then shows its new text only. Drawn with the installed fonts; the picture files
// are made by netpbm in the test's own directory.
#include "tests/support/main_loop_fixture.h"
#include "tests/support/oracle.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace qel::test {
namespace {

class DialogRowsTest : public MainLoopTest {};

// The picture dialog of a new picture (Ctrl+N I) shows the size of a picture that has no file yet;
// a file chosen through its name item (N and the path) changes the size row in the open box to the
// file's size, which stands there alone, without the ink of the size it replaced.
TEST_F(DialogRowsTest, ThePictureDialogShowsOnlyTheSizeOfTheChosenFile) {
    if (std::system("command -v pbmmake ppmtogif ppmtobmp >/dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    struct Case {
        const char* file;
        const char* converter;
        int width, height;
        const char* golden;
    };
    const Case cases[] = {
        {"wide.gif", "ppmtogif", 80, 50, "picture_dialog_gif_chosen"},
        {"small.bmp", "ppmtobmp", 60, 40, "picture_dialog_bmp_chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = (m_user / c.file).string();
        const std::string command = "pbmmake -white " + std::to_string(c.width) + " " + std::to_string(c.height) +
                                    " | " + c.converter + " > '" + file + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        keys().key(XK_n, kModCtrl).key(XK_i).pause(kSettleMs).key(XK_n).pause(kSettleMs).text(file + "\r");
        const std::size_t chosenAt = keys().pending();
        keys().pause(kSettleMs).key(XK_Escape);
        quitAnswering(0);
        const std::size_t length = keys().pending();
        LoopShot::arm(ui->screen, keys(), LoopShot::kBoxesByKeysLeft);
        g_mainLoop.quit = false;
        runLoop();
        const auto shot = LoopShot::boxesByKeysLeft.find(length - chosenAt);
        ASSERT_NE(shot, LoopShot::boxesByKeysLeft.end()) << "the dialog was not open after the file was chosen";
        EXPECT_TRUE(matchesGolden(shot->second, c.golden, "tests/edit/golden"));
    }
}

} // namespace
} // namespace qel::test
