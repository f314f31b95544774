// The PCL 5 and 5e drivers' byte stream: the begin job of each paper and the refused ones, the
// remembered cursor, transparency and pattern, delta-row raster with clipping and inverted
// images, HP-GL/2 lines and their window, the soft-font glyph cache and class 2 glyph coding;
// the installed printer descriptions; and a refused paper through a whole batch job.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"
#include "tests/support/private_dir.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "gfx/graphics.h"
#include "render/drivers/page_driver.h"
#include "render/print/out_device.h"
#include "render/print/print_job.h"
#include "ui/print/printer_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <string>
#include <vector>

namespace qel {
namespace {

using namespace literals;

const std::string ESC = "\x1b";

// Bytes from hexadecimal pairs; spaces are ignored.
std::string hex(const std::string& text) {
    std::string bytes;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string zeros(int n) {
    return std::string(static_cast<std::size_t>(n), '\0');
}

// The soft-font header of each driver.
const std::string kHeader5 = hex("0040 00 00 0000 0000 0400 0400") + zeros(24) + hex("0020 007F") + zeros(24);
const std::string kHeader5e =
    hex("0044 14 00 0000 0000 0400 0400") + zeros(24) + hex("0020 007F") + zeros(24) + hex("0258 0258");

// The character descriptor of a class 2 glyph of w x h.
std::string descriptor(int w, int h) {
    return hex("04 00 0E 02 00 00 0000 0000") + std::string{static_cast<char>(w >> 8), static_cast<char>(w & 255)} +
           std::string{static_cast<char>(h >> 8), static_cast<char>(h & 255)} + hex("0000");
}

std::string take() {
    std::string bytes(g_outDevice.kept.begin(), g_outDevice.kept.end());
    g_outDevice.kept.clear();
    return bytes;
}

struct Paper {
    int kind, width, length;
};
constexpr Paper kLetter{4, 15300, 19800};
constexpr Paper kA4{3, 14882, 21047};

class Pcl5DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Binding through the adapter puts its origin at 0, 0 for the clip.
        OutDeviceOps table;
        bindPrnDriver(&table, "pcl5.pds");
        setClip(0, 0, 1500, 1500);
    }

    static void setClip(int x, int y, int w, int h) {
        g_graphics.current = DrawState{};
        g_graphics.current.clipX = x;
        g_graphics.current.clipY = y;
        g_graphics.current.clipW = w;
        g_graphics.current.clipH = h;
    }

    // Binds the driver and begins a job; the begin job's bytes are kept apart.
    void begin(const char* driver, Paper paper = kLetter, bool landscape = false, int copies = 1) {
        ASSERT_TRUE(bindPageDriver(&m_ops, driver));
        m_job = PageDriverJob{};
        m_job.paperKind = paper.kind;
        m_job.paperWidth = paper.width;
        m_job.paperLength = paper.length;
        m_job.landscape = landscape ? 1 : 0;
        m_job.copies = copies;
        m_ops.beginJob(m_ops.ctx, &m_job);
        m_setup = take();
    }

    void glyph(int code, int x, int y, const std::vector<uint8_t>& rows, int w, int h, int colour = 0) {
        GlyphId id;
        id.code = static_cast<uint16_t>(code);
        id.size = 40;
        m_ops.glyphImage(m_ops.ctx, &id, x, y, rows.data(), w, h, colour);
    }

    // An 8 x 2 glyph: its class 2 data is 0 (no repeat), runs 0, 4, 4; 0, runs 4, 4.
    void smallGlyph(int code, int x, int y, int colour = 0) { glyph(code, x, y, {0xF0, 0x0F}, 8, 2, colour); }
    static std::string smallGlyphData() { return descriptor(8, 2) + hex("00 00 04 04 00 04 04"); }

    void bits(int x, int y, const std::vector<uint8_t>& rows, int w, int h, int colour = 0) {
        m_ops.bits(m_ops.ctx, x, y, rows.data(), w, h, colour);
    }

