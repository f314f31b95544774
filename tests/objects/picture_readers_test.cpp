// The picture readers and row decoders against independent writers and decoders: one asymmetric
// pattern written as BMP, PCX, MacPaint, HGE and TIFF files by PIL, netpbm and tiffcp must decode
// to the pixels PIL (or netpbm) decodes from the same file. Hand-made files pin the edge cases.
#include "base/byte_order.h"
#include "objects/picture_bmp_pcx.h"
#include "objects/picture_formats.h"
#include "objects/picture_tiff.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, which readPpm turns into an empty image.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Three bytes a pixel, rows from the top down without padding, so both sides of a comparison have
// the same layout.
struct Rgb {
    int width = 0, height = 0;
    Bytes pixels;
};

Rgb readPpm(const std::string& path) {
    Bytes data = readFile(path);
    std::string text(data.begin(), data.end());
    std::istringstream in(text);
    std::string magic;
    int maxval = 0;
    Rgb image;
    in >> magic >> image.width >> image.height >> maxval;
    // After the number 255 the stream stands right behind its last digit; one white space byte
    // separates it from the pixels. Skipping more would lose pixels whose value happens to be that
    // of a space.
    std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
    // Anything but a binary PPM of 8 bits a sample gives an image of size 0, on which the size
    // checks of the caller fail.
    if (magic != "P6" || maxval != 255 || start > data.size())
        return {};
    image.pixels.assign(data.begin() + static_cast<long>(start), data.end());
    return image;
}

// Identifies and decodes a whole picture the way drawing does: LZW first into scratch bytes.
struct Decoded {
    // 0 means that no reader took the picture.
    int format = 0;
    PictureState state;
    bool complete = false; // every row came out of the data
    Rgb rgb;
};

Decoded decodePicture(PicInput& input, std::string_view name) {
    Decoded out;
    // The order is fixed: the reader fills the state, checkPictureState accepts its sizes, and
    // only then are buffers made from them. A picture refused by the check keeps its format but
    // has an rgb of height 0.
    out.format = identifyRasterPicture(input, name, out.state);
    if (out.format == 0 || !checkPictureState(out.state, input.size()))
        return out;
    const PictureState& st = out.state;
    Bytes scratch;
    // Lives outside the branch below because the row decoder goes on reading from it after the
    // branch has ended.
    PicInput scratchInput{std::span<const uint8_t>()};
    PicInput* rows = &input;
    // LZW strips are unpacked as a whole first, and the row decoder then reads the scratch bytes
    // in place of the file.
    if (st.method == kDecodeLzwFile) {
        decodeLzwToFile(input, st, [&](const uint8_t* p, std::size_t n) {
            scratch.insert(scratch.end(), p, p + n);
            return true;
        });
        // Made only after the last byte is in: scratch may move its storage while it grows.
        scratchInput = PicInput(scratch);
        rows = &scratchInput;
    }
    PictureRowDecoder decoder(*rows, st);
    Bytes row(st.rowBytes + 8);
    out.rgb.width = st.width;
    out.rgb.height = st.height;
    out.rgb.pixels.resize(std::size_t(st.width) * 3 * std::size_t(st.height));
    out.complete = true;
    for (int32_t y = 0; y < st.height; ++y) {
        // nextRow stands before the && so that it runs for the rows after a short one too; the
        // other way round the first failure would stop the decoding of the rest.
        out.complete = decoder.nextRow(row.data()) && out.complete;
        sourceRowToRgb(st, row.data(), &out.rgb.pixels[std::size_t(y) * 3 * std::size_t(st.width)]);
    }
    return out;
}

// The default name has no .mac in it, so the MacPaint reader is not tried unless a test asks for
// it by name.
Decoded decodeBytes(const Bytes& bytes, std::string_view name = "picture") {
    PicInput input(bytes);
    return decodePicture(input, name);
}

