// The print preview on the memory screen with scripted keys: what it draws, how its keys move
// between pages and change the view, how it is left, and the preview job around it.
#include "tests/support/print_fixture.h"

#include "base/unicode_map.h"
#include "core/cursor_moves.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "ui/files/doc_commands.h"
#include "ui/input/key_input.h"
#include "ui/print/print_preview.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"

#include <fstream>

namespace qel::test {
namespace {

enum Word : uint16_t {
    kWordPgDn = 0x5100,
    kWordPgUp = 0x4900,
    kWordCtrlPgUp = 0x6425,
    kWordCtrlPgDn = 0x642D,
    kWordLeft = 0x4B00,
    kWordRight = 0x4D00,
    kWordUp = 0x4800,
    kWordDown = 0x5000,
    kWordTab = 0x0F09,
    kWordCtrlEnter = 0x1C0A,
    kWordAltP = 0x1900,
    kWordF7 = 0x4100,
    kWordCtrlP = 0x1910,
    kWordEsc = 0x011B,
    kWordEnter = 0x1C0D,
};

class PrintPreviewTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        buildPrintDoc(false, 30);
        ASSERT_GE(g_editState.lastPage + 1, 5);
    }

    // Keys as the script gives them: a word per entry, text for the character keys.
    void script(const std::vector<uint16_t>& words) {
        for (const uint16_t w : words)
            ui->keys.word(w);
    }

    int lastPage() const { return g_editState.lastPage; }

    // Pixels of the screen that are not the colour, within a rectangle.
    long countOther(int x, int y, int w, int h, int colour) const {
        long n = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                if (ui->screen.colourAt(c, r) != colour)
                    ++n;
        return n;
    }

    // The pixels of a rectangle of the screen, row by row.
    std::vector<uint32_t> grab(int x, int y, int w, int h) const {
        std::vector<uint32_t> pixels;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                pixels.push_back(ui->screen.pixel(c, r));
        return pixels;
    }
};

TEST_F(PrintPreviewTest, DrawsThePageOnItsSheetWithTheKeyLineAndThePageNumber) {
    EXPECT_EQ(runPreview(false), kPreviewClosed);
    EXPECT_EQ(g_errorState.code, 0);
    const PreviewLayout layout = g_previewRun.layout;
    ASSERT_GT(layout.pageWidth, 50);
    ASSERT_GT(layout.pageHeight, 50);

    // The page lies on the paper, fitted into the screen less 56 x 64 pixels.
    EXPECT_TRUE(layout.paperShown);
    EXPECT_LE(layout.paperWidth, kViewWidth - 56);
    EXPECT_LE(layout.paperHeight, kViewHeight - 64);
    EXPECT_GE(layout.left, layout.paperLeft);
    EXPECT_LE(layout.left + layout.pageWidth, layout.paperLeft + layout.paperWidth);

    // A white sheet with text on it; the text stays inside the sheet.
    const long ink = countOther(layout.left, layout.top, layout.pageWidth, layout.pageHeight, 15);
    EXPECT_GT(ink, 200);
    EXPECT_LT(ink, static_cast<long>(layout.pageWidth) * layout.pageHeight / 3);
    EXPECT_EQ(ui->screen.colourAt(layout.left + 1, layout.top + 1), 15);

    // The key line and "1쪽" as the interface font draws them at their places.
    const int keyTop = kViewHeight - 17 - 16;
    const std::vector<uint32_t> keyLine = grab(0, keyTop, kViewWidth, 16);
    const int labelX = layout.left + layout.pageWidth + 8, labelY = layout.top;
    const std::vector<uint32_t> label = grab(labelX, labelY, 32, 16);
    const std::vector<uint32_t> separator = grab(0, kViewHeight - 17, kViewWidth, 1);

    pushScreenCtx();
    vdFillRect(0, 0, kViewWidth, kViewHeight, g_graphics.defaultState.bg);
    vdFillRect(labelX, labelY, 32, 16, kBackgroundColour);
    drawStrCentered(0, kViewWidth - 1, keyTop, 0,
                    "F7 편집용지  ^P 프린터설정  , 공급용지  . 여백  Tab 맞쪽  ^Enter 편집  +- 확대"_jh);
    drawStrAt(labelX, kViewWidth - 1, labelY, 0, "1쪽"_jh, kStrTransparent);
    popDrawCtx(0);
    EXPECT_EQ(keyLine, grab(0, keyTop, kViewWidth, 16));
    EXPECT_EQ(label, grab(labelX, labelY, 32, 16));
    EXPECT_EQ(separator, std::vector<uint32_t>(kViewWidth, ui->screen.paletteRgb(0))) << "the separator line";
}