    PageDriverOps m_ops;
    PageDriverJob m_job;
    std::string m_setup;
};

TEST_F(Pcl5DriverTest, LetterJobBeginsByteForByte) {
    begin("pcl5.pds");
    std::string expected = ESC + "E";
    for (int f = 0; f < 12; ++f)
        expected += ESC + "*c" + std::to_string(f) + "D" + ESC + ")s64W" + kHeader5;
    expected += ESC + "*t300R" + ESC + "&l2A" + ESC + "&l0O" + ESC + "&l0E" + ESC + "&l1X" + ESC + "*r0F" + ESC +
                "*b3M" + ESC + "*v1O" + ESC + "*p0x0Y";
    expected += ESC + "*c5760x7920y0T" + ESC + "%1BINTR0IR0,100,100,0SC0,2400,0,3300PW0" + ESC + "%1A" + ESC + "*p0x0Y";
    EXPECT_EQ(m_setup, expected);
    EXPECT_EQ(m_job.message[0], 0);
    EXPECT_EQ(m_job.dpiX, 300);
    EXPECT_EQ(m_job.dpiY, 300);
    EXPECT_EQ(m_job.planes, 1);
    EXPECT_EQ(m_job.lineGroup, 1);
    EXPECT_EQ(m_job.marginLeft, 75);
    EXPECT_EQ(m_job.marginRight, 75);
    EXPECT_EQ(m_job.marginTop + m_job.marginBottom, 0);
    EXPECT_EQ(m_job.originX, 75);
    EXPECT_EQ(m_job.originY, 0);
    EXPECT_EQ(m_job.landscape, 0);
    EXPECT_EQ(m_job.copies, 1);
}

// Every paper row, both drivers and orientations; A3 arrives as a paper of the user's size with
// A3's measures.
TEST_F(Pcl5DriverTest, EachPaperSetsItsCodeOrientationFrameAndScale) {
    struct Case {
        const char* driver;
        Paper paper;
        bool landscape;
        int copies;
        const char* settings; // from the size code to the copies
        const char* frame;    // the picture frame and the HP-GL/2 scaling
        int dpi, margin;
    };
    const Case cases[] = {
        {"pcl5.pds", kA4, false, 1, "&l26A|&l0O|&l0E|&l1X", "*c5611x8417y0T|SC0,2338,0,3507", 300, 71},
        {"pcl5e.pds", kA4, true, 2, "&l26A|&l1O|&l0E|&l2X", "*c8134x5952y0T|SC0,6778,0,4960", 600, 118},
        {"pcl5.pds", {7, 15300, 25200}, true, 1, "&l3A|&l1O|&l0E|&l1X", "*c9792x6120y0T|SC0,4080,0,2550", 300, 60},
        {"pcl5.pds", {0, 21047, 29763}, false, 1, "&l27A|&l0O|&l0E|&l1X", "*c8076x11904y0T|SC0,3365,0,4960", 300, 71},
        {"PCL5E.PDS", {8, 21047, 29763}, true, 1, "&l27A|&l1O|&l0E|&l1X", "*c11621x8417y0T|SC0,9684,0,7014", 600, 118},
    };
    const auto expand = [](std::string text) {
        std::string out = ESC;
        for (char c : text)
            out += c == '|' ? ESC : std::string(1, c);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.frame);
        begin(c.driver, c.paper, c.landscape, c.copies);
        EXPECT_NE(m_setup.find(expand(c.settings)), std::string::npos);
        const std::string frame = c.frame;
        const std::string scaling = frame.substr(frame.find('|') + 1);
        EXPECT_NE(m_setup.find(expand(frame.substr(0, frame.find('|'))) + ESC + "%1BINTR0IR0,100,100,0" + scaling +
                               "PW0" + ESC + "%1A"),
                  std::string::npos);
        EXPECT_EQ(m_job.dpiX, c.dpi);
        EXPECT_EQ(m_job.marginLeft, c.margin);
        EXPECT_EQ(m_job.originX, c.margin);
        EXPECT_EQ(m_job.landscape, c.landscape ? 1 : 0) << "the printer turns the page";
        EXPECT_EQ(m_job.copies, c.copies) << "the printer makes the copies";
    }
}

