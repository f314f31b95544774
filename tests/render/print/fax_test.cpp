// Fax output: the T.4 coder's code words, the two-dimensional coder read back by Ghostscript, fax
// files of the fixture document checked by libtiff's own tools (tiffinfo, tiffcp) and decoded against our band
// rendering, the fax command built from the window settings (through a recording stand-in on PATH), and the fax file's
// life cycle.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

#include "app/start_services.h"
#include "render/print/fax_device.h"
#include "render/print/fax_tiff.h"
#include "ui/input/key_input.h"
#include "ui/x11/x_settings.h"

#include <fstream>
#include <random>
#include <sys/stat.h>

namespace qel::test {
namespace {

// --- The coder -------------------------------------------------------------------------------

// The bits a coder call produced, as text of 0 and 1 (the padding of the last byte left off).
template <class Emit>
std::string codedBits(Emit emit) {
    // The string is the sink's context, so each byte the writer hands over is appended here while
    // the coder runs.
    std::string bytes;
    FaxBitWriter bits;
    bits.setSink([](void* ctx, uint8_t byte) { static_cast<std::string*>(ctx)->push_back(static_cast<char>(byte)); },
                 &bytes);
    emit(bits);
    // Flushing pushes out the last, partly filled byte; without it up to seven bits of the final
    // code word would be lost. The text built below still holds that byte's padding bits, and
    // expectCode accounts for them.
    bits.flush();
    std::string text;
    for (char byte : bytes)
        for (int i = 7; i >= 0; --i)
            text.push_back(((static_cast<uint8_t>(byte) >> i) & 1) ? '1' : '0');
    return text;
}

// The padding after the code must be zero bits, fewer than a byte.
void expectCode(const std::string& bits, std::string expected, const std::string& what) {
    // The expected code is taken by value so that the blanks which separate its code words for the
    // reader can be erased here.
    std::erase(expected, ' ');
    ASSERT_GE(bits.size(), expected.size()) << what;
    EXPECT_EQ(bits.substr(0, expected.size()), expected) << what;
    // An all-white row, for example, codes to 9 + 8 + 12 = 29 bits, which fill four bytes and
    // leave 3 padding bits. Eight or more spare bits would mean that the coder wrote a whole byte
    // too many.
    EXPECT_LT(bits.size() - expected.size(), 8u) << what;
    EXPECT_EQ(bits.find('1', expected.size()), std::string::npos) << what << ": padding is 0 bits";
}

TEST(FaxCoderTest, AnAllWhiteRowIsMakeUp1728TerminatingZeroAndEol) {
    const std::vector<uint8_t> row(kFaxRowBytes, 0);
    // 1728 is exactly 27 * 64, so the make-up code covers the whole run. The terminating code for
    // 0 must still follow, because a run ends only with a terminating code.
    const std::string bits = codedBits([&](FaxBitWriter& out) { codeFaxRow(out, row.data(), kFaxWidth); });
    expectCode(bits, "010011011 00110101 000000000001", "white 1728");
}

TEST(FaxCoderTest, RowsStartWithAWhiteRunEvenWhenItIsEmpty) {
    std::vector<uint8_t> row(kFaxRowBytes, 0);
    // The high bit of a byte is its leftmost dot, and a set bit is black. Three black dots leave
    // 1728 - 3 = 1725 white ones between the edges.
    row[0] = 0x80;                // one black dot at the left edge
    row[kFaxRowBytes - 1] = 0x03; // two black dots at the right edge
    const std::string bits = codedBits([&](FaxBitWriter& out) { codeFaxRow(out, row.data(), kFaxWidth); });
    // white 0, black 1, white 1725 (1664 + 61), black 2, EOL
    expectCode(bits, "00110101 010 011000 00110010 11 000000000001", "mixed row");
}

TEST(FaxCoderTest, RunLengthsGetTheirT4CodeWords) {
    struct Case {
        int run;
        bool black;
        const char* code; // make-up codes and the terminating code, blanks between code words
    };
    // The lengths sit on both sides of the points where the coding changes: 63 is the last run
    // with a terminating code alone, 64 the first with a make-up code, and 1792 the first with an
    // extended one. 2623 = 2560 + 63 is the longest run that needs a single make-up code.
    const Case cases[] = {
        {0, false, "00110101"},
        {1, false, "000111"},
        {2, false, "0111"},
        {13, false, "000011"},
        {29, false, "00000010"},
        {63, false, "00110100"},
        {64, false, "11011 00110101"},
        {65, false, "11011 000111"},
        {640, false, "01100111 00110101"},
        {704, false, "011001100 00110101"},
        {1664, false, "011000 00110101"},
        {1727, false, "011000 00110100"},
        {0, true, "0000110111"},
        {1, true, "010"},
        {2, true, "11"},
        {3, true, "10"},
        {15, true, "000011000"},
        {19, true, "00001100111"},
        {63, true, "000001100111"},
        {64, true, "0000001111 0000110111"},
        {512, true, "0000001101100 0000110111"},
        {1728, true, "0000001100101 0000110111"},
        // the extended make-up codes, shared by both colours
        {1792, false, "00000001000 00110101"},
        {1793, true, "00000001000 010"},
        {1984, true, "000000010010 0000110111"},
        {2560, false, "000000011111 00110101"},
        {2623, false, "000000011111 00110100"},
        // beyond the longest make-up code: 2560, then 440 = 384 + 56
        {3000, false, "000000011111 00110111 01011001"},
    };
    for (const Case& c : cases) {
        // The run is coded alone, without a row around it or an EOL after it, so the bits must be
        // those code words and nothing more than padding.
        const std::string bits = codedBits([&](FaxBitWriter& out) { putFaxRun(out, c.run, c.black); });
        expectCode(bits, c.code, (c.black ? "black " : "white ") + std::to_string(c.run));
    }
}

// --- Reading TIFF files back ------------------------------------------------------------------

uint32_t readU16(const std::string& data, std::size_t at) {
    // A read past the end gives 0 instead of failing, so a truncated file shows up as wrong values
    // in the checks and not as a crash in the reader.
    if (at + 2 > data.size())
        return 0;
    return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8;
}

uint32_t readU32(const std::string& data, std::size_t at) {
    // Little-endian: the low half comes first. The shift binds tighter than the |, so only the
    // second half is moved up.
    return readU16(data, at) | readU16(data, at + 2) << 16;
}

// One 12-byte directory entry as stored. The value field is kept raw: it holds the value itself
// when that fits into four bytes, else the file offset of the values.
struct TiffEntry {
    uint16_t tag, type;
    uint32_t count, value;
};

struct TiffDir {
    uint32_t offset = 0;
    std::vector<TiffEntry> entries;
    uint32_t next = 0;