// Makes the samples anew for each test, in a directory of its own, and removes them afterwards.
class PictureSamples : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0 ||
            std::system("command -v tiffcp ppmtobmp ppmtopcx pbmtomacp macptopbm > /dev/null 2>&1") != 0)
            QEL_SKIP_WITHOUT_ORACLE("PIL, netpbm or tiffcp is not installed");
        m_dir = test::makePrivateDir("pictures");
        ASSERT_FALSE(m_dir.empty());
        // The script writes the samples and their expected pictures into the directory and prints
        // the sample names, one a line, which the shell collects in a file.
        std::string command = "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/tests/objects/picture_samples.py " +
                              m_dir + " > " + m_dir + "/names";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream names(m_dir + "/names");
        for (std::string name; std::getline(names, name);)
            m_names.push_back(name);
    }
    // Also runs when SetUp ended early, so the path can still be empty here.
    void TearDown() override { test::removePrivateDir(m_dir); }

    std::string m_dir;
    std::vector<std::string> m_names;
};

// HGE counts as PCX because it is tried after the PCX reader and reported with that format. Any
// other ending is taken for TIFF, so a sample of a new kind needs a line here.
int expectedFormat(const std::string& name) {
    if (name.ends_with(".bmp"))
        return kPicFormatBmp;
    if (name.ends_with(".pcx") || name.ends_with(".hge"))
        return kPicFormatPcx;
    if (name.ends_with(".mac"))
        return kPicFormatMacPaint;
    return kPicFormatTiff;
}

TEST_F(PictureSamples, DecodedRowsEqualTheIndependentDecoders) {
    // Without this a script that printed no names would let the loop pass without testing
    // anything.
    ASSERT_GT(m_names.size(), 40u);
    for (const std::string& name : m_names) {
        SCOPED_TRACE(name);
        std::string path = m_dir + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        PicInput input(fd, 25600);
        Decoded got = decodePicture(input, name);
        // Closed only now, since the rows are read through the descriptor up to the last one.
        close(fd);
        EXPECT_EQ(got.format, expectedFormat(name));
        EXPECT_TRUE(got.complete);
        Rgb want = readPpm(path + ".expect.ppm");
        ASSERT_EQ(got.rgb.width, want.width);
        ASSERT_EQ(got.rgb.height, want.height);
        // Compared whole first, so that a mismatch gives one message and not one for each byte.
        if (got.rgb.pixels != want.pixels) {
            std::size_t i = 0;
            while (got.rgb.pixels[i] == want.pixels[i])
                ++i;
            // i counts bytes: with a width of 10, byte 37 belongs to pixel 12, which is column 2
            // of row 1.
            ADD_FAILURE() << "first difference at pixel (" << i / 3 % std::size_t(want.width) << ", "
                          << i / 3 / std::size_t(want.width) << ")";
        }
    }
}

// Every cut of every sample is refused or decoded with short rows: never read past the data.
TEST_F(PictureSamples, TruncatedFilesAreRefusedOrCutShort) {
    for (const std::string& name : m_names) {
        if (name.starts_with("wide"))
            continue;
        SCOPED_TRACE(name);
        Bytes whole = readFile(m_dir + "/" + name);
        // Spreads about 97 cuts over a file: 9700 bytes are cut at 0, 100, 200 and so on, while a
        // file shorter than 194 bytes is cut at each byte. The first cut is an empty file, and the
        // whole file is not among them.
        std::size_t step = std::max<std::size_t>(1, whole.size() / 97);
        for (std::size_t cut = 0; cut < whole.size(); cut += step) {
            Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
            Decoded got = decodeBytes(part, name);
            // Whether the rows are complete is left open, since a cut file may lose some of them;
            // the picture must still have its full size in memory.
            if (got.format != 0 && got.rgb.height > 0) {
                EXPECT_EQ(got.rgb.pixels.size(), std::size_t(got.rgb.width) * 3 * std::size_t(got.rgb.height));
            }
        }
    }
}

// ---- BMP edge cases, on files made here ----

