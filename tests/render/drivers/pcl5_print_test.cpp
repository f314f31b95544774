// The built program printing a document through the PCL 5 and 5e descriptions in batch, checked
// by the independent decoder (tests/support/pcl_decode.py): every decoded page must be our band
// rendering of the same page at the driver's resolution, upright and turned, with a table, a
// framed text box and more different glyphs than the printer's soft fonts hold.
#include "tests/support/app_test_support.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

#include "core/para_edit.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"

namespace qel::test {
namespace {

struct PclCase {
    const char* name;
    const char* description; // the installed printer description
    int dpi;
    int slots; // soft-font character slots the job must overflow
};

// Our page moved down by `down` rows onto a sheet of the other page's size (ours may be narrower:
// it ends where the printable width ends); the ink of ours that falls off that sheet fails the
// test.
PageRaster onSheetOf(const PageRaster& ours, const PageRaster& sheet, int down) {
    PageRaster moved;
    moved.width = sheet.width;
    moved.height = sheet.height;
    moved.pixels.assign(static_cast<std::size_t>(moved.width) * moved.height, 0);
    long lost = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            if (!ours.at(x, y))
                continue;
            if (x < moved.width && y + down < moved.height)
                moved.pixels[static_cast<std::size_t>(y + down) * moved.width + x] = 1;
            else
                ++lost;
        }
    EXPECT_EQ(lost, 0) << "dots beyond the decoded sheet";
    return moved;
}

class Pcl5PrintTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<PclCase, bool>> {};

TEST_P(Pcl5PrintTest, DecodedPagesAreTheBandRenderingAtTheDriversResolution) {
    if (!haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    const auto [printer, landscape] = GetParam();
    // Besides the fixture's texts, 1300 different syllables: more glyphs than the 1152 (PCL 5) or
    // 960 (PCL 5e) soft-font slots, so slots are downloaded again.
    std::vector<std::string> texts = printDocTexts();
    texts.push_back(distinctSyllables(1300));
    const PrintPaper a4{3, 14882, 21047};
    buildPrintDoc(landscape, 8, texts, a4);
    addPrintObjects();
    // A double border around the text area of every page: lines that go out in HP-GL/2.
    PageSetup& setup = curDocSlot().pageSetup;
    setup.borderLine = 4;
    setup.borderGaps = {200, 200, 200, 200};
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 2);
    // The driver's printable width is the paper's less a margin on each side, and the page is
    // clipped to it from the paper's edge: the reference is clipped the same way.
    const int margin = (landscape ? 59 : 71) * printer.dpi / 300;
    const std::vector<PageRaster> reference = renderThroughBands(landscape, a4, printer.dpi, 2 * margin);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    QelRun qel;
    const std::string doc = qel.workDir() + "/doc.qel";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const std::string settings = qel.workDir() + "/pcl.cfg";
    writeSettingsFile(settings, {{"printer_file", printer.description},
                                 {"output_port", "4"},
                                 {"paper_feed_angle", std::to_string((landscape ? 3 : 1) << 1)},
                                 {"printer_paper_kind", "3"}});
    const QelRun::Outcome run = qel.runWithoutDisplay({"-c", "pcl.cfg", "--b", "--p", "out.prn", "doc.qel"});
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::filesystem::path out = qel.workDir() + "/out.prn";
    ASSERT_TRUE(std::filesystem::exists(out));
    const std::string pcl = readFile(out);
    EXPECT_NE(pcl.find("\x1b&l" + std::string(landscape ? "1" : "0") + "O"), std::string::npos);
    // More characters are downloaded than there are slots: some slots were reused.
    long downloads = 0;
    for (std::size_t at = 0; (at = pcl.find("\x1b(s", at)) != std::string::npos; ++at)
        ++downloads;
    EXPECT_GT(downloads, printer.slots);
    // The shaded cell's rows of sparse dots go run-length coded.
    EXPECT_NE(pcl.find("\x1b*b2M"), std::string::npos);

    // The sheet is a fraction of a dot longer than our page raster's rounded length; the band
    // device turns a landscape page against the whole dots of that length, one row above where a
    // printer measuring from the sheet's edge puts it.
    const int sheetRounding = (a4.length * printer.dpi + 900) / 1800 - a4.length * printer.dpi / 1800;
    const std::vector<PageRaster> decoded = decodeWhole(out, DecoderRun::pcl(printer.dpi, "a4"));
    ASSERT_EQ(static_cast<int>(decoded.size()), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        const PageRaster& ours = reference[static_cast<std::size_t>(i)];
        EXPECT_GT(ours.blackCount(), 1000) << "page " << i + 1 << " has content";
        const PageRaster& theirs = decoded[static_cast<std::size_t>(i)];
        // Glyphs and raster match exactly; a line may lie one dot aside, so only dots with no equal
        // dot within one dot count, and the dots that differ are few (the border's lines).
        const PageRaster moved = onSheetOf(ours, theirs, landscape ? sheetRounding : 0);
        ASSERT_EQ(moved.width, theirs.width);
        ASSERT_EQ(moved.height, theirs.height);
        const Difference d = compare(moved, theirs);
        EXPECT_EQ(d.unmatched, 0) << "page " << i + 1;
        EXPECT_LT(d.differing, 4 * (theirs.width + theirs.height)) << "page " << i + 1;
    }
}

// The line gaps of the document's paragraphs, first lines first.
std::vector<int> lineGaps() {
    std::vector<int> gaps;
    ParaNode* head = g_editState.curText;
    ParaNode* para = head;
    do {
        for (int line = 0; line < para->lineCount; ++line)
            gaps.push_back(getLineGap(para, line));
        para = para->next;
    } while (para && para != head);
    return gaps;
}

// A document read back keeps the line records stored with it and works out their heights when they
// are first asked for: a line holding an inline frame that keeps the text's line spacing gets the
// same gap as the layout gave it before saving, so a printed or shown document looks as it did.
TEST_F(PrintTest, LinesOfInlineFramesKeepTheirGapsThroughSaveAndRead) {
    buildPrintDoc(false, 2, printDocTexts(), PrintPaper{3, 14882, 21047});
    addPrintObjects();
    const std::vector<int> laidOut = lineGaps();
    QelRun qel;
    const std::string doc = qel.workDir() + "/doc.qel";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    EXPECT_EQ(lineGaps(), laidOut);
}

const PclCase kPclCases[] = {
    {"Pcl5", "pcl5.pdr", 300, 1152},
    {"Pcl5e", "pcl5e.pdr", 600, 960},
};

INSTANTIATE_TEST_SUITE_P(Drivers, Pcl5PrintTest, ::testing::Combine(::testing::ValuesIn(kPclCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

} // namespace
} // namespace qel::test