    // Gives back a pointer into the entries, or nullptr for a tag the directory lacks; it holds
    // only as long as the entries are not changed.
    const TiffEntry* find(uint16_t tag) const {
        for (const TiffEntry& e : entries)
            if (e.tag == tag)
                return &e;
        return nullptr;
    }
    // The values of a SHORT or LONG tag (stored inline or behind an offset).
    std::vector<uint32_t> values(const std::string& data, uint16_t tag) const {
        const TiffEntry* e = find(tag);
        std::vector<uint32_t> out;
        if (!e)
            return out;
        // Type 3 is SHORT, two bytes wide; every other type is read as four bytes, so this suits
        // only SHORT and LONG tags.
        const std::size_t size = e->type == 3 ? 2 : 4;
        // Two SHORTs fit into the entry, but two LONGs take eight bytes and lie behind the offset.
        const bool inlined = e->count * size <= 4;
        for (uint32_t i = 0; i < e->count; ++i) {
            // Inline SHORTs are packed from the low half up: a value field of 0x00020001 with a
            // count of 2 gives 1, then 2.
            if (inlined)
                out.push_back(size == 2 ? (e->value >> (16 * i)) & 0xFFFF : e->value);
            else
                out.push_back(size == 2 ? readU16(data, e->value + i * 2) : readU32(data, e->value + i * 4));
        }
        return out;
    }
};

// The directories of a little-endian TIFF file, in chain order.
std::vector<TiffDir> readTiffDirs(const std::string& data) {
    std::vector<TiffDir> dirs;
    // The eight header bytes are the byte order mark, the number 42 and the offset of the first
    // directory. Anything else gives an empty list, which the callers' page counts then catch.
    if (data.size() < 8 || data.compare(0, 2, "II") != 0 || readU16(data, 2) != 42)
        return dirs;
    // An offset of 0 ends the chain. The cap of 16 directories stops the loop if a damaged file's
    // chain points back into itself.
    for (uint32_t at = readU32(data, 4); at != 0 && at + 2 <= data.size() && dirs.size() < 16;) {
        TiffDir dir;
        dir.offset = at;
        const uint32_t n = readU16(data, at);
        for (uint32_t i = 0; i < n; ++i) {
            // Entries follow the two-byte count, 12 bytes each: tag at +0, type at +2, count at +4
            // and value at +8.
            const std::size_t e = at + 2 + i * 12;
            dir.entries.push_back({static_cast<uint16_t>(readU16(data, e)), static_cast<uint16_t>(readU16(data, e + 2)),
                                   readU32(data, e + 4), readU32(data, e + 8)});
        }
        // The link to the next directory stands right behind the last entry. With 18 entries it is
        // at 2 + 18 * 12 = 218 bytes from the directory's start.
        dir.next = readU32(data, at + 2 + n * 12);
        dirs.push_back(dir);
        at = dir.next;
    }
    return dirs;
}

// Every page of an uncompressed one-bit TIFF file with 0 as white.
std::vector<PageRaster> readUncompressedPages(const std::string& data) {
    std::vector<PageRaster> pages;
    for (const TiffDir& dir : readTiffDirs(data)) {
        PageRaster page;
        // Taking element 0 with at() throws when the tag is missing, so a page without a size ends
        // the test instead of being read as an empty one.
        page.width = static_cast<int>(dir.values(data, 256).at(0));
        page.height = static_cast<int>(dir.values(data, 257).at(0));
        EXPECT_EQ(dir.values(data, 259).at(0), 1u) << "uncompressed";
        EXPECT_EQ(dir.values(data, 262).at(0), 0u) << "0 is white";
        std::string bytes;
        // A page may be stored in several strips. Joining them in order gives the rows without
        // gaps, as each strip holds whole rows.
        const std::vector<uint32_t> offsets = dir.values(data, 273), counts = dir.values(data, 279);
        for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
            bytes += data.substr(offsets[i], counts[i]);
        // Each row starts on a byte boundary: 1728 dots take 216 bytes, and 13 dots take 2 with
        // three bits unused.
        const int rowBytes = (page.width + 7) / 8;
        EXPECT_GE(bytes.size(), static_cast<std::size_t>(rowBytes) * page.height);
        page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 0);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * rowBytes + x / 8;
                // Data that ends early leaves the remaining dots white; the size check above has
                // already reported it.
                if (at < bytes.size())
                    page.pixels[static_cast<std::size_t>(y) * page.width + x] =
                        (static_cast<uint8_t>(bytes[at]) >> (7 - x % 8)) & 1;
            }
        pages.push_back(page);
    }
    return pages;
}

