// The record browser and the tables opened as documents, as a user reaches them: the tools menu's
// table view with its keys, finding and going to records; a worksheet and a dBASE table opened
// with Alt+O. The tables come from tests/tools/dbf_fixture.py (byte by byte, or through the dbf
// package), the worksheets from tests/storage/wks_fixtures.py; wks2csv and the dbf package read
// the same files for the values expected.
#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "core/office_services.h"
#include "objects/frame_obj.h"
#include "render/print/page_output.h"
#include "render/print/print_ui_hooks.h"
#include "storage/dbf_source.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"
#include "tests/support/csv_cells.h"
#include "tests/support/oracle.h"
#include "tests/support/python_oracle.h"
#include "tests/support/storage_test_support.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/mail_merge.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

const std::string kDbfScript = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
const std::string kWksScript = std::string(QEL_SOURCE_DIR) + "/tests/storage/wks_fixtures.py";

// Where the browser stood each time it waited for a key.
struct BrowserState {
    uint32_t current = 0;
    int screenRow = 0;
    int firstColumn = 0;
    uint32_t marks = 0;
    int popups = 0;
};

struct BrowserWatch {
    static inline std::vector<BrowserState> states;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(ScriptedKeyboard& keyboard) {
        states.clear();
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            const DbfSource& s = g_dbfSource;
            if (s.viewOpen)
                states.push_back({s.current, s.screenRow, s.firstColumn, countMarkedRecs(), g_popups.depth + 1});
            return keys->wait(timeoutMs);
        };
    }
};

class DbfBrowserTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        m_python = findPythonWith("dbf, dbfread");
        if (m_python.empty())
            QEL_SKIP_WITHOUT_ORACLE("no python3 with the dbf and dbfread packages (python3-dbf, python3-dbfread)");
        m_notices = &watchNotices();
    }

    std::string table(const std::string& kind) {
        const std::string path = (m_user / (kind + ".dbf")).string();
        const ProgramResult made = runProgram({m_python, kDbfScript, "write", path, kind});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    // The tools menu's table view, the table's whole path typed at the file list's name prompt,
    // and Down `codeSet` times in the Hangul-code question.
    void openView(const std::string& path, int codeSet = 0) {
        chooseMenu(8, 11);
        keys().pause(kSettleMs).key(XK_o, kModAlt).text(path + "\r").pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < codeSet; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
    }

    // The table viewed from the tools menu, the keys pressed in the browser and Esc: where the
    // browser stood when it waited for that Esc.
    std::optional<BrowserState> runInView(const std::string& path,
                                          const std::function<void(ScriptedKeyboard&)>& pressed) {
        BrowserWatch::arm(keys());
        openView(path);
        pressed(keys());
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        if (BrowserWatch::states.empty())
            return std::nullopt;
        return BrowserWatch::states.back();
    }

    // Alt+O with the file's whole path, and Down `codeSet` times in the code-set question.
    void openAs(const std::string& path, int codeSet) {
        keys().key(XK_o, kModAlt).key(XK_o, kModAlt).text(path + "\r").pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < codeSet; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
    }

    // In the merge dialog: the data-source item, the table from its list, its name and the KS
    // code set; the dialog shows again.
    void chooseMergeTable(const std::string& path) {
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_o, kModAlt).text(path + "\r");
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
    }

    std::string m_python;
    std::vector<std::string>* m_notices = nullptr;
};

