// Printing into picture files, checked with netpbm's decoders: every page file of a batch job
// decodes to the pixels of our own band rendering of that page; the PCX run-length coding and
// the GIF LZW coder decode to what went in; the batch option; page sizes; repeated jobs; and a
// failing disk, which must never leave a short page file behind.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"
#include "tests/support/stream_test_support.h"

#include "base/file_ui_hooks.h"
#include "render/print/pic_encoders.h"
#include "render/print/pic_out_device.h"
#include "ui/key_input.h"
#include "ui/message_box.h"

#include <X11/keysym.h>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

bool haveNetpbm() {
    return std::system("command -v pcxtoppm > /dev/null 2>&1 && command -v giftopnm > /dev/null 2>&1") == 0;
}

// Reads binary PBM, PGM or PPM frames, one after the other, as pixels, 1 where the colour is black;
// the frames are stacked top to bottom.
bool readPnm(const fs::path& path, PageRaster& out) {
    const std::string data = PrintTest::readFile(path);
    std::istringstream in(data);
    out = PageRaster{};
    for (;;) {
        std::string magic;
        int width = 0, height = 0, maxValue = 1;
        if (!(in >> magic))
            return out.height > 0;
        in >> width >> height;
        if (magic != "P4")
            in >> maxValue;
        in.get();
        if (!in || width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 255 ||
            (out.width != 0 && width != out.width))
            return false;
        const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
        const std::size_t rowBytes = magic == "P4" ? (w + 7) / 8 : magic == "P5" ? w : magic == "P6" ? 3 * w : 0;
        const std::size_t offset = static_cast<std::size_t>(in.tellg());
        if (rowBytes == 0 || data.size() < offset + rowBytes * h)
            return false;
        out.width = width;
        for (std::size_t y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(data.data() + offset + y * rowBytes);
            for (std::size_t x = 0; x < w; ++x) {
                bool black = false;
                if (magic == "P4")
                    black = (row[x / 8] >> (7 - x % 8)) & 1;
                else if (magic == "P5")
                    black = row[x] == 0;
                else
                    black = row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0;
                out.pixels.push_back(black ? 1 : 0);
            }
        }
        out.height += height;
        in.seekg(static_cast<std::streamoff>(offset + rowBytes * h));
    }
}

// Decodes a picture file with the netpbm converter for its extension.
bool decodePicture(const fs::path& file, PageRaster& out) {
    const fs::path pnm = file.string() + ".pnm";
    const fs::path log = file.string() + ".log";
    // Every image of a GIF, one per band, comes out as a frame of its own.
    const char* tool = file.extension() == ".pcx" ? "pcxtoppm" : "giftopnm -image=all";
    const std::string command =
        std::string(tool) + " '" + file.string() + "' > '" + pnm.string() + "' 2> '" + log.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << tool << " failed on " << file << ": " << PrintTest::readFile(log);
        return false;
    }
    const bool ok = readPnm(pnm, out);
    fs::remove(pnm);
    fs::remove(log);
    return ok;
}

