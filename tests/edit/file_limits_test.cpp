// The file commands at their limits, through the editing loop as a user types them: a document
// inserted past the 65,536 paragraphs a document holds is refused and the window stays as it was;
// a text of more lines opens cut, saying at which line, and untitled; a window that holds more
// paragraphs anyway is never saved into a file the reader refuses; and a save refused in a shared
// directory says what stands in the way.
#include "app/start_services.h"
#include "base/error_state.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/para_list.h"
#include "edit/main_loop.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "ui/files/doc_commands.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_bar.h"
#include "ui/toolkit/message_box.h"

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>

namespace qel::test {
namespace {

constexpr uint16_t kAltXWord = 0x2D00;
// The exit status of a child running as nobody that could not reach its documents.
constexpr int kNobodyCannotReach = 77;

// The engines' messages shown in the loop, as UTF-8.
std::vector<std::string> g_shown;

int recordAndShow(const char* text, int firstKey, int secondKey, int helpTopic) {
    g_shown.push_back(johabToUtf8(text));
    return msgBox(text, firstKey, secondKey, helpTopic);
}

bool wasShown(const std::string& message) {
    return std::find(g_shown.begin(), g_shown.end(), message) != g_shown.end();
}

std::string shownList() {
    std::string all;
    for (const std::string& text : g_shown)
        all += "\n  " + text;
    return all;
}

class FileLimitsTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        initMenus();
        installEditorHooks();
        installRenderHooks();
        setCurrentKeyboard(kKbdEnglish);
        // Leaving a changed document is answered "do not save".
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
        g_shown.clear();
        setMsgBoxHook(recordAndShow);
        keys().setExhaustedWord(kAltXWord);
    }
    void TearDown() override {
        setMsgBoxHook(nullptr);
        FileCmdFixture::TearDown();
    }

    // A key read by a box that opens on the keys before it.
    void later(uint32_t keysym, unsigned modifiers = 0) { keys().pause(10).key(keysym, modifiers); }
    void laterType(const std::string& text) {
        keys().pause(10);
        type(text.c_str());
    }
    // The script, then Alt+X; the loop must end with the script used up.
    void runLoop() {
        later(XK_x, kModAlt);
        mainLoop();
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
    }
};

TEST_F(FileLimitsTest, InsertingADocumentPastTheParagraphLimitLeavesTheWindowAsItWas) {
    // 65,535 paragraphs on the disk; with the window's two the document would hold 65,537.
    setDocText(std::vector<std::string>(kMaxRingParas - 1, "x"));
    ASSERT_EQ(save("big.qel"), 1);
    saveSampleDoc("letter.qel", "first");
    setDocModified(kDocSaved);

    press(XK_o, kModCtrl);  // insert a file
    later(XK_o, kModAlt);   // its name typed
    laterType("big.qel\r"); // in the directory the test works in
    later(XK_Escape);       // the message
    runLoop();

    EXPECT_TRUE(wasShown("문단이 65536개를 넘게 되어 끼워 넣지 않았습니다.")) << shownList();
    EXPECT_EQ(countRingParas(g_editState.curText), 2);
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
}

TEST_F(FileLimitsTest, ATextOfMoreLinesThanADocumentHoldsOpensCutAndUntitled) {
    {
        std::ofstream text(path("long.txt"));
        for (int line = 1; line <= kMaxRingParas + 500; ++line)
            text << "line " << line << "\n";
    }
    press(XK_o, kModAlt); // open
    later(XK_o, kModAlt); // its name typed
    laterType("long.txt\r");
    later(XK_Return); // read it by lines
    later(XK_Return); // in the code found
    later(XK_Escape); // the message
    runLoop();

    // The layout of the cut text finds too many pages for the page limit; what the user must hear
    // is that the text was cut, and where.
    EXPECT_TRUE(wasShown("문단이 너무 많아 65536번째 줄부터는 읽지 않았습니다.")) << shownList();
    const ParaNode* head = g_editState.curText;
    EXPECT_EQ(countRingParas(head), kMaxRingParas - 1);
    EXPECT_EQ(textToUtf8(paraText(head->prev), static_cast<std::size_t>(head->prev->length - 1)), "line 65535");
    EXPECT_EQ(winName().find("long.txt"), std::string::npos) << "a save must not write the cut text over the file";
}