TEST_F(Pcl5DriverTest, EnhancedJobSendsTenLongerHeadersAndItsUnit) {
    begin("pcl5e.pds", kA4);
    std::string fonts = ESC + "E";
    for (int f = 0; f < 10; ++f)
        fonts += ESC + "*c" + std::to_string(f) + "D" + ESC + ")s68W" + kHeader5e;
    EXPECT_EQ(m_setup.substr(0, fonts.size()), fonts);
    EXPECT_EQ(m_setup.substr(fonts.size(), 14), ESC + "*t600R" + ESC + "&u600D");
}

TEST_F(Pcl5DriverTest, PapersWithoutARowAreRefusedWithNothingWritten) {
    const Paper refused[] = {
        {0, 7200, 9000}, {0, 29763, 21047}, {1, 14400, 19800}, {2, 23760, 19800}, {5, 12898, 18213}, {6, 18213, 25795},
    };
    for (const char* driver : {"pcl5.pds", "pcl5e.pds"})
        for (const Paper& paper : refused) {
            SCOPED_TRACE(std::string(driver) + " kind " + std::to_string(paper.kind));
            begin(driver, paper);
            EXPECT_STREQ(m_job.message.data(), "프린터가 지원하지 않는 용지입니다."_jh);
            EXPECT_EQ(m_setup, "");
        }
}

TEST_F(Pcl5DriverTest, AdapterReturnsTheRefusalAndFillsTheCapsOtherwise) {
    OutDeviceOps table;
    ASSERT_EQ(bindPrnDriver(&table, "pcl5.pds"), kBoundDirect);
    PrnJob job;
    job.paperKind = 5;
    job.paperWidth = 12898;
    job.paperLength = 18213;
    PrnCaps caps;
    const char* message = table.beginJob(table.ctx, &job, &caps);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "프린터가 지원하지 않는 용지입니다."_jh);
    EXPECT_TRUE(g_outDevice.kept.empty());

    job.paperKind = kLetter.kind;
    job.paperWidth = kLetter.width;
    job.paperLength = kLetter.length;
    job.copies = 3;
    job.landscape = 1;
    EXPECT_EQ(table.beginJob(table.ctx, &job, &caps), nullptr);
    EXPECT_EQ(caps.printableWidth, 2550 - 2 * 60);
    EXPECT_EQ(caps.printableHeight, 3300);
    EXPECT_EQ(caps.copiesByDevice, 1);
    EXPECT_EQ(caps.landscapeByDevice, 1);
    EXPECT_NE(take().find(ESC + "&l3X"), std::string::npos);
}

// The cursor moves only when it must, by the shortest command; a form feed leaves the printer's
// cursor elsewhere, so the next page positions it in full.
TEST_F(Pcl5DriverTest, CursorTransparencyPatternAndFontAreSentOnlyWhenTheyChange) {
    begin("pcl5.pds");
    smallGlyph(1, 10, 20);
    EXPECT_EQ(take(), ESC + "*v0N" + ESC + "*v0T" + ESC + "*c0D" + ESC + "*c32E" + ESC + "(s23W" + smallGlyphData() +
                          ESC + "*p10x20Y" + ESC + "(0X" + " ");
    smallGlyph(1, 30, 20);
    EXPECT_EQ(take(), ESC + "*p30X" + " ");
    smallGlyph(2, 30, 40);
    EXPECT_EQ(take(), ESC + "*c0D" + ESC + "*c33E" + ESC + "(s23W" + smallGlyphData() + ESC + "*p40Y" + "!");
    smallGlyph(1, 30, 40);
    EXPECT_EQ(take(), " ");
    smallGlyph(1, 30, 40, 7);
    EXPECT_EQ(take(), ESC + "*v1T" + " ");
    m_ops.endPage(m_ops.ctx);
    m_ops.beginPage(m_ops.ctx);
    smallGlyph(1, 30, 40, 7);
    EXPECT_EQ(take(), "\x0c" + ESC + "*p30x40Y" + " ");
    // The end of the job forgets what the printer was set to.
    m_ops.endJob(m_ops.ctx);
    EXPECT_EQ(take(), "");
    m_ops.beginJob(m_ops.ctx, &m_job);
    take();
    smallGlyph(1, 30, 40, 7);
    EXPECT_EQ(take(), ESC + "*v0N" + ESC + "*v1T" + ESC + "*c0D" + ESC + "*c32E" + ESC + "(s23W" + smallGlyphData() +
                          ESC + "*p30x40Y" + ESC + "(0X" + " ");
}