// The GIF as Pillow composes it: every image placed at its own position on the page.
bool composeWithPillow(const fs::path& file, PageRaster& out) {
    const fs::path pgm = file.string() + ".pgm";
    const std::string command = "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                "im.seek(getattr(im, \"n_frames\", 1) - 1)\nim.convert(\"L\").save(sys.argv[2])' '" +
                                file.string() + "' '" + pgm.string() + "' 2>/dev/null";
    const bool ok = std::system(command.c_str()) == 0 && readPnm(pgm, out);
    fs::remove(pgm);
    return ok;
}

bool havePillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' > /dev/null 2>&1") == 0;
}

long differingPixels(const PageRaster& a, const PageRaster& b) {
    long differing = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

class PicOutTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        m_out = m_user / "pic";
        fs::create_directories(m_out);
    }

    // Our rendering of every page at the resolution, with the picture device's page size: the band
    // device in front of the memory printer.
    std::vector<PageRaster> renderReference(int dpi) {
        static int s_dpi = 0;
        s_dpi = dpi;
        MemoryPrinter::get().pages.clear();
        OutDeviceOps printer = MemoryPrinter::ops();
        printer.beginJob = [](void*, const PrnJob*, PrnCaps* caps) -> const char* {
            caps->dpiX = caps->dpiY = s_dpi;
            caps->lineGroup = 1;
            caps->printableWidth = (7200 * s_dpi + 1799) / 1800;
            caps->printableHeight = (9000 * s_dpi + 1799) / 1800;
            return nullptr;
        };
        g_outDevice.inner = printer;
        g_outDevice.boundKind = kBoundBand;
        initBandDevice(&g_outDevice.current);
        EXPECT_TRUE(loadPageSetup());
        EXPECT_TRUE(outputThroughDevice(kPrintPictureFiles, PrnJob{}));
        resetOutDevice();
        resetBandDevice();
        return MemoryPrinter::get().pages;
    }

    // The batch print of "--b=<option> --p <out>/page.<ext>"; 0 on success.
    int printPictures(const std::string& option, const std::string& ext) {
        BatchPrintRequest request;
        request.level = 2;
        request.windowless = true;
        request.picOption = option;
        request.outputName = (m_out / ("page" + ext)).string();
        return runBatchPrint(request);
    }

    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> pageNames(int count, const std::string& ext) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "page%04d%s", i, ext.c_str());
            names.push_back(name);
        }
        return names;
    }

    fs::path m_out;
};

struct PageCase {
    const char* option;
    const char* ext;
    int dpi;
    bool reverse;
};

TEST_F(PicOutTest, EveryPageFileDecodesToTheBandRenderingOfThatPage) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    const PageCase cases[] = {
        {"pcx150", ".pcx", 150, false},
        {"PCX150", ".pcx", 150, true},
        {"gif100", ".gif", 100, false},
    };
    buildPrintDoc(false, 12);
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 2) << "the document must have several pages";
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.option + std::string(c.reverse ? " reversed" : ""));
        const std::vector<PageRaster> reference = renderReference(c.dpi);
        ASSERT_EQ(static_cast<int>(reference.size()), pageCount);
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        resetPicOut();
        g_picOut.settings.reverse = c.reverse;
        ASSERT_EQ(printPictures(c.option, c.ext), 0) << "error " << g_errorState.code;
        ASSERT_EQ(outputFiles(), pageNames(pageCount, c.ext));
        for (int i = 0; i < pageCount; ++i) {
            PageRaster decoded;
            ASSERT_TRUE(decodePicture(m_out / pageNames(pageCount, c.ext)[static_cast<std::size_t>(i)], decoded));
            const PageRaster& ours = reference[static_cast<std::size_t>(i)];
            EXPECT_EQ(decoded.width, (7200 * c.dpi + 1799) / 1800);
            EXPECT_EQ(decoded.height, (9000 * c.dpi + 1799) / 1800);
            ASSERT_EQ(decoded.width, ours.width);
            ASSERT_EQ(decoded.height, ours.height);
            EXPECT_GT(ours.blackCount(), 500) << "page " << i + 1 << " has content";
            // Reversed PCX bytes turn every pixel over, those past the text as well.
            PageRaster expected = ours;
            if (c.reverse)
                for (uint8_t& pixel : expected.pixels)
                    pixel ^= 1;
            EXPECT_EQ(differingPixels(expected, decoded), 0) << "page " << i + 1;
        }
    }
}

TEST_F(PicOutTest, ASecondJobReusesTheBasePathAndCountsFromOne) {
    buildPrintDoc(false, 12);
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_EQ(printPictures("pcx100", ".pcx"), 0);
    ASSERT_EQ(outputFiles(), pageNames(pageCount, ".pcx"));
    for (const auto& entry : fs::directory_iterator(m_out))
        fs::remove(entry.path());
    // The second job asks nothing again: the settings and the base path stay for the run.
    resetErrorState();
    g_printJob.mode = kPrintNone;
    ASSERT_TRUE(printDocNow()) << g_errorState.code;
    EXPECT_EQ(outputFiles(), pageNames(pageCount, ".pcx"));
}

