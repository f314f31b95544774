// The page-raster printer drivers' byte streams: begin job with its refusals and margins, the
// rows of the PCL raster, ink-jet, QNIX and bubble-jet drivers (raw, delta-row and PackBits, the
// colour splits), blank rows, seeds kept across pages and rows wider than any fixed seed.
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/out_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

using namespace literals;
using PrinterBytes = std::string;

constexpr char kEsc = '\x1b';

PrinterBytes esc(const std::string& rest) {
    return kEsc + rest;
}

// Hands over the bytes written since the last call and empties the shared buffer. Tests also call
// it just to drop the start of a job, so that the next comparison begins with the rows.
PrinterBytes take() {
    PrinterBytes bytes(g_outDevice.kept.begin(), g_outDevice.kept.end());
    g_outDevice.kept.clear();
    return bytes;
}

// A driver behind the generic adapter's page driver interface.
struct PageDriver {
    // Filled by bindPageDriver in begin; its ctx is the first argument of each call, so begin has
    // to come before image or a direct call through the table.
    PageDriverOps ops;
    PageDriverJob job;

    // Begins a job on the paper kind (its size from the table; kind 0: the size given).
    void begin(const char* name, const std::string& options, int kind = 4, int copies = 1, int width = 0) {
        ASSERT_TRUE(bindPageDriver(&ops, name)) << name;
        job = PageDriverJob{};
        // The message field works in both directions: the option text goes in here, and after
        // beginJob it holds either the refusal or an empty string. The fresh job on the line above
        // keeps an earlier text from showing through.
        std::copy(options.begin(), options.end(), job.message.begin());
        job.optionLength = static_cast<int>(options.size());
        job.paperKind = kind;
        job.paperWidth = kind > 0 ? paperSizes[static_cast<std::size_t>(kind)].width : width;
        // Paper sizes are in 1/1800 inch, so 18000 is ten inches, or 3000 dots at 300 dpi.
        job.paperLength = kind > 0 ? paperSizes[static_cast<std::size_t>(kind)].length : 18000;
        job.copies = copies;
        ops.beginJob(ops.ctx, &job);
    }

    // Sends one band of rows, each row given per plane.
    void image(int width, const std::vector<std::vector<PrinterBytes>>& rowsByPlane) {
        // Owns the bytes for the length of the call. Each pointer is taken after its plane has all
        // its rows, because a growing vector may move its data.
        std::vector<std::vector<uint8_t>> planes(rowsByPlane.size());
        uint8_t* pointers[kBitmapMaxPlanes] = {};
        int height = 0;
        for (std::size_t p = 0; p < rowsByPlane.size(); ++p) {
            for (const PrinterBytes& row : rowsByPlane[p])
                planes[p].insert(planes[p].end(), row.begin(), row.end());
            pointers[p] = planes[p].data();
            // The last plane's row count becomes the height of the band, so each plane must be
            // given the same number of rows.
            height = static_cast<int>(rowsByPlane[p].size());
        }
        ops.image(ops.ctx, 0, 0, pointers, width, height);
    }
};

class RasterDriverTest : public ::testing::Test {
protected:
    // The output buffer is a global that outlives a test, so bytes left by an earlier one would
    // otherwise lead the first comparison.
    void SetUp() override { g_outDevice.kept.clear(); }
};

TEST_F(RasterDriverTest, EveryRasterDriverBindsBehindTheBandDeviceInAnyCase) {
    for (const char* name :
         {"pcl4img.pds", "PCL5IMG2.PDS", "dj500.pds", "Dj500C.pds", "dj560.pds", "bjc600.pds", "QNIX.pds"}) {
        OutDeviceOps table;
        // The error state is global too; resetting it on each pass ties the code checked below to
        // this name alone.
        resetErrorState();
        EXPECT_EQ(bindPrnDriver(&table, name), kBoundBand) << name;
        EXPECT_EQ(g_errorState.code, 0) << name;
        EXPECT_NE(table.putImage, nullptr) << name;
    }
}

