// F1 in the prompts of the editing loop opens the help viewer on the prompt's own page, as the
// installed help file holds it: the index mark's two words (Ctrl+K I) and the merge field (Ctrl+K
// M), the first drawn with the installed fonts.
#include "tests/support/main_loop_fixture.h"
#include "ui/help/help_viewer.h"

#include <X11/keysym.h>

namespace qel::test {
namespace {

class PromptHelpTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        installHelpViewer();
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        setCurrentKeyboard(kKbdEnglish);
    }
};

TEST_F(PromptHelpTest, F1InAMarkPromptShowsItsPage) {
    struct Case {
        const char* what;
        uint32_t key;
        int enters; // prompts answered with Enter before the one asked about
        int topic;
        const char* golden;
    };
    const Case cases[] = {
        {"the index mark's first word", XK_i, 0, 621, "help_index_first_word"},
        {"the index mark's second word", XK_i, 1, 624, nullptr},
        {"the merge field", XK_m, 0, 627, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"apple pie"});
        resetHelpViewer();
        LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
        keys().pause(kSettleMs).key(XK_k, kModCtrl).key(c.key).pause(kSettleMs);
        for (int i = 0; i < c.enters; ++i)
            keys().key(XK_Return).pause(kSettleMs);
        keys().key(XK_F1).pause(kSettleMs);
        keys().key(XK_Escape).pause(kSettleMs).key(XK_Escape);
        g_mainLoop.quit = false;
        runThenQuit();
        EXPECT_EQ(g_helpViewer.lastTopic, c.topic);
        EXPECT_EQ(g_errorState.code, kErrNone);
        EXPECT_EQ(docText(0), "apple pie") << "Esc in the prompt puts no mark";
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& viewer = LoopShot::popups.back();
        EXPECT_GE(viewer.width, kHelpBoxWidth);
        if (c.golden) {
            EXPECT_TRUE(matchesGolden(LoopShot::image->crop(viewer.x, viewer.y, viewer.width, viewer.height), c.golden,
                                      "tests/edit/golden"));
        }
    }
}

} // namespace
} // namespace qel::test
