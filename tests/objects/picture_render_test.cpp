// Drawing raster pictures on the memory screen: the render cache, polarity, the probe, measuring
// and the icon files, and every picture kind drawn in a frame.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/memory.h"
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "objects/picture_raster.h"
#include "render/dev_scale.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_ui.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;

// A 1-bit BMP with palette 0 black, 1 white; dark where `ink` says.
Bytes makeMonoBmp(int width, int height, bool (*ink)(int x, int y)) {
    // Rows are padded to whole 32-bit units as BMP requires: a width of 21 gives (21 + 31) / 32 *
    // 4 = 4 bytes, a width of 40 gives 8.
    std::size_t rowBytes = (std::size_t(width) + 31) / 32 * 4;
    // The pixels start at offset 62: 14 bytes of file header, 40 of info header and two palette
    // entries of 4. Entry 0 needs no store, since the zero fill already makes it black.
    Bytes f(62, 0);
    f[0] = 'B';
    f[1] = 'M';
    storeLe32(&f[10], 62);
    storeLe32(&f[14], 40);
    storeLe32(&f[18], uint32_t(width));
    storeLe32(&f[22], uint32_t(height));
    storeLe16(&f[26], 1);
    storeLe16(&f[28], 1);
    std::memset(&f[58], 255, 3); // entry 1 white
    // A positive height in the header means the rows are stored bottom-up, so the last picture row
    // goes into the file first.
    for (int y = height - 1; y >= 0; --y) {
        // A set bit selects entry 1, white, so only the pixels that are not ink set theirs. The
        // padding bits stay 0 and would show as black if a reader drew past the width.
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x)
            if (!ink(x, y))
                row[std::size_t(x) >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        f.insert(f.end(), row.begin(), row.end());
    }
    storeLe32(&f[2], uint32_t(f.size()));
    return f;
}

// The solid left columns and the solid second row make the pattern lopsided, so a mirrored,
// flipped or shifted drawing does not match it. The last term scatters single dots: (7, 0) gives
// 21 and (2, 3) gives 6 + 15 = 21, both multiples of 7, so both are ink.
bool patternInk(int x, int y) {
    return x < 2 || y == 1 || (x * 3 + y * 5) % 7 == 0;
}

// Gives each test a private directory for its picture files, a memory screen of 200 by 120 pixels
// and one picture object at 100 %. The tests put a file on disk with write(), render it through
// draw() or renderPicture(), then look at the screen's pixels or at the change in the global
// decode counters.
class PictureDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test::makePrivateDir("picture-draw");
        ASSERT_FALSE(m_dir.empty());
        m_ui = std::make_unique<test::HeadlessUi>(200, 120, 1);
        // One source pixel to one screen pixel: 6 document units a dot, as at 300 dots per inch.
        g_devScale = DevScale{1, 6, 1, 6, true, kPrintNone, 1};
        m_picture.hScale = m_picture.vScale = 100;
        m_picture.ownerCode = kCodePicture;
    }
    void TearDown() override {
        freePicCache(&m_picture);
        m_ui.reset();
        test::removePrivateDir(m_dir);
    }
    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // can be read at once. Writing to a name already used replaces the old content.
    std::string write(const std::string& name, const Bytes& bytes) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Areas are in document units, 6 to a pixel: the box starts at pixel 60 / 6 = 10 both ways,
    // and the default 600 units make it 100 pixels wide and high. The picture's size in w and h is
    // dropped here; the measuring tests call renderPicture() themselves.
    bool draw(const std::string& path, int boxW = 600, int boxH = 600) {
        PictureArea area{60, 60, boxW, boxH, 60, 60};
        int w = 0, h = 0;
        return renderPicture(&m_picture, path, &w, &h, false, &area);
    }

    std::string m_dir;
    std::unique_ptr<test::HeadlessUi> m_ui;
    PictureObj m_picture;
};

