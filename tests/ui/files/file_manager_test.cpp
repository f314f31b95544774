// The directory-tree file manager driven by scripted keys over a fixture home: the first run's
// notice and cache, choosing a directory by typing its name, the start outside the home, making,
// renaming and deleting directories, the file list, and the ways in from the file dialog.
#include "storage/dir_tree.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/golden_image.h"
#include "ui/files/file_manager.h"
#include "ui/input/input_method.h"
#include "ui/toolkit/line_editor.h"

namespace qel::test {
namespace {

namespace fs = std::filesystem;

class FileManagerTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        m_home = path("home");
        fs::create_directories(m_home);
        m_env.set("HOME", m_home);
        // An exhausted script has no key waiting, so a reading is never cut short by it.
        keys().setExhaustedWord(0);
        // Names are typed as they are, not composed into Hangul.
        setCurrentKeyboard(kKbdEnglish);
    }
    void makeDirs(std::initializer_list<const char*> dirs) {
        for (const char* dir : dirs)
            fs::create_directories(m_home + "/" + dir);
    }
    std::string cacheFile() const { return installDir(kDirUser) + kDirCacheFileName; }
    // The cache of the home as it is now, so no notice is shown and nothing is read.
    void writeCache() {
        DirTree tree;
        ASSERT_EQ(readWholeDirTree(tree, {}), DirReadResult::Done);
        ASSERT_TRUE(writeDirCache(cacheFile(), tree));
    }
    // Keys for the browser, after whatever a reading would take.
    void browserKeys() { keys().pause(10); }
    std::string cwd() const { return fs::current_path().string(); }

    std::string m_home;
};

TEST_F(FileManagerTest, AFirstRunShowsTheNoticeReadsTheTreeAndWritesTheCache) {
    makeDirs({"문서/편지", "a", "b/c"});
    ASSERT_FALSE(fs::exists(cacheFile()));
    type(" "); // the notice
    browserKeys();
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_TRUE(keys().empty());
    DirTree cached;
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    DirTree read;
    ASSERT_EQ(readWholeDirTree(read, {}), DirReadResult::Done);
    EXPECT_EQ(cached.count(), read.count());
    EXPECT_GT(findDirNode(cached, "~/b/c"), 0);
    EXPECT_TRUE(g_fileSysState.fileListChanged);
    EXPECT_EQ(openPopupCount(), 0);
}

TEST_F(FileManagerTest, ACacheWithABadCountIsReadAfresh) {
    makeDirs({"x/y"});
    for (int count : {0, 2048}) {
        writeFile(cacheFile(), std::string{static_cast<char>(count), static_cast<char>(count >> 8)} + "junk");
        browserKeys();
        press(XK_Escape);
        EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
        DirTree cached;
        ASSERT_TRUE(readDirCache(cacheFile(), cached)) << count;
        EXPECT_GT(findDirNode(cached, "~/x/y"), 0);
    }
}

TEST_F(FileManagerTest, TypingANameAndEnterChangesIntoIt) {
    makeDirs({"alpha/inner", "beta/gamma", "bat"});
    writeCache();
    fs::current_path(m_home + "/alpha");
    browserKeys();
    type("bx");      // 'x' matches nothing and is taken back
    type("e");       // so the buffer is "be"
    press(XK_Right); // beta's first child
    press(XK_Return);
    EXPECT_EQ(runFileManager(nullptr), kKeyReturn);
    EXPECT_EQ(cwd(), m_home + "/beta/gamma");
    EXPECT_EQ(g_curDirState.curDirStr, m_home + "/beta/gamma/");
}

TEST_F(FileManagerTest, WithADirectoryTheChoiceIsHandedBackAndTheCurrentDirectoryKept) {
    makeDirs({"one/two"});
    writeCache();
    const std::string before = cwd();
    std::string dir = m_home + "/one/";
    browserKeys();
    press(XK_Right); // two
    press(XK_o, kModAlt);
    EXPECT_EQ(runFileManager(&dir), 280);
    EXPECT_EQ(dir, m_home + "/one/two/");
    EXPECT_EQ(cwd(), before);
}

TEST_F(FileManagerTest, StartingOutsideTheHomeStartsAtTheRoot) {
    makeDirs({"a"});
    writeCache();
    fs::current_path(m_root); // the home's parent
    browserKeys();
    press(XK_Return);
    EXPECT_EQ(runFileManager(nullptr), kKeyReturn);
    EXPECT_EQ(cwd(), m_home);
}

TEST_F(FileManagerTest, AStartDirectoryMissingFromTheCacheIsReadIn) {
    makeDirs({"a"});
    writeCache();
    makeDirs({"a/new/deeper"});
    fs::current_path(m_home + "/a/new/deeper");
    browserKeys();
    press(XK_Left); // new
    press(XK_Return);
    EXPECT_EQ(runFileManager(nullptr), kKeyReturn);
    EXPECT_EQ(cwd(), m_home + "/a/new");
    DirTree cached;
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    EXPECT_GT(findDirNode(cached, "~/a/new/deeper"), 0);
}