Bytes makeBmp(uint16_t bits, int32_t width, int32_t height, uint32_t dataOffset, uint32_t compression = 0) {
    // 14 bytes of file header and 40 of picture header. The fields not set below stay 0.
    Bytes f(54);
    f[0] = 'B';
    f[1] = 'M';
    storeLe32(&f[10], dataOffset);
    storeLe32(&f[14], 40);
    // A negative size is stored in two's complement, which is how a BMP says that its rows run
    // from the top down.
    storeLe32(&f[18], static_cast<uint32_t>(width));
    storeLe32(&f[22], static_cast<uint32_t>(height));
    storeLe16(&f[26], 1);
    storeLe16(&f[28], bits);
    storeLe32(&f[30], compression);
    // Only entries that fit whole before the data are written, so an offset of 62 gives two and an
    // offset of 54 none.
    for (uint32_t i = 0; 54 + 4 * i + 3 < dataOffset; ++i) // palette entry i: blue i, green 2i, red 3i
        f.insert(f.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0});
    // Fills up to the data offset, or cuts into the headers if the offset is below 54, as one of
    // the refused cases wants.
    f.resize(dataOffset);
    // BMP rows are padded to 4 bytes: 9 pixels of 8 bits take 12 bytes, 9 pixels of 1 bit take 4.
    std::size_t rowBytes = (std::size_t(bits) * std::size_t(std::abs(width)) + 31) / 32 * 4;
    f.resize(f.size() + rowBytes * std::size_t(std::abs(height)), 0x5A);
    storeLe32(&f[2], static_cast<uint32_t>(f.size()));
    return f;
}