// The slots fill font by font; once all are used the oldest slot is overwritten.
TEST_F(Pcl5DriverTest, GlyphCacheHoldsNinetySixCodesPerFontAndReusesTheOldestSlot) {
    struct Case {
        const char* driver;
        int slots;
    };
    for (const Case& c : {Case{"pcl5.pds", 1152}, Case{"pcl5e.pds", 960}}) {
        SCOPED_TRACE(c.driver);
        begin(c.driver, kA4);
        for (int code = 1; code <= c.slots; ++code) {
            smallGlyph(code, 10, 20);
            const std::string out = take();
            const int slot = code - 1;
            const std::string download = ESC + "*c" + std::to_string(slot / 96) + "D" + ESC + "*c" +
                                         std::to_string(slot % 96 + 32) + "E" + ESC + "(s23W";
            // The first glyph sets the transparency and pattern before it.
            ASSERT_EQ(out.find(download), code == 1 ? 10u : 0u) << code;
            EXPECT_EQ(out.find(ESC + "(" + std::to_string(slot / 96) + "X") != std::string::npos, slot % 96 == 0)
                << code;
            ASSERT_EQ(out.back(), static_cast<char>(slot % 96 + 32));
        }
        // Every glyph is still held.
        smallGlyph(1, 10, 20);
        EXPECT_EQ(take(), ESC + "(0X" + " ");
        smallGlyph(c.slots, 10, 20);
        EXPECT_EQ(take(), ESC + "(" + std::to_string(c.slots / 96 - 1) + "X" + "\x7f");
        // One more glyph takes slot 0; the glyph that was there is downloaded again into slot 1.
        smallGlyph(c.slots + 1, 10, 20);
        EXPECT_EQ(take().rfind(ESC + "*c0D" + ESC + "*c32E", 0), 0u);
        smallGlyph(1, 10, 20);
        const std::string again = take();
        EXPECT_EQ(again.rfind(ESC + "*c0D" + ESC + "*c33E", 0), 0u);
        EXPECT_EQ(again.back(), '!');
        smallGlyph(c.slots + 1, 10, 20);
        EXPECT_EQ(take(), " ");
    }
}

