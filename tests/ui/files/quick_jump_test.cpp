// The quick-jump list: its file read with every count and string bounded, entry 0 rebuilt from the
// start directory, writing only after a change, the typed default extensions, and the dialog's
// jump, add and refused jump.
#include "tests/support/file_cmd_fixture.h"

namespace qel::test {
namespace {

class QuickJumpTest : public FileCmdFixture {
protected:
    std::string listFile() const { return installDir(kDirUser) + kQuickJumpFileName; }

    // A list file with the count and every other body byte `fill`.
    void writeListFile(uint32_t count, char fill) {
        std::string bytes(reinterpret_cast<const char*>(FileSigTable[kFileKindQuickList].data()), kFileSigSize);
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>(count >> (8 * k));
        bytes += std::string(kQuickJumpListSize - 4, fill);
        writeFile(listFile(), bytes);
    }
};

TEST_F(QuickJumpTest, ACountOutsideOneToTwentyIsAMissingFile) {
    for (uint32_t count : {0u, 21u, 0x01000001u}) {
        writeListFile(count, 0);
        EXPECT_FALSE(loadQuickJumpList()) << count;
        EXPECT_EQ(g_quickJump.entries.size(), 1u) << count;
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
}

TEST_F(QuickJumpTest, StringsReadFromTheFileStopAtTheirFields) {
    writeListFile(3, 'A');
    ASSERT_TRUE(loadQuickJumpList());
    ASSERT_EQ(g_quickJump.entries.size(), 3u);
    EXPECT_EQ(g_quickJump.entries[1].name, std::string(kQuickJumpNameSize - 1, 'A'));
    EXPECT_EQ(g_quickJump.entries[1].path, std::string(kQuickJumpPathSize - 1, 'A'));
    EXPECT_EQ(g_quickJump.entries[2].ext, std::string(kQuickJumpExtSize - 1, 'A'));
    // Entry 0 is the start directory whatever the file held there.
    EXPECT_EQ(g_quickJump.entries[0].name, johab("{큐엘을 실행한 디렉토리}"));
    EXPECT_EQ(g_quickJump.entries[0].path, m_cwd);
    EXPECT_EQ(g_quickJump.entries[0].ext, ".qel");
}

TEST_F(QuickJumpTest, TheListIsWrittenOnlyAfterAChangeAndReadBack) {
    EXPECT_FALSE(saveQuickJumpList());
    EXPECT_FALSE(std::filesystem::exists(listFile()));
    g_quickJump.entries.push_back({"docs", path("user/"), ".txt"});
    g_quickJump.changed = true;
    ASSERT_TRUE(saveQuickJumpList());
    EXPECT_EQ(std::filesystem::file_size(listFile()), kFileSigSize + kQuickJumpListSize);
    EXPECT_FALSE(saveQuickJumpList());
    resetQuickJumpList();
    ASSERT_TRUE(loadQuickJumpList());
    ASSERT_EQ(g_quickJump.entries.size(), 2u);
    EXPECT_EQ(g_quickJump.entries[1].name, "docs");
    EXPECT_EQ(g_quickJump.entries[1].path, path("user/"));
    EXPECT_EQ(g_quickJump.entries[1].ext, ".txt");
}

TEST_F(QuickJumpTest, TypedDefaultExtensions) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"txt", ".txt"}, {".abcd", ".abc"}, {"name.text", ".tex"}, {"", ""}, {" txt", ""}, {"ab", ".ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normQuickJumpExt(c.typed), c.stored) << c.typed;
}

TEST_F(QuickJumpTest, AddingAndJumpingFromTheDialog) {
    std::filesystem::create_directory(path("target"));
    // Ins on entry 0 adds entry 1 for the current directory: name, path, extension.
    press(XK_Insert);
    type("dlf\r"); // on the Hangul keyboard: 일
    type((path("target") + "\r").c_str());
    type("txt\r");
    type("\x1b");
    std::string drive;
    std::string dir = g_curDirState.curDirStr;
    std::string ext;
    EXPECT_FALSE(runQuickJumpDlg(drive, dir, &ext));
    ASSERT_EQ(g_quickJump.entries.size(), 2u);
    EXPECT_EQ(g_quickJump.entries[1].name, johab("일"));
    EXPECT_EQ(g_quickJump.entries[1].ext, ".txt");
    EXPECT_TRUE(g_quickJump.changed);

    // Enter on it jumps there.
    press(XK_Down);
    type("\r");
    EXPECT_TRUE(runQuickJumpDlg(drive, dir, &ext));
    EXPECT_EQ(dir, path("target/"));
    EXPECT_EQ(ext, ".txt");
    EXPECT_EQ(std::filesystem::current_path(), path("target"));
    EXPECT_TRUE(g_fileSysState.fileListChanged);
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(QuickJumpTest, AJumpToARemovedDirectoryStaysWhereItWas) {
    g_quickJump.entries.push_back({"gone", path("gone/"), ""});
    press(XK_Down);
    type("\r");
    keys().pause(10);
    type("\x1b"); // the message
    std::string drive;
    std::string dir = g_curDirState.curDirStr;
    EXPECT_FALSE(runQuickJumpDlg(drive, dir, nullptr));
    EXPECT_EQ(std::filesystem::current_path().string() + "/", m_cwd);
    EXPECT_EQ(dir, m_cwd);
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(QuickJumpTest, APathTooLongForTheFileIsUsedButLeftOutOfItWithAMessage) {
    std::string deep = path("");
    while (deep.size() < kQuickJumpPathSize)
        deep += std::string(200, 'd') + "/";
    std::filesystem::create_directories(deep);
    g_quickJump.entries.push_back({"short", path("user/"), ""});
    press(XK_Insert);
    type("dlf\r");
    type((deep + "\r").c_str()); // the field scrolls over the whole path
    pause();
    type("\x1b"); // the message that the path stays out of the file
    type("txt\r");
    type("\x1b");
    std::string drive;
    std::string dir = g_curDirState.curDirStr;
    EXPECT_FALSE(runQuickJumpDlg(drive, dir, nullptr));
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_TRUE(keys().empty());
    ASSERT_EQ(g_quickJump.entries.size(), 3u);
    EXPECT_EQ(g_quickJump.entries[1].path, deep);
    EXPECT_EQ(g_quickJump.entries[1].ext, ".txt");

    // Written, the list holds the entries that fit; none is cut to name another directory.
    ASSERT_TRUE(saveQuickJumpList());
    resetQuickJumpList();
    ASSERT_TRUE(loadQuickJumpList());
    ASSERT_EQ(g_quickJump.entries.size(), 2u);
    EXPECT_EQ(g_quickJump.entries[1].path, path("user/"));
}

TEST_F(QuickJumpTest, NoTwentyFirstEntry) {
    for (int i = 1; i < kQuickJumpMax; ++i)
        g_quickJump.entries.push_back({"e", path(""), ""});
    EXPECT_FALSE(insertQuickJumpEntry(0, 0, 1, "", path("")));
    EXPECT_EQ(g_quickJump.entries.size(), static_cast<std::size_t>(kQuickJumpMax));
    EXPECT_FALSE(deleteQuickJumpEntry(0));
    EXPECT_TRUE(deleteQuickJumpEntry(5));
    EXPECT_EQ(g_quickJump.entries.size(), static_cast<std::size_t>(kQuickJumpMax - 1));
}

// The list as the user sees it: the start entry, Hangul and ASCII names, a name longer than a row
// cut to it, the empty row after the last, and the highlight moved to the second entry.
TEST_F(QuickJumpTest, GoldenList) {
    useInstalledFonts();
    g_quickJump.entries.push_back({johab("문서 모음"), path("user/"), ".qel"});
    g_quickJump.entries.push_back({"a-name-that-is-longer-than-a-row", path("user/"), ""});
    g_quickJump.entries.push_back({"src", path("user/"), ".txt"});
    IdleBoxShot shot;
    press(XK_Down);
    shot.arm(screen(), keys());
    pause();
    press(XK_Escape);
    std::string drive;
    std::string dir = g_curDirState.curDirStr;
    EXPECT_FALSE(runQuickJumpDlg(drive, dir, nullptr));
    EXPECT_TRUE(shot.matches("quick_jump_list", "tests/ui/files/golden"));
    EXPECT_EQ(keys().overruns(), 0);
}

} // namespace
} // namespace qel::test