TEST_F(PictureDrawing, BlackAndWhiteDrawsPixelForPixelWithBlackAsInk) {
    std::string path = write("pattern.bmp", makeMonoBmp(21, 13, patternInk));
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // Emptying the cache makes the second pass render for itself, so it cannot pass or fail on
        // what the first one left behind.
        freePicCache(&m_picture);
        m_picture.flags = reversed ? kFramePictureReverse : 0;
        g_graphics.current.fg = 0; // black ink on white
        g_graphics.current.bg = 15;
        m_ui->screen.clear(15);
        ASSERT_TRUE(draw(path));
        EXPECT_EQ(m_picture.formatCode, kPicFormatBmp);
        const uint32_t ink = m_ui->screen.paletteRgb(0);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(m_ui->screen.pixel(10 + x, 10 + y) == ink, patternInk(x, y) != reversed)
                    << "pixel " << x << ", " << y;
        EXPECT_NE(m_ui->screen.pixel(10 + 21, 10), ink); // nothing right of the picture
    }
}

// A one-strip uncompressed TIFF of one sample a pixel.
Bytes makeTiff(int width, int height, int bits, int photometric, const Bytes& rows) {
    // Each row is tag, type and value, with type 3 a SHORT and 4 a LONG. TIFF wants the entries in
    // ascending tag order, so a new one must go in at its place. The strip offset is 8 because the
    // pixels follow the 8-byte header directly.
    const uint32_t entries[][3] = {
        {256, 3, uint32_t(width)},
        {257, 3, uint32_t(height)},
        {258, 3, uint32_t(bits)},
        {259, 3, 1},
        {262, 3, uint32_t(photometric)},
        {273, 4, 8},
        {277, 3, 1},
        {278, 3, uint32_t(height)},
        {279, 4, uint32_t(rows.size())},
    };
    // The directory must start on an even offset, so an odd end is rounded up: 39 bytes of rows
    // end at 47 and the directory goes to 48, while 768 bytes end at 776 and stay there.
    const std::size_t ifd = (8 + rows.size() + 1) / 2 * 2;
    Bytes f(ifd + 2 + 12 * std::size(entries) + 4, 0);
    // Copying four bytes takes the string's terminator too, which supplies the high byte of the
    // little-endian number 42 whose low byte is the asterisk.
    std::memcpy(f.data(), "II*", 4);
    storeLe32(&f[4], uint32_t(ifd));
    std::copy(rows.begin(), rows.end(), f.begin() + 8);
    storeLe16(&f[ifd], uint16_t(std::size(entries)));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        uint8_t* entry = &f[ifd + 2 + 12 * i];
        storeLe16(entry, uint16_t(entries[i][0]));
        storeLe16(entry + 2, uint16_t(entries[i][1]));
        storeLe32(entry + 4, 1);
        storeLe32(entry + 8, entries[i][2]); // a SHORT sits in the low half
    }
    return f;
}