// Each row: the keys pressed in the view of the three-record table, then where the browser
// stands. The view takes no marks: Space, A, C and U do nothing there.
TEST_F(DbfBrowserTest, KeysMoveThroughTheTable) {
    const std::string plain = table("plain");
    struct Case {
        const char* what;
        std::function<void(ScriptedKeyboard&)> keys;
        uint32_t current;
        int screenRow;
        int firstColumn;
    };
    const Case cases[] = {
        {"PgDn on three records lands on the last", [](ScriptedKeyboard& k) { k.key(XK_Next); }, 2, 4, 0},
        {"Down, Down, Up", [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_Down).key(XK_Up); }, 1, 3, 0},
        {"Down past the end stays on the last",
         [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Down); }, 2, 4, 0},
        {"Up at the start stays", [](ScriptedKeyboard& k) { k.key(XK_Up); }, 0, 2, 0},
        {"Ctrl+PgDn, then Ctrl+PgUp",
         [](ScriptedKeyboard& k) { k.key(XK_Next, kModCtrl).key(XK_Right).key(XK_Prior, kModCtrl); }, 0, 2, 0},
        {"PgDn, then PgUp", [](ScriptedKeyboard& k) { k.key(XK_Next).key(XK_Prior); }, 0, 2, 0},
        {"Right, Right", [](ScriptedKeyboard& k) { k.key(XK_Right).key(XK_Right); }, 0, 2, 2},
        {"End, then Left", [](ScriptedKeyboard& k) { k.key(XK_End).key(XK_Left); }, 0, 2, 2},
        {"Left at the first column stays", [](ScriptedKeyboard& k) { k.key(XK_Left); }, 0, 2, 0},
        {"Ctrl+G 3", [](ScriptedKeyboard& k) { k.key(XK_g, kModCtrl).pause(kSettleMs).text("3\r"); }, 2, 2, 0},
        {"Ctrl+G 0 goes nowhere",
         [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_g, kModCtrl).pause(kSettleMs).text("0\r"); }, 1, 3, 0},
        {"Ctrl+G past the last goes nowhere",
         [](ScriptedKeyboard& k) { k.key(XK_g, kModCtrl).pause(kSettleMs).text("9\r"); }, 0, 2, 0},
        {"Ctrl+G with Esc", [](ScriptedKeyboard& k) { k.key(XK_g, kModCtrl).pause(kSettleMs).key(XK_Escape); }, 0, 2,
         0},
        {"Space, A, C and U take no marks in the view", [](ScriptedKeyboard& k) { k.key(XK_space).text("aAcCuU"); }, 0,
         2, 0},
        {"Enter does not leave the view", [](ScriptedKeyboard& k) { k.key(XK_Return); }, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<BrowserState> state = runInView(plain, c.keys);
        ASSERT_TRUE(state.has_value()) << "the browser opened";
        EXPECT_EQ(state->current, c.current);
        EXPECT_EQ(state->screenRow, c.screenRow);
        EXPECT_EQ(state->firstColumn, c.firstColumn);
        EXPECT_EQ(state->marks, 0u);
        EXPECT_EQ(state->popups, 1) << "only the browser is open";
        EXPECT_FALSE(g_dbfSource.isOpen()) << "Esc closes the table";
        EXPECT_EQ(openPopupCount(), 0);
        EXPECT_TRUE(m_notices->empty());
    }
}

