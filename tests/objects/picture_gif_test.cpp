// The GIF reader and decoder: files written by netpbm and PIL decode to PIL's first frame, and
// hand-made files (coded here with root codes only) pin the interlace order, the end of the data,
// block errors, colour tables and the size cap.
#include "objects/picture_gif.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qel {
namespace {

// A python that has PIL: the first of python3 on the path and the system's own.
std::string pythonWithPil() {
    // The exit status of the import decides and its output is thrown away. If neither python can
    // import PIL the result is empty, which the caller takes as the sign to skip.
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0)
            return python;
    return {};
}

// Goes from char to uint8_t, so bytes from 0x80 up come out as 128 to 255 and not as negative
// numbers.
std::vector<uint8_t> bytesOf(const std::string& path) {
    const std::string text = test::readFile(path);
    return {text.begin(), text.end()};
}

// Codes the pixels with root codes only, the way the decoder counts code widths: after each code
// but the first the next free code grows, and the width with it, up to 12 bits. With clearEvery a
// clear code starts a new table after that many pixels; without, the table fills and the codes go
// on at 12 bits.
std::vector<uint8_t> lzwRootCodes(const std::vector<uint8_t>& pixels, int minSize, std::size_t clearEvery,
                                  bool endCode = true) {
    // The clear code is the first value above the pixels, the end code follows it, and new table
    // entries start after both: with minSize 8 these are 256, 257 and 258, and the codes start 9
    // bits wide.
    const int clear = 1 << minSize;
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    int width = minSize + 1;
    int freeCode = clear + 2;
    // The first code after a clear has no code before it to be joined with, so the decoder adds no
    // table entry for it and the free code must not grow here either.
    bool fresh = true;
    // Packs the codes from the lowest bit up, as GIF does. At most 7 bits wait from the code
    // before, so with 12 new ones the 32-bit store cannot overflow.
    auto put = [&](int code) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(clear);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The clear code still goes out at the old width, because the decoder narrows its codes
        // only after it has read it. Resetting the width first would shift the rest of the stream.
        if (clearEvery && i > 0 && i % clearEvery == 0) {
            put(clear);
            width = minSize + 1;
            freeCode = clear + 2;
            fresh = true;
        }
        put(pixels[i]);
        // With minSize 8 pixel k after a clear brings the free code to 258 + k, so it reaches 512
        // at k = 254: 255 pixels take 9 bits and the next one takes 10. At 4096 the table is full,
        // and both the count and the width stay where they are.
        if (!fresh && freeCode < 4096 && ++freeCode == 1 << width && width < 12)
            ++width;
        fresh = false;
    }
    if (endCode)
        put(clear + 1);
    // The last byte is filled up with zero bits at its high end.
    if (count > 0)
        out.push_back(static_cast<uint8_t>(bits));
    return out;
}

// Describes a small GIF for makeGif. The size goes into both the screen and the image descriptor,
// so the image covers the whole screen.
struct HandGif {
    int width = 4;
    int height = 3;
    bool interlaced = false;
    std::vector<uint8_t> globalTable; // RGB bytes; its entry count must be a power of two
    std::vector<uint8_t> localTable;
    // May hold fewer than width * height values; makeGif codes just what is here, which gives
    // files whose data ends early.
    std::vector<uint8_t> pixels;
    std::string before; // raw bytes between the screen descriptor and the image
    std::string after;  // raw bytes between the image and the trailer
    // With 200 pixels to a table the free code gets no further than 457, so the codes stay 9 bits
    // wide. 0 means no clear code but the first.
    std::size_t clearEvery = 200;
};

// A GIF gives a table's length as n for 2^(n+1) entries of 3 bytes, which is 6 << n bytes: 6 bytes
// give 0, 12 give 1 and 768 give 7. A length in between is rounded up, and the file would then
// promise more bytes than makeGif writes.
uint8_t tableBits(std::size_t bytes) {
    uint8_t n = 0;
    while ((std::size_t{6} << n) < bytes)
        ++n;
    return n;
}