// Runs a command line and gives back what it wrote to standard error (standard output to /dev/null).
std::string stderrOf(const std::string& command, const std::filesystem::path& scratch, int* status) {
    // The same scratch file is overwritten by each call, so its text must be read before the next
    // command runs.
    const std::filesystem::path err = scratch / "stderr.txt";
    *status = std::system((command + " > /dev/null 2> " + err.string()).c_str());
    return PrintTest::readFile(err);
}

bool haveTiffTools() {
    // The semicolons discard the status of the two bare calls, and the last command decides:
    // command -v succeeds when tiffcp is found on PATH.
    return std::system("tiffinfo > /dev/null 2>&1; tiffcp > /dev/null 2>&1; command -v tiffcp > /dev/null") == 0;
}

class FaxTest : public PrintTest {
protected:
    // Decodes a fax file with tiffcp into an uncompressed file; libtiff must have nothing to say.
    std::vector<PageRaster> decodeWithLibtiff(const std::filesystem::path& fax) {
        // These checks do not stop the function, so a warning from tiffinfo is reported and the
        // file is still decoded, which shows whether the dots are wrong too.
        int status = 0;
        const std::string info = stderrOf("tiffinfo " + fax.string(), m_user, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(info, "") << "tiffinfo warns";
        const std::filesystem::path plain = m_user / "plain.tif";
        const std::string copy = stderrOf("tiffcp -c none " + fax.string() + " " + plain.string(), m_user, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(copy, "") << "tiffcp warns";
        return readUncompressedPages(readFile(plain));
    }
};

TEST_F(FaxTest, LibtiffDecodesEveryRunLengthOfBothColours) {
    if (!haveTiffTools())
        QEL_SKIP_WITHOUT_ORACLE("tiffinfo and tiffcp (package libtiff-tools) are not installed");
    // Row r: a white run of r dots, then black to the end; then rows of random dots.
    std::vector<std::vector<uint8_t>> rows;
    // Both ends count: row 0 is black throughout, so its white run is empty, and row 1728 is white
    // throughout. In between, row r has r white and 1728 - r black dots, so each length from 1 to
    // 1728 occurs in both colours.
    for (int r = 0; r <= kFaxWidth; ++r) {
        std::vector<uint8_t> row(kFaxRowBytes, 0);
        for (int x = r; x < kFaxWidth; ++x)
            row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        rows.push_back(row);
    }
    // The fixed seed gives the same rows on every run, so a failing row number can be reproduced.
    std::mt19937 random(7);
    for (int r = 0; r < 200; ++r) {
        std::vector<uint8_t> row(kFaxRowBytes, 0);
        // A dot is black with a chance of density in 8, from 0 to 4 in 8. Every fifth row is
        // therefore blank, and the densest rows are about half black, with many short runs.
        const int density = r % 5;
        for (uint8_t& byte : row)
            for (int bit = 0; bit < 8; ++bit)
                if (static_cast<int>(random() % 8) < density)
                    byte |= static_cast<uint8_t>(1 << bit);
        rows.push_back(row);
    }
    const std::filesystem::path fax = m_user / "runs.fax";
    // The writer is given no file of its own: what it codes goes to the print stream, which must
    // be open before the first page begins.
    ASSERT_TRUE(openPrnStream(fax.string().c_str()));
    FaxTiffWriter writer;
    // The height is fixed before any row is coded, so it must equal the number of codeRow calls
    // that follow: 1729 run rows and 200 random ones make 1929.
    writer.reset(kFaxWidth, static_cast<int>(rows.size()), 204, 196);
    writer.beginPage();
    for (const auto& row : rows)
        writer.codeRow(row.data(), kFaxWidth);
    writer.endPage();
    // The stream is closed before libtiff's tools open the file, and a failure to close it ends
    // the test here.
    ASSERT_TRUE(closePrnStream());

    const std::vector<PageRaster> pages = decodeWithLibtiff(fax);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].width, kFaxWidth);
    ASSERT_EQ(pages[0].height, static_cast<int>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Counting the wrong dots of a row gives one message for the row instead of up to 1728,
        // and the test stops at the first bad row.
        int wrong = 0;
        for (int x = 0; x < kFaxWidth; ++x)
            wrong +=
                pages[0].at(x, static_cast<int>(y)) != ((rows[y][static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
        ASSERT_EQ(wrong, 0) << "row " << y;
    }
}

// Rows coded two-dimensionally, each against the one above, as Ghostscript's CCITTFaxDecode filter
// (K -1, the Group 4 coding PostScript glyphs use) reads them back: at narrow and wide widths, the
// rows a glyph has (a row like the one above, its edges moved by one to five dots, a stroke that
// ends or begins, full and empty rows) and random rows of every density.
TEST_F(FaxTest, GhostscriptDecodesTwoDimensionallyCodedRows) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    std::mt19937 random(11);
    // The widths lie below, on and above byte boundaries, so rows whose last byte is only partly
    // used are covered as well as full ones.
    for (int width : {1, 2, 7, 8, 13, 67, 200, kFaxWidth}) {
        const int rowBytes = (width + 7) / 8;
        std::vector<std::vector<uint8_t>> rows;
        // Builds a row that is black from one dot up to, but not including, another. Both ends are
        // cut to the row, and ends that have crossed give a white row: at width 8 a shift of 5
        // turns the stroke 2..4 into 7..-1, which is empty, and into -3..9, which is full.
        auto span = [&](int from, int to) {
            std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
            for (int x = std::max(from, 0); x < std::min(to, width); ++x)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            return row;
        };
        rows.push_back(span(0, width));
        rows.push_back(span(0, 0));
        // The plain stroke comes before each narrowed one, so that pair differs by exactly the
        // shift at both edges. Two-dimensional coding has short codes for edges up to three dots
        // apart, so shifts of 4 and 5 make it change to coding the runs by length.
        for (int shift = 0; shift <= 5; ++shift) {
            rows.push_back(span(width / 3, width / 2));
            rows.push_back(span(width / 3 + shift, width / 2 - shift));
            rows.push_back(span(width / 3 - shift, width / 2 + shift));
        }
        rows.push_back(span(0, 1));
        rows.push_back(span(width - 1, width));
        rows.push_back(span(0, 0));
        for (int r = 0; r < 60; ++r) {
            // Each row starts as a copy of the one above and has up to 5 in 16 of its dots
            // flipped. Every sixth row stays an exact copy.
            std::vector<uint8_t> row = rows.back();
            const int density = r % 6;
            for (int x = 0; x < width; ++x)
                if (static_cast<int>(random() % 16) < density)
                    row[static_cast<std::size_t>(x / 8)] ^= static_cast<uint8_t>(0x80 >> (x % 8));
            rows.push_back(row);
        }
        std::string coded;
        FaxBitWriter bits;
        bits.setSink(
            [](void* ctx, uint8_t byte) { static_cast<std::string*>(ctx)->push_back(static_cast<char>(byte)); },
            &coded);
        // The first row has no row above it. The decoder takes an imaginary white one there, so
        // the coder must treat the null pointer the same way.
        const uint8_t* above = nullptr;
        std::string expected;
        for (const auto& row : rows) {
            codeFaxRow2D(bits, above, row.data(), width);
            // The pointer stays good because no rows are added while this loop runs.
            above = row.data();
            expected.append(row.begin(), row.end());
        }
        // Flushed once after the last row, not after each: the rows follow one another bit by bit,
        // and the filter is not told to expect them aligned to bytes.
        bits.flush();
        // The decoded rows go to standard output as bytes, padding bits cleared as the filter does.
        const std::filesystem::path program = m_user / "decode.ps", decoded = m_user / "rows.bin";
        {
            std::ofstream out(program, std::ios::binary);
            out << "/out (%stdout) (w) file def\n<";
            // The cast keeps the high digit's index from going negative where char is signed;
            // masking with 15 gives 0 to 15 either way.
            for (char byte : coded)
                out << "0123456789abcdef"[static_cast<uint8_t>(byte) >> 4] << "0123456789abcdef"[byte & 15];
            // No end-of-block code is written, so the filter must stop by the row count, and
            // BlackIs1 makes a set bit black as in our rows. readstring leaves the string and a
            // boolean; pop drops the boolean and exch puts the file below the string for
            // writestring.
            out << "> << /K -1 /Columns " << width << " /Rows " << rows.size()
                << " /BlackIs1 true /EndOfBlock false >> /CCITTFaxDecode filter\n"
                << rowBytes * static_cast<int>(rows.size())
                << " string readstring pop out exch writestring out flushfile\n";
        }
        // The decoded bytes are all that may reach standard output, so -q keeps Ghostscript's own
        // messages out of them.
        const std::string command = "gs -q -dSAFER -dNODISPLAY -dBATCH -dNOPAUSE " + program.string() + " > " +
                                    decoded.string() + " 2> " + (m_user / "gs.log").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(m_user / "gs.log");
        EXPECT_EQ(readFile(m_user / "gs.log"), "");
        const std::string got = readFile(decoded);
        // The byte comparison below indexes both strings alike, so it needs them to be equally
        // long.
        ASSERT_EQ(got.size(), expected.size()) << "width " << width;
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (int x = 0; x < width; ++x) {
                // Only the dots within the width are compared, which leaves out the unused bits at
                // the end of each row.
                const std::size_t at = y * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(x / 8);
                ASSERT_EQ((static_cast<uint8_t>(got[at]) >> (7 - x % 8)) & 1,
                          (static_cast<uint8_t>(expected[at]) >> (7 - x % 8)) & 1)
                    << "width " << width << " row " << y << " dot " << x;
            }
    }
}

// --- Fax jobs of the fixture document ------------------------------------------------------------

// Collects the bands the band device hands on, at the caps a fax device reports.
struct MemoryFax {
    std::vector<PageRaster> pages;

    // One shared object, because the device table holds plain function pointers whose lambdas can
    // capture nothing. The pages stay from job to job until a caller clears them.
    static MemoryFax& get() {
        static MemoryFax fax;
        return fax;
    }

    static OutDeviceOps ops() {
        OutDeviceOps table;
        table.beginJob = [](void*, const PrnJob* job, PrnCaps* caps) -> const char* {
            // In a fax job the copies field carries the resolution: non-zero is fine, 196 dots per
            // inch down the page, and 0 is standard, 98.
            const int dpiY = job->copies ? 196 : 98;
            caps->dpiX = 204;
            caps->dpiY = dpiY;
            caps->lineGroup = 1;
            // Adding 127, half of 254, rounds to the nearest row: fine gives 17767 / 254 = 69,
            // standard 8947 / 254 = 35.
            caps->originY = (dpiY * 90 + 127) / 254;
            caps->printableWidth = 1728;
            // The paper length is turned into rows, rounded, and the top margin taken off. For a
            // length of 21047, fine gives 2292 - 69 = 2223 rows and standard 1146 - 35 = 1111, the
            // heights the fax file must have.
            caps->printableHeight = (dpiY * job->paperLength + 900) / 1800 - caps->originY;
            return nullptr;
        };
        table.beginPage = [](void*) {
            PageRaster page;
            // The page takes its size from the band state, which must be set up by the time a page
            // begins. It starts white.
            page.width = g_band.width;
            page.height = g_band.height;
            page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 0);
            get().pages.push_back(page);
        };
        // y counts from the paper's top edge, so the margin is taken off to find the row. Dots are
        // only ever set, so a white dot of a later image does not erase a black one, and whatever
        // reaches past the right or bottom edge is dropped.
        table.putImage = [](void*, int, int y, const Bitmap* bitmap) {
            PageRaster& page = get().pages.back();
            for (int r = 0; r < bitmap->height; ++r)
                for (int c = 0; c < bitmap->width; ++c)
                    if (y - g_band.originY + r < page.height && c < page.width && bitmapPixel(bitmap, c, r) != 0)
                        page.pixels[static_cast<std::size_t>(y - g_band.originY + r) * page.width + c] = 1;
        };
        return table;
    }
};

// (fine resolution, landscape)
class FaxJobTest : public FaxTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    // A4 fax paper, fine or standard.
    void useFaxPaper(bool fine) {
        g_config.set(cfg::kFaxPaperKind, 3);
        g_config.set(cfg::kFaxPaperWidth, 0);
        g_config.set(cfg::kFaxPaperLength, 0);
        g_config.set(cfg::kFaxFine, fine ? 1 : 0);
    }

