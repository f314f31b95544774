// The print dialog as the user runs it: the Document menu's print command (Alt+P) driven by
// scripted keys on the memory screen, its range, copies and option rows.
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/error_report.h"
#include "core/doc_slot.h"
#include "edit/command_dispatch.h"
#include "gfx/key_code.h"
#include "render/print/page_output.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_many_dialog.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

std::vector<std::string> g_notices;

class PrintDialogTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        g_notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { g_notices.emplace_back(text); };
        setDocParas({"가나다 라마바", "둘째 문단"});
    }
    // The print dialog through the menu's hot key with the script given so far, left with Esc.
    void runPrint() {
        afterPause(XK_Escape);
        ASSERT_TRUE(runCmdKey(kKeyAltP));
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
};

// Copies outside 1-1000 are refused by the number prompt with a message naming the range, and
// asked again (a second Esc would otherwise be left over); 1000 is taken.
TEST_F(PrintDialogTest, CopiesOutsideOneToAThousandAreRefused) {
    for (const char* refused : {"0\n", "1001\n"}) {
        SCOPED_TRACE(refused);
        g_notices.clear();
        g_printOptions.copies = 3;
        down(2);
        press(XK_Return);
        keys().pause(10).text(refused);
        afterPause(XK_Escape); // closes the refusal
        afterPause(XK_Escape); // leaves the prompt asked again
        runPrint();
        EXPECT_EQ(g_notices, std::vector<std::string>{"입력한 값이 범위를 벗어납니다. (1-1000)"_jh});
        EXPECT_EQ(g_printOptions.copies, 3);
    }
    down(2);
    press(XK_Return);
    keys().pause(10).text("1000\n");
    runPrint();
    EXPECT_EQ(g_printOptions.copies, 1000);
}

