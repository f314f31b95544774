// Printing tests on the renderer fixture: a document of several pages in two fonts with Hangul,
// Hanja, Latin and a shaded run, the installed printer descriptions, a private temporary and
// output directory, and a memory printer behind the band device that collects whole pages.
#pragma once

#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/band_device.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "tests/support/render_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>

namespace qel::test {

// One page as pixels, 1 black, row by row.
struct PageRaster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    long blackCount() const { return std::count(pixels.begin(), pixels.end(), 1); }
};

// A raster printer in memory: takes finished bands through put image, as page-raster drivers do.
// A one-plane page holds 1 for black; a colour page holds each pixel's colour number (7 white).
struct MemoryPrinter {
    int dpi = 300;
    int trimWidth = 0; // dots the printable width is short of the paper's
    bool turnsPages = false;
    int planes = 1;
    int lineGroup = 1;
    std::vector<PageRaster> pages;
    std::vector<std::pair<int, int>> images; // (y, rows) of each band handed on
    std::function<void()> onBeginPage;       // told as each page begins, before its bands

    static MemoryPrinter& get() {
        static MemoryPrinter printer;
        return printer;
    }

    static OutDeviceOps ops() {
        OutDeviceOps table;
        table.beginJob = [](void*, const PrnJob* job, PrnCaps* caps) -> const char* {
            MemoryPrinter& m = get();
            caps->dpiX = caps->dpiY = m.dpi;
            caps->planes = m.planes;
            caps->lineGroup = m.lineGroup;
            caps->landscapeByDevice = m.turnsPages ? 1 : 0;
            caps->printableWidth = (job->paperWidth * m.dpi + 900) / 1800 - m.trimWidth;
            caps->printableHeight = (job->paperLength * m.dpi + 900) / 1800;
            return nullptr;
        };
        table.beginPage = [](void*) {
            MemoryPrinter& m = get();
            PageRaster page;
            page.width = g_band.width;
            page.height = g_band.height;
            if (m.turnsPages && g_band.job.landscape)
                std::swap(page.width, page.height);
            page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, m.planes > 1 ? 7 : 0);
            m.pages.push_back(page);
            if (m.onBeginPage)
                m.onBeginPage();
        };
        table.putImage = [](void*, int x, int y, const Bitmap* bitmap) {
            MemoryPrinter& m = get();
            m.images.emplace_back(y, bitmap->height);
            PageRaster& page = m.pages.back();
            for (int r = 0; r < bitmap->height; ++r)
                for (int c = 0; c < bitmap->width; ++c) {
                    const int colour = bitmapPixel(bitmap, c, r);
                    if (y + r < page.height && x + c < page.width && (m.planes > 1 || colour != 0))
                        page.pixels[static_cast<std::size_t>(y + r) * page.width + x + c] =
                            static_cast<uint8_t>(m.planes > 1 ? colour : 1);
                }
        };
        return table;
    }
};

// Reads a binary PBM ("P4") or PPM ("P6") page. Without `colour` a pixel is 1 for black (for a
// PPM: any colour but white); with it, the colour number, one bit per band plane (4 red, 2 green,
// 1 blue, 7 white).
inline bool readPageImage(const std::filesystem::path& path, bool colour, PageRaster& out) {
    std::ifstream file(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(data);
    const auto skipComments = [&in] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
    };
    std::string magic;
    int maxValue = 1;
    in >> magic;
    skipComments();
    in >> out.width;
    skipComments();
    in >> out.height;
    if (magic == "P6") {
        skipComments();
        in >> maxValue;
    }
    if (!in || (magic != "P4" && magic != "P6") || out.width <= 0 || out.height <= 0 || maxValue <= 0)
        return false;
    in.get();
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    const std::size_t w = static_cast<std::size_t>(out.width);
    const std::size_t rowBytes = magic == "P4" ? (w + 7) / 8 : 3 * w;
    if (data.size() < offset || (data.size() - offset) / rowBytes < static_cast<std::size_t>(out.height))
        return false;
    out.pixels.assign(w * static_cast<std::size_t>(out.height), 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(out.height); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(data.data() + offset + y * rowBytes);
        for (std::size_t x = 0; x < w; ++x) {
            int value = 0;
            if (magic == "P4") {
                const bool black = (row[x / 8] >> (7 - x % 8)) & 1;
                value = colour ? (black ? 0 : 7) : black;
            } else {
                const int rgb = (row[3 * x] ? 4 : 0) | (row[3 * x + 1] ? 2 : 0) | (row[3 * x + 2] ? 1 : 0);
                value = colour ? rgb : rgb != 7;
            }
            out.pixels[y * w + x] = static_cast<uint8_t>(value);
        }
    }
    return true;
}