TEST(BmpHeader, PaletteLengthFollowsTheDataOffset) {
    struct Case {
        uint16_t bits;
        uint32_t offset;
        // The offsets are 54 plus 4 bytes an entry: 54 + 1024, 54 + 64 and 54 + 8.
        int entries;
    } cases[] = {{8, 1078, 256}, {4, 118, 16}, {1, 62, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes f = makeBmp(c.bits, 9, 3, c.offset);
        PicInput input(f);
        PictureState st;
        resetPictureState(st);
        ASSERT_TRUE(readBmpHeader(input, st));
        EXPECT_EQ(st.dataPos, c.offset);
        EXPECT_EQ(st.method, kDecodeBottomUp);
        int last = c.entries - 1;
        // The file has blue first and the palette red first. For the last of 256 entries red is 3
        // * 255 = 765, which is 253 in a byte.
        EXPECT_EQ(st.palette[3 * last], uint8_t(3 * last)); // red from the fourth byte's neighbour
        EXPECT_EQ(st.palette[3 * last + 2], uint8_t(last));
        if (c.entries < 256) { // entries past the file's palette keep the grey ramp
            EXPECT_EQ(st.palette[3 * c.entries], c.entries);
        }
        EXPECT_TRUE(checkPictureState(st, f.size()));
    }
}

// Here the reader itself says no; the sizes it lets pass are the matter of the next test.
TEST(BmpHeader, RefusedHeaders) {
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"run-length compression", makeBmp(8, 9, 3, 1078, 1)},
        {"data offset below the headers", makeBmp(8, 9, 3, 40)},
        {"more than 256 palette entries", makeBmp(8, 9, 3, 54 + 4 * 257)},
        {"16 bits a pixel", makeBmp(16, 9, 3, 54)},
        {"short header", Bytes{'B', 'M', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicInput input(c.file);
        PictureState st;
        resetPictureState(st);
        EXPECT_FALSE(readBmpHeader(input, st));
    }
}

// The reader takes these headers as they are and checkPictureState refuses them, so a caller must
// not use the sizes before that second check.
TEST(BmpHeader, SizesThatCannotBeDrawnAreRefusedAfterReading) {
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"negative height (rows top-down)", makeBmp(24, 5, -4, 54)},
        {"zero width", makeBmp(24, 0, 4, 54)},
        {"rows past the end of the file",
         [] {
             // 5 pixels of 24 bits take 16 bytes a row, so 4 rows end at 54 + 64 = 118. The file
             // has 117 bytes.
             Bytes f = makeBmp(24, 5, 4, 54);
             f.resize(f.size() - 1);
             return f;
         }()},
        {"huge width", makeBmp(1, 1 << 30, 1, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicInput input(c.file);
        PictureState st;
        resetPictureState(st);
        ASSERT_TRUE(readBmpHeader(input, st));
        EXPECT_FALSE(checkPictureState(st, c.file.size()));
    }
}

TEST(BmpRows, AOnePixelWideBitmapKeepsItsOneColumn) {
    Bytes f = makeBmp(1, 1, 3, 62);
    // rows bottom-up: the bottom row's pixel is 1, the others 0
    f[62] = 0x80;
    f[66] = 0x00;
    f[70] = 0x00;
    Decoded got = decodeBytes(f);
    ASSERT_EQ(got.format, kPicFormatBmp);
    ASSERT_EQ(got.rgb.height, 3);
    EXPECT_EQ(got.rgb.pixels[0], 0);     // palette 0 = (0, 0, 0)
    EXPECT_EQ(got.rgb.pixels[3 * 2], 3); // palette 1 = (3, 2, 1)
}

// ---- PCX ----

Bytes makePcx(uint8_t version, uint8_t bits, uint8_t planes, uint16_t xMin, uint16_t width, uint16_t height) {
    // The PCX header is 128 bytes long and the rows start right after it.
    Bytes f(128);
    f[0] = 0x0A;
    f[1] = version;
    f[2] = 1;
    f[3] = bits;
    storeLe16(&f[4], xMin);
    // The file stores the last column and row, not the size, hence the - 1.
    storeLe16(&f[8], static_cast<uint16_t>(xMin + width - 1));
    storeLe16(&f[10], static_cast<uint16_t>(height - 1));
    f[65] = planes;
    // Bytes in a row of one plane: the width itself at 8 bits, one bit a pixel rounded up to whole
    // bytes otherwise.
    storeLe16(&f[66], static_cast<uint16_t>(bits == 8 ? width : (width + 7) / 8));
    return f;
}

TEST(PcxHeader, RefusedHeaders) {
    // 128 bytes of header, 4 * 2 pixels and 769 bytes for the marker and 256 colours. The two
    // files differ in the marker byte alone, 769 bytes from the end.
    Bytes noMarker = makePcx(5, 8, 1, 0, 4, 2);
    noMarker.resize(noMarker.size() + 8 + 769, 0); // rows, then a palette without its marker 12
    Bytes withMarker = noMarker;
    withMarker[withMarker.size() - 769] = 12;
    struct Case {
        const char* what;
        Bytes file;
        bool taken;
    } cases[] = {
        {"x min 10", makePcx(5, 1, 1, 10, 16, 2), false},
        {"8-bit without the palette marker", noMarker, false},
        {"8-bit with the palette marker", withMarker, true},
        {"2 planes of 8 bits", makePcx(5, 8, 2, 0, 4, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicInput input(c.file);
        PictureState st;
        resetPictureState(st);
        EXPECT_EQ(readPcxHeader(input, st), c.taken);
    }
}

// A byte with both top bits set is a run whose length is in its low six bits: 0xC5 repeats the
// next byte 5 times. Other bytes stand for themselves. A run of 0 still uses up its value byte,
// and a run of 9 in a row of 3 stops after 3.
TEST(PcxRows, RunBytesRepeatAndStopAtTheRowEnd) {
    struct Case {
        Bytes code;
        std::size_t rowBytes;
        Bytes row;
        bool whole;
    } cases[] = {
        {{0xC5, 0x00}, 5, {0, 0, 0, 0, 0}, true},
        {{0x12, 0xC2, 0x34, 0x56}, 4, {0x12, 0x34, 0x34, 0x56}, true},
        {{0xC1, 0xC7}, 1, {0xC7}, true},                   // a run is the way to store a byte with both top bits set
        {{0xC9, 0x77, 0x01}, 3, {0x77, 0x77, 0x77}, true}, // cut at the row's end
        {{0xC0, 0x11, 0x22}, 1, {0x22}, true},             // a run of 0
        {{0x11, 0xC3}, 3, {0x11, 0, 0}, false},            // the data ends in a run
    };
    for (const Case& c : cases) {
        PicInput input(c.code);
        // Cleared first, so the bytes that the data does not reach show as 0 in the expected row.
        Bytes row(c.rowBytes, 0);
        EXPECT_EQ(decodePcxRow(input, row.data(), row.size()), c.whole);
        EXPECT_EQ(row, c.row);
    }
}

TEST(HgeHeader, ARefusedPcxIsTriedAsHge) {
    Bytes f(128);
    std::memcpy(f.data(), "HGE image file", 14);
    // A width of 12 and a height of 2: rows are rounded up to 2 bytes and start at byte 128. In
    // 0xF0 the first four pixels are set, so pixel 4 is the first white one.
    storeLe16(&f[60], 12);
    storeLe16(&f[62], 2);
    f.insert(f.end(), {0xF0, 0x10, 0x0F, 0x00});
    Decoded got = decodeBytes(f);
    ASSERT_EQ(got.format, kPicFormatPcx);
    EXPECT_EQ(got.state.rowBytes, 2u);
    EXPECT_TRUE(got.complete);
    EXPECT_EQ(got.rgb.pixels[0], 0);       // 1 bits are black
    EXPECT_EQ(got.rgb.pixels[3 * 4], 255); // 0 bits white
}

TEST(MacPaintHeader, OnlyNamesWithMacAreTriedAndOthersFallThrough) {
    // 640 bytes come before the rows. Each of the 720 rows is 72 bytes, 576 pixels, and is packed
    // into one run of 2 bytes.
    Bytes mac(640 + 720 * 2, 0);
    for (std::size_t i = 640; i + 1 < mac.size(); i += 2) {
        // The count is 257 - 0xB9 = 72.
        mac[i] = 0xB9; // 72 copies of the next byte
        mac[i + 1] = 0xFF;
    }
    EXPECT_EQ(decodeBytes(mac, "x.mac").format, kPicFormatMacPaint);
    EXPECT_EQ(decodeBytes(mac, "x.pic").format, 0);
    Decoded black = decodeBytes(mac, "x.mac");
    EXPECT_TRUE(black.complete);
    // The last pixel of the last row, which is black only if all the runs before it were counted
    // right.
    EXPECT_EQ(black.rgb.pixels[3 * (575 + 576 * 719)], 0);
    // A file named .mac that is a BMP is still found by the other readers.
    EXPECT_EQ(decodeBytes(makeBmp(24, 2, 2, 54), "x.mac").format, kPicFormatBmp);
}

// ---- TIFF ----

struct TiffTag {
    // One entry of the directory. The value field holds the value itself where it fits and
    // otherwise its offset from the start of the file.
    uint16_t tag, type;
    uint32_t count, value;
};

// A TIFF with the given directory, followed by `tail` (extra values and data) at offset 8 + the
// directory's size.
Bytes makeTiff(bool big, const std::vector<TiffTag>& tags, const Bytes& tail = {}) {
    Bytes f;
    // The byte order covers the directory and its header only; a caller has to write the 16-bit
    // values in the tail in the order it asks for.
    auto u16 = [&](uint16_t v) { big ? appendBe16(f, v) : appendLe16(f, v); };
    auto u32 = [&](uint32_t v) { big ? appendBe32(f, v) : appendLe32(f, v); };
    f.push_back(big ? 'M' : 'I');
    f.push_back(big ? 'M' : 'I');
    u16(42);
    u32(8);
    u16(static_cast<uint16_t>(tags.size()));
    for (const TiffTag& t : tags) {
        u16(t.tag);
        u16(t.type);
        u32(t.count);
        // A single 16-bit value sits in the first two bytes of the field of four. In big-endian
        // order a 4 written as 32 bits would be 00 00 00 04 and read back as 0.
        if (t.type == 3 && t.count == 1) {
            u16(static_cast<uint16_t>(t.value));
            u16(0);
        } else {
            u32(t.value);
        }
    }
    // No further directory follows.
    u32(0);
    f.insert(f.end(), tail.begin(), tail.end());
    return f;
}

// 8 bytes of header, 2 for the count, 12 an entry and 4 for the next directory: 6 entries put the
// tail at 86. The number must be that of the finished list, or the offsets miss their data.
uint32_t tailAt(std::size_t tags) {
    return static_cast<uint32_t>(8 + 2 + 12 * tags + 4);
}

// A grey picture of 4 by 2 pixels in one uncompressed strip. Tests reach into it by position,
// entry 3 for Compression and 4 for the photometric value, so the order must stay; the tests add
// their entries at the end, where the tags still ascend.
std::vector<TiffTag> greyTags(uint32_t data, uint16_t bits = 8) {
    return {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, bits}, {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, data}};
}

TEST(TiffHeader, BothByteOrdersReadAlike) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Bytes f = makeTiff(big, greyTags(tailAt(6)), {0, 85, 170, 255, 10, 20, 30, 40});
        Decoded got = decodeBytes(f);
        ASSERT_EQ(got.format, kPicFormatTiff);
        EXPECT_EQ(got.state.width, 4);
        EXPECT_EQ(got.state.height, 2);
        EXPECT_EQ(got.state.format, kPicGrey256);
        EXPECT_TRUE(got.complete);
        EXPECT_EQ(got.rgb.pixels[3 * 1], 85);
        EXPECT_EQ(got.rgb.pixels[3 * 7], 40);
    }
}