// "일부분" asks the first and last page; an end below the start prints the start page only.
TEST_F(PrintDialogTest, APartWithTheEndBelowTheStartIsTheStartPage) {
    struct Case {
        const char* first;
        const char* last;
        int rangeFirst;
        int rangeLast;
    };
    const std::vector<Case> cases = {{"3\n", "7\n", 3, 7}, {"5\n", "2\n", 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        down(1);
        press(XK_Return); // the range menu
        keys().pause(10);
        press(XK_Home);
        down(2);
        press(XK_Return); // "일부분"
        keys().pause(10).text(c.first);
        keys().pause(10).text(c.last);
        runPrint();
        EXPECT_EQ(g_printOptions.rangeFirst, c.rangeFirst);
        EXPECT_EQ(g_printOptions.rangeLast, c.rangeLast);
        EXPECT_EQ(printRangeText(), std::to_string(c.rangeFirst) + "-" + std::to_string(c.rangeLast));
    }
    // The whole document again.
    down(1);
    press(XK_Return);
    keys().pause(10);
    press(XK_Home);
    press(XK_Return);
    runPrint();
    EXPECT_EQ(g_printOptions.rangeFirst, kRangeWholeDoc);
    EXPECT_EQ(printRangeText(), "문서 전체"_jh);
}

// Reverse order and pages per sheet exclude each other: switching one on switches the other off.
TEST_F(PrintDialogTest, ReverseOrderAndPagesPerSheetExcludeEachOther) {
    down(5);
    press(XK_Return); // the options box
    keys().pause(10);
    down(3);
    press(XK_Return); // pages per sheet on
    keys().pause(10);
    press(XK_Up);
    press(XK_Up);
    press(XK_Return); // reverse order on: pages per sheet off
    afterPause(XK_Escape);
    runPrint();
    EXPECT_TRUE(g_printOptions.reverse);
    EXPECT_FALSE(g_printOptions.pagesPerSheet);

    down(5);
    press(XK_Return);
    keys().pause(10);
    down(3);
    press(XK_Return); // pages per sheet on: reverse order off
    afterPause(XK_Escape);
    runPrint();
    EXPECT_FALSE(g_printOptions.reverse);
    EXPECT_TRUE(g_printOptions.pagesPerSheet);
}

// The scale form takes 50-150 percent each way; a value outside is refused and asked again.
TEST_F(PrintDialogTest, TheScaleFormTakesFiftyToAHundredAndFiftyPercent) {
    g_printOptions.scaleX = g_printOptions.scaleY = 100;
    down(5);
    press(XK_Return); // the options box
    keys().pause(10);
    down(5);
    press(XK_Return); // "확대/축소"
    keys().pause(10).text("80\n");
    keys().pause(10).text("151\n");
    afterPause(XK_Escape); // the refusal
    keys().pause(10).text("150\n");
    afterPause(XK_Escape); // the options box
    runPrint();
    EXPECT_EQ(g_printOptions.scaleX, 80);
    EXPECT_EQ(g_printOptions.scaleY, 150);
}

// The start numbers are stored in the page set-up: the page number (1-10000) and the footnote
// number (1-1000), each refused outside its range and asked again; a stored change marks the
// document modified.
TEST_F(PrintDialogTest, StartNumbersGoToThePageSetUp) {
    struct Case {
        int row;
        const char* refused;
        const char* taken;
        int page, note;
    };
    const Case cases[] = {
        {0, "10001\n", "12\n", 12, 1},
        {1, "1001\n", "1000\n", 12, 1000},
        {0, "0\n", "7\n", 7, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        setDocModified(kDocSaved);
        down(3);
        press(XK_Return);
        keys().pause(10);
        down(c.row);
        press(XK_Return);
        keys().pause(10).text(c.refused);
        afterPause(XK_Escape); // refused with the range named: asked again
        keys().text(c.taken);
        afterPause(XK_Escape);
        runPrint();
        EXPECT_EQ(curDocSlot().pageSetup.firstPageNumber, c.page);
        EXPECT_EQ(curDocSlot().pageSetup.firstFootnoteNumber, c.note);
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
}

// The next file is typed into the "연결 인쇄" box's file row, relative to the document's directory
// (which is not the program's current one) or whole, and stored relative to the document; a name
// that does not exist is stored and reported (error 65) while the box stays open.
class NextFileTest : public PrintDialogTest {
protected:
    void SetUp() override {
        PrintDialogTest::SetUp();
        ASSERT_TRUE(m_dir.made());
        std::filesystem::create_directories(m_dir.path() + "/doc/sub");
        std::filesystem::create_directories(m_dir.path() + "/other");
        for (const char* name : {"/doc/next.qel", "/doc/sub/part.qel", "/other/far.qel"})
            std::ofstream(m_dir.path() + name) << "x";
        curDocSlot().fileName = m_dir.path() + "/doc/letter.qel";
        m_reports.clear();
        setMsgBoxHook([](const char* text, int, int, int) {
            m_reports.emplace_back(text);
            return static_cast<int>(kKeyEscape);
        });
    }
    // "연결 인쇄", then "다음파일": the prompt is open for the keys that follow.
    void openFileRow() {
        down(4);
        press(XK_Return);
        afterPause(XK_Return);
        keys().pause(10);
    }
    std::string stored() const { return std::string(curDocSlot().pageSetup.nextDoc.data()); }

    // Whole paths are typed into a field of kEditMaxCells bytes.
    PrivateDir m_dir{"nextfile", kEditMaxCells - 1 - std::strlen("/doc/sub/part.qel")};
    static inline std::vector<std::string> m_reports;
};

TEST_F(NextFileTest, TypedNamesAreStoredRelativeToTheDocument) {
    struct Case {
        std::string typed;
        std::string stored;
        bool missing; // reported while the sub-dialog is open
    };
    const std::string root = m_dir.path();
    const Case cases[] = {
        {"next.qel", "next.qel", false},
        {"gone.qel", "gone.qel", true},
        {"sub/part.qel", "sub/part.qel", false},
        {"sub/gone.qel", "sub/gone.qel", true},
        {"../other/far.qel", "../other/far.qel", false},
        {root + "/doc/sub/part.qel", "sub/part.qel", false},
        {root + "/other/far.qel", "../other/far.qel", false},
        {root + "/other/gone.qel", "../other/gone.qel", true},
        {"sub/part", "sub/part.qel", false}, // the default extension completes a name without one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        resetErrorState();
        setDocModified(kDocSaved);
        m_reports.clear();
        openFileRow();
        keys().text((c.typed + "\n").c_str());
        afterPause(XK_Escape); // the sub-dialog
        runPrint();
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(curDocSlot().modified, kDocModified);
        ASSERT_EQ(m_reports.size(), c.missing ? 1U : 0U);
        if (c.missing) {
            EXPECT_NE(m_reports[0].find(c.stored), std::string::npos) << m_reports[0];
        }
    }
}

// A name whose form relative to the document does not fit the document's field, or a typed name
// that fills the whole field (and so may have been cut by it), is refused with a message before
// anything is stored: the stored name stays as it was.
TEST_F(NextFileTest, NamesTooLongForTheFieldAreRefused) {
    const std::string tooLong = "../other/" + std::string(40, 'f') + ".qel";
    const std::string cases[] = {
        tooLong, std::string(kEditMaxCells + 5, 'g'), // more than the field takes
    };
    for (const std::string& typed : cases) {
        SCOPED_TRACE(typed);
        resetErrorState();
        std::snprintf(curDocSlot().pageSetup.nextDoc.data(), curDocSlot().pageSetup.nextDoc.size(), "next.qel");
        setDocModified(kDocSaved);
        m_reports.clear();
        openFileRow();
        keys().text((typed + "\n").c_str());
        afterPause(XK_Escape);
        runPrint();
        EXPECT_EQ(stored(), "next.qel");
        EXPECT_EQ(curDocSlot().modified, kDocSaved);
        EXPECT_EQ(m_reports,
                  std::vector<std::string>{"이어서 프린트할 파일의 이름이 너무 깁니다. 39자 안의 이름을 쓰십시오."_jh});
    }
}

// A blank answer clears the next file without opening the file listing; an empty one lists the
// documents of the document's directory to choose from.
TEST_F(NextFileTest, ABlankAnswerClearsAndAnEmptyOneLists) {
    std::snprintf(curDocSlot().pageSetup.nextDoc.data(), curDocSlot().pageSetup.nextDoc.size(), "sub/part.qel");
    openFileRow();
    keys().text(" \n");
    afterPause(XK_Escape);
    runPrint();
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_TRUE(m_reports.empty());

    openFileRow();
    press(XK_End);
    for (int i = 0; i < 5; ++i)
        press(XK_BackSpace); // the offered "*.qel"
    press(XK_Return);
    afterPause(XK_Home); // the listing of the document's directory: "..", "next.qel", "sub"
    press(XK_Right);
    press(XK_Return);
    afterPause(XK_Escape);
    runPrint();
    EXPECT_EQ(stored(), "next.qel");
    EXPECT_TRUE(m_reports.empty());
}

// While the dialog waits for a key its flag is up and the key-help line leaves the status row to
// it; once it is closed the flag is down.
TEST_F(PrintDialogTest, TheOpenDialogKeepsTheStatusRow) {
    static ScriptedKeyboard* script;
    static int flags, keyHelp;
    script = &keys();
    flags = keyHelp = -1;
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        if (flags < 0) {
            flags = printDlgOpen;
            keyHelp = getKeyHelpMode();
        }
        return script->wait(timeoutMs);
    };
    runPrint();
    EXPECT_EQ(flags, kPrintDlgOpenPrint);
    EXPECT_EQ(keyHelp, kKeyHelpKeepRow);
    EXPECT_EQ(printDlgOpen, 0);
}

// A hidden status line is shown for the time of the dialog and hidden again afterwards.
TEST_F(PrintDialogTest, AHiddenStatusLineShowsWhileTheDialogIsOpen) {
    static ScriptedKeyboard* script;
    static int shownDuring;
    script = &keys();
    shownDuring = -1;
    g_graphics.statusLineShown = false;
    g_graphics.statusLineTop = g_graphics.screen.height + 1;
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        if (shownDuring < 0)
            shownDuring = g_graphics.statusLineShown && g_graphics.statusLineTop == g_graphics.screen.height - 15;
        return script->wait(timeoutMs);
    };
    runPrint();
    EXPECT_EQ(shownDuring, 1);
    EXPECT_FALSE(g_graphics.statusLineShown);
    EXPECT_EQ(g_graphics.statusLineTop, g_graphics.screen.height + 1);
}

// --- Golden images --------------------------------------------------------------------------------

constexpr const char* kGoldenFolder = "tests/ui/print/golden";

TEST_F(PrintDialogTest, GoldenPrintDialog) {
    useInstalledFonts();
    g_printOptions.rangeFirst = 3;
    g_printOptions.rangeLast = 7;
    g_printOptions.copies = 2;
    curDocSlot().pageSetup.firstPageNumber = 5;
    std::snprintf(curDocSlot().pageSetup.nextDoc.data(), curDocSlot().pageSetup.nextDoc.size(), "part2.qel");
    armSnapshot();
    afterPause(XK_Escape);
    printDlg(0);
    expectGolden("print_dialog", kGoldenFolder);
}

TEST_F(PrintDialogTest, GoldenPrintOptionsBox) {
    useInstalledFonts();
    PrintOptions& o = g_printOptions;
    o.oddEven = 1;
    o.reverse = true;
    o.pauseEvery = 3;
    o.scaleX = 80;
    o.scaleY = 120;
    o.flags |= kFlagCropMarks;
    down(5);
    press(XK_Return);
    armSnapshot();
    afterPause(XK_Escape);
    afterPause(XK_Escape);
    printDlg(0);
    expectGolden("print_options_box", kGoldenFolder);
}

// The range menu, the form of a part range, and the start-number and next-file boxes, each as it
// opens beside its row of the dialog.
TEST_F(PrintDialogTest, GoldenSubDialogs) {
    useInstalledFonts();
    struct Case {
        const char* golden;
        int row;
        std::vector<uint32_t> then; // keys in the opened sub-dialog
        int levels;                 // boxes open over the dialog
    };
    const Case cases[] = {
        {"print_range_menu", 1, {}, 1},
        {"print_part_range_form", 1, {XK_Home, XK_Down, XK_Down, XK_Return}, 1},
        {"print_start_numbers_box", 3, {}, 1},
        {"print_next_file_box", 4, {XK_Down}, 1},
        {"print_scale_form", 5, {XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return}, 2},
    };
    curDocSlot().pageSetup.firstPageNumber = 5;
    curDocSlot().pageSetup.firstFootnoteNumber = 12;
    curDocSlot().pageSetup.continuePageNumbers = 1;
    std::snprintf(curDocSlot().pageSetup.nextDoc.data(), curDocSlot().pageSetup.nextDoc.size(), "sub/part2.qel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        down(c.row);
        press(XK_Return);
        for (const uint32_t key : c.then)
            press(key);
        armSnapshot();
        for (int i = 0; i < c.levels; ++i)
            afterPause(XK_Escape);
        afterPause(XK_Escape);
        printDlg(0);
        expectGolden(c.golden, kGoldenFolder);
    }
}

// The several-documents list with paths of fixed names: a short one, a Hangul one, one too long
// for a row shown abbreviated, and the empty row after them.
TEST_F(PrintDialogTest, GoldenPrintManyList) {
    useInstalledFonts();
    g_printMany.files = {"/home/kim/letter.qel", "/home/kim/문서/보고서.qel"_jh,
                         "/home/kim/projects/a-long-directory-name/another-level/deeper-still/report.qel"};
    press(XK_Down);
    armSnapshot();
    afterPause(XK_Escape);
    printManyDlg();
    expectGolden("print_many_list", kGoldenFolder);
}

} // namespace
} // namespace qel::test