// The pattern's rows, one bit a pixel, the bit set where `setWhereInk` says it is ink.
Bytes patternBits(int width, int height, bool setWhereInk) {
    // TIFF rows are padded to whole bytes only, so 21 pixels take 3 bytes here against 4 in the
    // BMP.
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    Bytes rows(rowBytes * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (patternInk(x, y) == setWhereInk)
                rows[std::size_t(y) * rowBytes + std::size_t(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return rows;
}

// A grey ramp from black at the left to white at the right, as levels where 0 is black or white.
Bytes greyRamp(int width, int height, bool zeroIsWhite) {
    Bytes rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column exactly 255, so the width must be at
            // least 2. At a width of 48, column 12 gets 12 * 255 / 47 = 65.
            const int level = x * 255 / (width - 1);
            rows.push_back(static_cast<uint8_t>(zeroIsWhite ? 255 - level : level));
        }
    return rows;
}

TEST_F(PictureDrawing, PolarityDarkIsInkAndOnlyTheUserInverts) {
    // Each picture at 100 %, one source pixel a screen pixel, in a box of its own.
    struct Picture {
        const char* what;
        std::string name;
        Bytes bytes;
        bool reversed;
        int x, y; // screen pixels
    } pictures[] = {
        {"BMP, entry 0 black", "mono.bmp", makeMonoBmp(21, 13, patternInk), false, 4, 4},
        {"TIFF photometric 0 (0 white)", "white0.tif", makeTiff(21, 13, 1, 0, patternBits(21, 13, true)), false, 34, 4},
        {"TIFF photometric 1 (0 black)", "black0.tif", makeTiff(21, 13, 1, 1, patternBits(21, 13, false)), false, 64,
         4},
        {"BMP reversed by the user", "mono.bmp", makeMonoBmp(21, 13, patternInk), true, 94, 4},
        {"grey TIFF photometric 1", "grey1.tif", makeTiff(48, 16, 8, 1, greyRamp(48, 16, false)), false, 4, 24},
        {"grey TIFF photometric 0", "grey0.tif", makeTiff(48, 16, 8, 0, greyRamp(48, 16, true)), false, 64, 24},
    };
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 15;
    m_ui->screen.clear(15);
    // Every picture is drawn from an object of its own and its cache is freed straight after, so
    // no render carries over to the next one, not even between the two entries that use the name
    // mono.bmp.
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.what);
        PictureObj picture;
        picture.hScale = picture.vScale = 100;
        picture.ownerCode = kCodePicture;
        picture.flags = p.reversed ? kFramePictureReverse : 0;
        // The box is 50 by 18 pixels at the picture's own position. Boxes in the top row stand 30
        // pixels apart and so overlap, but the pictures in them are 21 wide and do not touch.
        PictureArea area{6 * p.x, 6 * p.y, 6 * 50, 6 * 18, 6 * p.x, 6 * p.y};
        int w = 0, h = 0;
        EXPECT_TRUE(renderPicture(&picture, write(p.name, p.bytes), &w, &h, false, &area));
        freePicCache(&picture);
    }
    const uint32_t ink = m_ui->screen.paletteRgb(0);
    auto inked = [&](int x, int y) { return m_ui->screen.pixel(x, y) == ink; };
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            ASSERT_EQ(inked(4 + x, 4 + y), patternInk(x, y)) << x << ", " << y;
            ASSERT_EQ(inked(34 + x, 4 + y), patternInk(x, y)) << x << ", " << y;
            ASSERT_EQ(inked(64 + x, 4 + y), patternInk(x, y)) << x << ", " << y;
            ASSERT_EQ(inked(94 + x, 4 + y), !patternInk(x, y)) << x << ", " << y;
        }
    // The two grey ramps draw alike, dark at the left.
    long left = 0, right = 0;
    // The outer quarters of the ramp are counted, 12 columns by 16 rows or 192 pixels each. The
    // screen shows grey as a mix of ink and paper, so the test asks for shares and not for exact
    // pixels: more than 144 inked at the dark end and fewer than 48 at the light end.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            ASSERT_EQ(inked(4 + x, 24 + y), inked(64 + x, 24 + y)) << x << ", " << y;
            if (x < 12)
                left += inked(4 + x, 24 + y);
            else if (x >= 36)
                right += inked(4 + x, 24 + y);
        }
    EXPECT_GT(left, 12 * 16 * 3 / 4);
    EXPECT_LT(right, 12 * 16 / 4);
    EXPECT_TRUE(
        test::matchesGolden(m_ui->screen.image().crop(0, 0, 120, 44), "picture_polarity", "tests/objects/golden"));
}