// Class 2 data: a byte of repeats, then the row's runs from white, each at most 255 dots (a longer
// run goes on after a run of 0 of the other colour). A glyph whose download would pass the 32767
// bytes one character definition carries goes out as raster, however few its dots.
TEST_F(Pcl5DriverTest, GlyphsAreCodedAsRunsOrSentAsRasterWhenLarge) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> rows;
        std::string data; // the class 2 data; empty: sent as raster
    };
    const std::vector<uint8_t> sixteen = [] {
        std::vector<uint8_t> rows;
        for (int r = 0; r < 16; ++r)
            rows.insert(rows.end(), {0x0F, 0xF0});
        rows[30] = 0x80; // the last row starts black
        return rows;
    }();
    // Rows of alternate dots, each the other way round from the one before, so that none repeats:
    // 9 and 10 bytes of runs.
    const auto stripes = [](int h) {
        std::vector<uint8_t> rows;
        for (int r = 0; r < h; ++r)
            rows.push_back(r % 2 == 0 ? 0x55 : 0xAA);
        return rows;
    };
    const auto stripeData = [](int h) {
        std::string data;
        for (int r = 0; r < h; ++r)
            data += r % 2 == 0 ? std::string("\x00\x01\x01\x01\x01\x01\x01\x01\x01", 9)
                               : std::string("\x00\x00\x01\x01\x01\x01\x01\x01\x01\x01", 10);
        return data;
    };
    std::vector<uint8_t> halfBlack(75, 0x00);
    std::fill(halfBlack.begin() + 38, halfBlack.end(), 0xFF);
    halfBlack[37] = 0x0F;
    const Case cases[] = {
        {"16 x 16", 16, 16, sixteen, hex("0E 04 08 04  00 00 01 07 04 04")},
        {"a black row of 600", 600, 1, std::vector<uint8_t>(75, 0xFF), hex("00 00 FF 00 FF 00 5A")},
        {"300 white, 300 black", 600, 1, halfBlack, hex("00 FF 00 2D FF 00 2D")},
        {"1 x 750 in three groups", 1, 750, std::vector<uint8_t>(750, 0x80), hex("FF 00 01 FF 00 01 ED 00 01")},
        {"1 x 751", 1, 751, std::vector<uint8_t>(751, 0x80), hex("FF 00 01 FF 00 01 EE 00 01")},
        {"800 x 8, 800 runs a row", 800, 8, std::vector<uint8_t>(800, 0x55), "\x07" + std::string(800, '\x01')},
        {"8 x 3447, 32746 bytes of runs", 8, 3447, stripes(3447), stripeData(3447)},
        {"8 x 3448, 32756 bytes of runs", 8, 3448, stripes(3448), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin("pcl5.pds");
        glyph(1, 10, 20, c.rows, c.w, c.h);
        const std::string out = take();
        const std::string state = ESC + "*v0N" + ESC + "*v0T";
        ASSERT_EQ(out.rfind(state, 0), 0u);
        if (c.data.empty()) {
            EXPECT_EQ(out.find("(s"), std::string::npos);
            EXPECT_EQ(out.substr(state.size(), 14), ESC + "*p10x20Y" + ESC + "*r1A");
            EXPECT_EQ(out.substr(out.size() - 4), ESC + "*rB");
            continue;
        }
        EXPECT_EQ(out, state + ESC + "*c0D" + ESC + "*c32E" + ESC + "(s" + std::to_string(c.data.size() + 16) + "W" +
                           descriptor(c.w, c.h) + c.data + ESC + "*p10x20Y" + ESC + "(0X" + " ");
    }
}

// Method 3: each row against the one before; the seed starts at zero for every raster graphic and
// the cursor is left below it.
TEST_F(Pcl5DriverTest, BitsGoOutAsDeltaRowsAgainstAFreshSeed) {
    begin("pcl5.pds");
    const std::vector<uint8_t> rows = {0xFF, 0x00, 0xFF, 0x00, 0x00, 0x01};
    const std::string raster =
        ESC + "*r1A" + ESC + "*b2W" + hex("00 FF") + ESC + "*b0W" + ESC + "*b3W" + hex("20 00 01") + ESC + "*rB";
    bits(5, 6, rows, 16, 3);
    EXPECT_EQ(take(), ESC + "*v0N" + ESC + "*v0T" + ESC + "*p5x6Y" + raster);
    bits(5, 9, rows, 16, 3);
    EXPECT_EQ(take(), raster) << "the cursor was left below the first";
    bits(5, 20, rows, 16, 3, 7);
    EXPECT_EQ(take(), ESC + "*v1T" + ESC + "*p20Y" + raster);
}