// F2 finds a text on character boundaries from the field after the first shown column, Ctrl+L
// the next one; a text in a record lying across the first 4095-byte window is found too, and a
// text that is not there is said so.
TEST_F(DbfBrowserTest, FindGoesToTheRecordHoldingTheText) {
    struct Case {
        const char* what;
        const char* kind;
        std::function<void(ScriptedKeyboard&)> keys;
        uint32_t current;
        int notices;
    };
    const Case cases[] = {
        {"\"aab\" inside \"aaab\"", "find", [](ScriptedKeyboard& k) { k.key(XK_F2).pause(kSettleMs).text("aab\r"); }, 1,
         0},
        {"Ctrl+L goes on to the next", "find",
         [](ScriptedKeyboard& k) { k.key(XK_F2).pause(kSettleMs).text("aab\r").pause(kSettleMs).key(XK_l, kModCtrl); },
         2, 0},
        {"across the first window", "split",
         [](ScriptedKeyboard& k) { k.key(XK_F2).pause(kSettleMs).text("NEEDLE\r"); }, 93, 0},
        {"not there", "find",
         [](ScriptedKeyboard& k) { k.key(XK_F2).pause(kSettleMs).text("qq\r").pause(kSettleMs).key(XK_Escape); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = table(c.kind);
        m_notices->clear();
        const std::optional<BrowserState> state = runInView(path, c.keys);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->current, c.current);
        EXPECT_EQ(static_cast<int>(m_notices->size()), c.notices);
        if (c.notices) {
            EXPECT_EQ(m_notices->front(), "찾는 문자열이 없습니다.");
        }
    }
}

// The ways a user meets the browser, and the merge dialog, drawn with the installed fonts.
// The same Hangul records in a KS-code table and in a Johab table, each viewed with its own code
// set chosen at the question: the two views show the same syllables.
TEST_F(DbfBrowserTest, TheViewReadsTheTableInTheChosenCode) {
    std::vector<PixelImage> views;
    for (const auto& [kind, codeSet] : {std::pair{"johab", 0}, std::pair{"ks", 1}}) {
        SCOPED_TRACE(kind);
        // The same name in folders of their own, so that the titles are alike too.
        const std::filesystem::path folder = m_user / kind;
        std::filesystem::create_directories(folder);
        const ProgramResult made = runProgram({m_python, kDbfScript, "write", (folder / "t.dbf").string(), kind});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        installDoc({"text"});
        openView((folder / "t.dbf").string(), codeSet);
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& box = LoopShot::popups.back();
        views.push_back(LoopShot::image->crop(box.x, box.y, box.width, box.height));
        EXPECT_EQ(g_codeConvState.extCodeKind, kExtCodeJohab) << "the code set of text files is back";
    }
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(views[0] == views[1]) << "the KS table shows other syllables than the Johab one";
}

// Without a "qel.dir" the phone book names the file it did not find, not the document the user
// opened last.
TEST_F(DbfBrowserTest, AMissingPhoneBookIsNamed) {
    const std::string letter = (m_user / "letter.qel").string();
    installDoc({"letter"});
    ASSERT_EQ(saveDocFile(letter.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    installDoc({""});
    ASSERT_EQ(loadDocFile(letter.c_str(), kLoadInsert), 1);
    chooseMenu(0, 8);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(*m_notices, (std::vector<std::string>{"qel.dir 파일이 없습니다."}));
}

// The merge's phone-book source without a "qel.dir" names the file too, rather than doing nothing.
TEST_F(DbfBrowserTest, AMergeFromAMissingPhoneBookNamesIt) {
    installDoc({"letter"});
    chooseMenu(8, 9, 1);
    // The source: the phone book; then "화면 인쇄".
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(*m_notices, (std::vector<std::string>{"qel.dir 파일이 없습니다."}));
    EXPECT_FALSE(g_dbfSource.isOpen());
}

TEST_F(DbfBrowserTest, BrowserLooksAsItShould) {
    const std::string plain = table("plain");
    const std::string hundredThousand = table("hundredk");
    struct Case {
        const char* golden;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"dbf_view", [&] { openView(plain); }},
        {"dbf_load", [&] { openAs(plain, 0); }},
        {"merge_dialog", [&] { chooseMenu(8, 9, 1); }},
        // The program menu's phone book: the table a "qel.dir" in the user directory names.
        {"phone_book",
         [&] {
             table("ks");
             chooseMenu(0, 8);
         }},
        {"dbf_merge",
         [&] {
             chooseMenu(8, 9, 1);
             chooseMergeTable(plain);
             keys().pause(kSettleMs).key(XK_End).key(XK_Return).pause(kSettleMs);
         }},
        // The widest key help beside the longest counter: "100000/100000" whole.
        {"dbf_merge_last_of_many",
         [&] {
             chooseMenu(8, 9, 1);
             chooseMergeTable(hundredThousand);
             keys().pause(kSettleMs).key(XK_End).key(XK_Return).pause(kSettleMs);
             keys().key(XK_Page_Down, kModCtrl).pause(kSettleMs);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        installDoc({"text"});
        c.open();
        keys().key(XK_Down).pause(kSettleMs);
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        ASSERT_FALSE(LoopShot::popups.empty());
        const PopupEntry& box = LoopShot::popups.back();
        EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), c.golden,
                                  "tests/ui/tools/golden"));
        EXPECT_EQ(docUtf8(), "text") << "Esc loads nothing";
    }
}

// The file lists of "DBF 보기" and of the merge's DBF choice show each file's name and nothing
// else: "big.dbf" of 3 MB, whose size (3,072 KB) stands after its name in the row the list holds,
// drew the size's first digit against the next name, which read "3friends.dbf". The files need
// only their names and sizes.
class DbfFileListTest : public OfficeToolsTest {};

TEST_F(DbfFileListTest, EachNameIsShownWithoutItsSize) {
    const std::filesystem::path folder = m_user / "tables";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "big.dbf") << "x";
    std::filesystem::resize_file(folder / "big.dbf", 3u << 20);
    std::ofstream(folder / "friends.dbf") << "x";
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"DBF 보기", [&] { chooseMenu(8, 11); }},
        {"the merge's DBF choice",
         [&] {
             chooseMenu(8, 9, 1);
             keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
             keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"text"});
        ASSERT_TRUE(setCurDir("", folder.string() + "/"));
        c.open();
        // The list is the box open when the script has the keys after this point left.
        const std::size_t opened = keys().pending();
        keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
        quitAnswering(0);
        const std::size_t whole = keys().pending();
        LoopShot::arm(ui->screen, keys(), LoopShot::kBoxesByKeysLeft);
        g_mainLoop.quit = false;
        runLoop();
        const auto list = LoopShot::boxesByKeysLeft.find(whole - opened);
        ASSERT_NE(list, LoopShot::boxesByKeysLeft.end());
        // Below the title, which holds the test's private path.
        constexpr int kTitleBar = 17;
        const PixelImage& box = list->second;
        EXPECT_TRUE(matchesGolden(box.crop(0, kTitleBar, box.width, box.height - kTitleBar), "dbf_file_list",
                                  "tests/ui/tools/golden"));
    }
}