TEST_F(PictureDrawing, RendersAreCachedPerSizeAndTheOldestIsReplaced) {
    std::string path = write("pattern.bmp", makeMonoBmp(21, 13, patternInk));
    m_picture.hScale = m_picture.vScale = 0; // fill the box: the box sets the size
    // The counts are running totals and pin both the number of kept renders and the order of
    // replacement. 120, 180 and 240 fill three places, and the second visit to 120 is a hit that
    // also makes it recent. So 300 pushes out 180, not 120, and the last step has to decode again.
    // Replacement by age of decoding alone would have kept 180 and ended at 4.
    struct Step {
        int boxW;
        long decodes;
    } steps[] = {{120, 1}, {120, 1}, {180, 2}, {240, 3}, {120, 3}, {300, 4}, {180, 5}};
    // The counters are global and keep running across tests, so only differences from a starting
    // value mean anything.
    const long before = g_picCounters.decodeRuns;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.boxW);
        ASSERT_TRUE(draw(path, s.boxW, 120));
        EXPECT_EQ(g_picCounters.decodeRuns - before, s.decodes);
    }
}

// Frames showing one unchanged file at one size draw from one render, each at its own place; a
// frame drawn the other way round, at another size, or of another or a rewritten file decodes its own.
TEST_F(PictureDrawing, FramesOfOneFileShareARenderOfTheSameSize) {
    const std::string path = write("pattern.bmp", makeMonoBmp(21, 13, patternInk));
    const std::string copy = write("copy.bmp", makeMonoBmp(21, 13, patternInk));
    const auto allWhite = [](int, int) { return false; };
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 15;
    ASSERT_TRUE(draw(path));
    struct Case {
        const char* what;
        const char* file;
        int scale;
        bool reversed;
        bool rewrite; // the file gets other content (and length) before the frame draws
        long decodes;
    } cases[] = {
        {"same file and size", "pattern.bmp", 100, false, false, 0},
        {"drawn the other way round", "pattern.bmp", 100, true, false, 1},
        {"another size", "pattern.bmp", 200, false, false, 1},
        {"another file of the same bytes", "copy.bmp", 100, false, false, 1},
        {"the file rewritten", "pattern.bmp", 100, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui->screen.clear(15);
        // Each case starts with just the first frame's normal render at 100 %, whatever the case
        // before it left.
        freePicCache(&m_picture);
        ASSERT_TRUE(draw(path));
        if (c.rewrite)
            write(c.file, makeMonoBmp(40, 13, allWhite));
        // This object is new and has no render of its own, so a count of 0 can only come from
        // using the first frame's.
        PictureObj other;
        other.ownerCode = kCodePicture;
        other.hScale = other.vScale = static_cast<int16_t>(c.scale);
        other.flags = c.reversed ? kFramePictureReverse : 0;
        PictureArea area{6 * 100, 6 * 40, 6 * 90, 6 * 60, 6 * 100, 6 * 40};
        int w = 0, h = 0;
        // Taken after the first frame has drawn, so that its decode is not counted against the
        // second frame.
        const long before = g_picCounters.decodeRuns;
        EXPECT_TRUE(renderPicture(&other, m_dir + "/" + c.file, &w, &h, false, &area));
        EXPECT_EQ(g_picCounters.decodeRuns - before, c.decodes);
        const uint32_t ink = m_ui->screen.paletteRgb(0);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x) {
                // Screen pixels are mapped back to source pixels: at 200 %, column 5 shows source
                // column 5 * 100 / 200 = 2. Only the top left 21 by 13 pixels of the enlarged
                // picture are compared. The rewritten file is all white, so no ink is expected
                // from it.
                const bool expected = !c.rewrite && patternInk(x * 100 / c.scale, y * 100 / c.scale) != c.reversed;
                ASSERT_EQ(m_ui->screen.pixel(100 + x, 40 + y) == ink, expected) << "pixel " << x << ", " << y;
                // The first frame must stay as it was drawn, even when its file has since been
                // rewritten, because drawing the second frame may touch only its own place.
                ASSERT_EQ(m_ui->screen.pixel(10 + x, 10 + y) == ink, patternInk(x, y))
                    << "first frame " << x << ", " << y;
            }
        freePicCache(&other);
        if (c.rewrite)
            write(c.file, makeMonoBmp(21, 13, patternInk));
    }
    // A render whose frame's caches were freed is gone for the others too.
    freePicCache(&m_picture);
    PictureObj other;
    other.ownerCode = kCodePicture;
    other.hScale = other.vScale = 100;
    // Two decodes are expected, one for each frame. A render that outlived freePicCache() would
    // serve the second frame and leave the count at 1.
    const long before = g_picCounters.decodeRuns;
    ASSERT_TRUE(draw(path));
    freePicCache(&m_picture);
    PictureArea area{6 * 100, 6 * 40, 6 * 90, 6 * 60, 6 * 100, 6 * 40};
    int w = 0, h = 0;
    EXPECT_TRUE(renderPicture(&other, path, &w, &h, false, &area));
    EXPECT_EQ(g_picCounters.decodeRuns - before, 2);
    freePicCache(&other);
}

