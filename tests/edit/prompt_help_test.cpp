// F1 in the prompts of the editing loop opens the help viewer on the prompt's own page, as the
// installed help file holds it: the index mark's two words (Ctrl+K I) and the merge field (Ctrl+K
// M), the first drawn with the installed fonts, each field of the auto-save form, and the find,
// replace and paragraph shape dialogs.
#include "storage/config.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/help/help_viewer.h"
#include "ui/menus/menu_bar.h"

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

    // Enter past `enters` fields of the open prompt or dialog, F1, then Esc out of the help and of
    // the dialog; the loop runs the script and quits, with no error left.
    void pressF1AfterEnters(int enters) {
        for (int i = 0; i < enters; ++i)
            keys().key(XK_Return).pause(kSettleMs);
        keys().key(XK_F1).pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
        g_mainLoop.quit = false;
        runThenQuit();
        EXPECT_EQ(g_errorState.code, kErrNone);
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
        pressF1AfterEnters(c.enters);
        EXPECT_EQ(g_helpViewer.lastTopic, c.topic);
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

// F1 in the find dialog (Ctrl+Q F), in both strings of the replace dialog (Ctrl+Q A) and in the
// paragraph shape dialog (Alt+T) shows the dialog's own page, where it showed the contents; the
// find dialog's page as the user sees it.
TEST_F(PromptHelpTest, F1InTheFindReplaceAndParagraphDialogsShowsTheirPages) {
    const struct {
        const char* what;
        uint32_t key;
        unsigned modifiers;
        uint32_t second; // 0: none
        int enters;      // fields passed with Enter before F1
        int topic;
        const char* golden;
    } cases[] = {
        {"찾기", XK_q, kModCtrl, XK_f, 0, 423, "help_find_string"},
        {"바꾸기, the string to find", XK_q, kModCtrl, XK_a, 0, 428, nullptr},
        {"바꾸기, the new string", XK_q, kModCtrl, XK_a, 1, 428, nullptr},
        {"문단 모양", XK_t, kModAlt, 0, 0, 569, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"apple pie"});
        resetHelpViewer();
        LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
        keys().pause(kSettleMs).key(c.key, c.modifiers);
        if (c.second)
            keys().key(c.second);
        keys().pause(kSettleMs);
        pressF1AfterEnters(c.enters);
        EXPECT_EQ(g_helpViewer.lastTopic, c.topic);
        EXPECT_EQ(docText(0), "apple pie") << "Esc in the dialog changes nothing";
        if (c.golden) {
            ASSERT_TRUE(LoopShot::image.has_value());
            ASSERT_FALSE(LoopShot::popups.empty());
            const PopupEntry& viewer = LoopShot::popups.back();
            EXPECT_TRUE(matchesGolden(LoopShot::image->crop(viewer.x, viewer.y, viewer.width, viewer.height), c.golden,
                                      "tests/edit/golden"));
        }
    }
}

// The auto-save form (F10, the options menu, "저장", "자동저장") gives each of its two fields its own
// page: the seconds after the last key and the minutes between saves.
TEST_F(PromptHelpTest, F1InEachAutoSaveFieldShowsThatFieldsPage) {
    const struct {
        int enters; // fields passed with Enter before F1
        int topic;
    } cases[] = {{0, 648}, {1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        installDoc({"apple pie"});
        resetHelpViewer();
        g_config.set(cfg::kAutoSaveIdleSeconds, 0);
        g_menuBar.menus[9].current = 0;
        g_menuBar.subMenus[static_cast<std::size_t>(findSubMenu(9, 3))].current = 0;
        keys().pause(kSettleMs).key(XK_F10).key(XK_0).key(XK_Home);
        keys().key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return).key(XK_Return).pause(kSettleMs);
        pressF1AfterEnters(c.enters);
        EXPECT_EQ(g_helpViewer.lastTopic, c.topic);
        EXPECT_EQ(g_config.get(cfg::kAutoSaveIdleSeconds), 0) << "Esc in the form stores nothing";
    }
}

} // namespace
} // namespace qel::test