TEST_F(FileManagerTest, DeletingABranchWithBothYesAnswersRemovesItWithoutMoreQuestions) {
    makeDirs({"doomed/sub/deep", "kept"});
    writeFile(m_home + "/doomed/f1", "1");
    writeFile(m_home + "/doomed/sub/deep/f2", "2");
    writeCache();
    fs::current_path(m_home + "/doomed/sub");
    browserKeys();
    press(XK_Home);
    type("d");
    press(XK_F8);
    type("y"); // delete the subdirectories?
    type("y"); // delete all the files?
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_FALSE(fs::exists(m_home + "/doomed"));
    EXPECT_TRUE(fs::exists(m_home + "/kept"));
    DirTree cached;
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    EXPECT_EQ(findDirNode(cached, "~/doomed"), -1);
    EXPECT_EQ(cached.count(), 2);
}

TEST_F(FileManagerTest, DeletingADirectoryWithFilesShowsThemAndAsks) {
    makeDirs({"d"});
    writeFile(m_home + "/d/file", "1");
    writeCache();
    fs::current_path(m_home + "/d");
    for (const char* answer : {"n", "y"}) {
        browserKeys();
        press(XK_Delete);
        press(XK_space); // closes the file list
        type(answer);    // delete the files?
        press(XK_Escape);
        EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
        EXPECT_EQ(fs::exists(m_home + "/d"), std::string(answer) == "n");
    }
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(FileManagerTest, MakingAndRenamingDirectories) {
    makeDirs({"a"});
    writeCache();
    fs::current_path(m_home + "/a");
    browserKeys();
    press(XK_F7);
    type("new.dir\r");
    press(XK_F6); // the new node is current
    type("renamed\r");
    press(XK_Return);
    EXPECT_EQ(runFileManager(nullptr), kKeyReturn);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_TRUE(fs::is_directory(m_home + "/a/renamed"));
    EXPECT_FALSE(fs::exists(m_home + "/a/new.dir"));
    EXPECT_EQ(cwd(), m_home + "/a/renamed");
    DirTree cached;
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    EXPECT_EQ(cached.count(), 3);
    EXPECT_EQ(g_fileNameState.dlgDefaultExt, ".qel");
}

TEST_F(FileManagerTest, TheFileListPagesAndCloses) {
    makeDirs({"many"});
    for (int i = 0; i < 70; ++i)
        writeFile(m_home + "/many/f" + std::to_string(i), std::string(1000, 'x'));
    writeCache();
    fs::current_path(m_home + "/many");
    browserKeys();
    press(XK_F4);
    press(XK_Next);
    press(XK_Prior);
    press(XK_space);
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_TRUE(keys().empty());
}

TEST_F(FileManagerTest, CollapsingAndExpandingMarkTheTreeForSaving) {
    makeDirs({"p/q/r"});
    writeCache();
    fs::current_path(m_home + "/p");
    browserKeys();
    type("-");
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    DirTree cached;
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    EXPECT_FALSE(cached.nodes[static_cast<std::size_t>(findDirNode(cached, "~/p"))].expanded());
    browserKeys();
    type("+");
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    ASSERT_TRUE(readDirCache(cacheFile(), cached));
    EXPECT_TRUE(cached.nodes[static_cast<std::size_t>(findDirNode(cached, "~/p"))].expanded());
}

TEST_F(FileManagerTest, ShiftF10InAFileNameFieldTakesTheChosenDirectory) {
    makeDirs({"target"});
    writeCache();
    fs::current_path(m_home);
    getCurDir("", m_cwd);
    std::string name = "letter.qel";
    press(XK_F10, kModShift);
    browserKeys();
    type("t\r");
    press(XK_Return);
    EXPECT_EQ(promptFileName("file?", kEditFileOpen, 40, name, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(name, m_home + "/target/letter.qel");
    EXPECT_EQ(cwd(), m_home);
}

// The tree as the user sees it: line pieces, a collapsed branch's '+', Hangul names and the current
// node inverted. The tree comes from a cache made here, so its order is fixed on every machine.
TEST_F(FileManagerTest, GoldenTree) {
    useInstalledFonts();
    DirTree tree;
    initDirTree(tree);
    const int docs = appendDirChild(tree, 0, johab("문서"));
    appendDirChild(tree, docs, "2024");
    const int letters = appendDirChild(tree, docs, johab("편지"));
    appendDirChild(tree, letters, "old");
    tree.nodes[static_cast<std::size_t>(letters)].flags = 0xFE;
    appendDirChild(tree, docs, "a-name-longer-than-fourteen");
    const int src = appendDirChild(tree, 0, "src");
    appendDirChild(tree, src, "lib");
    appendDirChild(tree, 0, "x");
    ASSERT_TRUE(writeDirCache(cacheFile(), tree));
    fs::current_path(m_home);
    const PixelImage desktop = screen().image();
    std::optional<PixelImage> snapshot;
    IdleSnapshot::arm(screen(), keys(), snapshot);
    keys().pause(10);
    press(XK_Escape);
    EXPECT_EQ(runFileManager(nullptr), kKeyEscape);
    ASSERT_TRUE(snapshot.has_value());
    const Rect area = changedArea(desktop, *snapshot);
    EXPECT_TRUE(
        matchesGolden(snapshot->crop(area.x, area.y, area.w, area.h), "file_manager_tree", "tests/ui/files/golden"));
}

} // namespace
} // namespace qel::test