// Starting on the first page (number 1) with the view choices at their start values.
struct KeyCase {
    const char* name;
    std::vector<uint16_t> words; // character keys as their code with scan code 0
    int page;                    // -1: the last page
    bool facing;
    bool paper;
    int zoom;
    bool margins;
};

constexpr uint16_t kComma = ',', kPeriod = '.', kPlus = '+', kMinus = '-', kSpace = ' ';

TEST_F(PrintPreviewTest, KeysMoveBetweenPagesAndChangeTheView) {
    const std::vector<uint16_t> plus16(16, kPlus);
    std::vector<uint16_t> upTo250 = {kComma};
    upTo250.insert(upTo250.end(), plus16.begin(), plus16.end());
    const std::vector<KeyCase> cases = {
        {"nothing", {}, 0, false, true, 100, false},
        {"PgDn", {kWordPgDn}, 1, false, true, 100, false},
        {"PgDn twice", {kWordPgDn, kWordPgDn}, 2, false, true, 100, false},
        {"Space", {kSpace}, 1, false, true, 100, false},
        {"PgDn PgUp", {kWordPgDn, kWordPgUp}, 0, false, true, 100, false},
        {"PgUp on the first page", {kWordPgUp}, 0, false, true, 100, false},
        {"Ctrl+PgDn", {kWordCtrlPgDn}, -1, false, true, 100, false},
        {"PgDn on the last page", {kWordCtrlPgDn, kWordPgDn}, -1, false, true, 100, false},
        {"Ctrl+PgDn Ctrl+PgUp", {kWordCtrlPgDn, kWordCtrlPgUp}, 0, false, true, 100, false},
        {"Up, Down and Right without facing pages", {kWordUp, kWordDown, kWordRight}, 0, false, true, 100, false},
        {"Tab", {kWordTab}, 0, true, false, 100, false},
        {"Tab PgDn: pair 2-3", {kWordTab, kWordPgDn}, 1, true, false, 100, false},
        {"Tab PgDn PgDn: pair 4-5", {kWordTab, kWordPgDn, kWordPgDn}, 3, true, false, 100, false},
        {"Tab PgDn PgDn PgUp", {kWordTab, kWordPgDn, kWordPgDn, kWordPgUp}, 1, true, false, 100, false},
        {"Tab Right Right Left", {kWordTab, kWordRight, kWordRight, kWordLeft}, 1, true, false, 100, false},
        {"Tab Tab brings the paper back", {kWordTab, kWordTab}, 0, false, true, 100, false},
        {"paper off, Tab Tab keeps it off", {kComma, kWordTab, kWordTab}, 0, false, false, 100, false},
        {"comma", {kComma}, 0, false, false, 100, false},
        {"comma twice", {kComma, kComma}, 0, false, true, 100, false},
        {"Tab comma: the paper ends facing pages", {kWordTab, kComma}, 0, false, true, 100, false},
        {"period", {kPeriod}, 0, false, true, 100, true},
        {"plus in the paper view only ends it", {kPlus}, 0, false, false, 100, false},
        {"plus", {kComma, kPlus}, 0, false, false, 110, false},
        {"minus", {kComma, kMinus}, 0, false, false, 90, false},
        {"minus below 90", {kComma, kMinus, kMinus}, 0, false, false, 90, false},
        {"plus beyond 250", upTo250, 0, false, false, 250, false},
        {"plus and minus with facing pages", {kWordTab, kPlus, kMinus}, 0, true, false, 100, false},
    };
    for (const KeyCase& c : cases) {
        resetPreviewState();
        resetErrorState();
        ui->keys.clear();
        script(c.words);
        ui->keys.word(kWordEsc);
        EXPECT_EQ(runPreview(false), kPreviewClosed) << c.name;
        EXPECT_EQ(g_errorState.code, 0) << c.name;
        EXPECT_EQ(g_previewRun.page, c.page < 0 ? lastPage() : c.page) << c.name;
        EXPECT_EQ(g_preview.facing, c.facing) << c.name;
        EXPECT_EQ(g_preview.paper, c.paper) << c.name;
        EXPECT_EQ(g_preview.zoom, c.zoom) << c.name;
        EXPECT_EQ(g_preview.margins, c.margins) << c.name;
        EXPECT_TRUE(ui->keys.empty()) << c.name;
    }
}

