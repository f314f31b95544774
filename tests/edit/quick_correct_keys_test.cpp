// Quick correction as a user meets it: words typed through the editing loop and corrected from the
// installed dictionary as they end, the list of pairs opened with Shift+F8 (a pair added with Ins
// corrects at once), the options switched from the Tools menu, and the list on the screen.
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "lang/quick_correct.h"
#include "storage/config.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/stalling_fifo.h"
#include "tests/support/subprocess.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/menus/menu_choice.h"
#include "ui/screen/mode_answers.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace qel {
namespace {

using test::LoopShot;

class QuickCorrectKeysTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
        g_config.set(cfg::kQuickCorrection, 1);
        syncQcorrSettings();
        ASSERT_EQ(loadQcorrDic(), 0);
        ASSERT_GT(getQcorrCount(), 0) << "the installed qcorrect.dic";
    }
    // Types the keys into an empty document through the keyboard and quits.
    void typeInto(int keyboard, std::string_view typed) {
        installLines({""});
        setCurrentKeyboard(keyboard);
        keys().text(typed);
        quitAnswering(1);
        runLoop();
    }
};

// Each case types its keys (2-set Hangul or English) into an empty document.
TEST_F(QuickCorrectKeysTest, WordsAreCorrectedAsTheyEnd) {
    const struct {
        const char* what;
        int keyboard;
        const char* keys;
        const char* text;
    } cases[] = {
        {"a wrong word and a comma", kKbdHangul2, "aucdlf, ", "며칠, "},
        {"a two-word entry", kKbdHangul2, "gkftn dlTek ", "할 수 있다 "},
        {"a first word unlike the entry's", kKbdHangul2, "rkftn dlTek ", "갈수 있다 "},
        {"a stem keeps its ending", kKbdHangul2, "ehlTek ", "됐다 "},
        {"a particle follows the right text", kKbdHangul2, "zpdlrdmf ", "케이크를 "},
        {"a particle after a final consonant", kKbdHangul2, "fhqhxmfmf ", "로봇을 "},
        {"a suffix rule", kKbdHangul2, "gkduTdmqslek ", "하였습니다 "},
        {"a Latin word and a digit", kKbdEnglish, "teh1 ", "the1 "},
        {"a Latin word and a full stop", kKbdEnglish, "teh. adn ", "the. and "},
        {"capitals stay", kKbdEnglish, "TEH Teh ", "TEH Teh "},
        {"a word not listed", kKbdEnglish, "tea ", "tea "},
        {"only a blank corrects", kKbdEnglish, "teh,", "teh,"},
    };
    for (const auto& c : cases) {
        typeInto(c.keyboard, c.keys);
        EXPECT_EQ(docUtf8(), c.text) << c.what;
    }
}

// With automatic Hangul/English switching on and the English keyboard current: a Korean word typed
// on it is retyped in Hangul as a whole; the keys of a Korean noun at the end of a Latin word become
// that noun through the semi dictionary, by the 2-set or the 3-set keys as the configured keyboards
// say, and the keyboard turns to Hangul. A word in capitals stays, and so do keys that end an
// English word; keys the semi dictionary holds as the whole word stay when the switching itself
// does not act (its pair without a Hangul keyboard), while their tail after a Latin word changes.
TEST_F(QuickCorrectKeysTest, KeysTypedOnTheEnglishLayoutBecomeHangul) {
    g_config.set(cfg::kAutoHangulEnglish, 1);
    syncQcorrSettings();
    const struct {
        const char* what;
        std::array<int, 4> slots; // pair A, then pair B
        const char* keys;
        const char* text;
        int keyboard; // current afterwards
    } cases[] = {
        {"a Korean word", {kKbdHangul2, kKbdEnglish, kKbdHangul2, kKbdEnglish}, "dkssud ", "안녕 ", kKbdHangul2},
        {"a noun after a Latin word",
         {kKbdHangul2, kKbdEnglish, kKbdHangul2, kKbdEnglish},
         "linuxdkssud ",
         "linux안녕 ",
         kKbdHangul2},
        {"3-set keys", {kKbdHangul3, kKbdEnglish, kKbdHangul3, kKbdEnglish}, "linuxjfshea ", "linux안녕 ", kKbdHangul3},
        {"capitals", {kKbdHangul2, kKbdEnglish, kKbdHangul2, kKbdEnglish}, "LINUXDKSSUD ", "LINUXDKSSUD ", kKbdEnglish},
        {"an English word", {kKbdHangul2, kKbdEnglish, kKbdHangul2, kKbdEnglish}, "network ", "network ", kKbdEnglish},
        {"a whole word", {kKbdEnglish, kKbdHiragana, kKbdHangul2, kKbdEnglish}, "dkssud ", "dkssud ", kKbdEnglish},
        {"its tail", {kKbdEnglish, kKbdHiragana, kKbdHangul2, kKbdEnglish}, "linuxdkssud ", "linux안녕 ", kKbdHangul2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot = 0; slot < 4; ++slot)
            setKeyboardSlot(slot, c.slots[static_cast<std::size_t>(slot)]);
        typeInto(kKbdEnglish, c.keys);
        EXPECT_EQ(docUtf8(), c.text);
        EXPECT_EQ(currentKeyboard(), c.keyboard);
    }
}