inline bool readPbm(const std::filesystem::path& path, PageRaster& out) {
    return readPageImage(path, false, out);
}

// The independent print-stream decoder, tests/support/pcl_decode.py, and how to run it.
inline const std::string& pclDecoderPath() {
    static const std::string path = std::string(QEL_SOURCE_DIR) + "/tests/support/pcl_decode.py";
    return path;
}

inline bool haveDecoder() {
    return std::filesystem::exists(pclDecoderPath()) && std::system("python3 -c '' > /dev/null 2>&1") == 0;
}

struct DecoderRun {
    std::string language = "pcl"; // pcl, bjc or qnix
    int dpi = 300;
    std::string page = "letter"; // a paper name of the decoder's, or WIDTHxHEIGHT in dots
    std::string offset;          // "X,Y" in dots: where the stream's page starts, when not the default
    bool colour = false;         // pages hold colour numbers, as a colour band page does

    // A PCL stream on a named paper at the printer's resolution.
    static DecoderRun pcl(int dpi, const char* page = "letter") { return {"pcl", dpi, page, "", false}; }
};

// What the decoder made of a stream: its exit status (not 0 when it met something it does not
// understand), what it reported, and its pages in order.
struct DecodedStream {
    int status = -1;
    std::string log;
    std::vector<PageRaster> pages;
    std::filesystem::path dir; // where the pages and the log lie
};

// Runs the decoder on a print stream, its pages written into the directory `pages`, and reads them.
inline DecodedStream decodePrintStream(const std::filesystem::path& stream, const DecoderRun& run,
                                       const std::filesystem::path& pages) {
    const std::filesystem::path log = pages / "decode.log";
    std::string command = "python3 '" + pclDecoderPath() + "' --lang " + run.language + " --dpi " +
                          std::to_string(run.dpi) + " --page " + run.page;
    if (!run.offset.empty())
        command += " --offset " + run.offset;
    command += " '" + stream.string() + "' '" + (pages / "p").string() + "' > '" + log.string() + "' 2>&1";
    DecodedStream decoded;
    decoded.dir = pages;
    const int status = std::system(command.c_str());
    decoded.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream logText(log, std::ios::binary);
    decoded.log.assign(std::istreambuf_iterator<char>(logText), std::istreambuf_iterator<char>());
    for (int i = 1;; ++i) {
        const std::filesystem::path pbm = pages / ("p-" + std::to_string(i) + ".pbm");
        const std::filesystem::path ppm = pages / ("p-" + std::to_string(i) + ".ppm");
        const std::filesystem::path& found = std::filesystem::exists(pbm) ? pbm : ppm;
        if (!std::filesystem::exists(found))
            break;
        PageRaster page;
        EXPECT_TRUE(readPageImage(found, run.colour, page)) << found;
        decoded.pages.push_back(page);
    }
    return decoded;
}

// Pixels that differ, and of them those with no equal pixel within one dot in the other image.
struct Difference {
    long differing = 0;
    long unmatched = 0;
};

inline Difference compare(const PageRaster& a, const PageRaster& b) {
    Difference d;
    const auto near = [](const PageRaster& image, int x, int y, int value) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.at(nx, ny) == value)
                    return true;
            }
        return false;
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                ++d.differing;
                if (!near(b, x, y, a.at(x, y)))
                    ++d.unmatched;
            }
    return d;
}

