// The PostScript drivers' byte stream: options, the grey, text runs through fonts of glyphs
// defined once and made anew when the memory is full, clipped bitmaps, strips within the string
// limit and the landscape turn; and binding drivers by name.
#include "base/error_state.h"
#include "gfx/graphics.h"
#include "render/drivers/page_driver.h"
#include "render/print/out_device.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

class PsDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_graphics.current = DrawState{};
        g_graphics.current.clipW = 1500;
        g_graphics.current.clipH = 1500;
    }

    // Binds the driver and begins a 9000 x 9000 job; the set-up written so far is kept apart.
    void begin(const char* driver, const std::string& options, bool landscape = false) {
        ASSERT_TRUE(bindPageDriver(&m_ops, driver));
        PageDriverJob job;
        std::copy(options.begin(), options.end(), job.message.begin());
        job.optionLength = static_cast<int>(options.size());
        job.paperWidth = job.paperLength = 9000;
        job.landscape = landscape ? 1 : 0;
        m_ops.beginJob(m_ops.ctx, &job);
        ASSERT_EQ(job.message[0], 0);
        m_job = job;
        m_setup = take();
    }

    static std::string take() {
        std::string text(g_outDevice.kept.begin(), g_outDevice.kept.end());
        g_outDevice.kept.clear();
        return text;
    }

    // A glyph of 8 x 2 dots whose pen is at (penX, 20), its bitmap one column right of the pen and
    // its top row two rows above the baseline.
    void glyph(int code, int colour, int penX = 10) {
        GlyphId id;
        id.code = static_cast<uint16_t>(code);
        id.size = 40;
        id.xOffset = 1;
        id.yOffset = 2;
        const uint8_t rows[2] = {0xF0, 0x0F};
        m_ops.glyphImage(m_ops.ctx, &id, penX + 1, 18, rows, 8, 2, colour);
    }

    // Ghostscript's rendering at 300 dpi of a one-page stream written in the directory.
    static void renderPage(const test::PrivateDir& dir, const std::string& stream, test::PageRaster& page) {
        std::ofstream(dir.file("page.ps"), std::ios::binary) << stream;
        const std::string command =
            "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=pbmraw -r300 -sOutputFile=" + dir.file("page.pbm") + " " +
            dir.file("page.ps") + " > " + dir.file("gs.log") + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream log(dir.file("gs.log"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "");
        ASSERT_TRUE(test::readPbm(dir.file("page.pbm"), page));
        ASSERT_EQ(page.width, 1500);
        ASSERT_EQ(page.height, 1500);
    }

    PageDriverOps m_ops;
    PageDriverJob m_job;
    std::string m_setup;
};