TEST_F(PicOutTest, PageSizeFollowsTheDocumentPaperAndTheResolution) {
    struct SizeCase {
        int paperKind;
        int paperWidth, paperLength;
        int16_t dpiX, dpiY;
        int width, height;
    };
    const SizeCase cases[] = {
        {3, 0, 0, 200, 200, 1654, 2339}, // A4: (14882 x 200 + 1799) / 1800
        {3, 0, 0, 50, 100, 414, 1170},
        {0, 7200, 9000, 150, 150, 600, 750}, // exact: nothing to round up
        {0, 7201, 9001, 150, 150, 601, 751},
    };
    for (const SizeCase& c : cases) {
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperKind = static_cast<uint8_t>(c.paperKind);
        setup.paperWidth = static_cast<int16_t>(c.paperWidth);
        setup.paperLength = static_cast<int16_t>(c.paperLength);
        g_picOut.settings.dpiX = c.dpiX;
        g_picOut.settings.dpiY = c.dpiY;
        OutDeviceOps device;
        initPicOutDevice(&device);
        PrnJob job;
        PrnCaps caps;
        ASSERT_EQ(device.beginJob(device.ctx, &job, &caps), nullptr);
        EXPECT_EQ(caps.printableWidth, c.width) << c.paperKind << " at " << c.dpiX;
        EXPECT_EQ(caps.printableHeight, c.height) << c.paperKind << " at " << c.dpiY;
        EXPECT_EQ(caps.dpiX, c.dpiX);
        EXPECT_EQ(caps.dpiY, c.dpiY);
        EXPECT_EQ(caps.planes, 1);
        EXPECT_EQ(caps.landscapeByDevice, 0);
        device.endJob(device.ctx);
    }
}

TEST_F(PicOutTest, BatchOptionSetsFormatAndResolution) {
    struct OptionCase {
        const char* text;
        bool named;
        int format;
        int dpi;
        const char* defaultName;
    };
    const OptionCase cases[] = {
        {"pcx150", true, kPicOutPcx, 150, "pcx_0001"},
        {"gif300", true, kPicOutGif, 120, "gif_0001"}, // out of range: the resolution stays
        {"GiF50", true, kPicOutGif, 50, "gif_0001"},
        {"PCX200", true, kPicOutPcx, 200, "pcx_0001"},
        {"pcx49", true, kPicOutPcx, 120, "pcx_0001"},
        {"pcx", true, kPicOutPcx, 120, "pcx_0001"},
        {"pcx 150", true, kPicOutPcx, 120, "pcx_0001"}, // the number must follow the letters
        {"gif99999999999999999999", true, kPicOutGif, 120, "gif_0001"},
        {"tif", false, kPicOutGif, 120, ""},
        {"tif150", false, kPicOutGif, 120, ""},
        {"gi", false, kPicOutGif, 120, ""},
        {"", false, kPicOutGif, 120, ""},
    };
    for (const OptionCase& c : cases) {
        resetPicOut();
        g_picOut.settings.dpiX = g_picOut.settings.dpiY = 120;
        EXPECT_EQ(parsePicOutOpt(c.text), c.named) << c.text;
        const PicOutSettings& s = g_picOut.settings;
        EXPECT_EQ(s.format, c.format) << c.text;
        EXPECT_EQ(s.dpiX, c.dpi) << c.text;
        EXPECT_EQ(s.dpiY, c.dpi) << c.text;
        EXPECT_EQ(s.chosen, c.named) << c.text;
        EXPECT_EQ(s.defaultName, c.defaultName) << c.text;
        EXPECT_EQ(s.defaultExt, c.named ? (c.format == kPicOutPcx ? ".pcx" : ".gif") : "") << c.text;
    }
    EXPECT_FALSE(parsePicOutOpt(nullptr));
}