TEST_F(PictureDrawing, ProbeAndMeasure) {
    std::string mono = write("mono.bmp", makeMonoBmp(9, 4, patternInk));
    // A 24-bit picture of 2 by 2 pixels without a palette. Its rows are 6 bytes padded to 8, hence
    // the 16 bytes after the 54 of headers.
    std::string colour = write("colour.bmp", [] {
        Bytes f(54, 0);
        f[0] = 'B';
        f[1] = 'M';
        storeLe32(&f[10], 54);
        storeLe32(&f[14], 40);
        storeLe32(&f[18], 2);
        storeLe32(&f[22], 2);
        storeLe16(&f[26], 1);
        storeLe16(&f[28], 24);
        f.resize(54 + 16, 0x80);
        return f;
    }());
    std::string junk = write("junk.bmp", Bytes(300, 'x'));
    // The probe answers 1 for a black-and-white raster picture, 0 for a file that is anything else
    // and -1 for one that cannot be opened. None of these answers, not even the last, may leave an
    // error behind.
    EXPECT_EQ(probePictureFile(mono), 1);
    EXPECT_EQ(probePictureFile(colour), 0);
    EXPECT_EQ(probePictureFile(junk), 0);
    EXPECT_EQ(probePictureFile(m_dir + "/missing.bmp"), -1);
    EXPECT_EQ(g_errorState.code, kErrNone);

    int w = 0, h = 0;
    EXPECT_TRUE(renderPicture(&m_picture, mono, &w, &h, true));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 4);
    // Measuring an unreadable picture fails with an error but still fills in a size, 100 by 100,
    // in place of the 9 by 4 left from the call before.
    EXPECT_FALSE(renderPicture(&m_picture, junk, &w, &h, true));
    EXPECT_EQ(g_errorState.code, kErrBadPicture);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    // The error state is global, so the expected error is cleared before it can reach a later
    // test.
    setError(kErrNone);
}