    std::vector<PageRaster> renderFaxBands(bool fine, bool landscape) {
        // The collector outlives a single test, so pages left by an earlier parameter set would be
        // counted again.
        MemoryFax::get().pages.clear();
        // The collecting device is put behind the band device in the way a bound driver would be,
        // so the pages come from the same band rendering that feeds the real fax device.
        g_outDevice.inner = MemoryFax::ops();
        g_outDevice.boundKind = kBoundBand;
        initBandDevice(&g_outDevice.current);
        setLandscapePrint(landscape);
        EXPECT_TRUE(loadPageSetup());
        PrnJob job;
        job.landscape = landscape ? 1 : 0;
        job.paperKind = 3;
        job.paperWidth = 14882;
        job.paperLength = 21047;
        // The resolution travels in the copies field, as the collector's beginJob reads it.
        job.copies = fine ? 1 : 0;
        EXPECT_TRUE(outputThroughDevice(kPrintFax, job));
        // Orientation, page setup and output device are put back, so the real job that follows
        // does not start from what this rendering left behind.
        setLandscapePrint(false);
        loadPageSetup();
        resetOutDevice();
        return MemoryFax::get().pages;
    }
};

TEST_P(FaxJobTest, TwoPagesPassLibtiffAndDecodeToTheBandRendering) {
    if (!haveTiffTools())
        QEL_SKIP_WITHOUT_ORACLE("tiffinfo and tiffcp (package libtiff-tools) are not installed");
    const auto [fine, landscape] = GetParam();
    buildPrintDoc(landscape, 10);
    // Page numbers start at 0, so a last page of 1 means two pages.
    ASSERT_EQ(g_editState.lastPage, 1) << "the fixture must fill exactly two pages";
    useFaxPaper(fine);
    const std::vector<PageRaster> reference = renderFaxBands(fine, landscape);
    ASSERT_EQ(reference.size(), 2u);

    // The fax file has to be open before the job runs, since the fax device refuses to begin a job
    // without one.
    ASSERT_TRUE(openFaxFile());
    const std::filesystem::path fax = g_faxState.fileName;
    EXPECT_EQ(fax.extension(), ".fax");
    EXPECT_EQ(fax.parent_path(), m_temp);
    g_printJob.mode = kPrintFax;
    ASSERT_TRUE(runPrintJob()) << "error " << g_errorState.code;
    EXPECT_EQ(g_printJob.mode, kPrintNone);
    EXPECT_EQ(g_faxState.writer.pageCount(), 2);
    ASSERT_TRUE(isPrnStreamOpen()) << "the fax file stays open for the fax command";

    // The file is read while its stream is still open, so by its end the job must have written out
    // everything, including the link from the first directory to the second.
    const std::string data = readFile(fax);
    const std::vector<TiffDir> dirs = readTiffDirs(data);
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0].offset, 8u);
    EXPECT_EQ(dirs[0].next, dirs[1].offset) << "the first directory points to the second";
    EXPECT_EQ(dirs[1].next, 0u) << "the second ends the chain";
    const int rows = fine ? 2223 : 1111;
    // The tags stand in ascending order, as TIFF demands of a directory, and the comparison checks
    // their order as well as their presence.
    const std::vector<uint16_t> tags = {254, 256, 257, 258, 259, 262, 266, 273, 274,
                                        277, 278, 279, 282, 283, 284, 292, 296, 327};
    for (const TiffDir& dir : dirs) {
        std::vector<uint16_t> found;
        for (const TiffEntry& e : dir.entries)
            found.push_back(e.tag);
        EXPECT_EQ(found, tags);
        EXPECT_EQ(dir.find(256)->value, 1728u);
        EXPECT_EQ(dir.find(257)->value, static_cast<uint32_t>(rows));
        // The 18 entries, their count and the link take 2 + 216 + 4 = 222 bytes. The two
        // resolutions follow as fractions of eight bytes each, at 222 and 230, so the page's data
        // starts at 238.
        EXPECT_EQ(dir.find(273)->value, dir.offset + 238);
        EXPECT_EQ(dir.find(282)->value, dir.offset + 222);
        EXPECT_EQ(dir.find(283)->value, dir.offset + 230);
        EXPECT_EQ(readU32(data, dir.offset + 222), 204u);
        EXPECT_EQ(readU32(data, dir.offset + 230), fine ? 196u : 98u);
        // The second half of the fraction at 230, its denominator: the vertical resolution is
        // stored as 196/1 or 98/1.
        EXPECT_EQ(readU32(data, dir.offset + 234), 1u);
    }
    EXPECT_EQ(dirs[0].find(273)->value + dirs[0].find(279)->value, dirs[1].offset) << "page 2 follows page 1's data";
    // The last page's data must end exactly where the file does, so neither a short byte count nor
    // stray bytes at the end go unnoticed.
    EXPECT_EQ(dirs[1].find(273)->value + dirs[1].find(279)->value, data.size());

    const std::vector<PageRaster> decoded = decodeWithLibtiff(fax);
    ASSERT_EQ(decoded.size(), 2u);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_EQ(decoded[i].width, 1728);
        ASSERT_EQ(decoded[i].height, rows);
        // Two blank pages would also be equal, so the reference must first prove that something
        // was drawn.
        EXPECT_GT(reference[i].blackCount(), 1000) << "page " << i + 1 << " has content";
        EXPECT_EQ(decoded[i].pixels, reference[i].pixels) << "page " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FaxJobTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             // The first parameter is the resolution and the second the
                             // orientation, which yields names such as FineLandscape.
                             return std::string(std::get<0>(info.param) ? "Fine" : "Standard") +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