TEST_F(PrintPreviewTest, TheViewChoicesStayForTheNextPreview) {
    script({kComma, kPeriod, kPlus, kWordEsc});
    runPreview(false);
    script({kPlus, kWordEsc});
    runPreview(false);
    EXPECT_FALSE(g_preview.paper);
    EXPECT_TRUE(g_preview.margins);
    EXPECT_EQ(g_preview.zoom, 120);
}

TEST_F(PrintPreviewTest, FacingPagesPutTheEvenPageLeftAndTheLabelNamesThePair) {
    ui->keys.word(kWordTab).word(kWordPgDn).word(kWordEsc);
    runPreview(false);
    const PreviewLayout layout = g_previewRun.layout;
    // Pages 2 and 3 side by side, both with text.
    EXPECT_GT(countOther(layout.left, layout.top, layout.pageWidth, layout.pageHeight, 15), 100);
    EXPECT_GT(countOther(layout.left + layout.pageWidth, layout.top, layout.pageWidth, layout.pageHeight, 15), 100);
    EXPECT_FALSE(layout.paperShown);
    const std::vector<uint32_t> label = grab(layout.left + 2 * layout.pageWidth + 8, layout.top, 48, 16);
    pushScreenCtx();
    vdFillRect(0, 0, kViewWidth, kViewHeight, kBackgroundColour);
    drawStrAt(layout.left + 2 * layout.pageWidth + 8, kViewWidth - 1, layout.top, 0, "2-3쪽"_jh, kStrTransparent);
    popDrawCtx(0);
    EXPECT_EQ(label, grab(layout.left + 2 * layout.pageWidth + 8, layout.top, 48, 16));
}

TEST_F(PrintPreviewTest, ZoomEnlargesThePageWithoutPaper) {
    script({kComma, kWordEsc});
    runPreview(false);
    const int width100 = g_previewRun.layout.pageWidth;
    script({kPlus, kPlus, kPlus, kPlus, kPlus, kWordEsc});
    runPreview(false);
    EXPECT_EQ(g_preview.zoom, 150);
    EXPECT_EQ(g_previewRun.layout.pageWidth, width100 * 150 / 100);
}

TEST_F(PrintPreviewTest, MarginsAreDrawnInColourFour) {
    script({kPeriod, kWordEsc});
    runPreview(false);
    const PreviewLayout layout = g_previewRun.layout;
    // The top margin line runs across the whole sheet.
    const int y = layout.top + 600 * layout.pageHeight / 9000;
    int reds = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int x = layout.left; x < layout.left + layout.pageWidth; ++x)
            reds += ui->screen.colourAt(x, y + dy) == 4;
    EXPECT_GE(reds, layout.pageWidth - 2);
}

TEST_F(PrintPreviewTest, LeavingAtTheShownPageMovesTheCursorAndCancels) {
    ui->keys.word(kWordPgDn).word(kWordPgDn).word(kWordCtrlEnter);
    EXPECT_EQ(runPreview(false), kPreviewAtPage);
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_EQ(cursorPageIdx(), 2);

    // Alt+P leaves the same way and queues itself for the print command.
    resetErrorState();
    gotoPageIdx(0);
    ui->keys.word(kWordPgDn).word(kWordAltP);
    EXPECT_EQ(runPreview(false), kPreviewAtPage);
    EXPECT_EQ(cursorPageIdx(), 1);
    EXPECT_TRUE(isKeyPending());
    EXPECT_EQ(waitKeyNoHelp(), 281);
}

TEST_F(PrintPreviewTest, EscLeavesWithNothingChangedAndStartsAtTheCursorsPage) {
    gotoPageIdx(1);
    ParaNode* para = g_editState.cursorPara;
    const int index = g_editState.cursorIndex;
    ui->keys.word(kWordPgDn).word(kWordPgDn).word(kWordEsc);
    EXPECT_EQ(runPreview(false), kPreviewClosed);
    EXPECT_EQ(g_previewRun.page, 3);
    EXPECT_EQ(g_errorState.code, 0);
    EXPECT_EQ(g_editState.cursorPara, para);
    EXPECT_EQ(g_editState.cursorIndex, index);
}