// A table written by the dbf package (cp949 Hangul) opened with Alt+O and the KS code set: one
// paragraph per marked record (all of them at first), its fields as wide as the table makes them,
// joined by one blank. Viewing a table first changes nothing of that; Esc in the browser leaves
// the window's document as it was.
TEST_F(DbfBrowserTest, ATableOpensAsOneParagraphPerRecord) {
    const std::string people = table("people");
    const ProgramResult padded = runProgram({m_python, kDbfScript, "padded", people});
    ASSERT_EQ(padded.exitCode, 0) << padded.output;
    std::vector<std::string> records;
    std::istringstream lines(padded.output);
    for (std::string line; std::getline(lines, line);)
        records.push_back(line);
    ASSERT_EQ(records.size(), 3u);
    const std::string all = records[0] + "\n" + records[1] + "\n" + records[2];

    struct Case {
        const char* what;
        bool viewFirst;
        std::function<void(ScriptedKeyboard&)> keys;
        std::string document;
    };
    const Case cases[] = {
        {"every record", false, [](ScriptedKeyboard& k) { k.key(XK_Return); }, all},
        {"after a view", true, [](ScriptedKeyboard& k) { k.key(XK_Return); }, all},
        {"the first unmarked with Space", false, [](ScriptedKeyboard& k) { k.key(XK_space).key(XK_Return); },
         records[1] + "\n" + records[2]},
        {"A clears every mark: the current record alone", false,
         [](ScriptedKeyboard& k) { k.key(XK_Down).text("a").key(XK_Return); }, records[1]},
        {"Esc", false, [](ScriptedKeyboard& k) { k.key(XK_Escape); }, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"old"});
        if (c.viewFirst) {
            openView(people);
            keys().key(XK_Escape);
        }
        openAs(people, kExtCodeKs);
        c.keys(keys());
        runThenQuit();
        EXPECT_EQ(docUtf8(), c.document);
        EXPECT_FALSE(g_dbfSource.isOpen());
        EXPECT_TRUE(m_notices->empty());
    }
}

// The first table of the current text.
const BoxObj* firstTable() {
    const ParaNode* para = g_editState.curText;
    do {
        for (int i = 0; i < para->length; ++i) {
            if (paraText(para)[i] != kCodeBox)
                continue;
            if (const FrameObj* frame = getCodeFrame(paraText(para) + i))
                return static_cast<const BoxObj*>(frame);
        }
        para = para->next;
    } while (para != g_editState.curText);
    return nullptr;
}