std::vector<uint8_t> makeGif(const HandGif& g) {
    std::string file = "GIF89a";
    // GIF stores its 16-bit numbers with the low byte first.
    auto put16 = [&file](int v) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>(v >> 8 & 0xFF);
    };
    put16(g.width);
    put16(g.height);
    // The top bit says that a table follows and the low three bits give its size, so 256 entries
    // come out as 0x87. An empty table leaves the byte 0 and writes nothing below.
    file += static_cast<char>(g.globalTable.empty() ? 0 : 0x80 | tableBits(g.globalTable.size()));
    file += '\0';
    file += '\0';
    file.append(g.globalTable.begin(), g.globalTable.end());
    file += g.before;
    file += ',';
    put16(0);
    put16(0);
    put16(g.width);
    put16(g.height);
    // The image's flags keep the table bits where the screen has them; 0x40 marks the rows as
    // interlaced.
    file += static_cast<char>((g.localTable.empty() ? 0 : 0x80 | tableBits(g.localTable.size())) |
                              (g.interlaced ? 0x40 : 0));
    file.append(g.localTable.begin(), g.localTable.end());
    // The code size in front of the data must agree with the 8 handed to lzwRootCodes below, or
    // the decoder would read codes of another width.
    file += '\x08';
    const std::vector<uint8_t> codes = lzwRootCodes(g.pixels, 8, g.clearEvery);
    // The length of a block is one byte, so the codes are split into blocks of at most 255 bytes.
    // A code may run across two blocks.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        file += static_cast<char>(n);
        file.append(codes.begin() + static_cast<std::ptrdiff_t>(at),
                    codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // A block of length 0 ends the data; without it the bytes of `after` or the trailer would be
    // read as a block length.
    file += '\0';
    file += g.after;
    file += ';';
    return {file.begin(), file.end()};
}

// Neighbouring values differ, so a lost or doubled pixel shows at once.
std::vector<uint8_t> sequence(std::size_t n) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 % 251);
    return v;
}

