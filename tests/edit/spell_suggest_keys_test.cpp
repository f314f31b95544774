// The suggestions of the spelling check as a user meets them through the editing loop: a word
// pasted into the text, which quick correction never saw, gets the quick-correction list's answer
// first when F8 reports it.
#include "base/install_dirs.h"
#include "lang/quick_correct.h"
#include "storage/config.h"
#include "tests/support/golden_image.h"
#include "tests/support/spell_loop_fixture.h"
#include "ui/input/input_method.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/spell_check.h"
#include "ui/toolkit/screen_colours.h"

#include <filesystem>
#include <optional>

namespace qel {
namespace {

// The suggestion grid the first time a key is due while it is shown, and the screen then.
struct GridWatch {
    static inline std::vector<std::string> items;
    static inline std::optional<PixelImage> screen;
    static inline MemoryVideo* video = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& v, ScriptedKeyboard& k) {
        items.clear();
        screen.reset();
        video = &v;
        keys = &k;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            const int ready = keys->wait(timeoutMs);
            if (ready > 0 && !screen && g_spellCheck.paneOpen && !g_spellCheck.items.empty()) {
                for (const TextCode* item : g_spellCheck.items)
                    items.push_back(
                        textToUtf8(item + 1, static_cast<std::size_t>(std::char_traits<TextCode>::length(item + 1))));
                screen = video->image();
            }
            return ready;
        };
    }
};

class SpellSuggestKeysTest : public test::SpellLoopTest {
protected:
    void SetUp() override {
        test::SpellLoopTest::SetUp();
        // The installed quick-correction list, loaded from the dictionary directory as at start-up.
        std::filesystem::create_symlink(std::filesystem::path(QEL_INSTALL_DIR) / "lib" / kQcorrFileName,
                                        m_dict / kQcorrFileName);
        g_config.set(cfg::kQuickCorrection, 1);
        syncQcorrSettings();
        ASSERT_EQ(loadQcorrDic(), 0);
        setCurrentKeyboard(kKbdEnglish);
        settleScreenColours();
        GridWatch::arm(ui->screen, keys());
    }
};

// 통채로 pasted from another program stays as it came; F8 over the whole text reports it with 통째로
// first on the screen, and its digit puts 통째로 in place.
TEST_F(SpellSuggestKeysTest, APastedWordGetsTheQuickCorrectionFirst) {
    keys().selectionReady(utf8ToText("통채로")).pause(kSettleMs);
    keys().key(XK_F8).pause(kSettleMs).key(XK_Down).key(XK_Return).pause(kSettleMs); // the whole text
    keys().key(XK_1).pause(kSettleMs);
    keys().key(XK_Return).pause(kSettleMs); // the end message
    quitAnswering(1);
    runLoop();
    ASSERT_TRUE(GridWatch::screen.has_value()) << "no suggestion was shown";
    ASSERT_FALSE(GridWatch::items.empty());
    EXPECT_EQ(GridWatch::items[0], "통째로") << ::testing::PrintToString(GridWatch::items);
    EXPECT_TRUE(test::matchesGolden(*GridWatch::screen, "spell_quick_correction_first", "tests/edit/golden"));
    EXPECT_EQ(docUtf8(), "통째로");
}

} // namespace
} // namespace qel