TEST_F(PsDriverTest, OptionsSetResolutionAndTheGlyphsMemoryHolds) {
    struct Case {
        const char* driver;
        const char* options;
        int dpi;
        int glyphs;
    };
    // A Level 2 glyph costs (w + 1) x ((w + 8) / 8) bytes with w = dpi x 14 / 72; Level 1 twice that.
    const Case cases[] = {
        {"ps2.pds", "", 300, 512 * 1024 / (59 * 8)},           {"ps1.pds", "", 300, 512 * 1024 / (59 * 8 * 2)},
        {"ps2.pds", "-r1 -m4", 600, 2048 * 1024 / (117 * 15)}, {"ps2.pds", "-m6", 300, 2048},
        {"ps2.pds", "-x -r9-m0", 300, 128 * 1024 / (59 * 8)},  {"ps1.PDS", "-r3", 400, 512 * 1024 / (78 * 10 * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        begin(c.driver, c.options);
        EXPECT_EQ(m_job.dpiX, c.dpi);
        EXPECT_NE(m_setup.find("/devRes " + std::to_string(c.dpi) + " def\n"), std::string::npos);
        m_ops.beginPage(m_ops.ctx);
        for (int code = 0; code < c.glyphs; ++code)
            glyph(code + 1, 0);
        EXPECT_EQ(take().find("restore"), std::string::npos) << "the memory holds " << c.glyphs << " glyphs";
        glyph(c.glyphs + 1, 0);
        // One more makes the fonts anew on Level 1 and drops the oldest font on Level 2.
        const bool levelOne = c.driver[2] == '1';
        EXPECT_NE(take().find(levelOne ? "restore\nsave\n" : "/QG1 undefinefont\n"), std::string::npos);
    }
}

TEST_F(PsDriverTest, SetupDefinesPageHeightAndTheLevelsDifferInLevelCommentAndRestores) {
    begin("ps1.pds", "");
    const std::string level1 = m_setup;
    EXPECT_NE(level1.find("/pageHeight 1500 def\n"), std::string::npos);
    EXPECT_NE(level1.find("%%EndSetup"), std::string::npos);
    EXPECT_EQ(level1.find("%%LanguageLevel"), std::string::npos);
    EXPECT_NE(level1.find("save\n%%EndSetup"), std::string::npos);
    begin("ps2.pds", "");
    EXPECT_NE(m_setup.find("%%LanguageLevel: 2\n"), std::string::npos);
    m_ops.endJob(m_ops.ctx);
    EXPECT_EQ(take(), "%%Trailer\nrestore\nrestore\n%%Pages: 0\n%%EOF\n");
    begin("ps1.pds", "");
    m_ops.endJob(m_ops.ctx);
    EXPECT_EQ(take(), "%%Trailer\nrestore\nrestore\n%%Pages: 0\n%%EOF\n");
}

// The text of a page goes out when the page ends: first the definitions of its new glyphs, each
// advancing as far as the glyph after it stood most often, then strings that place the glyphs by
// those advances. Level 2 shows byte pairs (a font's byte, a code) through the composite font, a
// pen off the advance getting a spacer of the spacer font (the space) and a far one a string of its
// own; Level 1 shows strings of one font each. A glyph of another grey begins a new string.
TEST_F(PsDriverTest, TextIsPlacedByLearntAdvancesAndSpacers) {
    // Level 1 carries the bits of a glyph (rows f0 and 0f) in hexadecimal; Level 2 codes them in two
    // dimensions (horizontal mode 0 white 4 black, vertical 0, horizontal 4 white 4 black: 26 ae 6d
    // 80) and carries them in ASCII85.
    const std::string definitions =
        "%%BeginResource: procset QelGlyphs\n/QG1 33 NF\n32 [9 8 2 1 2 {<\nf00f\n>}] /QG1 A\n"
        "33 [9 8 2 1 2 {<\nf00f\n>}] /QG1 A\n";
    const std::string codedDefinitions = "%%BeginResource: procset QelGlyphs\n/QG1 33 NF\n32 [9 8 2 1 2 <~-E_39~> DG] "
                                         "/QG1 A\n33 [9 8 2 1 2 <~-E_39~> DG] /QG1 A\n";
    struct Case {
        const char* driver;
        std::string page;
    };
    const Case cases[] = {
        {"ps2.pds", codedDefinitions +
                        "NC\n%%EndResource\n0 G\n/QC Z\n10 20 (! !!!  N!!! !!) T\n250 20 (! ) T\n7 G\n10 20 "
                        "(!!) T\nshowpage\n"},
        {"ps1.pds", definitions + "%%EndResource\n0 G\n10 20 P( ! )33 F(N)32 F(! !)33 F\n250 20 P( )33 F\n7 G\n10 20 "
                                  "P(!)33 F\nshowpage\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        begin(c.driver, "");
        m_ops.beginPage(m_ops.ctx);
        EXPECT_EQ(take(), "%%Page: 1 1\n");
        for (const auto& [code, penX] : {std::pair{1, 10}, {2, 19}, {1, 28}, {2, 36}, {1, 45}, {2, 54}, {1, 250}})
            glyph(code, 0, penX);
        glyph(2, 7, 10);
        EXPECT_EQ(take(), "") << "the text waits for the page's end";
        m_ops.endPage(m_ops.ctx);
        EXPECT_EQ(take(), c.page);
    }
    // A later page defines only its new glyph, and shows the glyph of page 1 through its font; a
    // glyph with none after it advances past its ink.
    m_ops.beginPage(m_ops.ctx);
    glyph(2, 7, 10);
    glyph(3, 7, 19);
    glyph(3, 7, 28);
    m_ops.endPage(m_ops.ctx);
    EXPECT_EQ(take(), "%%Page: 2 2\n%%BeginResource: procset QelGlyphs\n34 [9 8 2 1 2 {<\nf00f\n>}] /QG1 A\n"
                      "%%EndResource\n7 G\n10 20 P(!\"\")33 F\nshowpage\n");
    begin("ps2.pds", "");
    m_ops.beginPage(m_ops.ctx);
    glyph(1, 0, 10);
    m_ops.endPage(m_ops.ctx);
    m_ops.beginPage(m_ops.ctx);
    glyph(1, 0, 10);
    m_ops.endPage(m_ops.ctx);
    EXPECT_NE(take().find("%%Page: 2 2\n0 G\n/QC Z\n10 20 (! ) T\n"), std::string::npos)
        << "each page selects the composite font itself";
}

TEST_F(PsDriverTest, AFontHolds95GlyphsAndStringsStayWithinTheLineLimit) {
    begin("ps2.pds", "-m6");
    m_ops.beginPage(m_ops.ctx);
    for (int code = 0; code < 300; ++code)
        glyph(code + 1, 0, 10 + 9 * code);
    m_ops.endPage(m_ops.ctx);
    const std::string page = take();
    EXPECT_NE(page.find("/QG1 33 NF\n"), std::string::npos);
    EXPECT_NE(page.find("\n126 [9 8 2 1 2 <~-E_39~> DG] /QG1 A\n"), std::string::npos) << "the 95th glyph";
    EXPECT_NE(page.find("/QG2 34 NF\n"), std::string::npos) << "the 96th glyph begins a second font";
    EXPECT_NE(page.find("\n32 [9 8 2 1 2 <~-E_39~> DG] /QG2 A\n"), std::string::npos);
    EXPECT_NE(page.find("/QG4 36 NF\n"), std::string::npos);
    EXPECT_NE(page.find("NC\n%%EndResource\n"), std::string::npos) << "the composite font made once, after them";
    // The string delimiters are escaped; a string longer than a line goes on after a backslash that
    // ends the line.
    EXPECT_NE(page.find("!\\(!\\)!*"), std::string::npos);
    EXPECT_NE(page.find("\\\n"), std::string::npos);
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        ASSERT_LE(line.size(), 255u) << line;
}

// A full memory makes the fonts anew on Level 1 (a restore that also undoes the page's turn and
// grey, so both are sent again) and drops the oldest font on Level 2; either way the glyphs that
// stood are not defined again.
TEST_F(PsDriverTest, AFullMemoryMakesTheFontsAnewOrDropsTheOldest) {
    for (const char* driver : {"ps1.pds", "ps2.pds"}) {
        SCOPED_TRACE(driver);
        const bool levelOne = driver[2] == '1';
        begin(driver, "-m0", true);
        const int glyphs = 128 * 1024 / (59 * 8 * (levelOne ? 2 : 1));
        m_ops.beginPage(m_ops.ctx);
        EXPECT_EQ(take(), "%%Page: 1 1\npageHeight 72 mul devRes div 0 translate\n90 rotate\n");
        for (int code = 0; code < glyphs - 1; ++code)
            glyph(code + 1, 0);
        m_ops.endPage(m_ops.ctx);
        m_ops.beginPage(m_ops.ctx);
        take();
        glyph(1, 0); // still defined on page 1
        glyph(glyphs, 0);
        glyph(5000, 0);
        m_ops.endPage(m_ops.ctx);
        const std::string page = take();
        std::size_t defined = 0;
        for (std::size_t at = page.find(" A\n"); at != std::string::npos; at = page.find(" A\n", at + 1))
            ++defined;
        EXPECT_EQ(defined, 2u) << "glyph 1 stands; two are new";
        if (levelOne) {
            const std::size_t restart =
                page.find("restore\nsave\npageHeight 72 mul devRes div 0 translate\n90 rotate\n");
            ASSERT_NE(restart, std::string::npos) << page;
            EXPECT_LT(page.find(" A\n"), restart) << "the last glyph that fits is defined before the restart";
            EXPECT_NE(page.find("/QG" + std::to_string((glyphs - 1) / 95 + 2) + " 33 NF\n", restart), std::string::npos)
                << "a new font after it, with the first byte again";
            EXPECT_NE(page.find("0 G\n", restart), std::string::npos) << "the grey is sent again after the restore";
        } else {
            EXPECT_EQ(page.find("restore"), std::string::npos);
            const std::size_t drop = page.find("/QG1 undefinefont\n");
            ASSERT_NE(drop, std::string::npos) << page;
            EXPECT_LT(page.find(" A\n"), drop) << "the last glyph that fits is defined before the drop";
            EXPECT_NE(page.find("] /QG" + std::to_string((glyphs - 1) / 95 + 1) + " A\nNC\n", drop), std::string::npos)
                << "the next goes into the newest font, and the composite font is made without the dropped one";
        }
    }
}

// Level 1 carries a bitmap's bytes in hexadecimal, Level 2 in ASCII85 (a byte too few to code
// smaller); a bitmap or image crossing the clip carries the clip's corners.
TEST_F(PsDriverTest, BitmapsCrossingTheClipCarryTheClipCorners) {
    for (const auto& [driver, data] :
         {std::pair<const char*, std::string>{"ps1.pds", "<\na5\n>"}, {"ps2.pds", "<~V#~>"}}) {
        SCOPED_TRACE(driver);
        begin(driver, "");
        m_ops.beginPage(m_ops.ctx);
        take();
        const uint8_t rows[1] = {0xA5};
        m_ops.bits(m_ops.ctx, 5, 6, rows, 8, 1, 0);
        EXPECT_EQ(take(), "0 G\nS 5 6 " + data + " 8 1 M R\n");
        m_ops.bits(m_ops.ctx, 1495, 6, rows, 8, 1, 0);
        EXPECT_EQ(take(), "S 0 0 1499 1499 1495 6 " + data + " 8 1 N R\n");
        uint8_t* planes[1] = {const_cast<uint8_t*>(rows)};
        m_ops.image(m_ops.ctx, -2, 6, planes, 8, 1);
        EXPECT_EQ(take(), "S 0 0 1499 1499 -2 6 " + data + " 8 1 J R\n");
        m_ops.line(m_ops.ctx, 1, 2, 3, 4, 9);
        EXPECT_EQ(take(), "1 G\n1 2 3 4 L\n");
    }
}

// A Level 2 bitmap goes out in the smallest of its codings: a shade's sparse dots run-length coded,
// line art fax-coded, a dithered photograph's noise plain. Ghostscript decodes each and draws it
// dot for dot where it was put, ink where a bitmap's bit is 1 and an image's bit 0.
TEST_F(PsDriverTest, Level2BitmapsGoInTheirSmallestCodingAndDrawAsGiven) {
    struct CodingCase {
        const char* name;
        int x, y;
        bool (*bit)(int x, int y);
        bool image;
        const char* decoder; // what follows the width and height
    };
    static const CodingCase kCases[] = {
        {"a shade's dots", 100, 100, [](int x, int y) { return x % 4 == 1 && y % 4 == 2; }, false, " DR"},
        {"slanted stripes", 100, 400, [](int x, int y) { return (x + 2 * y) % 23 < 4 || x < 3; }, false, " DF"},
        {"stripes as an image", 100, 700, [](int x, int y) { return (x + 2 * y) % 23 >= 4; }, true, " DF"},
        {"dithered noise", 100, 1000,
         [](int x, int y) {
             uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
             h ^= h >> 13;
             h *= 0x5bd1e995u;
             return ((h ^ h >> 15) & 1) != 0;
         },
         false, ""},
    };
    constexpr int kWidth = 300, kHeight = 120;
    const auto rowsOf = [](const CodingCase& c) {
        std::vector<uint8_t> rows(static_cast<std::size_t>((kWidth + 7) / 8 * kHeight), 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (c.bit(x, y))
                    rows[static_cast<std::size_t>(y * ((kWidth + 7) / 8) + x / 8)] |=
                        static_cast<uint8_t>(0x80 >> x % 8);
        return rows;
    };
    begin("ps2.pds", "");
    std::string stream = m_setup;
    m_ops.beginPage(m_ops.ctx);
    stream += take();
    for (const CodingCase& c : kCases) {
        std::vector<uint8_t> rows = rowsOf(c);
        uint8_t* planes[1] = {rows.data()};
        if (c.image)
            m_ops.image(m_ops.ctx, c.x, c.y, planes, kWidth, kHeight);
        else
            m_ops.bits(m_ops.ctx, c.x, c.y, rows.data(), kWidth, kHeight, 0);
        const std::string out = take();
        EXPECT_NE(out.find("~> 300 120" + std::string(c.decoder) + (c.image ? " I R\n" : " M R\n")), std::string::npos)
            << c.name << ": " << out.substr(0, 200);
        stream += out;
    }
    m_ops.endPage(m_ops.ctx);
    m_ops.endJob(m_ops.ctx);
    stream += take();

    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    test::PrivateDir dir("ps_codings");
    ASSERT_TRUE(dir.made());
    test::PageRaster page;
    ASSERT_NO_FATAL_FAILURE(renderPage(dir, stream, page));
    long inkLeft = page.blackCount();
    for (const CodingCase& c : kCases) {
        long differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int ink = page.at(c.x + x, c.y + y);
                differing += ink != (c.bit(x, y) != c.image) ? 1 : 0;
                inkLeft -= ink;
            }
        EXPECT_EQ(differing, 0) << c.name;
    }
    EXPECT_EQ(inkLeft, 0) << "no ink outside the bitmaps";
}

// An EPS file copied into a page: its box moved to the placement's rectangle and scaled to fill it,
// clipped to the placement's clip. Ghostscript renders the page with ink exactly there; a file
// that cannot be read writes nothing.
TEST_F(PsDriverTest, AnEmbeddedEpsFillsItsRectangleWithinTheClip) {
    test::PrivateDir dir("ps_eps");
    ASSERT_TRUE(dir.made());
    // A box of 200 x 100 points from (50, 20), all ink, and a stray showpage the page ignores.
    std::ofstream(dir.file("box.eps")) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 50 20 250 120\n"
                                          "50 20 200 100 rectfill showpage\n";
    begin("ps2.pds", ""); // 300 dpi on a page of 1500 x 1500 dots
    std::string stream = m_setup;
    m_ops.beginPage(m_ops.ctx);
    EpsPlacement missing;
    missing.path = "no such file.eps";
    missing.llx = missing.lly = 0;
    missing.urx = missing.ury = 10;
    missing.width = missing.height = missing.clipX2 = missing.clipY2 = 10;
    const std::size_t before = g_outDevice.kept.size();
    EXPECT_FALSE(m_ops.embedEps(m_ops.ctx, &missing));
    EXPECT_EQ(g_outDevice.kept.size(), before) << "an unreadable file writes nothing";

    const std::string path = dir.file("box.eps");
    EpsPlacement eps;
    eps.path = path.c_str();
    eps.llx = 50;
    eps.lly = 20;
    eps.urx = 250;
    eps.ury = 120;
    eps.x = 150; // 600 x 300 dots: three dots a point
    eps.y = 300;
    eps.width = 600;
    eps.height = 300;
    eps.clipX1 = 150; // its left half
    eps.clipY1 = 300;
    eps.clipX2 = 449;
    eps.clipY2 = 599;
    ASSERT_TRUE(m_ops.embedEps(m_ops.ctx, &eps));
    m_ops.line(m_ops.ctx, 0, 1400, 1499, 1400, 0); // the page's state goes on after the picture
    m_ops.endPage(m_ops.ctx);
    m_ops.endJob(m_ops.ctx);
    stream += take();
    EXPECT_NE(stream.find("36.0000 216.0000 translate"), std::string::npos) << stream;

    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    test::PageRaster page;
    ASSERT_NO_FATAL_FAILURE(renderPage(dir, stream, page));
    long inside = 0, outside = 0;
    for (int y = 0; y < 1390; ++y)
        for (int x = 0; x < 1500; ++x)
            (x >= 150 && x < 450 && y >= 300 && y < 600 ? inside : outside) += page.at(x, y);
    EXPECT_EQ(inside, 300L * 300);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(page.at(700, 1400)) << "the line after the picture";
}

TEST_F(PsDriverTest, LargeBitmapsGoOutInStripsWithinTheStringLimit) {
    const int width = 1200, height = 500; // 150 bytes a row: 218 rows a strip
    // Noise, which Level 2 too sends plain.
    std::vector<uint8_t> rows(static_cast<std::size_t>(width / 8) * height);
    std::mt19937 random(5);
    for (uint8_t& byte : rows)
        byte = static_cast<uint8_t>(random());
    for (const char* driver : {"ps1.pds", "ps2.pds"}) {
        SCOPED_TRACE(driver);
        begin(driver, "");
        m_ops.beginPage(m_ops.ctx);
        take();
        m_ops.bits(m_ops.ctx, 0, 0, rows.data(), width, height, 0);
        const std::string out = take();
        EXPECT_NE(out.find("S 0 0 <"), std::string::npos);
        EXPECT_NE(out.find("> 1200 218 M R\nS 0 218 <"), std::string::npos);
        EXPECT_NE(out.find("> 1200 218 M R\nS 0 436 <"), std::string::npos);
        EXPECT_NE(out.find("> 1200 64 M R\n"), std::string::npos);
    }
}

TEST_F(PsDriverTest, PortraitPagesHaveNoTurn) {
    begin("ps2.pds", "");
    m_ops.beginPage(m_ops.ctx);
    EXPECT_EQ(take(), "%%Page: 1 1\n");
}

TEST(DriverBinding, NamesBindInAnyCaseAndUnknownNamesSetError94) {
    OutDeviceOps table;
    EXPECT_EQ(bindPrnDriver(&table, "PS1.PDS"), kBoundDirect);
    EXPECT_EQ(bindPrnDriver(&table, "Ps2.pds"), kBoundDirect);
    EXPECT_EQ(g_errorState.code, 0);
    for (const char* name : {"pcl5.pdr", "ps3.pds", "", "ps1.pdr"}) {
        resetErrorState();
        EXPECT_EQ(bindPrnDriver(&table, name), kBoundNone) << name;
        EXPECT_EQ(g_errorState.code, kErrNoDriver) << name;
    }
}

TEST(DriverBinding, OptionBlocksLongerThanTheBufferAreRefused) {
    OutDeviceOps table;
    ASSERT_EQ(bindPrnDriver(&table, "ps2.pds"), kBoundDirect);
    std::string options(64, ' ');
    PrnJob job;
    job.paperWidth = job.paperLength = 9000;
    job.options = reinterpret_cast<const uint8_t*>(options.data());
    job.optionLength = 64;
    PrnCaps caps;
    EXPECT_NE(table.beginJob(table.ctx, &job, &caps), nullptr);
    EXPECT_TRUE(g_outDevice.kept.empty()) << "nothing reached the driver";
    job.optionLength = 63;
    EXPECT_EQ(table.beginJob(table.ctx, &job, &caps), nullptr);
    EXPECT_EQ(caps.printableWidth, 1500);
    EXPECT_EQ(caps.copiesByDevice, 0);
}

TEST(PrinterOutput, AnErrorSilencesBytesButNotTexts) {
    putPrnByte('a');
    setError(kErrCancelled);
    putPrnByte('b');
    const uint8_t more[] = {'c', 'd'};
    putPrnBytes(more, 2);
    putPrnStr("ef");
    EXPECT_EQ(std::string(g_outDevice.kept.begin(), g_outDevice.kept.end()), "aef");
}

} // namespace
} // namespace qel