TEST_F(FaxTest, BeginJobReportsTheFaxPageAndNeedsAnOpenFaxFile) {
    const OutDeviceOps ops = faxDeviceOps();
    PrnJob job;
    job.paperLength = 21047;
    job.copies = 1;
    PrnCaps caps;
    // beginJob reports a refusal by returning its message; nullptr means that the job may start.
    EXPECT_STREQ(ops.beginJob(nullptr, &job, &caps), "팩스가 초기화되지 않았습니다"_jh);

    ASSERT_TRUE(openFaxFile());
    struct Case {
        int fine;
        int originY, height;
    };
    // The expected numbers follow from a paper length of 21047: 2292 rows less a margin of 69 in
    // fine resolution, 1146 less 35 in standard.
    for (const Case& c : {Case{1, 69, 2223}, Case{0, 35, 1111}}) {
        job.copies = c.fine;
        // Fresh caps for each case, so that a field the device leaves unset cannot pass with the
        // value from the case before.
        caps = PrnCaps{};
        ASSERT_EQ(ops.beginJob(nullptr, &job, &caps), nullptr);
        EXPECT_EQ(caps.dpiX, 204);
        EXPECT_EQ(caps.dpiY, c.fine ? 196 : 98);
        EXPECT_EQ(caps.planes, 1);
        EXPECT_EQ(caps.lineGroup, 1);
        EXPECT_EQ(caps.copiesByDevice, 0);
        EXPECT_EQ(caps.landscapeByDevice, 0);
        EXPECT_EQ(caps.originX, 0);
        EXPECT_EQ(caps.originY, c.originY);
        EXPECT_EQ(caps.printableWidth, 1728);
        EXPECT_EQ(caps.printableHeight, c.height);
    }
    // Even a rectangle far off the page counts as visible: the device itself leaves nothing out.
    EXPECT_TRUE(ops.isRectVisible(nullptr, -5000, -5000, 1, 1));
}