TEST_F(RasterDriverTest, PclRasterBeginJobAnnouncesCopiesAndCodingAndReadsMarginLetters) {
    struct Case {
        const char* driver;
        const char* options;
        int left, right, top, bottom;
        const char* coding;
    };
    // In the third case the first l meets a space and gives 0, so the later l99 is not read. In
    // the fourth, 07 gives 7 and the minus sign stops t before any digit, giving 0, while l is
    // absent and keeps the default 50.
    const Case cases[] = {
        {"pcl4img.pds", "", 50, 50, 50, 50, "*b0M"},
        {"pcl5img2.pds", "l120", 120, 50, 50, 50, "*b3M"},
        // The first occurrence counts; a letter without digits gives 0; digits end at any other
        // character.
        {"pcl4img.pds", "t8 l b12r3x l99", 0, 3, 8, 12, "*b0M"},
        {"pcl5img2.pds", "r07b5t-3", 50, 7, 0, 5, "*b3M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.options);
        PageDriver d;
        d.begin(c.driver, c.options, 5, 3);
        EXPECT_EQ(d.job.message[0], 0) << "paper kinds are not checked";
        EXPECT_EQ(take(), esc("E") + esc("*t300R") + esc("&l3X") + esc(c.coding) + esc("*r1A"));
        // The count stays at 3 because the printer has been told it with &l3X; the DeskJet drivers
        // below set it back to 1 instead.
        EXPECT_EQ(d.job.copies, 3);
        EXPECT_EQ(d.job.dpiX, 300);
        EXPECT_EQ(d.job.dpiY, 300);
        EXPECT_EQ(d.job.planes, 1);
        EXPECT_EQ(d.job.landscape, 0);
        EXPECT_EQ(d.job.marginLeft, c.left);
        EXPECT_EQ(d.job.marginRight, c.right);
        EXPECT_EQ(d.job.marginTop, c.top);
        EXPECT_EQ(d.job.marginBottom, c.bottom);
    }
}

TEST_F(RasterDriverTest, RasterRowsGoRawOrAsDeltaRowsAgainstSeedsClearedEveryPage) {
    PageDriver raw;
    raw.begin("pcl4img.pds", "");
    // Drops the begin-job bytes, which have their own test.
    take();
    raw.ops.beginPage(raw.ops.ctx);
    // Twelve dots take two bytes a row, the last four bits being padding. The second row equals
    // the first and is still sent in full, since raw coding compares nothing.
    raw.image(12, {{PrinterBytes("\x81\x00", 2), PrinterBytes("\x81\x00", 2)}});
    raw.ops.endPage(raw.ops.ctx);
    EXPECT_EQ(take(), esc("&l0E") + esc("*p0x0Y") + esc("*b2W") + PrinterBytes("\x81\x00", 2) + esc("*b2W") +
                          PrinterBytes("\x81\x00", 2) + "\f");

    PageDriver delta;
    delta.begin("pcl5img2.pds", "");
    take();
    delta.ops.beginPage(delta.ops.ctx);
    // A delta command byte holds the number of replaced bytes less one in its top three bits and
    // the offset in the low five. Against a zero seed 00 42 gives 01 42. The last row is blank but
    // differs from the seed 00 42, so it must be sent as 01 00.
    delta.image(16, {{PrinterBytes("\x00\x42", 2), PrinterBytes("\x00\x42", 2), PrinterBytes(2, '\0')}});
    delta.ops.endPage(delta.ops.ctx);
    delta.ops.beginPage(delta.ops.ctx);
    // The seed is zero again here: the blank row codes to nothing, 00 42 is sent as 01 42, and 07
    // 42 then changes byte 0 alone, giving 00 07.
    delta.image(16, {{PrinterBytes(2, '\0'), PrinterBytes("\x00\x42", 2), PrinterBytes("\x07\x42", 2)}});
    // Byte 1 replaced at offset 1; the same row again is an empty row. The printer clears its seed
    // with the page, so a blank row repeated across the break is empty and an inked one is whole.
    EXPECT_EQ(take(), esc("&l0E") + esc("*p0x0Y") + esc("*b2W") + PrinterBytes("\x01\x42", 2) + esc("*b0W") +
                          esc("*b2W") + PrinterBytes("\x01\x00", 2) + "\f" + esc("&l0E") + esc("*p0x0Y") + esc("*b0W") +
                          esc("*b2W") + PrinterBytes("\x01\x42", 2) + esc("*b2W") + PrinterBytes("\x00\x07", 2));

    // White colour rows are all ones: the first of every page is sent whole.
    PageDriver colour;
    colour.begin("dj500c.pds", "");
    const std::vector<std::vector<PrinterBytes>> white = {{"\xff"}, {"\xff"}, {"\xff"}};
    // The planes of a row share one escape prefix: a lower-case v ends each plane but the last,
    // and the upper-case W closes the sequence.
    const PrinterBytes whole = esc("*b") + "2v" + PrinterBytes("\x00\xff", 2) + "2v" + PrinterBytes("\x00\xff", 2) +
                               "2W" + PrinterBytes("\x00\xff", 2);
    colour.ops.beginPage(colour.ops.ctx);
    colour.image(8, white);
    // Repeating the row leaves FF in the seeds at the end of the page. A seed kept across the
    // break would make the next page's first row empty.
    colour.image(8, white);
    colour.ops.endPage(colour.ops.ctx);
    colour.ops.beginPage(colour.ops.ctx);
    take();
    colour.image(8, white);
    EXPECT_EQ(take(), whole);
}

// A user paper 5325 dots wide: a row of 666 bytes whose last byte alone changes is coded at its
// offset past any 512-byte seed (31 + 255 + 255 + 124 = 665).
TEST_F(RasterDriverTest, DeltaRowsWiderThanAFixedSeedAreCodedWhole) {
    // 5325 dots times 6 is the width in 1/1800 inch at 300 dpi, and 5325 dots round up to 666
    // bytes.
    PageDriver d;
    d.begin("pcl5img2.pds", "", 0, 1, 5325 * 6);
    take();
    PrinterBytes row(666, '\0');
    row.back() = '\x5a';
    // An offset of 31 in the command byte means that more offset bytes follow, and each 255 calls
    // for yet another. No page has been begun, so this also needs begin job to leave the seed
    // zero.
    d.image(5325, {{row}});
    EXPECT_EQ(take(), esc("*b5W") + PrinterBytes("\x1f\xff\xff\x7c\x5a", 5));
    d.image(5325, {{row}});
    EXPECT_EQ(take(), esc("*b0W")) << "the whole wide row is the seed";
}

TEST_F(RasterDriverTest, DeskJetBeginJobTakesItsPapersAndRefusesOthersWithoutWriting) {
    const PrinterBytes start = esc("E") + esc("*t300R");
    struct Case {
        const char* driver;
        int kind;
        PrinterBytes bytes; // empty: refused
        int left, top, planes;
    };
    // A refused kind has empty bytes and its margins and planes are not looked at. The dj560
    // driver also sends &l0E and *p0x0Y while beginning the job, which the other two leave to the
    // start of a page.
    const Case cases[] = {
        {"dj500.pds", 3, start + esc("&l26A") + esc("*b3M") + esc("*r1A"), 60, 20, 1},
        {"dj500.pds", 4, start + esc("&l2A") + esc("*b3M") + esc("*r1A"), 75, 20, 1},
        {"dj500.pds", 5, "", 0, 0, 0},
        {"dj500.pds", 7, start + esc("&l3A") + esc("*b3M") + esc("*r1A"), 75, 20, 1},
        {"dj500c.pds", 3, start + esc("&l26A") + esc("*b3M") + esc("*r3U") + esc("*b0S") + esc("*r1A"), 40, 20, 3},
        {"dj500c.pds", 5, "", 0, 0, 0},
        {"dj500c.pds", 8, "", 0, 0, 0},
        {"dj560.pds", 5,
         start + esc("&l45A") + esc("&l0E") + esc("*p0x0Y") + esc("*b3M") + esc("*r-4U") + esc("*b0S") + esc("*r1A"),
         40, 10, 3},
        {"dj560.pds", 7,
         start + esc("&l3A") + esc("&l0E") + esc("*p0x0Y") + esc("*b3M") + esc("*r-4U") + esc("*b0S") + esc("*r1A"), 75,
         10, 3},
        {"dj560.pds", 0, "", 0, 0, 0},
        {"dj560.pds", 1, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " kind " + std::to_string(c.kind));
        PageDriver d;
        // The width 10000 matters for kind 0 alone; the other kinds take theirs from the table.
        d.begin(c.driver, "", c.kind, 4, 10000);
        // For a refused paper even the leading reset must be absent, so the driver has to check
        // the kind before it writes anything.
        EXPECT_EQ(take(), c.bytes);
        if (c.bytes.empty()) {
            EXPECT_STREQ(d.job.message.data(), "프린터가 지원하지 않는 용지입니다."_jh);
            continue;
        }
        EXPECT_EQ(d.job.message[0], 0);
        EXPECT_EQ(d.job.copies, 1) << "the job control repeats the copies";
        EXPECT_EQ(d.job.marginLeft, c.left);
        EXPECT_EQ(d.job.marginTop, c.top);
        EXPECT_EQ(d.job.marginRight, 0);
        EXPECT_EQ(d.job.marginBottom, 0);
        EXPECT_EQ(d.job.planes, c.planes);
        EXPECT_EQ(d.job.dpiX, 300);
    }
}

TEST_F(RasterDriverTest, DeskJetBlackSendsBlankRowsAsOneMoveDown) {
    PageDriver d;
    d.begin("dj500.pds", "");
    d.ops.beginPage(d.ops.ctx);
    take();
    // These match the zero seed, so they are counted and come out as *p+100Y just before the next
    // row that is sent.
    std::vector<PrinterBytes> rows(100, PrinterBytes(2, '\0'));
    // Coded as 01 3C, that is, against a seed that is still zero after the move.
    rows.push_back(PrinterBytes("\x00\x3c", 2));
    rows.push_back(PrinterBytes(2, '\0')); // differs from the seed: sent like an inked row
    // This row and the next match the zero seed again. They are held as a pending move of 2, and
    // nothing for them appears in the bytes compared below.
    rows.push_back(PrinterBytes(2, '\0'));
    rows.push_back(PrinterBytes(2, '\0'));
    d.image(16, {rows});
    EXPECT_EQ(take(),
              esc("*p+100Y") + esc("*b2W") + PrinterBytes("\x01\x3c", 2) + esc("*b2W") + PrinterBytes("\x01\x00", 2));
    // Blank rows left over at the end of a page are not carried into the next one.
    d.ops.endPage(d.ops.ctx);
    d.ops.beginPage(d.ops.ctx);
    // One blank row must give *p+1Y; the two rows pending from the last page would have made it
    // *p+3Y.
    d.image(16, {{PrinterBytes(2, '\0'), PrinterBytes("\x80\x00", 2)}});
    EXPECT_EQ(take(), "\f" + esc("&l0E") + esc("*p0x0Y") + esc("*p+1Y") + esc("*b2W") + PrinterBytes("\x00\x80", 2));
}

// One byte of each band plane, planes 0 to 2 (1 where the colour is absent: white is all set).
struct PixelCase {
    const char* what;
    uint8_t p0, p1, p2;
    uint8_t k, c, m, y; // the inks the byte becomes
};

// Plane 0 stands for yellow, 1 for magenta and 2 for cyan, each inverted. For the mixed byte the
// inverses are 0F, 33 and 55; the bits common to all three, 01, become black and are taken out of
// the colours, leaving yellow 0E, magenta 32 and cyan 54.
const PixelCase kPixelCases[] = {
    {"white", 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
    {"black", 0x00, 0x00, 0x00, 0xFF, 0, 0, 0},
    {"red: magenta and yellow", 0x00, 0x00, 0xFF, 0, 0, 0xFF, 0xFF},
    {"blue: cyan and magenta", 0xFF, 0x00, 0x00, 0, 0xFF, 0xFF, 0},
    {"mixed", 0xF0, 0xCC, 0xAA, 0x01, 0x54, 0x32, 0x0E},
};

// The delta-row coding of one byte against a zero seed: nothing, or the byte replaced at 0.
PrinterBytes firstRowPlane(uint8_t byte, char terminator) {
    if (byte == 0)
        return "0" + PrinterBytes(1, terminator);
    // The length 2 covers the command byte and the data byte. The command byte is 0: one byte
    // replaced at offset 0.
    return "2" + PrinterBytes(1, terminator) + PrinterBytes(1, '\0') + PrinterBytes(1, static_cast<char>(byte));
}

TEST_F(RasterDriverTest, DeskJetColourSendsPlanesTwoOneZeroAndFourInkSplitsIntoKcmy) {
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<PrinterBytes>> band = {{PrinterBytes(1, static_cast<char>(c.p0))},
                                                             {PrinterBytes(1, static_cast<char>(c.p1))},
                                                             {PrinterBytes(1, static_cast<char>(c.p2))}};
        // A new job for each case starts from zero seeds, which firstRowPlane takes for granted.
        PageDriver three;
        three.begin("dj500c.pds", "");
        take();
        three.image(8, band);
        // The three-ink driver sends the band bytes as they are, cyan plane first, so a white row
        // goes out as FF in each plane.
        EXPECT_EQ(take(), esc("*b") + firstRowPlane(c.p2, 'v') + firstRowPlane(c.p1, 'v') + firstRowPlane(c.p0, 'W'));
        PageDriver four;
        four.begin("dj560.pds", "");
        take();
        four.image(8, band);
        // Here white is zero in all four inks and codes to four empty planes, unlike the three-ink
        // stream above.
        EXPECT_EQ(take(), esc("*b") + firstRowPlane(c.k, 'v') + firstRowPlane(c.c, 'v') + firstRowPlane(c.m, 'v') +
                              firstRowPlane(c.y, 'W'));
    }
}

TEST_F(RasterDriverTest, BubbleJetBeginAndEndBytesAndResolution) {
    // The length is given because the commands contain zero bytes, which would end a plain literal
    // early.
    const PrinterBytes start("\x1b\x5b\x4b\x02\x00\x00\x0f\x1b\x28\x61\x01\x00\x01\x1b\x28\x62\x01\x00\x01", 19);
    struct Case {
        const char* options;
        int dpi;
        PrinterBytes resolution;
    };
    // Only an h in first place chooses 360 dpi. The resolution is sent high byte first, 01 68
    // being 360 and 00 B4 being 180, while the byte count before it, 02 00, has its low byte
    // first.
    const Case cases[] = {
        {"", 180, PrinterBytes("\x1b\x28\x64\x02\x00\x00\xb4", 7)},
        {"h", 360, PrinterBytes("\x1b\x28\x64\x02\x00\x01\x68", 7)},
        {"h-fine", 360, PrinterBytes("\x1b\x28\x64\x02\x00\x01\x68", 7)},
        {"xh", 180, PrinterBytes("\x1b\x28\x64\x02\x00\x00\xb4", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        PageDriver d;
        d.begin("bjc600.pds", c.options, 4, 2);
        EXPECT_EQ(take(), start + c.resolution);
        EXPECT_EQ(d.job.dpiX, c.dpi);
        EXPECT_EQ(d.job.dpiY, c.dpi);
        EXPECT_EQ(d.job.planes, 3);
        // Two copies were asked for; the driver sets the count to 1, since its stream announces
        // none.
        EXPECT_EQ(d.job.copies, 1);
        EXPECT_EQ(d.job.marginLeft, 40);
        EXPECT_EQ(d.job.marginTop, 40);
        EXPECT_EQ(d.job.marginRight + d.job.marginBottom, 0);
        d.ops.endJob(d.ops.ctx);
        // The two commands that carried 1 at the start are sent again with 0, and ESC @ resets the
        // printer.
        EXPECT_EQ(take(), PrinterBytes("\x1b\x28\x61\x01\x00\x00\x1b\x28\x62\x01\x00\x00\x1b\x40", 14));
    }
}

TEST_F(RasterDriverTest, BubbleJetSendsEachInkedColourAsPackBitsThenTheLineAdvance) {
    // Moves down one line. It follows every row, so a white row consists of this command alone.
    const PrinterBytes advance("\x1b\x28\x65\x02\x00\x00\x01", 7);
    const auto colour = [](char letter, const PrinterBytes& packed) {
        // The count takes in the colour letter as well as the packed data, and is sent low byte
        // first. Three equal bytes pack into two, so n is 3 and the count bytes are 03 00.
        const std::size_t n = packed.size() + 1;
        return PrinterBytes("\x1b\x28\x41", 3) + static_cast<char>(n & 0xFF) + static_cast<char>(n >> 8) + letter +
               packed + "\r";
    };
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.what);
        PageDriver d;
        d.begin("bjc600.pds", "");
        take();
        // Three equal bytes a row: each ink is one repeat run.
        d.image(24, {{PrinterBytes(3, static_cast<char>(c.p0))},
                     {PrinterBytes(3, static_cast<char>(c.p1))},
                     {PrinterBytes(3, static_cast<char>(c.p2))}});
        PrinterBytes expected;
        // The inks go out in the order C, M, Y, K, and one whose row is blank is left out
        // altogether. The packed FE is -2, a repeat of the next byte three times.
        const std::pair<char, uint8_t> inks[] = {{'C', c.c}, {'M', c.m}, {'Y', c.y}, {'K', c.k}};
        for (const auto& [letter, ink] : inks)
            if (ink != 0)
                expected += colour(letter, PrinterBytes("\xfe", 1) + static_cast<char>(ink));
        EXPECT_EQ(take(), expected + advance);
    }
    // A row long enough for a length above 255.
    PageDriver d;
    d.begin("bjc600.pds", "h");
    take();
    PrinterBytes mixed;
    // Alternating bytes offer no repeats, so PackBits needs literal runs of at most 128 bytes:
    // 128, 128 and 44, each with its own count byte.
    for (int i = 0; i < 300; ++i)
        mixed += static_cast<char>(i % 2 ? 0x55 : 0xAA);
    // Equal planes put all the ink into black, so one K command is expected. Its count is 304, the
    // 303 packed bytes and the letter, which is 0x130 and goes out as 30 01.
    d.image(2400, {{mixed}, {mixed}, {mixed}});
    const PrinterBytes out = take();
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out.substr(0, 6), PrinterBytes("\x1b\x28\x41\x30\x01K", 6)) << "3 literal runs: 3 + 300 bytes, and the K";
    // The six bytes up to the K, the packed data, one carriage return and the line advance.
    EXPECT_EQ(out.size(), 6 + 303 + 1 + advance.size());
}