TEST(GifDecoder, FilesOfNetpbmAndPilDecodeToPilsFirstFrame) {
    const std::string python = pythonWithPil();
    if (python.empty() || std::system("pamtogif -version >/dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("PIL (package python3-pil) or netpbm (pamtogif) is not installed");
    test::PrivateDir dir("gif");
    ASSERT_TRUE(dir.made());
    // The script leaves the GIF samples and the .rgb files they are compared with in the private
    // directory.
    ASSERT_EQ(std::system((python + " " + QEL_SOURCE_DIR + "/tests/objects/gif_samples.py " + dir.path()).c_str()), 0);
    // PIL drops the whole image of a cut-off file, so the cut file is held against the whole one:
    // the pixels up to where its data ends, 0 from there on, and a good part of the picture there.
    struct Sample {
        const char* name;
        const char* reference;
        bool cut;
    };
    // The truncated file has no reference of its own and is held against the picture of pam.
    for (const Sample& sample : {Sample{"pam", "pam", false},
                                 {"pam_interlace", "pam_interlace", false},
                                 {"pil_anim", "pil_anim", false},
                                 {"pil_two", "pil_two", false},
                                 {"pil_big", "pil_big", false},
                                 {"local_only", "local_only", false},
                                 {"truncated", "pam", true}}) {
        SCOPED_TRACE(sample.name);
        GifImage image;
        std::string messages;
        ASSERT_TRUE(decodeGif(bytesOf(dir.file(std::string(sample.name) + ".gif")), image, messages)) << messages;
        const std::string reference = test::readFile(dir.file(std::string(sample.reference) + ".rgb"));
        // A reference starts with a text line that gives width and height; the raw RGB bytes begin
        // right after its newline.
        std::istringstream head(reference);
        int width = 0, height = 0;
        head >> width >> height;
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        const std::size_t start = reference.find('\n') + 1;
        ASSERT_EQ(reference.size() - start, image.pixels.size() * 3);
        // Compares colours through the palette and not the indices, since the reference holds RGB
        // only.
        auto same = [&](std::size_t i) {
            return std::equal(image.palette.begin() + static_cast<std::ptrdiff_t>(3 * image.pixels[i]),
                              image.palette.begin() + static_cast<std::ptrdiff_t>(3 * image.pixels[i] + 3),
                              reference.begin() + static_cast<std::ptrdiff_t>(start + 3 * i),
                              [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
        };
        // Counts the matching pixels from the start. A whole file must match to its end; for the
        // cut one this finds the place where its data stops.
        std::size_t good = 0;
        while (good < image.pixels.size() && same(good))
            ++good;
        if (!sample.cut) {
            EXPECT_EQ(good, image.pixels.size());
            continue;
        }
        EXPECT_GT(good, image.pixels.size() / 3); // early codes carry fewer pixels each
        EXPECT_LT(good, image.pixels.size());
        EXPECT_TRUE(std::all_of(image.pixels.begin() + static_cast<std::ptrdiff_t>(good), image.pixels.end(),
                                [](uint8_t p) { return p == 0; }));
    }
    // The comparison of colours above does not see index numbers, so this pins that the two-colour
    // file uses no index above 1.
    GifImage two;
    std::string messages;
    ASSERT_TRUE(decodeGif(bytesOf(dir.file("pil_two.gif")), two, messages));
    EXPECT_EQ(*std::max_element(two.pixels.begin(), two.pixels.end()), 1);
}

TEST(GifDecoder, InterlacedRowsArriveInFourPasses) {
    HandGif g;
    // With a width of 1 a pixel is a row, and pixel n is the n-th row to arrive. Rows 0, 8, 4, 2
    // and 6 come first, so row 1 receives the value 5.
    g.width = 1;
    g.height = 10;
    g.interlaced = true;
    g.globalTable.assign(768, 0);
    g.pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GifImage image;
    std::string messages;
    ASSERT_TRUE(decodeGif(makeGif(g), image, messages));
    // Rows in the order they arrive: 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));
}

TEST(GifDecoder, CodesAndEndsOfTheData) {
    struct Case {
        const char* name;
        int width, height;
        bool interlaced;
        std::size_t clearEvery;
        std::size_t keep; // pixels the data codes; the rest must come out 0
    };
    // 333 pixels at a width of 30 are 11 whole rows and 3 pixels. Interlaced at a height of 20,
    // the first three passes take 10 rows, the eleventh is row 1, and the 3 odd pixels land in row
    // 3. Without clears, 3000 pixels bring the free code to 3257, well into 12 bits, and with 6000
    // the table is full after 3839.
    const Case cases[] = {
        {"short data leaves zeros", 30, 20, false, 200, 333},
        {"short interlaced data leaves zeros", 30, 20, true, 200, 333},
        {"widths grow to 12 bits", 100, 30, false, 0, 3000},
        {"a full table goes on until the data ends", 100, 60, false, 0, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandGif g;
        g.width = c.width;
        g.height = c.height;
        g.interlaced = c.interlaced;
        g.globalTable.assign(768, 0);
        g.clearEvery = c.clearEvery;
        const std::size_t count = static_cast<std::size_t>(c.width * c.height);
        std::vector<uint8_t> all = sequence(count);
        for (auto& p : all)
            p = static_cast<uint8_t>(p | 1); // no coded pixel is 0
        // The header still promises the full size, so the decoder has to cope with the pixels that
        // are missing.
        g.pixels.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.keep));
        GifImage image;
        std::string messages;
        ASSERT_TRUE(decodeGif(makeGif(g), image, messages)) << messages;
        // What the decoder should see in order of arrival: the coded pixels, then zeros up to the
        // full size.
        std::vector<uint8_t> stream(count, 0);
        std::copy(g.pixels.begin(), g.pixels.end(), stream.begin());
        std::vector<uint8_t> expected = stream;
        // Row i of the stream moves to the row that the four passes reach as their i-th. i runs on
        // from pass to pass, while start and step change.
        if (c.interlaced) {
            std::size_t i = 0;
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int row = start; row < c.height; row += step, ++i)
                    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(i) * c.width, c.width,
                                expected.begin() + static_cast<std::ptrdiff_t>(row * c.width));
        }
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST(GifDecoder, BlocksTablesAndRefusals) {
    const std::vector<uint8_t> grey2 = {0, 0, 0, 255, 255, 255};
    const std::vector<uint8_t> red2 = {255, 0, 0, 0, 0, 255};
    struct Case {
        const char* name;
        HandGif gif;
        bool decodes;
        // Compared as a prefix, so a case can stop before an offset that it does not want to pin.
        const char* message; // expected messages, each ending in a newline
        uint8_t firstRed;    // red of palette entry 0 when it decodes
    };
    // Each case changes one common picture of 4 by 3 pixels that uses the indices 0 and 1.
    auto gif = [](auto change) {
        HandGif g;
        g.pixels = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0};
        change(g);
        return g;
    };
    const Case cases[] = {
        {"global table", gif([&](HandGif& g) { g.globalTable = grey2; }), true, "", 0},
        {"the image's own table wins", gif([&](HandGif& g) {
             g.globalTable = grey2;
             g.localTable = red2;
         }),
         true, "", 255},
        {"a local table without a global one", gif([&](HandGif& g) { g.localTable = red2; }), true, "", 255},
        {"no table at all takes the default map", gif([](HandGif&) {}), true, "", 0},
        {"extensions are passed over", gif([&](HandGif& g) {
             g.globalTable = grey2;
             // The length is passed because the bytes contain zeros, at which a plain string would
             // end. The literal is split before abc since those letters are hex digits and would
             // be drawn into the escape in front of them.
             g.before = std::string("!\xF9\x04\x01\x02\x03\x04\x00!\xFE\x03"
                                    "abc\x02xy\x00",
                                    18);
             g.after = std::string("!\x01\x0C"
                                   "0123456789AB\x00",
                                   16);
         }),
         true, "", 0},
        {"an unknown block before the image fails", gif([&](HandGif& g) {
             g.globalTable = grey2;
             // The block starts after 6 bytes of signature, 7 of screen descriptor and 6 of colour
             // table: 19, or 0x13.
             g.before = "\x07";
         }),
         false, "Unknown block type (0x07) at offset 0x13\n", 0},
        {"an unknown block after it is only reported", gif([&](HandGif& g) {
             g.globalTable = grey2;
             // By now the image has been decoded, so the same kind of error leaves a message but
             // does not take the picture back.
             g.after = "\x99";
         }),
         true, "Unknown block type (0x99) at offset 0x", 0},
        {"a size over the cap", gif([&](HandGif& g) {
             // The file itself stays tiny: the refusal has to come from the size in the header,
             // about 4.3 thousand million pixels, and not from the data.
             g.width = 65535;
             g.height = 65535;
         }),
         false, "couldn't malloc 'pic8'\n", 0},
        {"an empty image", gif([&](HandGif& g) { g.height = 0; }), false, "corrupt GIF file (image descriptor)\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifImage image;
        std::string messages;
        EXPECT_EQ(decodeGif(makeGif(c.gif), image, messages), c.decodes);
        EXPECT_EQ(messages.substr(0, std::strlen(c.message)), c.message);
        // An empty prefix matches any text, so a case without a message needs this check of its
        // own.
        if (std::strlen(c.message) == 0) {
            EXPECT_EQ(messages, "");
        }
        if (c.decodes) {
            EXPECT_EQ(image.pixels, c.gif.pixels);
            // Where a case has both tables they are equally long, so the larger size is that of
            // the table in use. Without a table the default map has 256 entries.
            const std::size_t table = std::max(c.gif.localTable.size(), c.gif.globalTable.size());
            EXPECT_EQ(image.colours, table ? static_cast<int>(table / 3) : 256);
            EXPECT_EQ(image.palette[0], c.firstRed);
        }
    }
    GifImage image;
    std::string messages;
    EXPECT_TRUE(decodeGif(makeGif(gif([](HandGif&) {})), image, messages));
    EXPECT_EQ(image.colours, 256);
    // Bytes 21 to 26 are entries 7 and 8 of the default map, and bytes 48 to 50 are entry 16.
    EXPECT_EQ(std::vector<uint8_t>(image.palette.begin() + 21, image.palette.begin() + 27),
              (std::vector<uint8_t>{200, 200, 200, 100, 100, 100}));
    EXPECT_EQ(std::vector<uint8_t>(image.palette.begin() + 48, image.palette.begin() + 51),
              (std::vector<uint8_t>{0, 0, 0}));
}

TEST(GifDecoder, HeadersThatAreRefused) {
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    // Twelve bytes, one short of a whole screen descriptor: the cases below add the aspect byte
    // themselves, 0x31 for the refused one and 0 for the one without an image.
    const std::string screen87 = std::string("GIF87a\x04\x00\x03\x00\x00\x00", 12);
    // In the cut table the flag byte 0x87 promises 768 bytes of colours, and 2 are there.
    const Case cases[] = {
        {"another signature", "GIF88a" + std::string(20, '\0'), "not a GIF file\n"},
        {"too short", "GIF", "not a GIF file\n"},
        {"an aspect in a GIF87a file", screen87 + "\x31;", "corrupt GIF file (screen descriptor)\n"},
        {"a cut global table", std::string("GIF89a\x04\x00\x03\x00\x87\x00\x00\x01\x02", 15),
         "corrupt GIF file (screen descriptor)\n"},
        {"no image", screen87 + std::string("\x00;", 2), "no image data found in GIF file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifImage image;
        std::string messages;
        EXPECT_FALSE(decodeGif(std::vector<uint8_t>(c.file.begin(), c.file.end()), image, messages));
        EXPECT_EQ(messages, c.message);
    }
}

// The header reader and the decoder on a picture file, the way the picture drawing calls them: the
// rows go to a scratch file through a descriptor.
TEST(GifDecoder, ReadsThePictureFileIntoTheScratchFile) {
    test::PrivateDir dir("gifstream");
    ASSERT_TRUE(dir.made());
    HandGif g;
    g.width = 5;
    g.height = 2;
    // The global table has 2 entries and the local one 4. The pixels go up to 3, so they need the
    // local table.
    g.globalTable = {1, 2, 3, 4, 5, 6};
    g.localTable = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0};
    g.before = std::string("!R\x02xy\x01z\x00", 8);
    g.pixels = {0, 1, 2, 3, 0, 3, 2, 1, 0, 3};
    const std::vector<uint8_t> bytes = makeGif(g);
    test::writeFile(dir.file("p.gif"), std::string(bytes.begin(), bytes.end()));

    const int in = ::open(dir.file("p.gif").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    PicInput input(in, 512);
    PictureState state;
    // The state is preset before the header is read; the palette check further down relies on the
    // ramp that stays beyond the file's entries.
    resetPictureState(state);
    ASSERT_TRUE(readGifHeader(input, state));
    EXPECT_EQ(state.width, 5);
    EXPECT_EQ(state.height, 2);
    EXPECT_EQ(state.format, kPicPalette256);
    EXPECT_EQ(state.rowBytes, 5u);
    EXPECT_EQ(state.method, kDecodeGifFile);
    // 13 bytes of signature and screen, 6 of global table, 8 of extension, 10 of image descriptor
    // and 12 of local table: 49, where the code size byte stands.
    EXPECT_EQ(state.dataPos, 13u + 6 + 8 + 10 + 12);
    EXPECT_EQ(std::vector<uint8_t>(state.palette.begin(), state.palette.begin() + 12), g.localTable);
    EXPECT_EQ(state.palette[12], 4); // the grey ramp beyond the tables
    EXPECT_TRUE(checkPictureState(state, input.size()));

    int out = ::open(dir.file("scratch").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    PicturePalette decoded{};
    // Uses the same input as readGifHeader did, in the position where that call left it.
    EXPECT_TRUE(decodeGifToFile(input, fdRowSink(&out), decoded));
    ::close(out);
    ::close(in);
    // The scratch file holds one byte a pixel, row after row, with no header and no padding.
    EXPECT_EQ(test::readFile(dir.file("scratch")), std::string(g.pixels.begin(), g.pixels.end()));
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.begin() + 12), g.localTable);

    // Ends its signature in 89a like a real GIF, so a check of the version alone would let it
    // through.
    const std::string notGif = "PNG89a is no GIF";
    PicInput other(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(notGif.data()), notGif.size()));
    EXPECT_FALSE(readGifHeader(other, state));
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20); // inside the global table
    PicInput truncated(cut);
    EXPECT_FALSE(readGifHeader(truncated, state));
}

} // namespace
} // namespace qel