TEST(TiffHeader, RefusedDirectories) {
    // Built for the 5 entries left after the erase, so the strip offset is right and the missing
    // Compression is all that differs.
    std::vector<TiffTag> noCompression = greyTags(tailAt(5));
    noCompression.erase(noCompression.begin() + 3);
    std::vector<TiffTag> shortCurve = greyTags(tailAt(7));
    shortCurve.push_back({291, 3, 128, tailAt(7)});
    std::vector<TiffTag> jpeg = greyTags(tailAt(6));
    jpeg[3].value = 7;
    std::vector<TiffTag> cmyk = greyTags(tailAt(6));
    cmyk[4].value = 5;
    std::vector<TiffTag> mhGrey = greyTags(tailAt(6));
    mhGrey[3].value = 2;
    struct Case {
        const char* what;
        std::vector<TiffTag> tags;
    } cases[] = {
        {"BitsPerSample 4", greyTags(tailAt(6), 4)},
        {"no Compression", noCompression},
        {"a grey curve of 128 values", shortCurve},
        {"JPEG compression", jpeg},
        {"separated photometric", cmyk},
        {"modified Huffman on grey", mhGrey},
        {"no StripOffsets", {{256, 3, 1, 4}, {257, 3, 1, 2}, {259, 3, 1, 1}, {262, 3, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 512 bytes of data are more than the 8 pixels or the short curve need, so no case is
        // refused for want of data.
        Bytes f = makeTiff(false, c.tags, Bytes(512, 7));
        PicInput input(f);
        PictureState st;
        resetPictureState(st);
        EXPECT_EQ(readTiffHeader(input, st), 0u);
    }
}

TEST(TiffHeader, PaletteWithoutColourMapKeepsThePresetPalette) {
    std::vector<TiffTag> tags = greyTags(tailAt(6));
    // Photometric 3 makes the pixels palette indices, here without a map in the file.
    tags[4].value = 3;
    Bytes f = makeTiff(false, tags, {0, 1, 9, 63, 64, 2, 4, 8});
    Decoded got = decodeBytes(f);
    ASSERT_EQ(got.format, kPicFormatTiff);
    // The colours of the indices 0, 1, 9, 63, 64, 2, 4 and 8: 1 is (0, 0, 168), 63 is (252, 252,
    // 252) and 64 is black.
    const Bytes want = {0, 0, 0, 0, 0, 168, 0, 0, 252, 252, 252, 252, 0, 0, 0, 0, 168, 0, 168, 0, 0, 0, 0, 84};
    EXPECT_EQ(got.rgb.pixels, want);
}

TEST(TiffHeader, ColourMapIsTakenOnlyFromItsOwnTag) {
    // 768 16-bit values: reds, then greens, then blues; entry 1 is (0x12, 0x34, 0x56).
    Bytes map(768 * 2, 0);
    // The high byte of a 16-bit value becomes the colour, so 0x1200 gives 0x12.
    storeLe16(&map[2 * 1], 0x1200);
    storeLe16(&map[2 * (256 + 1)], 0x3400);
    storeLe16(&map[2 * (512 + 1)], 0x5600);
    // Both tags carry the same type, count and values, so nothing but the tag number can decide.
    // Only 320 is the colour map.
    for (uint16_t tag : {uint16_t(301), uint16_t(320)}) {
        SCOPED_TRACE(tag);
        // The map comes first in the tail and the pixels follow after its 1536 bytes.
        std::vector<TiffTag> tags = greyTags(tailAt(7) + 768 * 2);
        tags[4].value = 3;
        tags.push_back({tag, 3, 768, tailAt(7)});
        Bytes tail = map;
        tail.insert(tail.end(), {1, 1, 1, 1, 1, 1, 1, 1});
        Decoded got = decodeBytes(makeTiff(false, tags, tail));
        ASSERT_EQ(got.format, kPicFormatTiff);
        const Bytes mapped = {0x12, 0x34, 0x56};
        const Bytes preset = {0, 0, 168};
        EXPECT_EQ(Bytes(got.rgb.pixels.begin(), got.rgb.pixels.begin() + 3), tag == 320 ? mapped : preset);
    }
}

TEST(TiffHeader, GreyResponseCurveGivesDensities) {
    // Unit 3 (thousandths): density 0 is white, 2.000 black, 1.000 half way.
    Bytes curve(512, 0);
    storeLe16(&curve[2 * 1], 2000);
    storeLe16(&curve[2 * 2], 1000);
    // The curve takes 256 values of 2 bytes, so the pixels start 512 bytes into the tail.
    std::vector<TiffTag> tags = greyTags(tailAt(8) + 512);
    tags.push_back({290, 3, 1, 3});
    tags.push_back({291, 3, 256, tailAt(8)});
    Bytes tail = curve;
    tail.insert(tail.end(), {0, 1, 2, 0, 0, 0, 0, 0});
    Decoded got = decodeBytes(makeTiff(false, tags, tail));
    ASSERT_EQ(got.format, kPicFormatTiff);
    EXPECT_EQ(got.rgb.pixels[0], 255);
    EXPECT_EQ(got.rgb.pixels[3], 0);
    // Half of 255 is 127.5, and the fraction is cut.
    EXPECT_EQ(got.rgb.pixels[6], 127);
}

TEST(TiffHeader, StripOffsetsAsShortValuesAndOnlySixteenKept) {
    // 20 strips of one row, SHORT offsets, the rows in reverse order in the file.
    const uint32_t rows = 20;
    // With 7 entries the offsets start at 98 and, being 2 * 20 bytes, put the pixel data at 138.
    const uint32_t offsets = tailAt(7);
    Bytes tail;
    uint32_t data = offsets + 2 * rows;
    for (uint32_t i = 0; i < rows; ++i)
        appendLe16(tail, static_cast<uint16_t>(data + 4 * (rows - 1 - i)));
    // The strip at place i of the file is filled with 19 - i, so strip n, stored from the end,
    // holds the value n.
    for (uint32_t i = 0; i < rows; ++i)
        tail.insert(tail.end(), 4, static_cast<uint8_t>(rows - 1 - i));
    std::vector<TiffTag> tags = {{256, 3, 1, 4}, {257, 3, 1, rows},       {258, 3, 1, 8}, {259, 3, 1, 1},
                                 {262, 3, 1, 1}, {273, 3, rows, offsets}, {278, 3, 1, 1}};
    Bytes f = makeTiff(false, tags, tail);
    PicInput input(f);
    PictureState st;
    resetPictureState(st);
    ASSERT_EQ(readTiffHeader(input, st), 4u);
    // The count keeps the number in the file while the list stops at 16. The first strip lies
    // last, at 138 + 4 * 19 = 214, and the sixteenth at 138 + 4 * 4 = 154.
    EXPECT_EQ(st.stripCount, 20);
    ASSERT_EQ(st.strips.size(), 16u);
    EXPECT_EQ(st.dataPos, data + 4 * (rows - 1));
    EXPECT_EQ(st.strips[15], data + 4 * (rows - 16));
}

// The result is 1 for a whole row, -1 for an end of line and 0 when the data runs out. In the
// third case 000111 is 1 white and 011 is 4 black, of which 3 fit into a width of 4: 0111, or
// 0x70. The last case keeps the pixels decoded before the data ended.
TEST(G3Rows, EndOfLineAndBadCodes) {
    struct Case {
        const char* what;
        Bytes code;
        int32_t width;
        int result;
        Bytes row;
    } cases[] = {
        // white 2 (0111), black 3 (10), white 3 (1000): 0111 10 10 00 + pad
        {"white, black, white", {0x7A, 0x00}, 8, 1, {0x38}},
        {"end of line", {0x00, 0x10}, 8, -1, {0x00}},
        {"a black run longer than the row is cut", {0x1D, 0x80}, 4, 1, {0x70}},
        {"data ends", {0x7A}, 16, 0, {0x38, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicInput input(c.code);
        Bytes row(c.row.size(), 0);
        EXPECT_EQ(decodeG3Row(input, row.data(), c.width), c.result);
        EXPECT_EQ(row, c.row);
    }
}

// Header 0xFE is -2 and repeats the next byte 3 times, 0x01 copies 2 bytes and 0x80 does nothing.
// 0xFC would repeat 5 times but is cut at the row's 2 bytes. 0x03 asks for 4 bytes where 2 are
// left, so the row is not whole.
TEST(PackBitsRows, RunsLiteralsAndTheNoOpHeader) {
    struct Case {
        Bytes code;
        std::size_t rowBytes;
        Bytes row;
        bool whole;
    } cases[] = {
        {{0xFE, 0xAA, 0x01, 0x11, 0x22}, 5, {0xAA, 0xAA, 0xAA, 0x11, 0x22}, true},
        {{0x80, 0x00, 0x33}, 1, {0x33}, true},
        {{0xFC, 0x44}, 2, {0x44, 0x44}, true},
        {{0x03, 0x01, 0x02}, 4, {0x01, 0x02, 0, 0}, false},
    };
    for (const Case& c : cases) {
        PicInput input(c.code);
        Bytes row(c.rowBytes, 0);
        EXPECT_EQ(decodePackBitsRow(input, row.data(), row.size()), c.whole);
        EXPECT_EQ(row, c.row);
    }
}

TEST(LzwStrips, OutputStopsAtThePictureSize) {
    // Codes 9 bits wide: 65 'A', then 258 ("AA"), 259 ("AAA") ... grow a long run from few bytes.
    Bytes code;
    uint32_t buffer = 0;
    int bits = 0;
    // Packs from the highest bit down, the opposite of GIF. Bits already written drop out at the
    // top of the buffer, since `bits` counts only those still waiting.
    auto put = [&](int value, int width) {
        buffer = buffer << width | uint32_t(value);
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            code.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    };
    put(256, 9);
    put(65, 9);
    // Each code is used just before the table has it and so means the last string plus its first
    // letter: code c stands for c - 256 letters. The 30 bytes of the picture are passed inside
    // code 264, while the codes go on to 946 letters.
    for (int c = 258; c < 300; ++c)
        put(c, 9);
    put(257, 9);
    // Pushes out the last bits of the end code, which do not fill a byte.
    put(0, 8);
    PictureState st;
    resetPictureState(st);
    // The state is set by hand in place of a header: one strip at offset 0 and 3 rows of 10 bytes,
    // which is where the output must stop.
    st.width = 10;
    st.height = 3;
    st.rowBytes = 10;
    st.strips = {0};
    Bytes out;
    PicInput input(code);
    EXPECT_TRUE(decodeLzwToFile(input, st, [&](const uint8_t* p, std::size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    }));
    EXPECT_EQ(out, Bytes(30, 'A'));
}

} // namespace
} // namespace qel