// Goes through the band device's own table and job, not through the page driver interface, so it
// sees the capabilities and the returned message.
class QnixDriverTest : public RasterDriverTest {
protected:
    const char* begin(const PrinterBytes& options, PrnCaps& caps, int copies = 1) {
        OutDeviceOps table;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(bindPrnDriver(&table, "qnix.pds"), kBoundBand);
        m_ops = table;
        // The job holds a bare pointer to the options, so the bytes are kept in the fixture, where
        // they outlive this call.
        m_options.assign(options.begin(), options.end());
        PrnJob job;
        job.copies = copies;
        job.paperKind = kPaperKindA4;
        job.paperWidth = paperSizes[kPaperKindA4].width;
        job.paperLength = paperSizes[kPaperKindA4].length;
        job.options = m_options.empty() ? nullptr : m_options.data();
        job.optionLength = static_cast<int32_t>(m_options.size());
        return m_ops.beginJob(m_ops.ctx, &job, &caps);
    }

    OutDeviceOps m_ops;
    std::vector<uint8_t> m_options;
};

TEST_F(QnixDriverTest, OptionBlockChoosesTheResolutionAndMargins) {
    struct Case {
        PrinterBytes options;
        int dpi; // 0: refused
        int margin;
    };
    // The block is four bytes, X n X n, with n 1 for 300 dpi and 2 for 600. Anything without both
    // X marks or of another length falls back to 300, but a proper block with unequal or unknown
    // numbers is refused.
    const Case cases[] = {
        {"", 300, 148},
        {PrinterBytes("X\x02X\x02", 4), 600, 295},
        {PrinterBytes("X\x01X\x01", 4), 300, 148},
        {PrinterBytes("X\x02Y\x02", 4), 300, 148}, // not the block: the default
        {PrinterBytes("X\x02X", 3), 300, 148},     // too short to be the block
        {PrinterBytes("X\x01X\x02", 4), 0, 0},
        {PrinterBytes("X\x03X\x03", 4), 0, 0},
        {PrinterBytes("X\x00X\x00", 4), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        PrnCaps caps;
        const char* message = begin(c.options, caps, 2);
        // Taken before the branch so that a refusal can be shown to write nothing, and so that no
        // bytes are left for the next case.
        const PrinterBytes written = take();
        if (c.dpi == 0) {
            EXPECT_STREQ(message, "Illigal Resolution");
            EXPECT_EQ(written, "");
            continue;
        }
        ASSERT_EQ(message, nullptr);
        EXPECT_EQ(written, esc("S") + esc("}" + std::to_string(c.dpi) + "R") + esc("[2N") + esc("}2M"));
        EXPECT_EQ(caps.dpiX, c.dpi);
        EXPECT_EQ(caps.dpiY, c.dpi);
        EXPECT_EQ(caps.originX, c.margin);
        EXPECT_EQ(caps.originY, c.margin);
        // Converts 1/1800 inch to dots; the 900 rounds to the nearest. At 300 dpi 35 units give
        // 11400 / 1800 = 6 dots. The margin is then taken off both sides.
        EXPECT_EQ(caps.printableWidth, (paperSizes[kPaperKindA4].width * c.dpi + 900) / 1800 - 2 * c.margin);
        EXPECT_EQ(caps.printableHeight, (paperSizes[kPaperKindA4].length * c.dpi + 900) / 1800 - 2 * c.margin);
        EXPECT_EQ(caps.planes, 1);
        EXPECT_EQ(caps.copiesByDevice, 1);
        EXPECT_EQ(caps.landscapeByDevice, 0);
    }
}

TEST_F(QnixDriverTest, RowsAreInvertedAndPackBitsCoded) {
    PrnCaps caps;
    ASSERT_EQ(begin("", caps), nullptr);
    take();
    m_ops.beginPage(m_ops.ctx);
    // Row 0 is never written, so the test counts on a new bitmap being all zeros.
    Bitmap* band = newBitmap(kBitmapSeparatePlanes, 24, 2, 1);
    ASSERT_NE(band, nullptr);
    // Row 0 blank; row 1: ink, a gap, ink.
    const uint8_t row1[] = {0xFF, 0x00, 0x0F};
    // Rows of 24 dots are three bytes with no padding, so row 1 begins at offset 3.
    std::copy(row1, row1 + 3, bitmapPlane(band, 0) + 3);
    // The position 500, 700 must not show in the stream, which has 0 for both X and Y.
    m_ops.putImage(m_ops.ctx, 500, 700, band);
    // The band is freed before the page ends, so the driver must have finished with its bytes when
    // putImage returns.
    freeBitmap(band);
    EXPECT_EQ(m_ops.endPage(m_ops.ctx), 1);
    m_ops.endJob(m_ops.ctx);
    // Blank row 0 inverts to three FF bytes, one repeat run of two bytes: FE FF. Row 1 inverts to
    // 00 FF F0, which has no repeats and goes as a literal run, 02 and the three bytes.
    EXPECT_EQ(take(), esc("[0X") + esc("[0Y") + esc("}2I") + PrinterBytes("\xfe\xff", 2) + esc("}4I") +
                          PrinterBytes("\x02\x00\xff\xf0", 4) + "\f" + esc("S"));
}

} // namespace
} // namespace qel
