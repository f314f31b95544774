// Commands that keep their word, through the editing loop and the keys a user presses: an open
// that cannot go through leaves the window as it was (a worksheet refused at once, a wrong password,
// Esc at the reading method, a damaged document); whole-word search stops at punctuation; the
// replace question shows the match it asks about; a number out of range names the range; the
// outline start number is the number shown; a corrupt macro file says so; ruled-line protection
// from the input menu keeps typing inside the ruled box; a file the open dialog cannot move to
// another file system says why.
#include "base/current_dir.h"
#include "core/ctrl_codes.h"
#include "core/outline_num.h"
#include "core/para_node.h"
#include "core/search.h"
#include "core/typing_state.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/repaint_check.h"
#include "tests/support/stalling_fifo.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_dialog.h"
#include "ui/input/input_method.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

class InterfaceCommandsTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        m_notices = &watchNotices();
        // The quit command's save question is answered "no" without a box.
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    }

    static void writeBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::vector<std::string>* m_notices = nullptr;
};

// Alt+O, Alt+O for the name prompt of the file dialog, and the file's whole path.
void openByName(ScriptedKeyboard& keys, const fs::path& file) {
    keys.key(XK_o, kModAlt).key(XK_o, kModAlt).text(file.string() + "\r");
}

// Each open that cannot go through leaves the window's text and name as they were; the refusal of
// a worksheet comes at once, before any question about the file.
TEST_F(InterfaceCommandsTest, AnOpenThatCannotGoThroughLeavesTheWindowAsItWas) {
    // A password document, written through the password command.
    installDoc({"secret text"});
    keys().text("tiger\rtiger\r");
    setDocPasswordCmd();
    ASSERT_NE(curDocSlot().password.marker, 0);
    const fs::path locked = m_user / "locked.qel";
    ASSERT_EQ(saveDocFile(locked.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    curDocSlot().password = DocPassword{};
    curDocSlot().pageSetup.passwordMarker = 0;
    curDocSlot().pageSetup.blockFlag = 0;
    // A document cut in its body.
    installDoc({std::string(3000, 'x'), "more text"});
    const fs::path whole = m_user / "whole.qel";
    ASSERT_EQ(saveDocFile(whole.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const fs::path cut = m_user / "cut.qel";
    fs::copy_file(whole, cut);
    fs::resize_file(cut, fs::file_size(whole) - 200);
    // A Lotus worksheet: its opening record and the end record.
    const fs::path sheet = m_user / "sheet.wk1";
    writeBytes(sheet, std::string("\x00\x00\x02\x00\x06\x04\x01\x00\x00\x00", 10));
    const fs::path text = m_user / "notes.txt";
    writeBytes(text, "plain notes\n");

    struct Case {
        const char* what;
        fs::path file;
        std::function<void(ScriptedKeyboard&)> answers;
        const char* notice; // UTF-8; empty: any one notice; null: none
    };
    const Case cases[] = {
        {"Esc at a worksheet's code set", sheet, [](ScriptedKeyboard& k) { k.pause(kSettleMs).key(XK_Escape); },
         nullptr},
        {"a wrong password", locked, [](ScriptedKeyboard& k) { k.pause(kSettleMs).text("lion\r"); }, ""},
        {"Esc at the reading method", text, [](ScriptedKeyboard& k) { k.pause(kSettleMs).key(XK_Escape); }, nullptr},
        {"a damaged document", cut, [](ScriptedKeyboard&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"my work", "stays here"});
        const std::string name = (m_user / "work.qel").string();
        curDocSlot().fileName = name;
        m_notices->clear();
        openByName(keys(), c.file);
        c.answers(keys());
        if (c.notice)
            keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(docUtf8(), "my work\nstays here");
        EXPECT_EQ(curDocSlot().fileName, name);
        EXPECT_EQ(curDocSlot().modified, kDocSaved);
        if (!c.notice) {
            EXPECT_TRUE(m_notices->empty());
        } else {
            ASSERT_EQ(m_notices->size(), 1u);
            if (*c.notice) {
                EXPECT_EQ(m_notices->front(), c.notice);
            }
        }
    }

    // The same keys open what can be opened: the text through its reading method (English, as
    // the text has no two-byte characters).
    openByName(keys(), text);
    keys().pause(kSettleMs).key(XK_Return);
    runThenQuit();
    EXPECT_EQ(docUtf8(), "plain notes");
    EXPECT_EQ(curDocSlot().fileName, text.string());
}

// A name typed in the open dialog that stands for no regular file (a FIFO nobody writes to, a link
// to one) is refused at once with a message naming it, where the open waited for a writer
// for ever; the window keeps its document. The message shows the name alone when the whole
// path is too long for it.
TEST_F(InterfaceCommandsTest, ANameThatIsNoRegularFileIsRefusedAtOnceWithItsName) {
    const fs::path dir = m_user / "a folder whose name makes every path in it too long to show whole";
    fs::create_directory(dir);
    StallingFifo pipe((dir / "pipe.qel").string());
    ASSERT_TRUE(pipe.made());
    fs::create_symlink("pipe.qel", dir / "link.qel");
    struct Case {
        const char* what;
        fs::path file;
        const char* notice;
        const char* golden; // null: no image
    };
    const Case cases[] = {
        {"a FIFO", dir / "pipe.qel", "pipe.qel 는 일반 파일이 아닙니다.", "open_fifo_refused"},
        {"a link to a FIFO", dir / "link.qel", "link.qel 는 일반 파일이 아닙니다.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"my work", "stays here"});
        const std::string name = (m_user / "work.qel").string();
        curDocSlot().fileName = name;
        m_notices->clear();
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        openByName(keys(), c.file);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(*m_notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(docUtf8(), "my work\nstays here");
        EXPECT_EQ(curDocSlot().fileName, name);
        if (c.golden) {
            ASSERT_TRUE(LoopShot::image.has_value());
            EXPECT_TRUE(matchesGolden(*LoopShot::image, c.golden, "tests/edit/golden"));
        }
    }
    EXPECT_FALSE(pipe.released()) << "the open waited on the FIFO";
}

// The open dialog's Ins moves the file under the cursor to the name typed; the system refuses a
// move onto another file system (EXDEV), and the message says that, not a system error number.
// Both files stay where they were.
TEST_F(InterfaceCommandsTest, AMoveToAnotherFileSystemIsRefusedWithItsCause) {
    const fs::path dir = m_user / "moving";
    fs::create_directory(dir);
    writeBytes(dir / "letter.qel", "the letter");
    // A directory of its own on the shared-memory file system, which no test directory is on.
    std::string other = "/dev/shm/qel-move-XXXXXX";
    struct stat here {
    }, there{};
    if (!::mkdtemp(other.data()))
        GTEST_SKIP() << "no directory of its own on /dev/shm";
    const bool otherFileSystem =
        ::stat(dir.c_str(), &here) == 0 && ::stat(other.c_str(), &there) == 0 && here.st_dev != there.st_dev;
    if (!otherFileSystem) {
        fs::remove_all(other);
        GTEST_SKIP() << "/dev/shm is on the file system of the test's directory";
    }
    std::string keptDir;
    getCurDir("", keptDir);
    ASSERT_TRUE(setCurDir("", dir.string()));
    installDoc({"my work"});
    // Alt+O lists the directory: "/.." and the file, which End chooses; Ins asks for the new name.
    // The file actions of the dialog's list, as the start-up installs them.
    installFileDlgHooks();
    keys().key(XK_o, kModAlt).pause(kSettleMs).key(XK_End).pause(kSettleMs).key(XK_Insert).pause(kSettleMs);
    keys().text(other + "/letter.qel\r").pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();

    setCurDir("", keptDir);
    EXPECT_EQ(*m_notices, std::vector<std::string>{"다른 드라이브로 파일을 옮길 수 없습니다."});
    EXPECT_TRUE(fs::exists(dir / "letter.qel"));
    EXPECT_FALSE(fs::exists(other + "/letter.qel"));
    fs::remove_all(other);
}

// A whole-word search takes a word followed by punctuation and passes over one inside a longer
// word: ^QF with the option W.
TEST_F(InterfaceCommandsTest, WholeWordSearchStopsAtPunctuation) {
    installDoc({"pineapple pie, apple.", "apples"});
    // A search that found nothing would say so in a box: the Esc closes it (in the text it does
    // nothing).
    keys().key(XK_q, kModCtrl).key(XK_f).pause(kSettleMs).text("apple\rW\r").pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText);
    EXPECT_EQ(g_editState.cursorIndex, 15) << "the match of \"apple.\"";
    EXPECT_TRUE(m_notices->empty()) << m_notices->front();
}

// While the replace question is asked the match it asks about stands marked in the view; N passes
// over it and Y replaces the next.
TEST_F(InterfaceCommandsTest, TheReplaceQuestionMarksItsMatch) {
    installDoc({"one two one"});
    redrawCurWin();
    const PixelImage unmarked = ui->screen.image();
    // The caret places of the second "one", in screen pixels.
    setCursor(g_editState.curText, 8);
    scrollToCursor();
    const int matchLeft = g_docView.x + g_editState.caretScreenX / kUnitsPerPixel;
    const int lineTop = g_docView.y + g_editState.caretScreenY / kUnitsPerPixel;
    setCursor(g_editState.curText, 11);
    scrollToCursor();
    const int matchRight = g_docView.x + g_editState.caretScreenX / kUnitsPerPixel;
    setCursor(g_editState.curText, 0);
    scrollToCursor();

    keys().key(XK_q, kModCtrl).key(XK_a).text("one\rthree\r\r").key(XK_n);
    LoopShot::arm(ui->screen, keys());
    // After the last match the search says it finds no more.
    keys().pause(kSettleMs).key(XK_y).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(docText(0), "one two three");
    ASSERT_TRUE(LoopShot::image.has_value());
    // What the question changed in the view lies over the match it asks about.
    const PixelImage view = LoopShot::image->crop(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    const Rect changed = changedArea(unmarked.crop(g_docView.x, g_docView.y, g_docView.width, g_docView.height), view);
    ASSERT_GT(changed.w, 0) << "the match is not marked";
    EXPECT_LE(g_docView.x + changed.x, matchLeft + 1);
    EXPECT_GE(g_docView.x + changed.x + changed.w, matchRight - 1);
    EXPECT_GE(g_docView.y + changed.y, lineTop - 2);
    EXPECT_GT(inkIn(*LoopShot::image, matchLeft, lineTop, matchRight - matchLeft, 8), 0);
}

// Replace from the cursor on (no G), answered A at the first question: every match is replaced,
// the count is the one notice (nothing says the text was not found), and while it is announced
// the view around its box shows the replaced words, as a full repaint of the same text draws them.
TEST_F(InterfaceCommandsTest, ReplacingAllFromTheCursorAnnouncesTheCountOverTheReplacedText) {
    installDoc({"one two one", "one and one", "one, one, one"});
    redrawCurWin();
    keys().key(XK_q, kModCtrl).key(XK_a).text("one\rthree\r\r").pause(kSettleMs).key(XK_a);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs);
    runThenQuit();
    EXPECT_EQ(docText(0), "three two three\nthree and three\nthree, three, three");
    EXPECT_EQ(*m_notices, std::vector<std::string>{"바꾸기를 7번 했습니다."});
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 1u) << "the count's box alone is open";
    const PopupEntry box = LoopShot::popups[0];

    // The same text drawn again from nothing, and both views with the box's place blanked.
    RepaintCheck::drawEverything();
    const DocView& view = g_docView;
    const auto viewOnly = [&](PixelImage image) {
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (image.contains(x, y))
                    image.at(x, y) = 0;
        return image.crop(view.x, view.y, view.width, view.height);
    };
    EXPECT_EQ(describeDifference(viewOnly(ui->screen.image()), viewOnly(*LoopShot::image)), "")
        << "the view under the count shows the text before the replacing";
}

// A number the go-to-line prompt cannot take is refused with a message that names the range; the
// prompt then takes one that fits.
TEST_F(InterfaceCommandsTest, ANumberOutOfRangeNamesTheRange) {
    installDoc({"one", "two", "three"});
    keys().key(XK_q, kModCtrl).key(XK_g).pause(kSettleMs).text("9\r").pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).text("2\r");
    runThenQuit();
    ASSERT_EQ(m_notices->size(), 1u);
    EXPECT_EQ(m_notices->front(), "입력한 값이 범위를 벗어납니다. (1-3)");
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText->next);
}

// The outline shape "I. 가. 1." started at 2 (^K O, the third shape, the start number) numbers the
// next top item "II.", whether the items are inserted at the top level (Ctrl+Ins) or inserted one
// level deeper, as the shape takes the level of the item before it, and brought back to the top
// (Ctrl+keypad minus).
TEST_F(InterfaceCommandsTest, TheOutlineStartNumberIsTheNumberShown) {
    struct Case {
        const char* what;
        void (*before)(ScriptedKeyboard&);
        void (*after)(ScriptedKeyboard&);
    };
    const Case cases[] = {
        {"the first code of the text", [](ScriptedKeyboard&) {}, [](ScriptedKeyboard&) {}},
        {"after an item one level deeper",
         [](ScriptedKeyboard& k) { k.key(XK_Insert, kModCtrl).key(XK_KP_Add, kModCtrl); },
         [](ScriptedKeyboard& k) { k.key(XK_KP_Subtract, kModCtrl); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"", "", "next"});
        c.before(keys());
        keys().key(XK_Down).key(XK_k, kModCtrl).key(XK_o).pause(kSettleMs).key(XK_Down).key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).text("2\r");
        keys().key(XK_Down).key(XK_Insert, kModCtrl);
        c.after(keys());
        runThenQuit();
        const TextCode* code = paraText(g_editState.curText->next->next);
        ASSERT_EQ(code[0], kCodeOutline);
        const OutlineCodeRec item = readOutlineCode(code);
        EXPECT_EQ(item.level, 0);
        OutlineLabel label{};
        const int length = fmtOutlineNum(item, label);
        EXPECT_EQ(textToUtf8(label.data(), static_cast<std::size_t>(length)), "II.");
    }
}

// Ctrl+keypad minus brings a numbered item one level back wherever the cursor stands in it: at
// column 1 (Home, on the number), inside its text and at its end.
TEST_F(InterfaceCommandsTest, AnItemGoesBackALevelFromAnyColumn) {
    struct Case {
        const char* what;
        uint32_t move;
    };
    const Case cases[] = {{"column 1", XK_Home}, {"inside the text", XK_Left}, {"the end", XK_End}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"an item", "after"});
        // Ctrl+Ins numbers the paragraph, Ctrl+keypad plus twice takes it two levels deeper.
        keys().key(XK_Insert, kModCtrl).key(XK_KP_Add, kModCtrl).key(XK_KP_Add, kModCtrl);
        keys().key(XK_End).key(c.move).key(XK_KP_Subtract, kModCtrl);
        runThenQuit();
        const ParaNode* para = g_editState.curText;
        const TextCode* text = paraText(para);
        int at = 0;
        while (at < para->length - 1 && text[at] != kCodeOutline)
            at += getCodeLength(text[at]);
        ASSERT_LT(at, para->length - 1) << "the paragraph is numbered";
        const OutlineCodeRec item = readOutlineCode(text + at);
        ASSERT_EQ(item.kind, kOutlineItem);
        EXPECT_EQ(item.level, 1);
    }
}

