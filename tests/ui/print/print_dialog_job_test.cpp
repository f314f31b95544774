// The jobs the print dialog starts, carried out with the installed drivers: "인쇄 시작" spooled
// through a recording `lp` first on PATH, the pages of the chosen range as Ghostscript renders
// them, and a print into the file the user names.
#include "tests/support/print_fixture.h"

#include "base/current_dir.h"
#include "storage/doc_summary.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "ui/input/input_method.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_many_dialog.h"
#include "ui/screen/status_line.h"

#include <X11/keysym.h>

#include <algorithm>

namespace qel::test {
namespace {

class PrintDialogJobTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        buildPrintDoc(false, 24);
        ASSERT_GE(g_editState.lastPage + 1, 4);
        m_log = m_user / "lp.log";
        m_spooled = m_user / "spooled.ps";
        // Records its arguments and keeps a copy of the file, which the job removes once spooled.
        addStandIn("lp", "echo \"lp $*\" >> '" + m_log.string() + "'\nfor last; do :; done\ncp \"$last\" '" +
                             m_spooled.string() + "'\n");
    }

    void press(uint32_t keysym) { ui->keys.key(keysym); }
    void afterPause(uint32_t keysym) {
        ui->keys.pause(10);
        press(keysym);
    }
    void typeAfterPause(const char* text) { ui->keys.pause(10).text(text); }
    void runDialog() {
        printDlg(0);
        EXPECT_TRUE(ui->keys.empty()) << ui->keys.pending() << " keys left over";
        EXPECT_EQ(ui->keys.overruns(), 0) << "read past the script";
    }
    // The dialog's rows from the top: Home, then Down.
    void row(int index) {
        afterPause(XK_Home);
        for (int i = 0; i < index; ++i)
            press(XK_Down);
        press(XK_Return);
    }

    std::filesystem::path m_log;
    std::filesystem::path m_spooled;
};

// Two copies of pages 2-3 go to `lp` as one command with the count and the file; the file holds
// exactly those two pages, the same dots as our own rendering of them.
TEST_F(PrintDialogJobTest, StartPrintingSpoolsTheChosenPagesToLpWithTheCopies) {
    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_GE(reference.size(), 4U);
    usePrinter("ps2.pdr", kPortLp, "Uoffice");
    row(2); // "인쇄 매수"
    typeAfterPause("2\n");
    row(1); // "인쇄 범위"
    afterPause(XK_Home);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return); // "일부분"
    typeAfterPause("2\n");
    typeAfterPause("3\n");
    row(0); // "인쇄 시작"
    runDialog();
    EXPECT_EQ(g_errorState.code, 0);

    const std::string log = readFile(m_log);
    EXPECT_EQ(log.rfind("lp -c -d office -n 2 " + m_temp.string() + "/p", 0), 0U) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one command";
    const std::vector<PageRaster> rendered = renderWithGhostscript(m_spooled);
    ASSERT_EQ(rendered.size(), 2U);
    for (int i = 0; i < 2; ++i)
        expectSamePage(reference[static_cast<std::size_t>(i + 1)], rendered[static_cast<std::size_t>(i)], i + 1);
}

// While the pages go out the percentage grows to 100 and never goes back, and the bar 14 pixels
// above the bottom of the screen ends as long as the whole field, in the text colour.
TEST_F(PrintDialogJobTest, TheProgressGrowsToTheWholeJobAndNeverBack) {
    usePrinter("ps2.pdr", kPortLp, "Uoffice");
    const int text = 13; // a colour nothing else on the screen has
    g_config.set(cfg::kTextColour, text);
    static std::vector<int> shown;
    shown.clear();
    g_printUiHooks.showProgress = [] {
        shown.push_back(g_printProgress.percent);
        drawPrintProgress();
    };
    row(0);
    runDialog();
    EXPECT_EQ(g_errorState.code, 0);
    ASSERT_GE(shown.size(), static_cast<std::size_t>(g_editState.lastPage + 1)) << "one step a page at least";
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    const int bottom = g_graphics.screen.height;
    for (const int y : {bottom - 14, bottom - 2}) {
        EXPECT_EQ(ui->screen.colourAt(1, y), text) << y;
        EXPECT_EQ(ui->screen.colourAt(109, y), text) << y;
        EXPECT_NE(ui->screen.colourAt(110, y), text) << y;
    }
    EXPECT_NE(ui->screen.colourAt(50, bottom - 15), text) << "13 pixels high";
}