TEST_F(FaxTest, AFaxJobWithoutAFaxFileEndsWithTheMessage) {
    buildPrintDoc(false, 2);
    g_config.set(cfg::kFaxPaperKind, 3);
    g_printJob.mode = kPrintFax;
    // No fax file was opened, so beginJob's message must end the job, arrive as the custom error
    // text and still leave the print mode reset.
    EXPECT_FALSE(runPrintJob());
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), "팩스가 초기화되지 않았습니다"_jh);
    EXPECT_EQ(g_printJob.mode, kPrintNone);
}

TEST_F(FaxTest, TelefaxInADescriptionFileBindsTheFaxDeviceBehindBands) {
    OutDeviceOps table;
    EXPECT_EQ(bindPrnDriver(&table, "TeleFax.PDS"), kBoundBand);
    // Comparing the function pointers shows which device was bound, without starting a job.
    EXPECT_EQ(table.beginJob, faxDeviceOps().beginJob);
    EXPECT_EQ(g_errorState.code, 0);
}

TEST_F(FaxTest, DeleteRemovesTheFileAndKeepsTheErrorState) {
    // Deleting happens after a finished job and after a cancelled one, so it is tried with no
    // error and with a pending one; neither may be changed by it.
    for (int error : {0, static_cast<int>(kErrCancelled)}) {
        ASSERT_TRUE(openFaxFile());
        const std::filesystem::path fax = g_faxState.fileName;
        ASSERT_TRUE(std::filesystem::exists(fax));
        // Some output is already written, as when a job is broken off midway, so the stream is
        // open and the file not empty at the time of the deletion.
        putPrnStr("partial");
        if (error != 0)
            setError(error);
        deleteFaxFile();
        EXPECT_FALSE(std::filesystem::exists(fax));
        EXPECT_EQ(g_errorState.code, error);
        EXPECT_TRUE(g_faxState.fileName.empty());
        EXPECT_FALSE(isPrnStreamOpen());
        EXPECT_FALSE(sendFaxFile("T1234")) << "nothing left to send";
        // The flag has a call of its own; the name and the stream are already checked as cleared
        // before it.
        clearFaxFileFlag();
        EXPECT_FALSE(g_faxState.fileOpen);
        resetErrorState();
    }
}