// A file that is no macro file read into the macro editor (Alt+E, Alt+O) is reported as damaged.
TEST_F(InterfaceCommandsTest, ACorruptMacroFileIsReported) {
    const fs::path bad = m_user / "bad.qem";
    writeBytes(bad, std::string(303, 'x'));
    // Alt+O in the editor opens the file dialog, and Alt+O there its name prompt.
    keys().key(XK_e, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).key(XK_o, kModAlt).text(bad.string() + "\r");
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_EQ(m_notices->size(), 1u);
    EXPECT_NE(m_notices->front().find("손상"), std::string::npos) << m_notices->front();
}

// Ruled-line protection switched on in the input menu (F10, the input menu, its line item's second
// sub-item): a character typed in overwrite mode onto the box's right side goes on in the next
// ruled row.
TEST_F(InterfaceCommandsTest, RuledLineProtectionFromTheInputMenu) {
    showMenuBar();
    // A box of full-width line pieces (two cells each) around "ab" and a row of two blanks.
    const std::vector<std::string> rows = {"┌─┐", "│ab│", "│  │", "└─┘"};
    ParaNode* head = makeRing({"...", "....", "....", "..."});
    ParaNode* para = head;
    for (const std::string& row : rows) {
        const std::vector<TextCode> units = utf8ToText(row);
        ASSERT_EQ(static_cast<int>(units.size()), para->length - 1);
        std::copy(units.begin(), units.end(), paraText(para));
        para = para->next;
    }
    installAndLayoutDoc(head);
    curDocSlot().modified = kDocSaved;
    // The cursor on the right side of the first row of the box.
    setCursor(g_editState.curText->next, 3);
    scrollToCursor();
    g_menuBar.menus[3].current = 0;
    g_menuBar.subMenus[static_cast<std::size_t>(findSubMenu(3, 6))].current = 0;
    keys().key(XK_F10).key(XK_4).key(XK_Home);
    for (int i = 0; i < 5; ++i) // the items before the line item, the separator passed over
        keys().key(XK_Down);
    // Esc would close a box saying the item is not available (in the text it does nothing);
    // overwrite mode (Insert), then the character.
    keys().key(XK_Return).key(XK_Down).key(XK_Return).pause(kSettleMs).key(XK_Escape).key(XK_Insert).text("x");
    runThenQuit();
    EXPECT_NE(g_typing.mode & kTypingProtected, 0);
    EXPECT_EQ(docUtf8(), "┌─┐\n│ab│\n│x │\n└─┘");
}

} // namespace
} // namespace qel::test