TEST_F(PictureDrawing, IconFiles) {
    // The signature sits in the last 32 bytes: two letters, then 30 bytes copied without the
    // string's terminator. With two images of 766 bytes before it, the file comes to 1564.
    Bytes trailer(32, 0);
    trailer[0] = 'M';
    trailer[1] = 'A';
    std::memcpy(&trailer[2], "QEL Icon          V1.00 \x1A\x01\x02\x03\x04\x05", 30);
    Bytes file(766, 0x11);              // the black-and-white image
    file.insert(file.end(), 766, 0x22); // the colour image
    file.insert(file.end(), trailer.begin(), trailer.end());
    ASSERT_EQ(file.size(), 1564u);
    struct Case {
        const char* what;
        Bytes bytes;
        int planes;
        int firstByte; // -1: refused
    } cases[] = {
        {"one plane takes the black-and-white image", file, 1, 0x11},
        {"four planes take the colour image", file, 4, 0x22},
        {"797 bytes", Bytes(file.end() - 797, file.end()), 1, -1},
        {"798 bytes, colour only", Bytes(file.end() - 798, file.end()), 4, 0x22},
        {"a wrong signature",
         [&] {
             // Only the very last byte differs, 6 for 5, so the case fails unless the signature is
             // compared to its end.
             Bytes b = file;
             b[b.size() - 1] = 6;
             return b;
         }(),
         1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of planes decides which image is loaded. The two short files are cut from the
        // front and so keep their signature: 798 bytes is exactly one image and the signature, the
        // least that is accepted, and 797 is one too few.
        g_devScale.planes = c.planes;
        std::string path = write("icon.ico", c.bytes);
        std::size_t length = 0;
        uint8_t* image = loadIconFile(path, 1, &length);
        if (c.firstByte < 0) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(length, 766u);
            // The first and the last byte together show that the image was taken from the right
            // offset and does not run into its neighbour or the signature.
            EXPECT_EQ(image[0], c.firstByte);
            EXPECT_EQ(image[765], c.firstByte);
        }
        // The loaded image belongs to the caller and is released here; for the refused files the
        // pointer is null.
        freeMem(image);
    }
}

