// Printing a document with a picture: Ghostscript renders the PostScript pages as our band device
// does, the picture lands dot for dot on a page printed in several bands, it is decoded once per
// job and played back band by band, and no temporary file of the picture is left after the job,
// finished or failed.
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/frame_size.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "objects/table_cells.h"
#include "tests/support/oracle.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/print_fixture.h"

namespace qel::test {
namespace {

constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 90;

// An asymmetric pattern: a thick left edge, a bar near the top, slanted stripes and a block.
bool patternInk(int x, int y) {
    return x < 6 || (y >= 4 && y < 9) || (x + 2 * y) % 23 < 4 || (x > 80 && x < 100 && y > 50 && y < 80);
}

class PicturePrintTest : public PrintTest {
protected:
    // The pattern as a black-and-white BMP written by netpbm from a PBM of our own.
    std::string makePictureFile() {
        const std::filesystem::path pbm = m_user / "pattern.pbm";
        {
            std::ofstream out(pbm, std::ios::binary);
            out << "P4\n" << kPictureWidth << " " << kPictureHeight << "\n";
            for (int y = 0; y < kPictureHeight; ++y)
                for (int x = 0; x < kPictureWidth; x += 8) {
                    uint8_t byte = 0;
                    for (int b = 0; b < 8 && x + b < kPictureWidth; ++b)
                        if (patternInk(x + b, y))
                            byte |= static_cast<uint8_t>(0x80 >> b);
                    out.put(static_cast<char>(byte));
                }
        }
        const std::filesystem::path bmp = m_user / "pattern.bmp";
        const std::string command = "ppmtobmp '" + pbm.string() + "' > '" + bmp.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return bmp.string();
    }

    // Puts a picture of the file at 100 percent across and `tall` percent down before the
    // document's first paragraph, in a paragraph of its own, and lays the document out again.
    void addPicture(const std::string& file, int tall) {
        ASSERT_NE(
            insertPictureFirst(newPictureFrame(file, 100, tall, kPictureWidth * 6, kPictureHeight * 6 * tall / 100)),
            nullptr);
        ASSERT_EQ(g_errorState.code, 0);
    }

    // Where the page shows the pattern at its top left, each source pixel `sx` x `sy` dots;
    // (-1, -1) when it does not.
    static std::pair<int, int> patternAt(const PageRaster& page, int sx, int sy) {
        const int w = kPictureWidth * sx, h = kPictureHeight * sy;
        for (int oy = 0; oy + h <= page.height; ++oy)
            for (int ox = 0; ox + w <= page.width; ++ox) {
                bool same = true;
                for (int y = 0; y < h && same; ++y)
                    for (int x = 0; x < w && same; ++x)
                        same = page.at(ox + x, oy + y) == (patternInk(x / sx, y / sy) ? 1 : 0);
                if (same)
                    return {ox, oy};
            }
        return {-1, -1};
    }

    static int patternRow(const PageRaster& page, int sx, int sy) { return patternAt(page, sx, sy).second; }

    // The pattern as an EPS program of our own: a bounding box of a point per source pixel, away
    // from the origin, filled by the pattern as an image mask, with `comment` as a comment line
    // and `padding` comment lines more after it.
    std::string makeEpsFile(const std::string& name, const std::string& comment, int padding = 0) {
        const std::filesystem::path eps = m_user / name;
        std::ofstream out(eps, std::ios::binary);
        out << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 " << 10 + kPictureWidth << " " << 20 + kPictureHeight
            << "\n%%Pages: 1\n%%EndComments\n% " << comment << "\n";
        for (int i = 0; i < padding; ++i)
            out << "% padding line " << i << " that only makes the file longer\n";
        out << "gsave 10 20 translate " << kPictureWidth << " " << kPictureHeight << " scale\n"
            << kPictureWidth << " " << kPictureHeight << " true [" << kPictureWidth << " 0 0 -" << kPictureHeight
            << " 0 " << kPictureHeight << "]\n{<";
        static constexpr char kDigits[] = "0123456789abcdef";
        for (int y = 0; y < kPictureHeight; ++y) {
            out << "\n";
            for (int x = 0; x < kPictureWidth; x += 8) {
                int byte = 0;
                for (int b = 0; b < 8 && x + b < kPictureWidth; ++b)
                    if (patternInk(x + b, y))
                        byte |= 0x80 >> b;
                out << kDigits[byte >> 4] << kDigits[byte & 15];
            }
        }
        // No line end after the last line: the printer stream must still begin a line of its own.
        out << ">} imagemask grestore\nshowpage\n%%EOF";
        return eps.string();
    }