TEST_F(PrintPreviewTest, PageSetUpAndPrinterSetUpOpenTheirDialogsAndThePreviewGoesOn) {
    // F7 turns the page; Ctrl+P's printer set-up is left with Esc as it was.
    const uint8_t landscape = curDocSlot().pageSetup.landscape;
    ui->keys.word(kWordF7).word(kWordDown).word(kWordEnter).word(kWordEsc);
    ui->keys.word(kWordCtrlP).word(kWordEsc).word(kWordPgDn).word(kWordEsc);
    EXPECT_EQ(runPreview(false), kPreviewClosed);
    EXPECT_TRUE(ui->keys.empty());
    EXPECT_EQ(curDocSlot().pageSetup.landscape, landscape ? 0 : 1);
    EXPECT_EQ(g_previewRun.page, 1);
    EXPECT_EQ(g_errorState.code, 0);

    static int changed = 0;
    changed = 0;
    PreviewHooks hooks;
    hooks.pageSetupDialog = [] { return ++changed, true; };
    hooks.printerSetupDialog = [] { ++changed; };
    setPreviewHooks(hooks);
    ui->keys.word(kWordF7).word(kWordCtrlP).word(kWordEsc);
    runPreview(false);
    EXPECT_EQ(changed, 2);
}

TEST_F(PrintPreviewTest, AChainedPreviewGoesOnPastTheLastPageAndOtherKeysLeave) {
    ui->keys.word(kWordCtrlPgDn).word(kWordPgDn);
    EXPECT_EQ(runPreview(true), kPreviewNextFile);
    script({'x'});
    EXPECT_EQ(runPreview(true), kPreviewClosed);
    script({'x', kWordEsc});
    EXPECT_EQ(runPreview(false), kPreviewClosed);
    EXPECT_TRUE(ui->keys.empty()) << "without a chain the key does nothing";
}

TEST_F(PrintPreviewTest, ThePreviewJobShowsTheStatusLineAndLeavesTheScreenScale) {
    g_graphics.statusLineShown = false;
    g_graphics.statusLineTop = kViewHeight + 1;
    ui->keys.word(kWordPgDn).word(kWordCtrlEnter);
    g_printJob.mode = kPrintPreview;
    EXPECT_FALSE(runPrintJob());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_EQ(cursorPageIdx(), 1);
    EXPECT_FALSE(g_graphics.statusLineShown);
    EXPECT_EQ(g_graphics.statusLineTop, kViewHeight + 1);
    EXPECT_EQ(g_printJob.mode, kPrintNone);
    EXPECT_EQ(g_devScale.mode, kPrintNone);

    resetErrorState();
    ui->keys.word(kWordEsc);
    g_printJob.mode = kPrintPreview;
    EXPECT_TRUE(runPrintJob());
}

TEST_F(PrintPreviewTest, TheToolboxsScreenPrintCommandOpensThePreview) {
    ToolboxEntry entry;
    entry.cmd = 4;
    script({kWordPgDn, kWordPgDn, kWordCtrlEnter});
    runToolboxEntry(entry);
    EXPECT_EQ(cursorPageIdx(), 2);
    EXPECT_EQ(g_printJob.mode, kPrintNone);
    EXPECT_TRUE(ui->keys.empty());
}

// The fixture saved as two files, the first chaining to the second when asked.
class PreviewFilesTest : public PrintPreviewTest {
protected:
    std::string saveAs(const char* name, const std::string& next) {
        const std::string file = (m_user / name).string();
        PageSetup& setup = curDocSlot().pageSetup;
        setup.nextDoc.fill(0);
        std::snprintf(setup.nextDoc.data(), setup.nextDoc.size(), "%s", next.c_str());
        EXPECT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        curDocSlot().fileName = file;
        return file;
    }
    std::string winName() const { return curDocSlot().fileName; }
};