TEST_F(FaxTest, EscWaitingCancelsAndOtherKeysStayWaiting) {
    g_docUiHooks.keyWaiting = [] { return false; };
    EXPECT_FALSE(checkEscCancel());
    g_docUiHooks.keyWaiting = [] { return isKeyPending(); };
    ui->keys.text("a");
    // The check may look at the waiting key but not take it: the "a" must still be pending
    // afterwards and be the next key read.
    EXPECT_FALSE(checkEscCancel());
    EXPECT_EQ(g_errorState.code, 0);
    ASSERT_TRUE(isKeyPending());
    EXPECT_EQ(waitKeyNoHelp(), 'a');
    ui->keys.text("\x1b");
    EXPECT_TRUE(checkEscCancel());
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    // The hook is global, so it is taken out again before other tests run.
    g_docUiHooks.keyWaiting = nullptr;
}

// --- The fax command ---------------------------------------------------------------------------

class FaxCommandTest : public FaxTest {
protected:
    void SetUp() override {
        FaxTest::SetUp();
        // The base SetUp must have run first, because the fake commands and their log live in its
        // user directory.
        m_bin = m_user / "bin";
        std::filesystem::create_directories(m_bin);
        m_log = m_user / "fax.log";
        // Records its name and every argument on a line of its own; "failfax" also fails.
        for (const char* name : {"sendfax", "failfax"}) {
            std::ofstream out(m_bin / name);
            // "for a" without a list walks over the script's arguments, and printf writes each
            // unchanged where echo could swallow one such as -n. The output is appended, so tests
            // that run several commands remove the log in between.
            out << "#!/bin/sh\n{ echo \"$(basename \"$0\")\"; for a; do printf '%s\\n' \"$a\"; done; } >> '"
                << m_log.string() << "'\n"
                << (std::string(name) == "failfax" ? "exit 3\n" : "exit 0\n");
            // Closed before the script is made executable and run: the text must be on disk, and
            // the system refuses to execute a file that is still open for writing.
            out.close();
            chmod((m_bin / name).c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        // The script directory goes first so that its sendfax wins over an installed one. The old
        // PATH stays behind it, since the scripts themselves need basename.
        setenv("PATH", (m_bin.string() + ":" + m_savedPath).c_str(), 1);
        // The settings come from the window settings as start-up copies them.
        setXIniValue("faxcmd", "sendfax");
        setXIniValue("faxphone", "-d ##");
        // Copies the window settings into the fax state. Tests that change a setting later write
        // to the fax state directly, without coming through here again.
        takeFaxSettings();
    }

    void TearDown() override {
        setenv("PATH", m_savedPath.c_str(), 1);
        FaxTest::TearDown();
    }

    // A missing log gives an empty string, so "nothing was run" can be checked like any other
    // result.
    std::string faxLog() const { return std::filesystem::exists(m_log) ? readFile(m_log) : std::string{}; }

    std::filesystem::path m_bin;
    std::filesystem::path m_log;
    std::string m_savedPath;
};

TEST_F(FaxCommandTest, ToneDialRunsTheCommandWithTheNumberAsOneArgument) {
    // The leading T asks for tone dialling and is not part of the number; the rest takes the place
    // of ## in the phone setting.
    EXPECT_TRUE(runFaxCommand("T1234", "spool/p1234.fax"));
    EXPECT_EQ(faxLog(), "sendfax\n-d\n1234\nspool/p1234.fax\n");
}

TEST_F(FaxCommandTest, SettingsAreSplitAtBlanksAndTheNumberStaysInItsWord) {
    struct Case {
        const char* command;
        const char* phone;
        const char* extra;
        const char* dial;
        const char* argv;
    };
    // The rows show that ## may be part of a word, that a double blank yields no empty argument,
    // that a semicolon reaches the command as plain text, and that only the first ## is replaced.
    // The file name comes last and stays one argument despite its blank.
    const Case cases[] = {
        {"sendfax -v", "-d##", "", "T0,2*#+-9", "sendfax\n-v\n-d0,2*#+-9\nfile name.fax\n"},
        {"sendfax", "-n -d ## -x", "-m  -l", "T55", "sendfax\n-n\n-d\n55\n-x\n-m\n-l\nfile name.fax\n"},
        {"sendfax", "##", ";rm -rf", "T7", "sendfax\n7\n;rm\n-rf\nfile name.fax\n"},
        {"sendfax", "## ##", "", "T8", "sendfax\n8\n##\nfile name.fax\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_log);
        g_faxState.settings = FaxSettings{c.command, c.phone, c.extra};
        EXPECT_TRUE(runFaxCommand(c.dial, "file name.fax")) << c.phone;
        EXPECT_EQ(faxLog(), c.argv) << c.phone;
    }
}

TEST_F(FaxCommandTest, CommandsThatCannotBeBuiltRunNothing) {
    struct Case {
        const char* what;
        const char* command;
        const char* phone;
        const char* dial;
        bool message; // refused with a message of its own
    };
    // Two kinds of refusal: a pulse or empty dial string, or a missing command or ## placeholder,
    // fails without setting an error. A tone dial string with an unusable number sets the custom
    // error, so the user sees why.
    const Case cases[] = {
        {"pulse dialling", "sendfax", "-d ##", "P1234", false},
        {"empty dial string", "sendfax", "-d ##", "", false},
        {"a single #", "sendfax", "-d #", "T1234", false},
        {"no faxcmd", "", "-d ##", "T1234", false},
        {"no number", "sendfax", "-d ##", "T", true},
        {"an option after the number", "sendfax", "-d ##", "T1234 -x", true},
        {"an option for a number", "sendfax", "-d ##", "T-o", true},
        {"a shell word", "sendfax", "-d ##", "T12;reboot", true},
        {"letters", "sendfax", "-d ##", "T12W34", true},
    };
    for (const Case& c : cases) {
        resetErrorState();
        g_faxState.settings.command = c.command;
        g_faxState.settings.phone = c.phone;
        EXPECT_FALSE(runFaxCommand(c.dial, "spool/p1234.fax")) << c.what;
        EXPECT_EQ(g_errorState.code, c.message ? kErrCustom : 0) << c.what;
    }
    // Checked once for all cases: had any of them started the script, its name would be in the
    // log.
    EXPECT_EQ(faxLog(), "");
}

TEST_F(FaxCommandTest, OverlongCommandsAndDialStringsAreRefusedNotCut) {
    // A setting of the window settings file holds at most 19 characters; the fax file's name,
    // which lies in the temporary directory, goes to the command whole however long it is.
    g_faxState.settings.extra = "-o aaaaaaaaaaaaaaaa";
    // 281 characters in all. The file need not exist, because the script only records its
    // arguments.
    const std::string longName = "/" + std::string(200, 'd') + "/" + std::string(75, 'f') + ".fax";
    EXPECT_TRUE(runFaxCommand("T1234", longName)) << g_errorState.code;
    EXPECT_EQ(g_errorState.code, 0);
    EXPECT_EQ(faxLog(), "sendfax\n-d\n1234\n-o\naaaaaaaaaaaaaaaa\n" + longName + "\n");
    std::filesystem::remove(m_log);
    resetErrorState();
    // One setting may hold at most 51 characters, even in a short line.
    g_faxState.settings.extra = "-o " + std::string(48, 'a');
    // "-o " and 48 letters make 51 characters, the longest setting that is accepted; one more
    // below is refused with a message instead of being shortened.
    EXPECT_TRUE(runFaxCommand("T1234", "f")) << "exactly 51 characters";
    g_faxState.settings.extra += "a";
    EXPECT_FALSE(runFaxCommand("T1234", "f"));
    EXPECT_STREQ(g_errorState.customText.data(), "팩스 명령이 너무 깁니다."_jh);
    resetErrorState();

    ASSERT_TRUE(openFaxFile());
    std::filesystem::remove(m_log);
    g_faxState.settings.extra.clear();
    // T and 50 digits make 51 characters. The refusal comes before anything is run or remembered,
    // so the log and the stored dial string both stay empty.
    EXPECT_FALSE(sendFaxFile("T" + std::string(50, '1'))) << "51 characters";
    EXPECT_EQ(faxLog(), "");
    EXPECT_TRUE(g_faxState.dialString.empty());
    EXPECT_TRUE(sendFaxFile("T" + std::string(20, '1')));
    EXPECT_EQ(g_faxState.dialString, "T" + std::string(20, '1'));
}

TEST_F(FaxCommandTest, SendingTheFaxFileAndCommandFailures) {
    ASSERT_TRUE(openFaxFile());
    // A copy of the name, because deleteFaxFile empties the one in the fax state and the file's
    // absence is checked after that.
    const std::string file = g_faxState.fileName;
    EXPECT_TRUE(sendFaxFile("T1234"));
    EXPECT_EQ(faxLog(), "sendfax\n-d\n1234\n" + file + "\n");

    std::filesystem::remove(m_log);
    g_faxState.settings.command = "failfax";
    // The script was found and ran but ended with status 3, so the result must depend on the exit
    // status and not just on the command having started.
    EXPECT_FALSE(sendFaxFile("T1234")) << "a command that fails is no sent fax";
    g_faxState.settings.command = "nosuchfaxcommand";
    EXPECT_FALSE(sendFaxFile("T1234"));
    EXPECT_TRUE(std::filesystem::exists(file)) << "the fax file stays until it is deleted";
    deleteFaxFile();
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace qel::test