TEST_F(FileLimitsTest, AWindowOfMoreParagraphsThanTheReaderTakesIsNotSaved) {
    saveSampleDoc("letter.qel", "first");
    const std::string before = readFile(path("letter.qel"));
    // However the window came to hold them (an insert used to leave them there, its error shown).
    setDocText(std::vector<std::string>(kMaxRingParas + 1, "x"));
    g_errorState.code = kErrNone;
    setWinName(path("letter.qel"));
    setDocModified(kDocModified);

    press(XK_s, kModAlt); // save
    later(XK_Escape);     // the message
    runLoop();

    EXPECT_TRUE(wasShown("문단이 65536개를 넘는 문서는 저장할 수 없습니다.")) << shownList();
    EXPECT_TRUE(readFile(path("letter.qel")) == before) << "the saved document stays as it was";
    EXPECT_TRUE(tempFilesIn(m_root).empty());
}

// In a directory everybody may write to, with the sticky bit (as /tmp), a user may replace only
// their own entries: a document there that is another user's file, or another user's link to a
// document, cannot be saved over. The message says which, not "not the administrator". The
// directories stand in one of the system's temporary directory, which "nobody" can reach wherever
// $TMPDIR lies (a run's own temporary root is closed to other users).
TEST_F(FileLimitsTest, ARefusedSaveInASharedDirectorySaysWhatStandsInTheWay) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root here";
    const PrivateDir scratch("shared-save", PrivateDir::SystemTemp{});
    ASSERT_TRUE(scratch.made());
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string shared = scratch.file("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const struct {
        const char* what;
        bool link;
        std::string message;
    } cases[] = {
        {"another user's file", false, "다른 사용자의 파일이라 바꿀 수 없습니다. (" + shared + "/doc.qel)"},
        {"another user's link", true, "다른 사용자의 링크가 그 이름에 있어 바꿀 수 없습니다. (" + shared + "/doc.qel)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string doc = shared + "/doc.qel";
        std::filesystem::remove(doc);
        const std::string real = c.link ? scratch.file("real.qel") : doc;
        buildSampleDoc("the owner's text");
        ASSERT_EQ(saveDocFile(real.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        ASSERT_EQ(::chmod(real.c_str(), 0666), 0);
        if (c.link) {
            ASSERT_EQ(::symlink(real.c_str(), doc.c_str()), 0);
        }
        const std::string before = readFile(real);
        ASSERT_TRUE(newEmptyDoc());
        const int status = runAsNobody([&] {
            if (::access(doc.c_str(), R_OK | W_OK) != 0)
                return kNobodyCannotReach;
            if (!openDocNamed(doc.c_str()))
                return 2;
            g_shown.clear();
            type("new ");
            press(XK_s, kModAlt);
            later(XK_Escape);
            runLoop();
            EXPECT_TRUE(wasShown(c.message)) << shownList();
            return 0;
        });
        if (status == -1 || status == kNobodyCannotReach) {
            const char* why = status == -1 ? "the test cannot become nobody" : "nobody cannot reach the documents";
            if (runningInCi())
                FAIL() << why << ": the check would not run";
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(readFile(real) == before) << "the owner's document stays as it was";
        EXPECT_TRUE(tempFilesIn(shared).empty()) << "no temporary is left";
    }
}

// Save As into a directory that does not exist names that directory; it used to say that the
// open document's own file was missing. The document keeps its name and its changes, its file
// stays as it was, and no directory is made.
TEST_F(FileLimitsTest, SaveAsIntoAMissingDirectoryNamesTheDirectory) {
    saveSampleDoc("letter.qel", "first");
    const std::string before = readFile(path("letter.qel"));
    ASSERT_TRUE(openDocNamed(path("letter.qel").c_str()));
    type("new ");
    press(XK_v, kModAlt);                         // save under a new name
    later(XK_Return);                             // in the native format
    laterType(path("nodir/letter.qel") + "\r\r"); // the name, Enter past the title
    later(XK_Escape);                             // the message
    runLoop();

    EXPECT_TRUE(wasShown("그런 디렉토리가 없습니다. (" + path("nodir/") + ")")) << shownList();
    EXPECT_FALSE(wasShown(path("letter.qel") + " 파일이 없습니다.")) << shownList();
    EXPECT_EQ(winName(), path("letter.qel"));
    EXPECT_NE(curDocSlot().modified, kDocSaved);
    EXPECT_TRUE(readFile(path("letter.qel")) == before);
    EXPECT_FALSE(std::filesystem::exists(path("nodir")));
}

} // namespace
} // namespace qel::test