TEST_F(PreviewFilesTest, APreviewedFileIsShownAndTheDocumentBeforeItIsOpenAgain) {
    const std::string second = saveAs("b.qel", "");
    const std::string first = saveAs("a.qel", "");
    ASSERT_TRUE(openDocNamed(first.c_str()));
    g_printOptions.rangeFirst = 3;
    g_printOptions.rangeLast = 4;
    static std::string shown;
    shown.clear();
    PreviewHooks hooks;
    hooks.printerSetupDialog = [] { shown = curDocSlot().fileName.data(); };
    setPreviewHooks(hooks);
    script({kWordPgDn, kWordCtrlP, kWordEsc});
    EXPECT_TRUE(printDocFile(second, false));
    EXPECT_EQ(shown, second);
    EXPECT_EQ(g_previewRun.page, 1);
    EXPECT_EQ(winName(), first);
    EXPECT_EQ(g_printOptions.rangeFirst, 3);
    EXPECT_EQ(g_printOptions.rangeLast, 4);
}

TEST_F(PreviewFilesTest, TheChainedFileFollowsTheLastPageAndEscReopensTheFirst) {
    const std::string second = saveAs("b.qel", "");
    // The chain names the file from the working directory.
    workIn(m_user);
    const std::string first = saveAs("a.qel", "b.qel");
    ASSERT_TRUE(openDocNamed(first.c_str()));
    static std::vector<std::string> shown;
    shown.clear();
    PreviewHooks hooks;
    hooks.printerSetupDialog = [] { shown.push_back(curDocSlot().fileName.data()); };
    setPreviewHooks(hooks);

    script({kWordCtrlP, kWordCtrlPgDn, kWordPgDn, kWordCtrlP, kWordEsc});
    g_printJob.mode = kPrintPreview;
    EXPECT_TRUE(runPrintJob());
    EXPECT_EQ(shown, (std::vector<std::string>{first, second}));
    EXPECT_EQ(winName(), first);

    // Leaving at a page of the chained file keeps that file open there.
    script({kWordCtrlPgDn, kWordPgDn, kWordPgDn, kWordCtrlEnter});
    g_printJob.mode = kPrintPreview;
    EXPECT_FALSE(runPrintJob());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_EQ(winName(), second);
    EXPECT_EQ(cursorPageIdx(), 1);
}

// A document that names itself as its next file: paging on past its last page ends the preview
// with the message naming it, instead of showing the document again and again.
TEST_F(PreviewFilesTest, PagingOnIntoADocumentShownBeforeEndsThePreviewNamingIt) {
    workIn(m_user);
    const std::string self = saveAs("self.qel", "self.qel");
    ASSERT_TRUE(openDocNamed(self.c_str()));
    script({kWordCtrlPgDn, kWordPgDn, kWordEsc});
    g_printJob.mode = kPrintPreview;
    EXPECT_FALSE(runPrintJob());
    ASSERT_EQ(g_errorState.code, kErrCustom);
    EXPECT_EQ(johabToUtf8(g_errorState.customText.data()), "연결된 문서 가운데 같은 문서가 다시 나옵니다.");
    EXPECT_EQ(g_errorState.detail, "(self.qel)");
    EXPECT_EQ(winName(), self);
    EXPECT_EQ(ui->keys.pending(), 1u) << "the Esc after the repeat is left unread";
}

// A page the memory printer begins: the document it comes from, and that document's first page
// and footnote numbers at the time.
struct BegunPage {
    std::string doc;
    int firstPage = 0;
    int firstNote = 0;
    bool operator==(const BegunPage&) const = default;
};

std::vector<BegunPage>& begunPages() {
    static std::vector<BegunPage> pages;
    return pages;
}

void PrintTo(const BegunPage& page, std::ostream* out) {
    *out << page.doc << " " << page.firstPage << "/" << page.firstNote;
}

// The memory printer, noting every page it begins.
OutDeviceOps notingPrinter() {
    static void (*memoryBeginPage)(void*) = nullptr;
    OutDeviceOps ops = MemoryPrinter::ops();
    memoryBeginPage = ops.beginPage;
    ops.beginPage = [](void* ctx) {
        const PageSetup& setup = curDocSlot().pageSetup;
        begunPages().push_back({std::filesystem::path(curDocSlot().fileName).filename().string(), setup.firstPageNumber,
                                setup.firstFootnoteNumber});
        memoryBeginPage(ctx);
    };
    return ops;
}