// A landscape A4 row of the 600-dot printer is 848 bytes; offsets past 31 run on in bytes of 255.
TEST_F(Pcl5DriverTest, RowsAsWideAsTheWidestPageAreCodedWhole) {
    setClip(0, 0, 10000, 10000);
    struct Case {
        const char* driver;
        Paper paper;
        bool landscape;
        int width; // dots of the widest row
        std::string lastOffset;
    };
    const Case cases[] = {
        {"pcl5e.pds", kA4, true, 6778, hex("1F FF FF FF 33")},                  // offset 847
        {"pcl5e.pds", {8, 21047, 29763}, true, 9684, hex("1F FF FF FF FF 9F")}, // offset 1210
        {"pcl5.pds", {8, 21047, 29763}, true, 4842, hex("1F FF FF 40")},        // offset 605
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        begin(c.driver, c.paper, c.landscape);
        const int rowBytes = (c.width + 7) / 8;
        std::vector<uint8_t> rows(static_cast<std::size_t>(rowBytes) * 2, 0xFF);
        std::fill(rows.begin(), rows.begin() + rowBytes, 0);
        rows[static_cast<std::size_t>(rowBytes) - 1] = 0x80;
        bits(0, 0, rows, c.width, 2);
        const std::string out = take();
        const std::string first = c.lastOffset + hex("80");
        const std::size_t at = out.find(ESC + "*b" + std::to_string(first.size()) + "W" + first);
        ASSERT_NE(at, std::string::npos);
        // The second row, all ink, goes whole in runs of 128 bytes and the rest (method 2, shorter
        // than replacing every byte); its last byte keeps only the dots of the row.
        const uint8_t last = static_cast<uint8_t>(0xFF << ((8 - c.width % 8) % 8));
        std::string second;
        int inked = rowBytes - 1;
        for (; inked >= 128; inked -= 128)
            second += "\x81\xff";
        ASSERT_GE(inked, 2);
        second += static_cast<char>(257 - inked);
        second += '\xff';
        second += '\0';
        second += static_cast<char>(last);
        EXPECT_EQ(out.substr(at + 4 + std::to_string(first.size()).size() + first.size()),
                  ESC + "*b2M" + ESC + "*b" + std::to_string(second.size()) + "W" + second + ESC + "*rB");
    }
}