// Alt+= right after a word retypes its keys on the other keyboard of the pair, even with the
// automatic switching off, and the keyboard turns with it, each time; text after the word stays.
TEST_F(QuickCorrectKeysTest, AltEqualsRetypesTheLastWordOnTheOtherKeyboard) {
    g_config.set(cfg::kAutoHangulEnglish, 0);
    syncQcorrSettings();
    for (int slot = 0; slot < 4; ++slot)
        setKeyboardSlot(slot, slot % 2 == 0 ? kKbdHangul2 : kKbdEnglish);
    const struct {
        const char* what;
        const char* before; // the document's text, the cursor at its start
        const char* text;
    } cases[] = {
        {"before other text", " xyz", "안녕 안녕 xyz"},
        {"into an empty document", "", "안녕 안녕"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyInputHooks hooks = g_keyInput.hooks; // each case is a fresh start of the program
        resetKeyInput();
        setKeyInputHooks(hooks);
        installLines({c.before});
        setCurrentKeyboard(kKbdEnglish);
        keys().text("dkssud").pause(kSettleMs).key(XK_equal, kModAlt).pause(kSettleMs).text(" ");
        keys()
            .key(XK_space, kModShift)
            .pause(kSettleMs)
            .text("dkssud")
            .pause(kSettleMs)
            .key(XK_equal, kModAlt)
            .pause(kSettleMs);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.text);
        EXPECT_EQ(currentKeyboard(), kKbdHangul2);
    }
}

// The Tools menu switches quick correction off and on again (its check mark follows); typing then
// corrects nothing, and the beep rings with each correction while it is on.
TEST_F(QuickCorrectKeysTest, TheMenuSwitchesTheOptions) {
    const struct {
        int sub;
        bool quickCorrection;
        bool beep;
        const char* text;
        int bells;
    } steps[] = {
        {2, false, false, "teh ", 0},
        {2, true, false, "the ", 0},
        {1, true, true, "the ", 1},
    };
    for (const auto& s : steps) {
        g_menuChoice = MenuChoice{8, 1, s.sub};
        runQcorrMenu(s.sub);
        EXPECT_EQ(getQcorrOption(0) != 0, s.quickCorrection);
        EXPECT_EQ(getQcorrOption(1) != 0, s.beep);
        EXPECT_EQ(getOptionChecked(8, 1, 2), s.quickCorrection ? 1 : 0);
        const int bells = ui->screen.bellCount();
        typeInto(kKbdEnglish, "teh ");
        EXPECT_EQ(docUtf8(), s.text);
        EXPECT_EQ(ui->screen.bellCount() - bells, s.bells);
    }
}

// Shift+F8 opens the list; Ins asks a new pair, which corrects the next word typed; Del removes it
// again. The dictionary changed is saved at exit and read back.
TEST_F(QuickCorrectKeysTest, TheListAddsAndDeletesPairs) {
    const int before = getQcorrCount();
    installLines({""});
    setCurrentKeyboard(kKbdEnglish);
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_Insert).pause(kSettleMs);
    // Each question starts with the current pair's text selected: typing replaces it.
    keys().text("wrod\r").pause(kSettleMs).text("word\r").pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).text("wrod ");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "word ");
    EXPECT_EQ(getQcorrCount(), before + 1);
    EXPECT_TRUE(g_qcorr.changed);

    // The list starts on the pair applied last: Del removes it.
    installLines({""});
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_Delete).pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).text("wrod ");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "wrod ");
    EXPECT_EQ(getQcorrCount(), before);
}

// Enter on a pair leaves the list open: the Del after it still removes the pair.
TEST_F(QuickCorrectKeysTest, EnterKeepsTheListOpen) {
    const int before = getQcorrCount();
    installLines({""});
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
    keys().key(XK_Delete).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(getQcorrCount(), before - 1);
}