TEST_F(PicOutTest, AnUnknownPictureFormatPrintsNothing) {
    buildPrintDoc(false, 2);
    EXPECT_EQ(printPictures("tif150", ".tif"), 1);
    EXPECT_EQ(g_errorState.code, kErrNoDriver);
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_TRUE(fs::is_empty(m_temp)) << "no printer output was made either";
}

// Writes a one-plane PCX of the rows with a header made here, independent of the device's.
void writePcxFile(const fs::path& path, int width, const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> file(128, 0);
    const int lineBytes = static_cast<int>(rows.front().size());
    const auto put16 = [&](int at, int value) {
        file[static_cast<std::size_t>(at)] = static_cast<uint8_t>(value);
        file[static_cast<std::size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
    };
    file[0] = 10;
    file[2] = 1;
    file[3] = 1;
    put16(8, width - 1);
    put16(10, static_cast<int>(rows.size()) - 1);
    file[16] = file[17] = file[18] = 255;
    file[65] = 1;
    put16(66, lineBytes);
    put16(68, 1);
    for (const auto& row : rows)
        appendPcxRow(file, row.data(), lineBytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

TEST_F(PicOutTest, PcxRowsCodeRunsAndEscapeHighBytes) {
    struct RowCase {
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    };
    const RowCase cases[] = {
        {bytesOf({0xAA, 0xAA, 0xAA, 0x55}), bytesOf({0xC2, 0xAA, 0xAA, 0x55})},
        {bytesOf({0xC5}), bytesOf({0xC1, 0xC5})},
        {bytesOf({0x3F, 0xC0, 0xFF}), bytesOf({0x3F, 0xC1, 0xC0, 0xC1, 0xFF})},
        {bytesOf({0x12, 0x12}), bytesOf({0xC1, 0x12, 0x12})},
        {bytesOf({0xEE, 0xEE, 0x00}), bytesOf({0xC1, 0xEE, 0xC1, 0xEE, 0x00})},
    };
    for (const RowCase& c : cases) {
        std::vector<uint8_t> coded;
        appendPcxRow(coded, c.row.data(), static_cast<int>(c.row.size()));
        EXPECT_EQ(coded, c.coded);
    }
    // A run of 100 equal bytes: counts never above 63, never past the row's end.
    const std::vector<uint8_t> run(100, 0x00);
    std::vector<uint8_t> coded;
    appendPcxRow(coded, run.data(), static_cast<int>(run.size()));
    EXPECT_EQ(coded, bytesOf({0xFF, 0x00, 0xE4, 0x00, 0x00}));
}

TEST_F(PicOutTest, PcxRowsDecodeWithNetpbmToWhatWentIn) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    // Rows with runs at the start, the end, longer than one count, bytes that look like counts and
    // a last byte that only half belongs to the picture.
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < 40; ++r) {
        std::vector<uint8_t> row(75);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int kind = (r + static_cast<int>(i) / 9) % 5;
            row[i] = kind == 0   ? 0xAA
                     : kind == 1 ? static_cast<uint8_t>(0xC0 + (i * 7 + static_cast<std::size_t>(r)) % 64)
                     : kind == 2 ? static_cast<uint8_t>(i * 31 + static_cast<std::size_t>(r) * 17)
                     : kind == 3 ? 0xFF
                                 : 0x00;
        }
        if (r % 3 == 0)
            std::fill(row.begin(), row.end(), static_cast<uint8_t>(r % 2 ? 0xC3 : 0x00));
        rows.push_back(row);
    }
    const int width = 75 * 8 - 3;
    const fs::path file = m_out / "rows.pcx";
    writePcxFile(file, width, rows);
    PageRaster decoded;
    ASSERT_TRUE(decodePicture(file, decoded));
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(decoded.at(x, y),
                      (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1)
                << x << ", " << y;
}

TEST_F(PicOutTest, GifBandsOfNoiseDecodeWithNetpbmToWhatWentIn) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    // Noise fills the LZW table many times over, so the coder must clear it and start again;
    // three bands make three images, the last one shorter.
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = 0;
    setup.paperWidth = 3600;
    setup.paperLength = 4500;
    g_picOut.settings.basePath = (m_out / "noise").string();
    g_picOut.settings.dpiX = g_picOut.settings.dpiY = 200; // 400 x 500 dots
    g_printJob.batch = true;
    OutDeviceOps device;
    initPicOutDevice(&device);
    PrnJob job;
    PrnCaps caps;
    ASSERT_EQ(device.beginJob(device.ctx, &job, &caps), nullptr);
    device.beginPage(device.ctx);
    uint32_t seed = 12345;
    PageRaster expected{400, 500, std::vector<uint8_t>(400 * 500, 0)};
    for (int top = 0; top < 500; top += 200) {
        const int rows = std::min(200, 500 - top);
        Bitmap* band = newBitmap(kBitmapSeparatePlanes, 400, rows, 1);
        ASSERT_NE(band, nullptr);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 400; ++x) {
                seed = seed * 1103515245 + 12345;
                // Sparse noise in the upper band, dense in the others.
                const bool black = top == 0 ? (seed >> 16) % 7 == 0 : (seed >> 16) & 1;
                if (black) {
                    bitmapPlane(band, 0)[y * band->bytesPerRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    expected.pixels[static_cast<std::size_t>(top + y) * 400 + x] = 1;
                }
            }
        device.putImage(device.ctx, 0, top, band);
        freeBitmap(band);
    }
    EXPECT_EQ(device.endPage(device.ctx), 1);
    device.endJob(device.ctx);
    ASSERT_EQ(g_errorState.code, 0);
    PageRaster decoded;
    ASSERT_TRUE(decodePicture(m_out / "noise0001.gif", decoded));
    ASSERT_EQ(decoded.width, 400);
    ASSERT_EQ(decoded.height, 500);
    EXPECT_EQ(differingPixels(expected, decoded), 0);
    // netpbm gives the bands one after the other; Pillow also checks where each image lies.
    if (!havePillow())
        return;
    PageRaster composed;
    ASSERT_TRUE(composeWithPillow(m_out / "noise0001.gif", composed));
    ASSERT_EQ(composed.width, 400);
    ASSERT_EQ(composed.height, 500);
    EXPECT_EQ(differingPixels(expected, composed), 0);
}