// A worksheet opened with Alt+O becomes a table whose cells hold what wks2csv (libwps-tools)
// reads from the same file: labels as they are, numbers to the digits both show.
// A worksheet or a database table opened as a document comes from no document file: the window
// takes an untitled name, so Alt+S asks for a name (Esc here) instead of writing a document over
// the file, which stays byte for byte as it was.
TEST_F(DbfBrowserTest, AWorksheetOrTableOpenedTakesAnUntitledName) {
    const ProgramResult made = runProgram({m_python, kWksScript, m_user.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string worksheet = (m_user / "file_order.wk1").string();
    const std::string people = table("people");
    struct Case {
        const char* what;
        std::string path;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"worksheet", worksheet, [&] { openAs(worksheet, 0); }},
        {"database table", people,
         [&] {
             openAs(people, kExtCodeKs);
             keys().key(XK_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = readFile(c.path);
        ASSERT_FALSE(before.empty());
        installDoc({"old"});
        c.open();
        keys().pause(kSettleMs).key(XK_s, kModAlt).pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_NE(docUtf8(), "old") << "the file was opened";
        EXPECT_TRUE(isNonameName(curDocSlot().fileName)) << curDocSlot().fileName;
        EXPECT_TRUE(readFile(c.path) == before) << "the file was written over";
    }
}

TEST_F(DbfBrowserTest, AWorksheetOpensAsATableOfItsCells) {
    const ProgramResult made = runProgram({m_python, kWksScript, m_user.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string path = (m_user / "file_order.wk1").string();
    const ProgramResult csv = runProgram({"wks2csv", "-D", "%m-%d", path});
    ASSERT_EQ(csv.exitCode, 0) << "wks2csv (libwps-tools) reads the worksheet";
    const std::vector<std::vector<std::string>> theirs = csvRows(csv.output);
    ASSERT_FALSE(theirs.empty());

    installDoc({""});
    openAs(path, 0);
    runThenQuit();
    const BoxObj* box = firstTable();
    ASSERT_NE(box, nullptr) << "the worksheet became a table";
    const int columns = static_cast<int>(theirs.front().size());
    ASSERT_EQ(box->cellCount % columns, 0);
    ASSERT_EQ(box->cellCount / columns, static_cast<int>(theirs.size()));
    for (std::size_t r = 0; r < theirs.size(); ++r)
        for (std::size_t c = 0; c < theirs[r].size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            const ParaNode* para = box->cells[r * static_cast<std::size_t>(columns) + c].text;
            // An aligned cell starts with its tab code.
            std::string ours = textOf(paraText(para), para->length - 1);
            if (ours.starts_with("<t>"))
                ours.erase(0, 3);
            expectSameCell(ours, theirs[r][c]);
        }
}

// A form letter typed with two merge fields (one by name, one by number) merged with a table into
// a file, as a user does it: the tools menu's merge command, the table and its code set as the
// data source, "파일 만들기" with the file's name, the records marked in the browser. The file
// read back holds one letter per marked record with the values dbfread reads, each starting a
// new page; the letter itself shows its fields' names again.
TEST_F(DbfBrowserTest, AMergeWritesOneLetterPerMarkedRecord) {
    const std::string plain = table("plain");
    const ProgramResult read = runProgram({m_python, kDbfScript, "read", plain, "euc_kr"});
    ASSERT_EQ(read.exitCode, 0);
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        records.push_back(fields);
    }
    ASSERT_EQ(records.size(), 3u);
    // The age is a number field, stored right-aligned: the letter takes its digits only.
    const auto letter = [](const std::vector<std::string>& r) {
        return "Dear " + r[0] + ", call " + r[1] + ", aged " + r[3] + ".";
    };

    const std::string output = (m_user / "letters.qel").string();
    struct Case {
        const char* what;
        std::function<void(ScriptedKeyboard&)> marks;
        std::vector<std::string> letters;
    };
    const Case cases[] = {
        {"no marks: the current record", [](ScriptedKeyboard& k) { k.key(XK_Down); }, {letter(records[1])}},
        {"all but the second",
         [](ScriptedKeyboard& k) { k.text("a").key(XK_Down).key(XK_space); },
         {letter(records[0]), letter(records[2])}},
        {"every record",
         [](ScriptedKeyboard& k) { k.text("a"); },
         {letter(records[0]), letter(records[1]), letter(records[2])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(output);
        installDoc({""});
        keys().text("Dear ").key(XK_k, kModCtrl).key(XK_m).pause(kSettleMs).text("name\r");
        keys().text(", call ").key(XK_k, kModCtrl).key(XK_m).pause(kSettleMs).text("2\r");
        keys().text(", aged ").key(XK_k, kModCtrl).key(XK_m).pause(kSettleMs).text("age\r").text(".");
        chooseMenu(8, 9, 1);
        // The data source: the table and the KS code set; then "파일 만들기" and its name.
        chooseMergeTable(plain);
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).text(output + "\r").text("\r");
        keys().pause(kSettleMs);
        c.marks(keys());
        keys().key(XK_Return);
        runThenQuit();
        EXPECT_EQ(g_errorState.code, kErrNone);
        EXPECT_FALSE(mailMerge().isRunning());
        EXPECT_FALSE(g_dbfSource.isOpen());
        EXPECT_EQ(curDocSlot().modified, kDocModified) << "the letter stays as unsaved as it was";
        std::vector<std::string> shown;
        const ParaNode* typed = g_editState.curText;
        for (int i = 0; i < typed->length - 1; i += getCodeLength(paraText(typed)[i]))
            if (paraText(typed)[i] == kCodeMergeField) {
                TextCode value[kMergeTextUnits + 1] = {};
                EXPECT_TRUE(getMergeFieldValue(paraText(typed) + i, value));
                shown.push_back(textToUtf8(value, std::char_traits<TextCode>::length(value)));
            }
        EXPECT_EQ(shown, (std::vector<std::string>{"{{ name }", "{{ 2 }", "{{ age }"}))
            << "the letter shows its fields again";

        installDoc({""});
        ASSERT_EQ(loadDocFile(output.c_str(), kLoadInsert), 1);
        std::vector<std::string> letters;
        for (const ParaNode* para = g_editState.curText->next; para != g_editState.curText; para = para->next) {
            EXPECT_FALSE(para->codeMask & (1u << kCodeMergeField));
            EXPECT_TRUE(para->flags & kParaPageBreak) << "each letter ends its page";
            letters.push_back(textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1)));
        }
        EXPECT_EQ(letters, c.letters);
    }
}

// The merge's output name is a file that exists (by default the letter itself): it is replaced
// only after the question, whose preselected answer keeps it.
TEST_F(DbfBrowserTest, AMergeAsksBeforeReplacingAFile) {
    using namespace literals;
    const std::string plain = table("plain");
    const std::string output = (m_user / "letters.qel").string();
    // The yes/no box is the wiring's; here it records the question and gives the case's answer.
    static std::string asked;
    static int answer;
    static int preselected;
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        if (question.find("덮어쓸까요"_jh) == std::string::npos)
            return 1; // the quit's question about the unsaved letter
        asked = question;
        preselected = defaultItem;
        return answer;
    };
    struct Case {
        const char* what;
        int answer;
        std::function<void(ScriptedKeyboard&)> then;
        bool replaced;
    };
    const Case cases[] = {
        {"no keeps the file and shows the dialog again", 1, [](ScriptedKeyboard& k) { k.key(XK_Escape); }, false},
        {"Esc keeps it too", -1, [](ScriptedKeyboard& k) { k.key(XK_Escape); }, false},
        {"yes replaces it", 0, [](ScriptedKeyboard& k) { k.text("a").key(XK_Return); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        answer = c.answer;
        installDoc({"kept by the user"});
        ASSERT_EQ(saveDocFile(output.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        std::ifstream kept(output, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        installDoc({""});
        keys().text("Dear ").key(XK_k, kModCtrl).key(XK_m).pause(kSettleMs).text("name\r");
        chooseMenu(8, 9, 1);
        chooseMergeTable(plain);
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).text(output + "\r").text("\r");
        keys().pause(kSettleMs);
        c.then(keys());
        runThenQuit();
        EXPECT_EQ(asked, "letters.qel" + std::string("를 덮어쓸까요?"_jh));
        EXPECT_EQ(preselected, 1) << "\"no\" is preselected";
        EXPECT_FALSE(mailMerge().isRunning());
        std::ifstream in(output, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!c.replaced) {
            EXPECT_EQ(now, old);
            continue;
        }
        EXPECT_NE(now, old);
        installDoc({""});
        ASSERT_EQ(loadDocFile(output.c_str(), kLoadInsert), 1);
        int letters = 0;
        for (const ParaNode* para = g_editState.curText->next; para != g_editState.curText; para = para->next)
            ++letters;
        EXPECT_EQ(letters, 3) << "one letter for each of the three records";
    }
}

// The other window's document as merge data: the count of fields per record in its first
// paragraph, then one paragraph per field; an unfinished last record is left out.
TEST_F(DbfBrowserTest, OtherWindowDataHoldsWholeRecords) {
    std::vector<std::string> ten = {"3"};
    for (int i = 1; i <= 10; ++i)
        ten.push_back("f" + std::to_string(i));
    struct Case {
        const char* what;
        std::vector<std::string> paras; // empty: no second window
        int fields;                     // 0: error 58
        int records;
    };
    const Case cases[] = {
        {"3 fields, last paragraph 10", ten, 3, 3}, {"digits then text", {"2 fields", "a", "b", "c", "d"}, 2, 2},
        {"no count", {"fields", "a", "b"}, 0, 0},   {"a count of 0", {"0", "a"}, 0, 0},
        {"no whole record", {"3", "a", "b"}, 0, 0}, {"one window", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetErrorState();
        DocSlot& other = g_docWindows.slots[1];
        ParaNode* const kept = other.paraList;
        other.paraList = c.paras.empty() ? nullptr : makeRing(c.paras);
        g_docWindows.winCount = c.paras.empty() ? 1 : 2;
        EXPECT_EQ(mailMerge().readOtherWinData(), c.fields > 0);
        if (c.fields > 0) {
            EXPECT_EQ(mailMerge().fieldsPerRecord(), c.fields);
            EXPECT_EQ(mailMerge().recordCount(), c.records);
        } else {
            EXPECT_EQ(g_errorState.code, kErrMergeData);
        }
        g_docWindows.winCount = 1;
        freeParaList(other.paraList, kOwnerNone);
        other.paraList = kept;
    }
}

// A letter typed with one merge field, merged with the other window's records into a file: a
// value of 20 codes grows the paragraph by 8 units, an empty one takes the field's 12 away, and a
// field number past the record's fields fails the merge with error 91.
TEST_F(DbfBrowserTest, MergedValuesTakeTheFieldsPlace) {
    const std::string output = (m_user / "merged.qel").string();
    struct Case {
        const char* what;
        const char* field;
        std::vector<std::string> letters; // empty: error 91
    };
    const Case cases[] = {
        {"field 2 of records of one", "2", {}},
        {"field 1", "1", {"xabcdefghijklmnopqrsty", "xy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetErrorState();
        installDoc({""});
        keys().text("x").key(XK_k, kModCtrl).key(XK_m).pause(kSettleMs).text(std::string(c.field) + "\r").text("y");
        runThenQuit();
        ASSERT_EQ(g_editState.curText->length, 1 + 12 + 1 + 1);
        resetErrorState();
        ParaNode* const kept = g_docWindows.slots[1].paraList;
        g_docWindows.slots[1].paraList = makeRing({"1", "abcdefghijklmnopqrst", ""});
        g_docWindows.winCount = 2;
        ASSERT_TRUE(mailMerge().openSource(kMergeOtherWindow));
        EXPECT_EQ(mailMerge().startRecords(), 2u);
        const bool written = mailMerge().writeMergedFile(output);
        mailMerge().closeSource();
        g_docWindows.winCount = 1;
        freeParaList(g_docWindows.slots[1].paraList, kOwnerNone);
        g_docWindows.slots[1].paraList = kept;
        EXPECT_EQ(written, !c.letters.empty());
        if (c.letters.empty()) {
            EXPECT_EQ(g_errorState.code, kErrBadFieldName);
            EXPECT_FALSE(std::filesystem::exists(output)) << "nothing half made is left";
            continue;
        }
        installDoc({""});
        ASSERT_EQ(loadDocFile(output.c_str(), kLoadInsert), 1);
        std::vector<std::string> letters;
        for (const ParaNode* para = g_editState.curText->next; para != g_editState.curText; para = para->next)
            letters.push_back(textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1)));
        EXPECT_EQ(letters, c.letters);
    }
}

// Printing several pages to a sheet, the merge writes every record's copy into one temporary
// document and shows that document whole, so that records share sheets; the temporary document is
// gone afterwards and the letter is back.
TEST_F(DbfBrowserTest, AMergeOfSeveralPagesToASheetGoesThroughOneDocument) {
    table("ks");
    installDoc({"letter"});
    const std::string letter = (m_user / "letter.qel").string();
    ASSERT_EQ(saveDocFile(letter.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    curDocSlot().fileName = letter;
    struct Seen {
        std::string file;
        std::string text;
    };
    static std::vector<Seen> previews;
    previews.clear();
    g_printUiHooks.runPreview = [](bool) {
        previews.push_back({curDocSlot().fileName, docUtf8()});
        return kPreviewClosed;
    };
    for (const bool nUp : {false, true}) {
        SCOPED_TRACE(nUp);
        previews.clear();
        g_printOptions.pagesPerSheet = nUp;
        g_printOptions.scaleX = g_printOptions.scaleY = 40;
        chooseMenu(8, 9, 1);
        // The source item, the phone book, then the screen-print item; every entry marked.
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_End).key(XK_Return).pause(kSettleMs).text("A").key(XK_Return);
        keys().pause(kSettleMs);
        runThenQuit();
        if (!nUp) {
            EXPECT_EQ(previews.size(), 3u) << "a preview per record";
            continue;
        }
        ASSERT_EQ(previews.size(), 1u);
        EXPECT_EQ(std::filesystem::path(previews[0].file).filename(), kMergeTempName);
        EXPECT_EQ(previews[0].text, "letter\nletter\nletter");
        EXPECT_FALSE(std::filesystem::exists(previews[0].file));
        EXPECT_EQ(docUtf8(), "letter");
        EXPECT_EQ(curDocSlot().fileName, letter);
    }
}

// An untitled letter the user chose not to save before the merged document takes the window comes
// back after several pages were printed to a sheet: the same text, untitled and still unsaved, and
// no copy of it is left behind.
TEST_F(DbfBrowserTest, AnUntitledLetterComesBackAfterAMergeOfSeveralPagesToASheet) {
    table("ks");
    installDoc({"untitled letter"});
    const std::string untitled = curDocSlot().fileName;
    curDocSlot().modified = kDocModified;
    static std::vector<std::string> previews;
    previews.clear();
    g_printUiHooks.runPreview = [](bool) {
        previews.push_back(docUtf8());
        return kPreviewClosed;
    };
    const auto temporaries = [] {
        std::set<std::string> names;
        const std::string dir = installDir(kDirTemp);
        if (dir.empty() || !std::filesystem::is_directory(dir))
            return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    };
    std::filesystem::create_directories(m_user / "tmp");
    g_dirTable.dirs[kDirTemp] = (m_user / "tmp").string() + "/";
    const std::set<std::string> before = temporaries();
    g_printOptions.pagesPerSheet = true;
    g_printOptions.scaleX = g_printOptions.scaleY = 40;
    chooseMenu(8, 9, 1);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_End).key(XK_Return).pause(kSettleMs).text("A").key(XK_Return);
    keys().pause(kSettleMs);
    runThenQuit();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0], "untitled letter\nuntitled letter\nuntitled letter");
    EXPECT_EQ(docUtf8(), "untitled letter");
    EXPECT_EQ(curDocSlot().fileName, untitled);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_FALSE(std::filesystem::exists(untitled)) << "nothing written where the user did not ask";
    EXPECT_EQ(temporaries(), before) << "no copy of the letter is left";
    for (const std::string& recent : g_fileHistory.names)
        EXPECT_FALSE(recent.starts_with(installDir(kDirTemp))) << recent << " in the recent files";
}

} // namespace
} // namespace qel::test