    // The document data comment of a PostScript file's header.
    static std::string documentData(const std::filesystem::path& psFile) {
        const std::string text = readFile(psFile);
        const std::size_t at = text.find("%%DocumentData: ");
        if (at == std::string::npos)
            return {};
        const std::size_t end = text.find('\n', at);
        return text.substr(at + 16, end - at - 16);
    }

    // The picture's temporary files left in the private temporary directory.
    int leftTempFiles() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp))
            count += entry.path().extension() == ".$$b";
        return count;
    }

    // The picture of the document's first picture code.
    static PictureObj* firstPicture() {
        for (ParaNode* para = g_editState.curText;;) {
            const TextCode* text = paraText(para);
            for (int i = 0; i + 1 < para->length; i += getCodeLength(text[i]))
                if (text[i] == kCodePicture)
                    return getCodePayload<PictureObj>(text + i);
            para = para->next;
            if (para == g_editState.curText)
                return nullptr;
        }
    }

    static void setPictureFile(PictureObj* picture, const std::string& file) {
        ASSERT_LT(file.size(), picture->fileName.size());
        picture->fileName.fill(0);
        std::copy(file.begin(), file.end(), picture->fileName.begin());
    }

    // The picture document and our band rendering of its pages, for a test that Ghostscript must
    // render; nothing (the test skipped) without Ghostscript or netpbm.
    void pictureDocForGhostscript(std::vector<PageRaster>& reference) {
        if (std::system("gs --version > /dev/null 2>&1") != 0)
            QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
        printPictureDoc();
        if (!IsSkipped())
            reference = renderThroughBands(false);
    }

    void printPictureDoc(int tall = 100) {
        if (std::system("ppmtobmp --version > /dev/null 2>&1") != 0)
            QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
        buildPrintDoc(false, 4);
        addPicture(makePictureFile(), tall);
    }
};

TEST_F(PicturePrintTest, GhostscriptRendersThePictureAsTheBandDeviceDoes) {
    std::vector<PageRaster> reference;
    pictureDocForGhostscript(reference);
    if (IsSkipped())
        return;
    ASSERT_FALSE(reference.empty());
    EXPECT_GE(patternRow(reference[0], 1, 1), 0) << "the picture pixel for pixel, black as ink";
    const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4");
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    ASSERT_EQ(rendered.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        expectSamePage(reference[i], rendered[i], static_cast<int>(i));
    EXPECT_EQ(leftTempFiles(), 0);
}

// An EPS picture printed in batch through the PostScript driver is copied into the stream, placed
// and scaled where the band device puts the same pattern from a BMP file; its area on the page is
// Ghostscript's own rendering of the EPS. The header's document data comment tells what bytes the
// picture brought.
TEST_F(PicturePrintTest, AnEpsPictureIsEmbeddedWhereTheBandDevicePutsTheSamePattern) {
    std::vector<PageRaster> reference;
    pictureDocForGhostscript(reference);
    if (IsSkipped())
        return;
    ASSERT_FALSE(reference.empty());
    const auto [left, top] = patternAt(reference[0], 1, 1);
    ASSERT_GE(top, 0);

    // Ghostscript alone: the EPS cropped to its box at a dot per point.
    const std::string ascii = makeEpsFile("alone.eps", "only ASCII");
    const std::filesystem::path alone = m_user / "alone.pbm";
    const std::string command =
        "gs -dSAFER -dBATCH -dNOPAUSE -q -dEPSCrop -r72 -sDEVICE=pbmraw -sOutputFile=" + alone.string() + " " + ascii +
        " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PageRaster own;
    ASSERT_TRUE(readPbm(alone, own));
    ASSERT_EQ(own.width, kPictureWidth);
    ASSERT_EQ(own.height, kPictureHeight);

    struct Case {
        const char* comment;
        const char* documentData;
    };
    const Case cases[] = {
        {"only ASCII", "Clean7Bit"},
        {"caf\xc3\xa9 \xb0\xa1", "Clean8Bit"},
        {"a control byte \x01 and \x7f", "Binary"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documentData);
        PictureObj* picture = firstPicture();
        ASSERT_NE(picture, nullptr);
        const std::string eps = makeEpsFile("p" + std::to_string(++run) + ".eps", c.comment);
        setPictureFile(picture, eps);
        const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4");
        EXPECT_EQ(picture->formatCode, kPicFormatEps);
        std::string data = documentData(psFile);
        data.erase(data.find_last_not_of(' ') + 1);
        EXPECT_EQ(data, c.documentData);
        const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
        expectGhostscriptMatchesBands(reference, rendered, 0);
        ASSERT_FALSE(rendered.empty());
        long differing = 0;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                differing += rendered[0].at(left + x, top + y) != own.at(x, y);
        EXPECT_EQ(differing, 0) << "the EPS area against Ghostscript's own rendering";
    }
}

// The header is long written when a later picture brings 8-bit bytes: the comment is made truer
// in the file.
TEST_F(PicturePrintTest, AnEightBitEpsFarIntoTheStreamStillCorrectsTheHeader) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    buildPrintDoc(false, 2);
    addPicture(makeEpsFile("late.eps", "\xea\xb0\x80 8-bit"), 100);
    // Put before it, this one fills more than the output holds back before writing.
    addPicture(makeEpsFile("long.eps", "ASCII", 4000), 100);
    const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4");
    const std::string text = readFile(psFile);
    ASSERT_GT(text.find("\xea\xb0\x80"), std::size_t{200000}) << "the 8-bit picture comes late";
    EXPECT_EQ(documentData(psFile), "Clean8Bit");
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    ASSERT_FALSE(rendered.empty());
    EXPECT_GE(patternRow(rendered[0], 1, 1), 0);
}