// Rows no band reached are blank paper: the page is still written, at its full size.
TEST_F(PicOutTest, APageTheBandsLeftShortIsWrittenWithBlankRows) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = 0;
    setup.paperWidth = 3600;
    setup.paperLength = 4500;
    g_picOut.settings.dpiX = g_picOut.settings.dpiY = 200; // 400 x 500 dots
    g_printJob.batch = true;
    for (const int format : {kPicOutPcx, kPicOutGif}) {
        const std::string ext = format == kPicOutPcx ? ".pcx" : ".gif";
        SCOPED_TRACE(ext);
        g_picOut.settings.format = format;
        g_picOut.settings.basePath = (m_out / "short").string();
        OutDeviceOps device;
        initPicOutDevice(&device);
        PrnJob job;
        PrnCaps caps;
        ASSERT_EQ(device.beginJob(device.ctx, &job, &caps), nullptr);
        device.beginPage(device.ctx);
        Bitmap* band = newBitmap(kBitmapSeparatePlanes, 400, 300, 1);
        ASSERT_NE(band, nullptr);
        std::fill(bitmapPlane(band, 0), bitmapPlane(band, 0) + band->bytesPerRow * 300, 0xFF);
        device.putImage(device.ctx, 0, 0, band);
        freeBitmap(band);
        EXPECT_EQ(device.endPage(device.ctx), 1);
        device.endJob(device.ctx);
        ASSERT_EQ(g_errorState.code, 0);
        PageRaster decoded;
        ASSERT_TRUE(decodePicture(m_out / ("short0001" + ext), decoded));
        EXPECT_EQ(decoded.width, 400);
        if (format == kPicOutPcx) {
            ASSERT_EQ(decoded.height, 500);
            EXPECT_EQ(decoded.blackCount(), 400L * 300) << "the rows below the band are blank";
        } else {
            EXPECT_EQ(decoded.height, 300) << "the band's image on the page's screen";
        }
    }
}

