// The window settings: reading "qelx.ini" by the file rules, writing it safely, the -g geometry
// and the placement of the window on displays of other sizes.
#include <gtest/gtest.h>

#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "ui/x11/x_settings.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

// Names that start with a dot are left out, which drops the entries for the directory itself and
// its parent. The result is sorted because readdir gives no fixed order. A directory that cannot
// be opened yields an empty list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works in a private directory of its own, so the qelx.ini written by one cannot be read
// by another.
class XSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = qel::test::makePrivateDir("xini");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { qel::test::removePrivateDir(m_dir); }
    // Binary mode keeps carriage returns and two-byte characters exactly as the test spells them.
    void writeIni(const std::string& text) {
        std::ofstream out(m_dir + "/qelx.ini", std::ios::binary);
        out << text;
    }
    std::string readIni() {
        std::ifstream in(m_dir + "/qelx.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A known key without a value is found and gives an empty string, while an unknown key makes
    // the lookup return false. This helper therefore fails the test when the key itself is not
    // known.
    std::string value(const char* key) {
        std::string out;
        EXPECT_TRUE(getXIniValue(key, out));
        return out;
    }
    std::string m_dir;
};

TEST_F(XSettingsTest, ReadsValuesByTheFileRules) {
    writeIni("; QEL/X Configuration V1.00\r\n"
             "width=1000\n"
             "height 700\n"         // no '=': empty
             " x = 5\n"             // indented: not a key line
             "y =  17  ; comment\n" // comment blanked, trailing blanks kept
             "faxphone = 0123456789012345678901234\n"
             "faxmailer = nope\n" // a longer key is not faxmail
             "faxmail\t= a@b\r\n"
             "tipswhen = \xB0\x3B"
             "b\n"); // a ';' inside a two-byte character is no comment
    loadXSettings(m_dir);
    EXPECT_EQ(value("width"), "1000");
    EXPECT_EQ(value("height"), "");
    EXPECT_EQ(value("x"), "");
    // The comment is overwritten with blanks rather than cut off: two blanks before it and the
    // nine characters of "; comment" make eleven.
    EXPECT_EQ(value("y"), "17" + std::string(11, ' '));
    // The file gives 25 digits and the value keeps the first 19.
    EXPECT_EQ(value("faxphone"), "0123456789012345678");
    // The carriage return before the line end turns into a blank, and the tab between the key and
    // '=' does not hide the key.
    EXPECT_EQ(value("faxmail"), "a@b ");
    EXPECT_EQ(value("tipswhen"), "\xB0\x3B"
                                 "b");
    // Without both sizes the window takes the default size.
    EXPECT_EQ(g_xSettings.width, 900);
    EXPECT_EQ(g_xSettings.height, 636);
    EXPECT_EQ(g_xSettings.wmCompatible, 1);
    std::string out;
    EXPECT_FALSE(getXIniValue("colour", out));
}

TEST_F(XSettingsTest, GeometryFromTheFileIsKeptAtLeastTheMinimum) {
    // The width of 200 is raised to 300 while the height of 800 stays. The negative x is kept,
    // since it is a valid position, and faxcmd = 0 turns wmCompatible off.
    writeIni("; QEL/X Configuration V1.00\nx = -30\ny = 40\nwidth = 200\nheight = 800\nfaxcmd = 0\n");
    loadXSettings(m_dir);
    EXPECT_EQ(g_xSettings.x, -30);
    EXPECT_EQ(g_xSettings.y, 40);
    EXPECT_EQ(g_xSettings.width, 300);
    EXPECT_EQ(g_xSettings.height, 800);
    EXPECT_EQ(g_xSettings.wmCompatible, 0);
}

// A size past what the record holds is cut to its largest: never wrapped to a negative or tiny
// window, however many digits it has.
TEST_F(XSettingsTest, ASizeTooLargeIsCutNotWrapped) {
    // The values go past 16, 32 and 64 bits in turn, so a wrap at any of those widths would show.
    // The negative one ends at the minimum width of 300.
    const struct {
        const char* width;
        int expected;
    } cases[] = {
        {"40000", 32767},
        {"22222222", 32767},
        {"99999999999999999999", 32767},
        {"-99999999999999999999", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Cut to 16 bits, a height of 70000 would wrap to 4464. The expected 32767 tells a clamp
        // from a wrap.
        writeIni(std::string("; QEL/X Configuration V1.00\nwidth = ") + c.width + "\nheight = 70000\n");
        loadXSettings(m_dir);
        EXPECT_EQ(g_xSettings.width, c.expected);
        EXPECT_EQ(g_xSettings.height, 32767);
    }
}

TEST_F(XSettingsTest, AForeignOrMissingFileLeavesEverythingEmpty) {
    // The header differs only in its version, and that is enough for the whole file to be ignored,
    // including its valid sizes.
    writeIni("; QEL/X Configuration V1.01\nwidth = 1000\nheight = 700\n");
    loadXSettings(m_dir);
    EXPECT_EQ(value("width"), "");
    EXPECT_EQ(g_xSettings.width, 900);
    std::remove((m_dir + "/qelx.ini").c_str());
    // The value is put in memory after the file is gone, so that readXIni has something to clear.
    // Without it the check for an empty faxfmt would pass even if nothing had been reset.
    setXIniValue("faxfmt", "x");
    readXIni();
    EXPECT_EQ(value("faxfmt"), "");
    EXPECT_EQ(g_errorState.code, kErrNone); // a missing file is no error to report
}

TEST_F(XSettingsTest, WithoutADirectoryTheUserDirectoryOfTheTableIsUsed) {
    writeIni("; QEL/X Configuration V1.00\nwidth = 1000\nheight = 700\n");
    g_dirTable.dirs[kDirUser] = m_dir + "/";
    // An empty argument selects the user directory of the table, and userDir then holds that entry
    // with its trailing slash.
    loadXSettings("");
    EXPECT_EQ(g_xSettings.userDir, m_dir + "/");
    EXPECT_EQ(g_xSettings.width, 1000);
}

TEST_F(XSettingsTest, SavingWritesEveryKeyAndReadsBack) {
    // There is no file yet, so the load supplies the default size that the saved text contains.
    loadXSettings(m_dir);
    g_xSettings.x = -4;
    g_xSettings.y = 12;
    // The call succeeds although the text is too long. It keeps the first 19 characters, ending at
    // "longe".
    EXPECT_TRUE(setXIniValue("tipscount", "this value is longer than nineteen"));
    ASSERT_TRUE(saveXSettings());
    EXPECT_EQ(readIni(), "; QEL/X Configuration V1.00\n"
                         "x = -4\ny = 12\nwidth = 900\nheight = 636\nfaxcmd = \nfaxphone = \nfaxmail = \nfaxetc = \n"
                         "faxfmt = \ntipswhen = \ntipscount = this value is longe\ntipslevel = \n");
    // The reset empties the settings in memory, so the values checked below can only have come
    // from the file.
    resetXSettings();
    loadXSettings(m_dir);
    EXPECT_EQ(g_xSettings.x, -4);
    EXPECT_EQ(g_xSettings.width, 900);
    EXPECT_EQ(value("tipscount"), "this value is longe");
}

TEST_F(XSettingsTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    writeIni("; QEL/X Configuration V1.00\nwidth = 1000\nheight = 700\n");
    loadXSettings(m_dir);
    g_xSettings.width = 1200;
    // A file size limit makes the write of the temporary fail part-way, as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // The 28-byte header fits under 40 bytes but the complete text does not, so the write begins
    // and then fails. Only the soft limit is lowered, which lets the test raise it again.
    tiny.rlim_cur = 40;
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error instead,
    // and that is the path under test.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool saved = saveXSettings();
    // The limit and the handler are restored before anything is checked, because output from a
    // failing check could run into the limit too.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(g_errorState.code, 0);
    EXPECT_EQ(readIni(), "; QEL/X Configuration V1.00\nwidth = 1000\nheight = 700\n");
    EXPECT_EQ(filesIn(m_dir), std::vector<std::string>{"qelx.ini"});
}

TEST_F(XSettingsTest, AFailedRenameLeavesNoTemporary) {
    std::string blocker = m_dir + "/qelx.ini";
    // A directory that is not empty stands where the settings file belongs. The temporary can be
    // written, but the rename onto that name must fail.
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((blocker + "/keep").c_str(), 0700), 0);
    loadXSettings(m_dir);
    EXPECT_FALSE(saveXSettings());
    EXPECT_EQ(g_errorState.code, ErrnoCodeMap[EISDIR]); // rename over a directory, through the map
    EXPECT_EQ(filesIn(m_dir), std::vector<std::string>{"qelx.ini"});
    // The inner directory goes first, since rmdir removes only empty ones.
    rmdir((blocker + "/keep").c_str());
    rmdir(blocker.c_str());
}

// For refused text the expected numbers are those set before the call, which proves that a bad
// option changes nothing, not even the parts that were readable.
struct GeometryCase {
    const char* text;
    bool accepted;
    int x, y, width, height;
};

TEST_F(XSettingsTest, GeometryOption) {
    const GeometryCase cases[] = {
        {"800x600+10-20", true, 10, -20, 800, 600}, {"1000x700", true, 7, 7, 1000, 700}, // position unchanged
        {"200x600", false, 7, 7, 900, 636},         {"800x600+1", false, 7, 7, 900, 636},
        {"800x600+1+2+3", false, 7, 7, 900, 636},   {"800y600", false, 7, 7, 900, 636},
        {"800x399", false, 7, 7, 900, 636},         {"-800x600", false, 7, 7, 900, 636},
    };
    for (const GeometryCase& c : cases) {
        resetXSettings();
        // The position starts at 7, a value that no case asks for, so "1000x700" can show that a
        // size without a position leaves x and y alone.
        g_xSettings.x = g_xSettings.y = 7;
        g_xSettings.width = 900;
        g_xSettings.height = 636;
        EXPECT_EQ(parseGeometry(c.text), c.accepted) << c.text;
        EXPECT_EQ(g_xSettings.x, c.x) << c.text;
        EXPECT_EQ(g_xSettings.y, c.y) << c.text;
        EXPECT_EQ(g_xSettings.width, c.width) << c.text;
        EXPECT_EQ(g_xSettings.height, c.height) << c.text;
    }
}

struct PlaceCase {
    int displayWidth, displayHeight;
    WindowGeometry wanted, placed;
};

// A wanted size of zero means the default. It is centred, less 10 across and 15 down: (1024 - 900)
// / 2 - 10 = 52 and (768 - 636) / 2 - 15 = 51. On 640 by 480 the size shrinks to 620 by 440, 20
// and 40 less than the display. A negative position counts from the far edge: 768 - 600 - 20 =
// 148. A width of 1010 exceeds 1024 - 20, so the default size replaces it while the position
// stays.
TEST_F(XSettingsTest, WindowPlacement) {
    const PlaceCase cases[] = {
        {1024, 768, {0, 0, 0, 0}, {52, 51, 900, 636}},         {640, 480, {0, 0, 0, 0}, {0, 5, 620, 440}},
        {1024, 768, {10, -20, 800, 600}, {10, 148, 800, 600}}, {1024, 768, {-100, 30, 800, 600}, {124, 30, 800, 600}},
        {1024, 768, {800, 30, 800, 600}, {102, 69, 800, 600}}, // beyond 3/4 of the width: centred
        {1024, 768, {5, 5, 1010, 600}, {5, 5, 900, 636}},      // wider than the display allows
    };
    for (const PlaceCase& c : cases) {
        WindowGeometry g = placeWindow(c.displayWidth, c.displayHeight, c.wanted);
        EXPECT_EQ(g.x, c.placed.x);
        EXPECT_EQ(g.y, c.placed.y);
        EXPECT_EQ(g.width, c.placed.width);
        EXPECT_EQ(g.height, c.placed.height);
    }
}

TEST_F(XSettingsTest, DisplayName) {
    // The names are only chosen here, never opened; the test's own DISPLAY comes back at the end.
    test::EnvOverride env;
    env.set("DISPLAY", ":42");
    // A null name takes the display from the environment, and a given name is written back to
    // DISPLAY. An empty name with DISPLAY unset gives "unix:0".
    setDisplayName(nullptr);
    EXPECT_STREQ(g_xSettings.displayName.data(), ":42");
    setDisplayName("far:1");
    EXPECT_STREQ(getenv("DISPLAY"), "far:1");
    env.set("DISPLAY", std::nullopt);
    setDisplayName("");
    EXPECT_STREQ(g_xSettings.displayName.data(), "unix:0");
    setDisplayName(std::string(60, 'd').c_str());
    // A name of 60 characters is cut to 39.
    EXPECT_EQ(std::string(g_xSettings.displayName.data()).size(), 39u);
}

} // namespace
} // namespace qel