// A batch print without a window asks nobody where a missing picture is: its frame stays empty
// and the pages print, the EPS picture beside it included; the job then names the picture.
TEST_F(PicturePrintTest, AMissingPictureStaysEmptyAndTheBatchPrintGoesOn) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    buildPrintDoc(false, 2);
    addPicture(makeEpsFile("there.eps", "ASCII"), 100);
    addPicture((m_user / "gone.bmp").string(), 100);
    // The print is whole; the job ends saying which picture it could not read.
    const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4", 1);
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_EQ(g_errorState.detail, "(" + (m_user / "gone.bmp").string() + ")");
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    ASSERT_FALSE(rendered.empty());
    EXPECT_GE(patternRow(rendered[0], 1, 1), 0) << "the EPS picture printed";
}

TEST_F(PicturePrintTest, BandsPlayTheSpilledRenderBackAndNothingIsLeft) {
    // Ten times as tall, the picture reaches across the first band's end.
    printPictureDoc(1000);
    if (IsSkipped())
        return;
    const long decodesBefore = g_picCounters.decodeRuns;
    const int spillBefore = g_picCounters.nextSpill;
    // At 600 dots per inch a page takes several bands; the picture's pixels are 2 x 20 dots.
    const std::vector<PageRaster> pages = renderThroughBands(false, {}, 600);
    ASSERT_FALSE(pages.empty());
    EXPECT_GT(MemoryPrinter::get().images.size(), pages.size()) << "more bands than pages";
    const int top = patternRow(pages[0], 2, 20);
    EXPECT_GE(top, 0);
    const auto& bands = MemoryPrinter::get().images;
    EXPECT_TRUE(std::any_of(bands.begin(), bands.end(), [top](const auto& band) {
        return band.first > top && band.first < top + kPictureHeight * 20;
    })) << "a band starts inside the picture";
    EXPECT_EQ(g_picCounters.decodeRuns - decodesBefore, 1) << "decoded once, played back per band";
    EXPECT_EQ(g_picCounters.nextSpill - spillBefore, 1) << "one spill file";
    EXPECT_TRUE(g_picCounters.spillFiles.empty());
    EXPECT_EQ(leftTempFiles(), 0);

    // A second job renders again: the first job's spill file is gone.
    renderThroughBands(false, {}, 600);
    EXPECT_EQ(g_picCounters.decodeRuns - decodesBefore, 2);
    EXPECT_EQ(leftTempFiles(), 0);
}

TEST_F(PicturePrintTest, AFailedJobLeavesNoSpillFile) {
    printPictureDoc();
    if (IsSkipped())
        return;
    // The printer fails after the first band it takes: the job stops with the render spilled.
    MemoryPrinter::get() = MemoryPrinter{};
    MemoryPrinter::get().dpi = 600;
    g_outDevice.inner = MemoryPrinter::ops();
    g_outDevice.inner.putImage = [](void* ctx, int x, int y, const Bitmap* bitmap) {
        MemoryPrinter::ops().putImage(ctx, x, y, bitmap);
        setError(kErrCancelled);
    };
    g_outDevice.boundKind = kBoundBand;
    initBandDevice(&g_outDevice.current);
    ASSERT_TRUE(loadPageSetup());
    PrnJob job;
    job.paperWidth = m_paper.width;
    job.paperLength = m_paper.length;
    const int spillBefore = g_picCounters.nextSpill;
    EXPECT_FALSE(outputThroughDevice(kPrintPrinter, job));
    EXPECT_EQ(g_picCounters.nextSpill - spillBefore, 1) << "the picture was spilled before the failure";
    EXPECT_EQ(leftTempFiles(), 0);
    setError(kErrNone);
    resetOutDevice();
}

} // namespace
} // namespace qel::test