TEST_F(PicOutTest, AFailingWriteIsReportedAndLeavesNoShortFile) {
    buildPrintDoc(false, 12);
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 2);
    for (const char* ext : {".pcx", ".gif"}) {
        SCOPED_TRACE(ext);
        const std::string option = std::string(ext + 1) + "100";
        // The sizes of the pages when the disk has room.
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        resetPicOut();
        resetErrorState();
        ASSERT_EQ(printPictures(option, ext), 0);
        const long firstSize = static_cast<long>(fs::file_size(m_out / pageNames(1, ext)[0]));
        struct FailCase {
            long limit;
            int pagesLeft; // complete pages before the failing one
        };
        const FailCase cases[] = {
            {0, 0},              // not even the header
            {60, 0},             // within the header or the first rows
            {firstSize - 1, 0},  // all but the last byte of the page
            {firstSize + 40, 1}, // the second page
        };
        for (const FailCase& c : cases) {
            fs::remove_all(m_out);
            fs::create_directories(m_out);
            resetPicOut();
            resetErrorState();
            g_printJob.mode = kPrintNone;
            FailingDisk::install();
            FailingDisk::writeBudget = c.limit;
            EXPECT_EQ(printPictures(option, ext), 1) << "limit " << c.limit;
            FailingDisk::remove();
            EXPECT_EQ(g_errorState.code, kErrDiskFull) << "limit " << c.limit;
            EXPECT_EQ(outputFiles(), pageNames(c.pagesLeft, ext)) << "limit " << c.limit;
            for (const std::string& name : outputFiles())
                EXPECT_EQ(static_cast<long>(fs::file_size(m_out / name)), firstSize) << name;
        }
    }
}

// The print command in picture mode with the dialog: the keys are typed ahead into the menu, the
// file-name prompt and the settings box.
class PicOutDialogTest : public PicOutTest {
protected:
    bool printWithKeys() {
        g_printJob.batch = false;
        g_printJob.mode = kPrintPictureFiles;
        return runPrintJob();
    }
    void typeName(const std::string& name) {
        ui->keys.text(name);
        ui->keys.key(XK_Return);
    }
};

TEST_F(PicOutDialogTest, TheMenuChoosesFormatFileNameAndSettings) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    buildPrintDoc(false, 4);
    // Settings: across 75, down 60, reverse on; then PCX under a name of the user's.
    ui->keys.key(XK_Down).key(XK_Down).key(XK_Return);
    ui->keys.key(XK_Return);
    typeName("75");
    ui->keys.key(XK_Down).key(XK_Return);
    typeName("60");
    ui->keys.key(XK_Down).key(XK_Return).key(XK_Escape);
    ui->keys.key(XK_Up).key(XK_Return);
    workIn(m_out); // the name is typed relative to the working directory
    typeName("shot.pcx");
    ASSERT_TRUE(printWithKeys()) << "error " << g_errorState.code;
    EXPECT_EQ(g_picOut.settings.dpiX, 75);
    EXPECT_EQ(g_picOut.settings.dpiY, 60);
    EXPECT_TRUE(g_picOut.settings.reverse);
    EXPECT_EQ(g_picOut.settings.basePath, "shot");
    const int pageCount = g_editState.lastPage + 1;
    std::vector<std::string> expected;
    for (int i = 1; i <= pageCount; ++i)
        expected.push_back("shot000" + std::to_string(i) + ".pcx");
    ASSERT_EQ(outputFiles(), expected);
    PageRaster decoded;
    ASSERT_TRUE(decodePicture(m_out / "shot0001.pcx", decoded));
    EXPECT_EQ(decoded.width, (7200 * 75 + 1799) / 1800);
    EXPECT_EQ(decoded.height, (9000 * 60 + 1799) / 1800);
}