// F2 finds a pair by the start of its wrong text (Del then removes that one); a text no pair starts
// with gives the notice and leaves the list where it was.
TEST_F(QuickCorrectKeysTest, F2FindsAPair) {
    std::vector<std::string>& notices = watchNotices();
    const int before = getQcorrCount();
    installLines({""});
    setCurrentKeyboard(kKbdEnglish);
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_F2).pause(kSettleMs).text("zz\r").pause(kSettleMs);
    keys().key(XK_Escape).pause(kSettleMs).key(XK_F2).pause(kSettleMs).text("te\r").pause(kSettleMs);
    keys().key(XK_Delete).pause(kSettleMs).key(XK_Escape).pause(kSettleMs).text("teh adn ");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "teh and ");
    EXPECT_EQ(getQcorrCount(), before - 1);
    EXPECT_EQ(notices, std::vector<std::string>{"찾는 문자열이 없습니다."});
}

// The list over the text: its title with the count, the pairs in two columns, the key help; and the
// box that edits a pair.
TEST_F(QuickCorrectKeysTest, TheListOnTheScreen) {
    installLines({""});
    redrawScreen();
    keys().key(XK_F8, kModShift);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Down).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "qcorr_list", "tests/edit/golden"));

    // "+" edits the current pair in the pair box, its texts to start from.
    installLines({""});
    redrawScreen();
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_Down).pause(kSettleMs).text("+");
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "qcorr_pair_box", "tests/edit/golden"));
}

// Alt+S writes the pairs to a ".QCR" file in Johab (read back by iconv); Alt+O reads a file of
// pairs and says how many it added and refused.
TEST_F(QuickCorrectKeysTest, TheListExchangesQcrFiles) {
    const std::string exported = m_user.string() + "/pairs.qcr";
    const std::string imported = m_user.string() + "/more.qcr";
    std::ofstream(imported) << "wrod|word\r\nbad.|x\nno bar\nadn|and\n";
    std::vector<std::string>& notices = watchNotices();
    installLines({""});
    setCurrentKeyboard(kKbdEnglish);
    keys().key(XK_F8, kModShift).pause(kSettleMs).key(XK_s, kModAlt).pause(kSettleMs);
    keys().text(exported + "\r").pause(kSettleMs);
    // The file dialog opens on its list; Alt+O turns to its name field.
    keys().key(XK_o, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs);
    keys().text(imported + "\r").pause(kSettleMs).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).text("wrod ");
    quitAnswering(1);
    runLoop();
    EXPECT_TRUE(std::filesystem::exists(exported));
    EXPECT_EQ(docUtf8(), "word ");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "올린 쌍/못 올린 쌍 : 2/1");
    const test::ProgramResult utf8 = test::runProgram({"iconv", "-f", "JOHAB", "-t", "UTF-8", exported});
    ASSERT_EQ(utf8.exitCode, 0);
    EXPECT_NE(utf8.output.find("몇일|며칠\r\n"), std::string::npos) << utf8.output;
    EXPECT_NE(utf8.output.find("-읍니다|-습니다\r\n"), std::string::npos) << utf8.output;
}

// Alt+O in the list with a name that is no list of pairs it can take: a FIFO nobody writes to, a
// link to /dev/zero and a sparse file of 2 GB, far more than the 65,535 pairs the dictionary can
// hold come from. Each is refused at once with a message naming it, where the reading waited for a
// writer or read until memory ran out, and the pairs stay as they were.
TEST_F(QuickCorrectKeysTest, AQcrNameThatIsNoListItCanTakeIsRefused) {
    const std::filesystem::path dir = m_user / "a folder whose name makes every path in it too long to show whole";
    std::filesystem::create_directory(dir);
    test::StallingFifo pipe((dir / "pipe.qcr").string());
    ASSERT_TRUE(pipe.made());
    std::filesystem::create_symlink("/dev/zero", dir / "zero.qcr");
    std::ofstream(dir / "huge.qcr").close();
    std::filesystem::resize_file(dir / "huge.qcr", std::uintmax_t{2} << 30);
    const int pairs = getQcorrCount();
    const struct {
        const char* name;
        const char* notice;
    } cases[] = {
        {"pipe.qcr", "pipe.qcr 는 일반 파일이 아닙니다."},
        {"zero.qcr", "zero.qcr 는 일반 파일이 아닙니다."},
        {"huge.qcr", "huge.qcr 는 너무 큰 파일입니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string>& notices = watchNotices();
        installLines({""});
        keys().key(XK_F8, kModShift).pause(kSettleMs);
        keys().key(XK_o, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs);
        keys().text((dir / c.name).string() + "\r").pause(kSettleMs).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(getQcorrCount(), pairs);
    }
    EXPECT_FALSE(pipe.released()) << "the import waited on the FIFO";
}

} // namespace
} // namespace qel