// Each row goes in the shorter of methods 2 and 3, the method changed only where that saves more
// than the change costs; a row sent in either method is the seed of the next. The decoder draws
// every row as given.
TEST_F(Pcl5DriverTest, RowsGoInTheShorterMethodAndStaySeeds) {
    setClip(0, 0, 10000, 10000);
    begin("pcl5e.pds");
    constexpr int kWidth = 256; // 32 bytes a row
    std::vector<uint8_t> rows;
    const auto addRow = [&rows](auto byteAt) {
        for (int i = 0; i < kWidth / 8; ++i)
            rows.push_back(static_cast<uint8_t>(byteAt(i)));
    };
    const auto distinct = [](int i) { return (i * 37 + 11) & 0xFF; }; // no two neighbours equal
    addRow([](int) { return 0x00; });                                 // the seed itself: method 3, nothing
    addRow([](int) { return 0x88; });                                 // a shade's dots: method 2
    addRow(distinct);                                                 // every byte new: either, method 2 kept
    addRow([&](int i) { return i == 5 ? 0 : distinct(i); });          // a byte off that row: method 3
    addRow([](int) { return 0xFF; });                                 // a rule: method 2
    const int height = static_cast<int>(rows.size()) / (kWidth / 8);
    bits(40, 50, rows, kWidth, height);
    const std::string out = take();
    std::vector<char> methods;
    for (std::size_t at = out.find(ESC + "*b"); at != std::string::npos; at = out.find(ESC + "*b", at + 1)) {
        const std::size_t end = out.find_first_of("MW", at);
        if (out[end] == 'M')
            methods.push_back(out[end - 1]);
        else
            at = end + std::stoul(out.substr(at + 3, end - at - 3));
    }
    EXPECT_EQ(std::string(methods.begin(), methods.end()), "232");

    if (!test::haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    test::PrivateDir dir("pcl5_methods");
    ASSERT_TRUE(dir.made());
    const std::string stream = m_setup + out + "\x0c";
    std::ofstream(dir.file("page.prn"), std::ios::binary) << stream;
    const test::DecodedStream decoded =
        test::decodePrintStream(dir.file("page.prn"), test::DecoderRun::pcl(600), dir.path());
    ASSERT_EQ(decoded.status, 0) << decoded.log;
    ASSERT_EQ(decoded.pages.size(), 1u);
    const test::PageRaster& page = decoded.pages[0];
    constexpr int kLogicalLeft = 150; // the logical page begins a quarter inch into the letter sheet
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int bit = rows[static_cast<std::size_t>(y * kWidth / 8 + x / 8)] >> (7 - x % 8) & 1;
            differing += page.at(kLogicalLeft + 40 + x, 50 + y) != bit ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    long ink = 0;
    for (uint8_t byte : rows)
        ink += std::popcount(byte);
    EXPECT_EQ(page.blackCount(), ink) << "no ink elsewhere";
}

// Bits and images are cut to the clip rectangle, the first kept dot moved to the top bit and the
// dots past the width cleared; images are inverted and painted opaque.
TEST_F(Pcl5DriverTest, BitsAndImagesAreClippedAndImagesInverted) {
    struct Case {
        const char* what;
        bool image;
        int x, y, w, h;
        std::vector<uint8_t> rows;
        std::string expected; // after the transparency and pattern; empty: nothing at all
    };
    const std::string end = ESC + "*rB";
    const Case cases[] = {
        {"crossing the left edge",
         false,
         -3,
         6,
         16,
         1,
         {0xAB, 0xCD},
         ESC + "*p0x6Y" + ESC + "*r1A" + ESC + "*b3W" + hex("20 5E 68") + end},
        {"crossing the bottom edge",
         false,
         4,
         1499,
         8,
         2,
         {0x81, 0xFF},
         ESC + "*p4x1499Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 81") + end},
        {"crossing the top and right edges",
         false,
         1496,
         -1,
         8,
         2,
         {0xFF, 0x3C},
         ESC + "*p1496x0Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 30") + end},
        {"with stray bits past its width",
         false,
         0,
         0,
         4,
         1,
         {0xFF},
         ESC + "*p0x0Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 F0") + end},
        {"outside", false, 1500, 0, 8, 1, {0xFF}, ""},
        {"above", false, 0, -2, 8, 2, {0xFF, 0xFF}, ""},
        {"an image",
         true,
         0,
         0,
         8,
         2,
         {0x0F, 0xFF},
         ESC + "*p0x0Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 F0") + ESC + "*b2W" + hex("00 00") + end},
        {"a narrow image",
         true,
         0,
         0,
         4,
         2,
         {0x0F, 0xFF},
         ESC + "*p0x0Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 F0") + ESC + "*b2W" + hex("00 00") + end},
        {"an image crossing the left edge",
         true,
         -4,
         0,
         12,
         1,
         {0xF0, 0x5F},
         ESC + "*p0x0Y" + ESC + "*r1A" + ESC + "*b2W" + hex("00 FA") + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin("pcl5.pds");
        if (c.image) {
            uint8_t* planes[1] = {const_cast<uint8_t*>(c.rows.data())};
            m_ops.image(m_ops.ctx, c.x, c.y, planes, c.w, c.h);
        } else {
            bits(c.x, c.y, c.rows, c.w, c.h);
        }
        const std::string state = c.image ? ESC + "*v1N" + ESC + "*v0T" : ESC + "*v0N" + ESC + "*v0T";
        EXPECT_EQ(take(), c.expected.empty() ? "" : state + c.expected);
    }
}