// Our band rendering and another renderer's of page `index` are the same pixels.
inline void expectSamePage(const PageRaster& ours, const PageRaster& theirs, int index) {
    ASSERT_EQ(theirs.width, ours.width) << "page " << index + 1;
    ASSERT_EQ(theirs.height, ours.height) << "page " << index + 1;
    const Difference d = compare(ours, theirs);
    EXPECT_EQ(d.differing, 0) << "page " << index + 1 << ": " << d.unmatched << " of them not within a dot";
}

// Ghostscript's pages of a printed document against our band rendering of it: as many pages of the
// same size, each with ink, every differing pixel with its like within a dot (two rasterisers may
// put a slanted edge a dot apart) and, where `maxDiffering` is not negative, at most that many.
inline void expectGhostscriptMatchesBands(const std::vector<PageRaster>& reference,
                                          const std::vector<PageRaster>& rendered, long maxDiffering = -1) {
    ASSERT_EQ(rendered.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        EXPECT_GT(reference[i].blackCount(), 1000) << "page " << i + 1 << " has content";
        ASSERT_EQ(rendered[i].width, reference[i].width) << "page " << i + 1;
        ASSERT_EQ(rendered[i].height, reference[i].height) << "page " << i + 1;
        const Difference d = compare(reference[i], rendered[i]);
        EXPECT_EQ(d.unmatched, 0) << "page " << i + 1 << ": " << d.differing << " pixels differ";
        if (maxDiffering >= 0) {
            EXPECT_LE(d.differing, maxDiffering) << "page " << i + 1;
        }
    }
}

// The printer's paper of a print test: a kind of the paper table, or 0 with its own size.
struct PrintPaper {
    int kind = 0;
    int width = 7200;
    int length = 9000;
    int16_t sideMargin = 700; // the document's left and right margins
};

// Runs the document through the current output device as a job of `mode` would, at the device's
// resolution and the given print scale; the screen scale is back afterwards. False when a page
// failed or a stop was asked.
inline bool outputDocThroughDevice(int mode, const PrnJob& job, int scale = 100) {
    PrnCaps caps;
    EXPECT_EQ(devBeginJob(&job, &caps), nullptr);
    g_printJob.mode = mode;
    g_printJob.caps = caps;
    g_devScaleSource.mode = mode;
    g_devScaleSource.dpiX = caps.dpiX;
    g_devScaleSource.dpiY = caps.dpiY;
    g_devScaleSource.scaleX = g_devScaleSource.scaleY = scale;
    setDevScale();
    const bool done = outputDocChain(0);
    devEndJob();
    g_printJob.mode = kPrintNone;
    g_devScaleSource = DevScaleSource{};
    setDevScale();
    return done;
}

// Our own rendering of every page of the current document: the band device in front of the memory
// printer, at its resolution (300 dpi unless given), on the paper given, with the printable width
// that much short of the paper's.
inline std::vector<PageRaster> renderDocThroughBands(const PrintPaper& paper, bool landscape,
                                                     std::optional<int> dpi = {}, int trimWidth = 0) {
    MemoryPrinter::get().pages.clear();
    if (dpi)
        MemoryPrinter::get().dpi = *dpi;
    MemoryPrinter::get().trimWidth = trimWidth;
    g_outDevice.inner = MemoryPrinter::ops();
    g_outDevice.boundKind = kBoundBand;
    initBandDevice(&g_outDevice.current);
    setLandscapePrint(landscape);
    EXPECT_TRUE(loadPageSetup());
    PrnJob job;
    job.paperKind = paper.kind;
    job.paperWidth = paper.width;
    job.paperLength = paper.length;
    job.landscape = landscape ? 1 : 0;
    EXPECT_TRUE(outputDocThroughDevice(kPrintPrinter, job));
    setLandscapePrint(false);
    loadPageSetup();
    resetOutDevice();
    return MemoryPrinter::get().pages;
}

class PrintTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        MemoryPrinter::get() = MemoryPrinter{};
        m_temp = m_user / "tmp";
        std::filesystem::create_directories(m_temp);
        g_dirTable.dirs[kDirTemp] = m_temp.string() + "/";
        g_dirTable.dirs[kDirDriver] = std::string(QEL_INSTALL_DIR) + "/drv/";
    }

    void TearDown() override {
        if (!m_oldCwd.empty())
            std::filesystem::current_path(m_oldCwd);
        if (m_pathSaved)
            setenv("PATH", m_savedPath.c_str(), 1);
        RenderTest::TearDown();
    }

    // A program of the test's own, a shell script in the private directory's "bin", first on PATH
    // until the test ends.
    void addStandIn(const char* name, const std::string& script) {
        const std::filesystem::path bin = m_user / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / name) << "#!/bin/sh\n" << script;
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
        if (!m_pathSaved) {
            const char* path = std::getenv("PATH");
            m_savedPath = path ? path : "";
            m_pathSaved = true;
            setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
        }
    }

    // Makes `dir` the working directory until the test ends, for names given relative to it: a
    // name field holds only so many characters, and the private directory lies wherever $TMPDIR
    // points.
    void workIn(const std::filesystem::path& dir) {
        if (m_oldCwd.empty())
            m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }

    // The paragraph texts of the print document, taken in turn.
    static std::vector<std::string> printDocTexts() {
        return {
            "한글과 漢字와 Latin letters가 섞인 문단은 여러 줄에 걸쳐 이어지며 글자마다 너비가 다릅니다.",
            "文書 편집기는 줄을 나누고 쪽을 나눕니다. 大韓民國 憲法 第一條 국민 主權.",
            "The quick brown fox jumps over the lazy dog 0123456789 다람쥐 헌 쳇바퀴에 타고파.",
        };
    }

    // `count` different Hangul syllables (every seventh from the first) in UTF-8: more glyphs than
    // a small glyph store holds.
    static std::string distinctSyllables(int count) {
        std::string syllables;
        for (char32_t c = U'가'; c < U'가' + 7 * static_cast<char32_t>(count); c += 7) {
            syllables += static_cast<char>(0xE0 | c >> 12);
            syllables += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            syllables += static_cast<char>(0x80 | (c & 0x3F));
        }
        return syllables;
    }

    // A document of `paragraphs` paragraphs on a 7200 x 9000 paper, or the one given, (turned when
    // landscape), with the printer's paper set to the same upright size and the angle to match.
    void buildPrintDoc(bool landscape, int paragraphs, const std::vector<std::string>& texts = printDocTexts(),
                       std::optional<PrintPaper> given = {}) {
        const PrintPaper paper = given.value_or(m_paper);
        PageSetup setup = makeDefaultPageSetup();
        setup.paperKind = static_cast<uint8_t>(paper.kind);
        setup.paperWidth = static_cast<int16_t>(paper.width);
        setup.paperLength = static_cast<int16_t>(paper.length);
        setup.landscape = landscape ? 1 : 0;
        setup.margins = {600, 600, paper.sideMargin, paper.sideMargin, 300, 300, 0};
        curDocSlot().pageSetup = setup;
        g_config.set(cfg::kPrinterPaperKind, paper.kind);
        g_config.set(cfg::kPrinterPaperWidth, paper.width);
        g_config.set(cfg::kPrinterPaperLength, paper.length);
        g_config.set(cfg::kPaperFeedAngle, (landscape ? 3 : 1) << 1);
        // The page and the sheet it goes on, as a print job makes them current.
        ASSERT_TRUE(loadPageSetup());

        const int myeongjo = internShape(shapeIn("신명조"_jh, 250));
        const int gothic = internShape(shapeIn("고딕"_jh, 300));
        CharShape shaded = shapeIn("고딕"_jh, 300);
        shaded.shadeRatio = 30;
        const int shadedIdx = internShape(shaded);
        ParaShape paraShape = makeDefaultParaShape();
        paraShape.alignment = kAlignLeft;
        paraShape.lineSpacing = 160;
        const int plain = internShape(paraShape);
        const int boxed = m_boxParaShape ? internShape(*m_boxParaShape) : plain;

        ParaNode* head = nullptr;
        ParaNode* last = nullptr;
        for (int i = 0; i < paragraphs; ++i) {
            const std::string& text = texts[static_cast<std::size_t>(i) % texts.size()];
            const int shape = i % 2 == 0 ? myeongjo : gothic;
            std::vector<Run> runs;
            if (i % 3 == 1)
                runs.push_back({3, 10, shadedIdx});
            ParaNode* para = makeShapedPara(text, shape, i % 4 == 3 ? boxed : plain, runs);
            if (!head) {
                head = para;
                initParaRing(head);
            } else {
                linkParaAfter(last, para);
            }
            last = para;
        }
        installAndLayoutDoc(head);
        g_editState.cursorPara = head;
        g_editState.cursorIndex = 0;
        g_editState.cursorLine = 0;
        g_docWindows.editCtx = kEditMainText;
        ASSERT_EQ(g_errorState.code, 0);
    }

    // Puts a table and a text box before the document's first paragraph, each in a paragraph of
    // its own, and lays the document out again: a table of two rows with text in its cells, one
    // cell shaded and one framed thick, and a text box with a frame on every side.
    void addPrintObjects() {
        ParaNode* first = g_editState.curText;
        const auto place = [first] {
            g_editState.cursorPara = first;
            g_editState.cursorIndex = 0;
            g_editState.cursorLine = 0;
        };
        place();
        const int32_t widths[] = {1800, 2400};
        BoxObj* table = insTableByWidths(2, 2, widths);
        ASSERT_NE(table, nullptr);
        const char* const cellTexts[] = {"표 안의 글", "陰影 shade", "굵은 테두리", "4"};
        for (int i = 0; i < table->cellCount; ++i) {
            const Units units = unitsOf(cellTexts[i]);
            ASSERT_TRUE(fillCellFromText(table, i, units));
        }
        table->cells[1].shading = 30;
        table->cells[2].borders = {2, 2, 2, 2};
        place();
        BoxObj built;
        initNewFrame(&built, kCodeBox, kBoxTextBox);
        BoxObj* box = initBoxCells(built, kBoxTextBox, 1, 1);
        ASSERT_NE(box, nullptr);
        box->anchorKind = kAnchorChar;
        box->placement = -1;
        box->ownerCode = kCodeBox;
        ASSERT_TRUE(isolateFrameCode());
        box->cells[0].borders = {1, 1, 1, 1};
        ASSERT_TRUE(fillCellFromText(box, 0, unitsOf("글상자 text box")));
        renumberDoc();
        // The cells grow to their texts and the boxes to their cells, as editing them would.
        for (BoxObj* made : {table, box}) {
            setCurBox(made);
            relayoutCellTexts(made);
            g_tableCtx.needsRelayout = true;
            relayoutTable(0);
            layoutFrameText(made);
        }
        setCurBox(nullptr);
        layoutWholeDoc();
        g_editState.cursorPara = g_editState.curText;
        g_editState.cursorIndex = 0;
        ASSERT_EQ(g_errorState.code, 0);
    }

    static bool outputThroughDevice(int mode, const PrnJob& job, int scale = 100) {
        return outputDocThroughDevice(mode, job, scale);
    }

    // The print document's paper: 7200 x 9000, or the named paper of the kind.
    static PrintPaper printPaper(int paperKind) {
        if (paperKind <= 0 || paperKind >= kPaperKinds)
            return {};
        const PaperSize& size = paperSizes[static_cast<std::size_t>(paperKind)];
        return {paperKind, size.width, size.length};
    }

    // Our own rendering of every page: the band device in front of the memory printer, at its
    // resolution, on the paper given, with the printable width that much short of the paper's.
    std::vector<PageRaster> renderThroughBands(bool landscape, std::optional<PrintPaper> given = {},
                                               std::optional<int> dpi = {}, int trimWidth = 0) {
        return renderDocThroughBands(given.value_or(m_paper), landscape, dpi, trimWidth);
    }

    // Configures a printer-mode job to the description file and port.
    void usePrinter(const char* pdr, int port, const std::string& portText = "") {
        g_config.set(cfg::kPrinterFile, pdr);
        g_config.set(cfg::kOutputPort, port);
        g_config.set(cfg::kPortText, portText);
    }

