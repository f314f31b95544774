// The tips window as start-up and the menu open it: the start rhythm of its settings, its keys and
// buttons, its errors and pictures, and its look on the memory screen.
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "gfx/key_code.h"
#include "render/fonts/font_manager.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/lang/tips_window.h"

#include <fstream>
#include <map>

namespace qel::test {
namespace {

using namespace qel::literals;

// Stands in for the settings file and outlives newRun, so a test can start the program several
// times over the same settings. The transparent comparison lets find take a string_view without
// making a string.
std::map<std::string, std::string, std::less<>> g_tipsIni;

// A missing key returns false and leaves value untouched, which is how the window comes to use its
// defaults.
bool getTipsIni(std::string_view key, std::string& value) {
    auto it = g_tipsIni.find(key);
    if (it == g_tipsIni.end())
        return false;
    value = it->second;
    return true;
}

bool setTipsIni(std::string_view key, std::string_view value) {
    g_tipsIni[std::string(key)] = std::string(value);
    return true;
}

// Tip i (from 1) of a set reads "tip <i> of set <n>".
std::string tipSet(int set, int count, const std::string& extra = "") {
    // A set starts with this header line, and a line holding just a dot opens each tip. The loader
    // refuses a file that lacks either.
    std::string text = std::string("#한걸음씩"_jh) + "\n";
    for (int i = 1; i <= count; ++i)
        text += ".\ntip " + std::to_string(i) + " of set " + std::to_string(set) + "\n" + (i == 1 ? extra : "");
    return text;
}

class TipsWindowTest : public ToolkitTest {
protected:
    // The directory table must point into the private directory, and the tip files must exist,
    // before a test opens the window. The settings are emptied so that each test begins as a first
    // start.
    void SetUp() override {
        ToolkitTest::SetUp();
        m_dir = makePrivateDir("tips");
        g_dirTable.dirs[kDirUser] = m_dir + "/user/";
        g_dirTable.dirs[kDirDict] = m_dir + "/dict/";
        std::filesystem::create_directories(m_dir + "/user");
        std::filesystem::create_directories(m_dir + "/dict");
        for (int set = 0; set < kTipSetCount; ++set)
            write("dict/" + tipsFileName(set), tipSet(set, 4));
        g_tipsIni.clear();
        newRun();
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        removePrivateDir(m_dir);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk when write
    // returns. An existing file is replaced, which lets tests swap a set written by SetUp.
    void write(const std::string& name, const std::string& bytes) { std::ofstream(m_dir + "/" + name) << bytes; }
    // A new start of the program: the window's state is gone, the settings stay.
    void newRun() {
        // The hooks go in after the reset, so they are in place whatever the reset clears.
        resetTipsState();
        setTipsSettingsHooks(TipsSettingsHooks{getTipsIni, setTipsIni});
    }

    std::string m_dir;
};

TEST_F(TipsWindowTest, StartRhythmOfEachSetting) {
    struct Case {
        const char* when;
        const char* shownAt; // one character per start: '+' shown
    };
    // Settings 1 and 2 show the window on starts 3 and 6, and 3 keeps it away. An unknown number
    // or a non-number behaves like 0, shown at each start.
    for (const Case& c : {Case{"0", "++++++"}, Case{"1", "--+--+"}, Case{"2", "--+--+"}, Case{"3", "------"},
                          Case{"9", "++++++"}, Case{"x", "++++++"}}) {
        g_tipsIni = {{"tipswhen", c.when}};
        std::string shown;
        for (int start = 1; start <= 6; ++start) {
            newRun();
            // Queued before the call because showTips does not return until the window is closed.
            // On a start that shows nothing the Escape is left over, and the clear below keeps it
            // from reaching the next round.
            press(XK_Escape);
            shown += showTips(false) ? '+' : '-';
            if (std::string(c.when) == "1" || std::string(c.when) == "2") {
                // The counter holds the number of the coming start within a group of three. It is
                // missing at first and counts as 1, so after starts 1, 2 and 3 it reads 2, 3 and
                // 1.
                EXPECT_EQ(g_tipsIni["tipscount"], std::to_string(start % 3 == 0 ? 1 : start % 3 + 1))
                    << c.when << " start " << start;
            }
            keys().clear();
        }
        EXPECT_EQ(shown, c.shownAt) << "tipswhen " << c.when;
        EXPECT_EQ(openPopupCount(), 0);
    }
}

TEST_F(TipsWindowTest, ClosingAdvancesTheSetAndOutOfRangeValuesTakeDefaults) {
    struct Case {
        const char* level;
        const char* count;
        int shownSet;
        const char* nextLevel;
    };
    // Closing saves the following set, and 2 wraps round to 0. Levels 3 and -1 are out of range
    // and fall back to set 0, so 1 is saved. The tipswhen setting is not given here, and its
    // default 0 is written as well.
    for (const Case& c :
         {Case{"2", "1", 2, "0"}, Case{"0", "1", 0, "1"}, Case{"3", "129", 0, "1"}, Case{"-1", "", 0, "1"}}) {
        g_tipsIni = {{"tipslevel", c.level}, {"tipscount", c.count}};
        newRun();
        press(XK_Escape);
        EXPECT_EQ(showTips(true), 1);
        EXPECT_EQ(g_tips.set, c.shownSet) << c.level;
        EXPECT_EQ(g_tipsIni["tipslevel"], c.nextLevel) << c.level;
        EXPECT_EQ(g_tipsIni["tipswhen"], "0");
    }
}

TEST_F(TipsWindowTest, KeysAndButtonsStepThroughTheTips) {
    // The window is 510 by 310 and centred on the screen. The clicks are offsets from its corner,
    // so a change to its size or button places must be followed here.
    const Rect dlg{(kTestScreenWidth - 510) / 2, (kTestScreenHeight - 310) / 2, 510, 310};
    // Of four tips: Home, then Previous shows the last (3); two presses of "다  음" go on to 0
    // and 1; "  끝  " closes. Pauses keep the presses single clicks.
    press(XK_Home);
    // Home comes first to give a known starting tip, so that this step back has to wrap from the
    // first tip to the last.
    press(XK_Prior);
    keys().pause(10000).click(dlg.x + 450, dlg.y + 90);
    keys().pause(10000).click(dlg.x + 450, dlg.y + 90);
    keys().pause(10000).click(dlg.x + 450, dlg.y + 42);
    EXPECT_EQ(showTips(true), 1);
    EXPECT_EQ(g_tips.current, 1);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(TipsWindowTest, UnreadableSetsGiveError199AndNoWindow) {
    struct Case {
        const char* what;
        const char* bytes; // null: no file
    };
    // Kept in a named string because the case below holds only a pointer to its characters.
    const std::string headerOnly = std::string("#한걸음씩"_jh) + "\ntext without a tip line\n";
    for (const Case& c :
         {Case{"missing", nullptr}, Case{"header only", headerOnly.c_str()}, Case{"no header", ".\ntip\n"}}) {
        // SetUp wrote a good file here, so it is removed first. Each round must complain about
        // tips_1.dat again, so a failed opening must not move on to the next set.
        std::filesystem::remove(m_dir + "/dict/tips_1.dat");
        if (c.bytes)
            write("dict/tips_1.dat", c.bytes);
        newRun();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(showTips(true), 0) << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qel: tips_1.dat 파일을 읽을 수 없습니다.\n") << c.what;
        EXPECT_EQ(openPopupCount(), 0);
    }
}

TEST_F(TipsWindowTest, PicturesAreOnlyPlainNamesFromTheKnownDirectories) {
    // This file really exists one level above the tips, so the empty result for ../x.pcx comes
    // from refusing the path and not from a missing file.
    write("x.pcx", "outside");
    write("dict/near.pcx", "beside");
    TipsFile tips;
    ASSERT_TRUE(loadTipsFile(0, tips));
    struct Case {
        const char* line;
        std::string found;
    };
    for (const Case& c : {Case{"IMAGE 1 2 ../x.pcx", ""}, Case{"IMAGE 1 2 /etc/x", ""},
                          Case{"IMAGE 1 2 NEAR.PCX", m_dir + "/dict/near.pcx"}, Case{"IMAGE 1 2 gone.pcx", ""}}) {
        TipImage image;
        // Parsing accepts the line even with a path in the name; the refusal belongs to
        // findTipImage. NEAR.PCX also shows that an upper-case name finds the lower-case file.
        ASSERT_TRUE(parseTipImage(c.line, image)) << c.line;
        EXPECT_EQ(findTipImage(tips, image.name), c.found) << c.line;
    }
    TipImage image;
    // The keyword must match as a whole word, and the position must be a number.
    EXPECT_FALSE(parseTipImage("IMAGES 1 2 a.pcx", image));
    EXPECT_FALSE(parseTipImage("IMAGE x 2 a.pcx", image));
}

TEST_F(TipsWindowTest, WindowShowsTheTipTextAndPictureInItsPanel) {
    // The tip face is looked up by name among the installed fonts.
    useInstalledFonts();
    // Stored in lower case while the tip below names it in capitals, so the picture appears only
    // if the lookup handles the difference.
    std::filesystem::copy_file(QEL_INSTALL_DIR "/lib/step.pcx", m_dir + "/dict/step.pcx");
    write("dict/tips_1.dat", std::string("#한걸음씩"_jh) + "\n.\n" +
                                 "Tips wrap at the right edge of the white panel, line by line, and a picture "
                                 "stands where its line says.\n" +
                                 "IMAGE 40 110 STEP.PCX\n" +
                                 "한글 줄도 나뉩니다: 글자 사이의 빈칸에서 줄이 바뀝니다."_jh + "\n");
    IdleBoxShot shot;
    // Armed before showTips runs, because the window is already closed by the time the shot is
    // compared.
    shot.arm(screen(), keys());
    keys().pause(10000);
    press(XK_Escape);
    EXPECT_EQ(showTips(true), 1);
    // The shot is cut to what changed: anything of the tip drawn outside the window widens it.
    EXPECT_TRUE(shot.matches("tips_window", "tests/ui/golden"));
    EXPECT_EQ(openPopupCount(), 0);
}

} // namespace
} // namespace qel::test