// A line leaving the clip needs the clip as its window; the window is sent when the one in force
// differs, and lifted when a line inside the clip would be cut by it.
TEST_F(Pcl5DriverTest, LinesSendTheWindowTheyNeedOnlyWhenItChanges) {
    begin("pcl5.pds");
    struct Step {
        int clip[4]; // x, y, w, h
        int line[5];
        const char* hpgl;
    };
    const Step steps[] = {
        {{0, 0, 1500, 1500}, {10, 10, 20, 20, 0}, "SP1PU10,10PD20,20"},
        {{0, 0, 1500, 1500}, {-5, 10, 100, 10, 3}, "IW0,0,1499,1499SP1PU-5,10PD100,10"},
        {{0, 0, 1500, 1500}, {1, 2, 3, 4, 7}, "SP0PU1,2PD3,4"},
        {{0, 0, 1500, 1500}, {0, 0, 1499, 1600, 0}, "SP1PU0,0PD1499,1600"},
        {{100, 100, 100, 100}, {150, 150, 160, 160, 0}, "SP1PU150,150PD160,160"},
        {{100, 100, 100, 100}, {150, 150, 300, 150, 0}, "IW100,100,199,199SP1PU150,150PD300,150"},
        {{0, 0, 1500, 1500}, {10, 10, 20, 20, 0}, "IW;SP1PU10,10PD20,20"},
        {{0, 0, 1500, 1500}, {30, 30, 40, 40, 0}, "SP1PU30,30PD40,40"},
        {{0, 0, 1500, 1500}, {-1, 0, 5, 5, 0}, "IW0,0,1499,1499SP1PU-1,0PD5,5"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hpgl);
        setClip(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
        m_ops.line(m_ops.ctx, s.line[0], s.line[1], s.line[2], s.line[3], s.line[4]);
        EXPECT_EQ(take(), ESC + "%1B" + s.hpgl + ESC + "%0A");
    }
    // A new job starts without a window (the job's "IN" lifts it).
    begin("pcl5.pds");
    m_ops.line(m_ops.ctx, -5, 10, 100, 10, 0);
    EXPECT_NE(take().find("IW0,0,1499,1499"), std::string::npos);
}

TEST_F(Pcl5DriverTest, BothNamesBindInAnyCaseAsDirectDrivers) {
    OutDeviceOps table;
    for (const char* name : {"pcl5.pds", "PCL5.PDS", "pcl5e.pds", "Pcl5E.pds"}) {
        resetErrorState();
        EXPECT_EQ(bindPrnDriver(&table, name), kBoundDirect) << name;
        EXPECT_EQ(g_errorState.code, 0) << name;
    }
}

// The installed descriptions name the drivers and are offered by the printer set-up.
TEST(Pcl5Descriptions, InstalledDescriptionsAreListedAndNameTheirDrivers) {
    const std::string dir = std::string(QEL_INSTALL_DIR) + "/drv/";
    const std::vector<std::string> listed = listPrnDriverFiles(dir, ".pdr");
    struct Case {
        const char* file;
        const char* description;
        const char* driver;
    };
    for (const Case& c : {Case{"pcl5.pdr", "PCL 5 laser printer, 300 dpi", "pcl5.pds"},
                          Case{"pcl5e.pdr", "PCL 5e laser printer, 600 dpi", "pcl5e.pds"}}) {
        SCOPED_TRACE(c.file);
        PrnDescription desc;
        ASSERT_TRUE(readPrnDescription(dir + c.file, desc));
        EXPECT_EQ(desc.description, c.description);
        EXPECT_EQ(desc.driverName, c.driver);
        EXPECT_TRUE(desc.options.empty());
        std::string row = c.description;
        row.resize(37, ' ');
        EXPECT_NE(std::find(listed.begin(), listed.end(), row + c.file), listed.end());
    }
}

} // namespace

namespace test {
namespace {

// A batch job on a paper the printer has no row for ends with the driver's message and leaves no
// output file.
class Pcl5JobTest : public PrintTest {};

TEST_F(Pcl5JobTest, ARefusedPaperEndsTheJobWithTheMessageAndNoOutput) {
    buildPrintDoc(false, 2);
    g_config.set(cfg::kPrinterPaperKind, 5);
    usePrinter("pcl5.pdr", kPortFile);
    const std::filesystem::path out = m_user / "out.prn";
    BatchPrintRequest request;
    request.windowless = true;
    request.outputName = out.string();
    EXPECT_NE(runBatchPrint(request), 0);
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), "프린터가 지원하지 않는 용지입니다."_jh);
    EXPECT_FALSE(std::filesystem::exists(out) && std::filesystem::file_size(out) > 0);
}

} // namespace
} // namespace test
} // namespace qel