// `count` pages of one document with its start numbers.
std::vector<BegunPage> pagesOf(const std::string& doc, int count, int firstPage, int firstNote) {
    return std::vector<BegunPage>(static_cast<std::size_t>(count), BegunPage{doc, firstPage, firstNote});
}

std::vector<BegunPage> operator+(std::vector<BegunPage> pages, const std::vector<BegunPage>& more) {
    pages.insert(pages.end(), more.begin(), more.end());
    return pages;
}

// One copy of the whole chain from the window's document, through the band device to the noting
// printer: the pages it began.
std::vector<BegunPage> printCopy(int rangeFirst = kRangeWholeDoc, int rangeLast = 10000) {
    begunPages().clear();
    g_printOptions.rangeFirst = rangeFirst;
    g_printOptions.rangeLast = rangeLast;
    g_outDevice.inner = notingPrinter();
    g_outDevice.boundKind = kBoundBand;
    initBandDevice(&g_outDevice.current);
    PrnJob job;
    job.paperWidth = 7200;
    job.paperLength = 9000;
    EXPECT_TRUE(outputDocThroughDevice(kPrintPrinter, job));
    resetOutDevice();
    return begunPages();
}

// Printing goes on into the chained file (named beside the first, not in the current directory)
// with the page and footnote numbers continued in memory: the chained file stays as it was saved,
// and the first document is in the window again. A numbered range that ends in the first file
// stops there.
TEST_F(PreviewFilesTest, PrintingAChainContinuesTheNumbersInMemoryAndReopensTheFirst) {
    const std::string second = saveAs("b.qel", "");
    const std::string savedSecond = readFile(second);
    const int pagesEach = lastPage() + 1;
    curDocSlot().pageSetup.continuePageNumbers = 1;
    curDocSlot().pageSetup.continueFootnoteNumbers = 1;
    const std::string first = saveAs("a.qel", "b.qel");
    ASSERT_TRUE(openDocNamed(first.c_str()));
    const int firstNotes = curDocSlot().pageSetup.footnoteCount;
    // The chained name is found beside the first document, not in the current directory.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path("/");

    EXPECT_EQ(printCopy(),
              pagesOf("a.qel", pagesEach, 1, 1) + pagesOf("b.qel", pagesEach, pagesEach + 1, 1 + firstNotes));
    EXPECT_EQ(winName(), first);
    EXPECT_TRUE(readFile(second) == savedSecond) << "the chained file was written to";

    EXPECT_EQ(printCopy(1, 2).size(), 2u);
    EXPECT_EQ(printCopy(2, pagesEach + 1).size(), static_cast<std::size_t>(pagesEach));
    EXPECT_EQ(winName(), first);
    std::filesystem::current_path(cwd);
}

// Left at a page of a chained document, the preview keeps it open with the numbers the chain gave
// it, though its file has its own. Printed from there with the rest of its chain, every copy
// numbers its pages the same: the document opened again for the next copy takes back the numbers
// it had.
TEST_F(PreviewFilesTest, EveryCopyOfAChainKeepsTheNumbersOfItsFirstDocument) {
    const int pagesEach = lastPage() + 1;
    curDocSlot().pageSetup.continuePageNumbers = 1;
    const std::string third = saveAs("c.qel", "");
    const std::string second = saveAs("b.qel", "c.qel");
    const std::string first = saveAs("a.qel", "b.qel");
    ASSERT_TRUE(openDocNamed(first.c_str()));

    script({kWordCtrlPgDn, kWordPgDn, kWordCtrlEnter});
    g_printJob.mode = kPrintPreview;
    EXPECT_FALSE(runPrintJob());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    ASSERT_EQ(winName(), second);
    EXPECT_EQ(curDocSlot().pageSetup.firstPageNumber, pagesEach + 1);
    resetErrorState();

    const std::vector<BegunPage> copy =
        pagesOf("b.qel", pagesEach, pagesEach + 1, 1) + pagesOf("c.qel", pagesEach, 2 * pagesEach + 1, 1);
    EXPECT_EQ(printCopy(), copy);
    EXPECT_EQ(winName(), second);
    EXPECT_EQ(printCopy(), copy) << "the second copy";
    EXPECT_EQ(curDocSlot().pageSetup.firstPageNumber, pagesEach + 1);
}

} // namespace
} // namespace qel::test