public:
    // Prints the document in batch to a file through a printer description of the test's own
    // (driver and options), with the job's status checked (0 unless another is expected); returns
    // the file.
    std::filesystem::path printToFile(const char* description, const char* driver, const char* options,
                                      int expectedStatus = 0) {
        useDescription(description, driver, options);
        const std::filesystem::path out = m_user / "out.ps";
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = out.string();
        EXPECT_EQ(runBatchPrint(request), expectedStatus) << "error " << g_errorState.code;
        return out;
    }

    // Prints to a file through a printer description of the test's own ("case.pdr" in a driver
    // directory of its own).
    void useDescription(const char* description, const char* driver, const std::string& options) {
        const std::filesystem::path drivers = m_user / "drv";
        std::filesystem::create_directories(drivers);
        PrnDescription desc;
        desc.description = description;
        desc.driverName = driver;
        desc.options.assign(options.begin(), options.end());
        const std::vector<uint8_t> descBytes = makePrnDescription(desc);
        std::ofstream(drivers / "case.pdr", std::ios::binary)
            .write(reinterpret_cast<const char*>(descBytes.data()), static_cast<std::streamsize>(descBytes.size()));
        g_dirTable.dirs[kDirDriver] = drivers.string() + "/";
        usePrinter("case.pdr", kPortFile);
    }

    // The pages Ghostscript renders of a PostScript file at 300 dpi; an error fails the test.
    std::vector<PageRaster> renderWithGhostscript(const std::filesystem::path& psFile) {
        const std::filesystem::path pages = m_user / "gs";
        std::filesystem::create_directories(pages);
        const std::string command =
            "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r300 -sOutputFile=" + (pages / "p%03d.pbm").string() + " " +
            psFile.string() + " > " + (m_user / "gs.log").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readFile(m_user / "gs.log");
        EXPECT_EQ(readFile(m_user / "gs.log").find("Error"), std::string::npos) << readFile(m_user / "gs.log");
        std::vector<PageRaster> rendered;
        for (int i = 1;; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.pbm", i);
            if (!std::filesystem::exists(pages / name))
                break;
            PageRaster page;
            EXPECT_TRUE(readPbm(pages / name, page)) << name;
            rendered.push_back(page);
        }
        return rendered;
    }

    // Runs the decoder on a print stream in a directory of its own under the private directory
    // and reads the pages it wrote.
    DecodedStream decodeStream(const std::filesystem::path& stream, const DecoderRun& run) {
        const std::filesystem::path pages = m_user / ("decoded" + std::to_string(++m_decodeRuns));
        std::filesystem::create_directories(pages);
        return decodePrintStream(stream, run, pages);
    }

    // The decoder's pages of a stream it must understand whole: anything it reports fails the test.
    std::vector<PageRaster> decodeWhole(const std::filesystem::path& stream, const DecoderRun& run) {
        const DecodedStream decoded = decodeStream(stream, run);
        EXPECT_EQ(decoded.status, 0) << decoded.log;
        return decoded.pages;
    }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

protected:
    std::filesystem::path m_temp;
    std::filesystem::path m_oldCwd;
    std::string m_savedPath;
    bool m_pathSaved = false;
    // The paper buildPrintDoc and renderThroughBands use when none is given.
    PrintPaper m_paper;
    // When set, every fourth paragraph of the print document has this shape (a shaded or framed one).
    std::optional<ParaShape> m_boxParaShape;
    int m_decodeRuns = 0;
};

} // namespace qel::test