// A GIF of 3-bit pixels coded with root codes only, a clear code every six pixels so that the
// code width stays at four bits; a global table of eight colours.
Bytes makeSmallGif(int width, int height, int (*colour)(int x, int y), const uint8_t (&table)[8][3]) {
    Bytes f = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0xA2, 0, 0};
    storeLe16(&f[6], uint16_t(width));
    storeLe16(&f[8], uint16_t(height));
    for (const auto& entry : table)
        f.insert(f.end(), entry, entry + 3);
    f.insert(f.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    // The descriptor just added ends in width, height and one flag byte, so the two sizes sit 5
    // and 3 bytes before the end.
    storeLe16(&f[f.size() - 5], uint16_t(width));
    storeLe16(&f[f.size() - 3], uint16_t(height));
    f.push_back(3); // minimum code size
    Bytes codes;
    std::vector<int> nibbles;
    // Colours 0 to 7 are their own codes, so the callback must stay in that range: 8 is the clear
    // code and 9 the end. After a clear, the first pixel adds no table entry and the next five add
    // 10 to 14, which still fit four bits. A longer run would fill the table to 15 and widen the
    // codes.
    for (int i = 0; i < width * height; ++i) {
        if (i % 6 == 0)
            nibbles.push_back(8); // clear
        nibbles.push_back(colour(i % width, i / width));
    }
    nibbles.push_back(9); // end
    // GIF packs codes from the low bits up, so the earlier code takes the low nibble. An odd count
    // leaves the last high nibble 0.
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
        codes.push_back(uint8_t(nibbles[i] | (i + 1 < nibbles.size() ? nibbles[i + 1] << 4 : 0)));
    // The data goes out in blocks of at most 255 bytes, each led by its length. A 40 by 30 picture
    // has 1200 pixels, 200 clears and one end code, which is 1401 nibbles or 701 bytes, in blocks
    // of 255, 255 and 191. The zero after the loop closes the list.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        f.push_back(uint8_t(n));
        f.insert(f.end(), codes.begin() + long(at), codes.begin() + long(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

constexpr uint8_t kGifColours[8][3] = {{255, 255, 255}, {0, 0, 0},       {255, 0, 0},   {0, 160, 0},
                                       {0, 0, 255},     {128, 128, 128}, {255, 255, 0}, {60, 60, 60}};

// Returns an index into kGifColours, always from 0 to 7 as makeSmallGif() needs. Below and right
// of the bars it is a chequerboard of 6-pixel squares, white in turn with a colour chosen by the
// column: (10, 3) lies in square 1, 0, whose sum is odd, and gets 2 + 1 = 3, green.
int gifPattern(int x, int y) {
    if (x < 3 || y < 2)
        return 1; // black bars along the top and the left
    if ((x / 6 + y / 6) % 2 == 0)
        return 0;
    return 2 + (x / 6) % 6;
}

Bytes lotusPicture() {
    Bytes f = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};
    // Coordinates are stored high byte first, unlike the little-endian fields of the other formats
    // built here: 3200 becomes 0x0C, 0x80.
    auto point = [&f](int x, int y) {
        f.push_back(uint8_t(x >> 8));
        f.push_back(uint8_t(x));
        f.push_back(uint8_t(y >> 8));
        f.push_back(uint8_t(y));
    };
    f.push_back(0xB0); // black
    f.push_back(0xA0);
    point(0, 0);
    f.push_back(0xA2);
    point(3200, 2311); // the diagonal from the bottom left
    f.push_back(0xA7);
    f.push_back(1);
    f.insert(f.end(), {'T', 'i', 't', 'l', 'e', 0}); // a text, not drawn
    f.push_back(0x30);
    // The count byte is one less than the number of points that follow, 2 for three.
    f.push_back(2); // a triangle: three points, closed back to the first
    point(400, 2000);
    point(1600, 2200);
    point(1000, 1200);
    f.push_back(0x60); // the end
    f.push_back(0xA2);
    point(3200, 0); // after the end: never drawn
    return f;
}

// Pictures of every kind drawn in a frame on the screen, each pinned by its golden image.
TEST_F(PictureDrawing, GifPlotsAndGraphsDrawInTheirFrames) {
    struct Case {
        const char* golden;
        const char* file;
        Bytes bytes;
        int scale; // percent; 0 fills the box
        int format;
    };
    // The text before IN must be skipped. Two pens draw the diagonals and a vertical line goes up
    // the middle to 7020,10169. After PR the moves are relative: the pen goes to 4020,8169 and
    // draws a rectangle 6000 wide and 2000 high that ends where it began.
    const std::string hpgl = "garbage before the start IN;SP1;PU0,0;PD14040,10169;SP2;PU0,10169;PD14040,0;"
                             "PA;PU7020,0;PD7020,10169;PR;PU-3000,-2000;PD6000,0,0,-2000,-6000,0,0,2000;";
    const Case cases[] = {
        {"picture_gif", "pattern.gif", makeSmallGif(40, 30, gifPattern, kGifColours), 100, kPicFormatGif},
        {"picture_hpgl", "lines.plt", Bytes(hpgl.begin(), hpgl.end()), 0, kPicFormatHpgl},
        {"picture_lotus", "graph.pic", lotusPicture(), 0, kPicFormatLotus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        freePicCache(&m_picture);
        // Clearing the format makes the later check prove that this draw identified the file, and
        // that the answer is not left from the previous case.
        m_picture.formatCode = kPicFormatNone;
        m_picture.hScale = m_picture.vScale = c.scale;
        g_graphics.current.fg = 0;
        g_graphics.current.bg = 15;
        m_ui->screen.clear(15);
        const std::string path = write(c.file, c.bytes);
        ASSERT_TRUE(draw(path, 720, 540));
        EXPECT_EQ(m_picture.formatCode, c.format);
        EXPECT_EQ(g_errorState.code, kErrNone);
        // The crop is the whole box: 720 by 540 units are 120 by 90 pixels, starting at pixel 10,
        // 10.
        EXPECT_TRUE(test::matchesGolden(m_ui->screen.image().crop(10, 10, 120, 90), c.golden, "tests/objects/golden"));
    }
}

// A GIF's renders are kept as every raster picture's are: drawn again at a kept size it is not
// decoded at all, and shows the same pixels as when it was.
TEST_F(PictureDrawing, AGifDrawnAgainAtAKeptSizeDecodesNothing) {
    const std::string path = write("pattern.gif", makeSmallGif(40, 30, gifPattern, kGifColours));
    m_picture.hScale = m_picture.vScale = 0; // fill the box: the box sets the size
    struct Step {
        int boxW;
        long decodes;
    } steps[] = {{120, 1}, {120, 1}, {180, 2}, {240, 3}, {120, 3}, {300, 4}, {180, 5}};
    // Both counters are followed because they must move together: each new render runs the GIF
    // decoder once and a kept one does not run it at all.
    const long rendersBefore = g_picCounters.decodeRuns;
    const long gifBefore = g_picCounters.gifDecodes;
    std::map<int, PixelImage> seen;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.boxW);
        m_ui->screen.clear(15);
        ASSERT_TRUE(draw(path, s.boxW, 120));
        EXPECT_EQ(g_picCounters.gifDecodes - gifBefore, s.decodes);
        EXPECT_EQ(g_picCounters.decodeRuns - rendersBefore, s.decodes);
        // The widest box, 300 units, ends at pixel 10 + 50 = 60 and all are 20 pixels high, so
        // this crop holds any of them with a margin that would show stray drawing.
        const PixelImage shown = m_ui->screen.image().crop(0, 0, 80, 40);
        // emplace() keeps the image already stored for a width, so later draws are compared with
        // the first. That covers 120 drawn from its kept render and also 180, which by its second
        // visit has been decoded anew.
        const auto [kept, first] = seen.emplace(s.boxW, shown);
        if (!first) {
            EXPECT_TRUE(kept->second.pixels == shown.pixels) << "the kept render shows what the decoded one did";
        }
    }
}

TEST_F(PictureDrawing, EveryKindIsMeasuredAndOnlyBlackAndWhiteRasterPassesTheProbe) {
    const std::string hpgl = "IN;PD100,100;";
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\nshowpage\n";
    // The six entries not given are zero and so black too. The GIF using this table has only black
    // and white pixels, yet the probe is expected to answer 0 for it.
    const uint8_t twoColours[8][3] = {{0, 0, 0}, {255, 255, 255}};
    struct Case {
        const char* file;
        Bytes bytes;
        int format;
        int width, height;
        int probe;
    };
    // The plot's size does not follow from what it draws: a single line to 100,100 still measures
    // 1404 by 1016. The EPS file takes its size from the bounding box comment.
    const Case cases[] = {
        {"colour.gif", makeSmallGif(7, 5, gifPattern, kGifColours), kPicFormatGif, 7, 5, 0},
        {"two.gif",
         makeSmallGif(
             9, 4, [](int x, int) { return x & 1; }, twoColours),
         kPicFormatGif, 9, 4, 0},
        {"plot.plt", Bytes(hpgl.begin(), hpgl.end()), kPicFormatHpgl, 1404, 1016, 0},
        {"graph.pic", lotusPicture(), kPicFormatLotus, 1633, 1183, 0},
        {"page.eps", Bytes(eps.begin(), eps.end()), kPicFormatEps, 612, 792, 0},
        {"pattern.mac.bmp", makeMonoBmp(9, 4, patternInk), kPicFormatBmp, 9, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = write(c.file, c.bytes);
        m_picture.formatCode = kPicFormatNone;
        int w = 0, h = 0;
        EXPECT_TRUE(renderPicture(&m_picture, path, &w, &h, true));
        EXPECT_EQ(m_picture.formatCode, c.format);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(probePictureFile(path), c.probe);
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
    // A GIF that ends after its image descriptor is identified but not drawn.
    Bytes cut = makeSmallGif(40, 30, gifPattern, kGifColours);
    // 13 bytes of header, 24 of colour table and 10 of image descriptor are kept, so the file
    // stops just before the code size and has no pixel data at all.
    cut.resize(13 + 24 + 10);
    const std::string path = write("bad.gif", cut);
    EXPECT_FALSE(draw(path));
    EXPECT_EQ(g_errorState.code, kErrBadPicture);
    setError(kErrNone);
}

} // namespace
} // namespace qel
