// Fax pages as files: the one-dimensional modified Huffman coder of ITU-T T.4 (the white and black
// run-length code words, end-of-line codes, bits packed most significant first) and the writer of
// little-endian TIFF class F files, one directory and one coded strip per page; and the
// two-dimensional coder of ITU-T T.6 that PostScript glyph bitmaps use.
#pragma once

#include <cstdint>

namespace qel {

inline constexpr int kFaxWidth = 1728;                   // dots of a fax row
inline constexpr int kFaxRowBytes = kFaxWidth / 8;       // 216
inline constexpr int kFaxDirEntries = 18;                // tags of a page directory
inline constexpr uint32_t kFaxDirNextOffset = 218;       // next-directory field from the directory start
inline constexpr uint32_t kFaxDirXResOffset = 222;       // the x resolution rational
inline constexpr uint32_t kFaxDirYResOffset = 230;       // the y resolution rational
inline constexpr uint32_t kFaxDirDataOffset = 238;       // the coded page data
inline constexpr uint32_t kFaxDirStripBytesOffset = 142; // value of StripByteCounts, the 12th entry

// One code word: the low `length` bits of `bits`, sent from the highest of them.
struct FaxCode {
    uint16_t bits = 0;
    uint8_t length = 0;
};

// Packs code words into bytes, first bit in the most significant place, and hands each finished
// byte to its sink.
class FaxBitWriter {
public:
    using ByteSink = void (*)(void* ctx, uint8_t byte);

    void setSink(ByteSink sink, void* ctx) {
        m_sink = sink;
        m_ctx = ctx;
    }
    void reset() {
        m_byte = 0;
        m_mask = 0x80;
    }
    void putCode(FaxCode code);
    // Pads a partly filled byte with 0 bits and hands it on.
    void flush();

private:
    ByteSink m_sink = nullptr;
    void* m_ctx = nullptr;
    uint8_t m_byte = 0;
    uint8_t m_mask = 0x80;
};

// The terminating code of a run of 0-63 dots, and the make-up code of a run that is a multiple of
// 64 from 64 to 2560 (the extended codes from 1792 are the same for both colours).
FaxCode faxTermCode(int run, bool black);
FaxCode faxMakeUpCode(int run, bool black);
inline constexpr FaxCode kFaxEol{1, 12}; // 000000000001

// The code words of one run: make-up codes while needed, then the terminating code.
void putFaxRun(FaxBitWriter& out, int run, bool black);
// One row of `width` dots (bit 1 black) as alternating runs starting with white, then an EOL.
void codeFaxRow(FaxBitWriter& out, const uint8_t* row, int width);

// One row of `width` dots coded two-dimensionally against the row above it (ITU-T T.6, as Group 4
// fax and the CCITTFaxDecode filter with K < 0 read it): each change of colour is coded by where it
// stands beside the changes of the reference row, or as the next two runs where none is near. A null
// reference is the white row above the first. No end-of-line code follows.
void codeFaxRow2D(FaxBitWriter& out, const uint8_t* reference, const uint8_t* row, int width);

// Writes the fax file through the printer byte output (so a job stops writing once an error is set)
// and seeks in it to patch the fields that are known only later.
class FaxTiffWriter {
public:
    // Starts a new file on the stream: nothing written yet, no page.
    void reset(int width, int height, int dpiX, int dpiY);
    // Links the page to the previous one (or writes the file header first), writes its directory
    // and the first end-of-line code.
    void beginPage();
    // Codes one row of the page; rows beyond the page height are dropped.
    void codeRow(const uint8_t* row, int width);
    // Fills the page up to its height with white rows, finishes the last byte and stores the data
    // length into the directory.
    void endPage();

    int pageCount() const { return m_pageCount; }
    int height() const { return m_height; }
    int dpiY() const { return m_dpiY; }

private:
    static void sinkByte(void* ctx, uint8_t byte);
    void putByte(uint8_t byte);
    void putU16(uint32_t value);
    void putU32(uint32_t value);
    void putEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    void patchU32(uint32_t at, uint32_t value);

    uint32_t m_prevNextDir = 0; // the previous page's next-directory field, 0 before the first page
    uint32_t m_position = 0;    // 0 while nothing is written
    uint32_t m_pageStart = 0;
    int m_width = kFaxWidth;
    int m_height = 0;
    int m_dpiX = 204;
    int m_dpiY = 98;
    int m_rows = 0; // rows coded on the current page
    int m_pageCount = 0;
    FaxBitWriter m_bits;
};

} // namespace qel