// With the file port the job asks the file's name, offering the document's with ".prn": the named
// file gets the whole print and nothing is spooled; Esc or an empty name starts no job and says
// nothing.
TEST_F(PrintDialogJobTest, TheFilePortWritesTheNamedFileOrNoJob) {
    workIn(m_user);
    curDocSlot().fileName = (m_user / "letter.qel").string();
    usePrinter("ps2.pdr", kPortFile);
    struct Case {
        const char* what;
        int erase; // BackSpaces from the end of the offered name before the typed text
        const char* typed;
        std::vector<std::string> made;
    };
    const Case cases[] = {
        {"Esc", 0, "\x1b", {}},
        {"an emptied name", 300, "\n", {}},
        {"the offered name", 0, "\n", {"letter.prn"}},
        {"a name without extension", 0, "result\n", {"letter.prn", "result.prn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row(0);
        ui->keys.pause(10);
        if (c.erase > 0)
            press(XK_End);
        for (int i = 0; i < c.erase; ++i)
            press(XK_BackSpace);
        ui->keys.text(c.typed);
        runDialog();
        EXPECT_EQ(g_errorState.code, 0);
        std::vector<std::string> made;
        for (const auto& entry : std::filesystem::directory_iterator(m_user))
            if (entry.path().extension() == ".prn")
                made.push_back(entry.path().filename().string());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, c.made);
    }
    EXPECT_FALSE(std::filesystem::exists(m_log)) << "nothing spooled";
    EXPECT_EQ(readFile(m_user / "result.prn").rfind("%!", 0), 0U);
    EXPECT_EQ(renderWithGhostscript(m_user / "result.prn").size(), static_cast<std::size_t>(g_editState.lastPage + 1));
}

// The documents of the several-documents dialog, saved in the private directory, which the file
// dialog lists: its parent first, then the documents in order.
class PrintManyTest : public PrintDialogJobTest {
protected:
    void SetUp() override {
        PrintDialogJobTest::SetUp();
        ASSERT_TRUE(setCurDir("", m_user.string()));
        usePrinter("ps2.pdr", kPortLp, "Uoffice");
        m_second = saveAs("b.qel");
        m_first = saveAs("a.qel");
        m_open = saveAs("c.qel");
    }
    std::string saveAs(const char* name) {
        const std::string file = (m_user / name).string();
        EXPECT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        curDocSlot().fileName = file;
        return file;
    }
    // In the file dialog: the document `index` rows after the parent.
    void chooseDocument(int index) {
        afterPause(XK_Home); // the dialog keeps its place between runs
        for (int i = 0; i < index; ++i)
            press(XK_Right);
        press(XK_Return);
    }
    void runList() {
        afterPause(XK_Escape);
        printManyDlg();
        EXPECT_TRUE(ui->keys.empty()) << ui->keys.pending() << " keys left over";
        EXPECT_EQ(ui->keys.overruns(), 0) << "read past the script";
    }

    std::string m_first, m_second, m_open;
};

// Enter on the empty row and Ins insert at the highlighted row, Del removes; Alt+P prints the
// list in order, each document once and whole, and the document open before is open again with
// the copies as they were.
TEST_F(PrintManyTest, TheListIsEditedAndPrintedInOrder) {
    g_printOptions.copies = 3;
    press(XK_Return);  // the empty row
    chooseDocument(1); // a.qel
    afterPause(XK_Down);
    press(XK_Insert);
    chooseDocument(2); // b.qel after it
    afterPause(XK_Home);
    press(XK_Insert);
    chooseDocument(2); // b.qel before both
    afterPause(XK_Delete);
    runList();
    EXPECT_EQ(g_printMany.files, (std::vector<std::string>{m_first, m_second}));
    EXPECT_FALSE(std::filesystem::exists(m_log));

    ui->keys.pause(10).key(XK_p, kModAlt);
    runList();
    EXPECT_EQ(g_errorState.code, 0);
    const std::string log = readFile(m_log);
    const std::string command = "lp -c -d office " + m_temp.string() + "/p";
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_EQ(log.rfind(command, 0), 0U) << log;
    EXPECT_NE(log.find("\n" + command), std::string::npos) << log;
    EXPECT_EQ(g_printOptions.copies, 3);
    EXPECT_EQ(curDocSlot().fileName, m_open);
}

// The list holds 99 documents: Ins on a full list opens no file dialog.
TEST_F(PrintManyTest, TheHundredthDocumentIsRefused) {
    g_printMany.files.assign(kMaxPrintMany - 1, m_first);
    afterPause(XK_Insert);
    chooseDocument(2);
    afterPause(XK_Insert); // refused: no file dialog, the next key is the list's
    runList();
    ASSERT_EQ(g_printMany.files.size(), static_cast<std::size_t>(kMaxPrintMany));
    EXPECT_EQ(g_printMany.files.front(), m_second);
}

// The ASCII text of a summary line.
std::string summaryLine(const DocSummary& summary, int line) {
    std::string text;
    for (const TextCode code : summary.lines[static_cast<std::size_t>(line)]) {
        if (code == 0)
            break;
        text += static_cast<char>(code);
    }
    return text;
}

// "+" and "=" on a listed document open its summary as the file holds it: what is confirmed is
// written into that document alone, keeping its time; Esc writes nothing; on the empty row after
// the list neither key opens anything.
TEST_F(PrintManyTest, PlusAndEqualsEditTheSummaryOfTheListedDocument) {
    DocSummary old;
    old.lines[kSummarySubject][0] = 'O';
    old.lines[kSummarySubject][1] = 'l';
    old.lines[kSummarySubject][2] = 'd';
    ASSERT_TRUE(writeDocSummary(m_second, old, "Before"));
    const auto secondTime = std::filesystem::last_write_time(m_second);
    const std::string firstBefore = readFile(m_first);
    g_printMany.files = {m_first, m_second};
    setCurrentKeyboard(kKbdEnglish);

    afterPause(XK_Down);
    ui->keys.text("=");
    typeAfterPause("Memo\r\r\r\r\r\r\r\r\r"); // a new title, the other fields as they were
    ui->keys.pause(10).text("+");
    typeAfterPause("Ignored");
    press(XK_Escape);
    afterPause(XK_Down); // the empty row
    ui->keys.text("+=");
    runList();
    EXPECT_EQ(readFile(m_first), firstBefore);
    DocSummary summary;
    std::string title;
    ASSERT_TRUE(readDocSummary(m_second, summary, title));
    EXPECT_EQ(title, "Memo");
    EXPECT_EQ(summaryLine(summary, kSummaryTitle), "Memo");
    EXPECT_EQ(summaryLine(summary, kSummarySubject), "Old");
    EXPECT_EQ(std::filesystem::last_write_time(m_second), secondTime);

    // "+" on the first document: all its fields typed.
    ui->keys.pause(10).text("+");
    typeAfterPause("Plan\rBudget\rPark\r2026\rk1\rk2\ro1\ro2\ro3\r");
    runList();
    ASSERT_TRUE(readDocSummary(m_first, summary, title));
    EXPECT_EQ(title, "Plan");
    const std::vector<std::string> expected = {"Plan", "Budget", "Park", "2026", "k1", "k2", "o1", "o2", "o3"};
    for (int line = 0; line < kSummaryLines; ++line)
        EXPECT_EQ(summaryLine(summary, line), expected[static_cast<std::size_t>(line)]) << line;
    ASSERT_TRUE(readDocSummary(m_second, summary, title));
    EXPECT_EQ(title, "Memo");

    // A listed document removed since opens no box and is not made again.
    std::filesystem::remove(m_first);
    ui->keys.pause(10).text("+");
    runList();
    EXPECT_FALSE(std::filesystem::exists(m_first));
}

// The summary of the document open in the window, edited from the list, is the window's as well:
// the next save of the document keeps the new title instead of writing the old one back.
TEST_F(PrintManyTest, AnEditedSummaryOfTheOpenDocumentSurvivesItsNextSave) {
    g_printMany.files = {m_open};
    setCurrentKeyboard(kKbdEnglish);
    ui->keys.pause(10).text("+");
    typeAfterPause("Fresh\r\r\r\r\r\r\r\r\r");
    runList();
    const auto& windowTitle = curDocSlot().pageSetup.title;
    EXPECT_EQ(std::string(windowTitle.data(), strnlen(windowTitle.data(), windowTitle.size())), "Fresh");
    EXPECT_EQ(summaryLine(curDocSlot().summary, kSummaryTitle), "Fresh");
    ASSERT_EQ(saveDocFile(m_open.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    DocSummary summary;
    std::string title;
    ASSERT_TRUE(readDocSummary(m_open, summary, title));
    EXPECT_EQ(title, "Fresh");
    EXPECT_EQ(summaryLine(summary, kSummaryTitle), "Fresh");
}

} // namespace
} // namespace qel::test