// Interactively the first existing page file is asked about; a yes holds for the job's other
// pages (one key answers), whose old files are replaced, never written through.
TEST_F(PicOutDialogTest, OneYesReplacesTheExistingPageFilesOfTheJob) {
    if (!haveNetpbm())
        QEL_SKIP_WITHOUT_ORACLE("netpbm (pcxtoppm, giftopnm) is not installed");
    buildPrintDoc(false, 30);
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 3);
    std::ofstream(m_out / "mine0002.pcx") << "old";
    std::ofstream(m_out / "elsewhere") << "keep";
    fs::create_symlink(m_out / "elsewhere", m_out / "mine0003.pcx");
    workIn(m_out);
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        return askYesNo(question.c_str(), defaultItem);
    };
    ui->keys.key(XK_Down).key(XK_Return);
    typeName("mine.pcx");
    ui->keys.pause(10).text("y"); // the question about mine0002.pcx
    const bool printed = printWithKeys();
    resetFileUiHooks();
    ASSERT_TRUE(printed) << "error " << g_errorState.code;
    EXPECT_TRUE(ui->keys.empty()) << "the existing file was asked about";
    EXPECT_EQ(ui->keys.overruns(), 0) << "one question only";
    for (int page = 1; page <= pageCount; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "mine%04d.pcx", page);
        PageRaster decoded;
        EXPECT_TRUE(decodePicture(m_out / name, decoded)) << name;
    }
    EXPECT_FALSE(fs::is_symlink(m_out / "mine0003.pcx"));
    EXPECT_EQ(readFile(m_out / "elsewhere"), "keep");
}

TEST_F(PicOutDialogTest, EscapeOrARefusedOverwriteWritesNothing) {
    buildPrintDoc(false, 4);
    ui->keys.key(XK_Escape);
    EXPECT_FALSE(printWithKeys());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_TRUE(outputFiles().empty());

    // Esc in the file-name prompt goes back to the menu; Esc there cancels.
    resetErrorState();
    ui->keys.key(XK_Return).key(XK_Escape).key(XK_Escape);
    EXPECT_FALSE(printWithKeys());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_TRUE(outputFiles().empty());

    // An existing first file is kept when the question is not answered yes. The name is typed
    // relative to the working directory.
    const fs::path first = m_out / "mine0001.gif";
    std::ofstream(first) << "keep";
    workIn(m_out);
    resetErrorState();
    ui->keys.key(XK_Return);
    typeName("mine.gif");
    ui->keys.key(XK_Escape);
    EXPECT_FALSE(printWithKeys());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    EXPECT_EQ(readFile(first), "keep");
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"mine0001.gif"});
}

// A batch run has nobody to ask: an existing page file of any page ends the job with error 72 and
// its path, and stays as it was; the pages before it are whole.
TEST_F(PicOutTest, ABatchRunNeverWritesOverAPageFile) {
    buildPrintDoc(false, 30);
    ASSERT_GE(g_editState.lastPage + 1, 3);
    std::ofstream(m_out / "page0002.pcx") << "keep";
    EXPECT_EQ(printPictures("pcx100", ".pcx"), 1);
    EXPECT_EQ(g_errorState.code, kErrFileExists);
    EXPECT_EQ(g_errorState.detail, "(" + (m_out / "page0002.pcx").string() + ")");
    EXPECT_EQ(readFile(m_out / "page0002.pcx"), "keep");
    EXPECT_EQ(outputFiles(), pageNames(2, ".pcx"));
    PageRaster first;
    EXPECT_TRUE(decodePicture(m_out / "page0001.pcx", first));
}

TEST_F(PicOutTest, AFileThatCannotBeCreatedEndsTheJob) {
    buildPrintDoc(false, 4);
    BatchPrintRequest request;
    request.level = 2;
    request.windowless = true;
    request.picOption = "gif100";
    request.outputName = (m_out / "missing" / "page.gif").string();
    EXPECT_EQ(runBatchPrint(request), 1);
    EXPECT_NE(g_errorState.code, 0);
    EXPECT_TRUE(outputFiles().empty());
}

} // namespace
} // namespace qel::test
